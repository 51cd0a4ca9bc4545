// SPDX-License-Identifier: MIT
// Switching between all entries, filtered and tag views and the Next view.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "core/model/session.h"

#include "core/rules/matching.h"

namespace brivo {

class ListColumns;
class ListRows;
class WindowHost;
struct Session;
struct TagChoice;

// The view on screen, kept across a reload of the log: how it was built where that is known,
// else which entries it showed; in the Next view, the tag of the focused row.
struct KeptView {
  ViewKind mode = ViewKind::All;
  bool rebuilds = false;           // the steps below build exactly the view shown
  std::vector<std::string> lines;  // the saved lines of its entries
  std::string nextTag;             // the Next view's focused tag; empty: the today row
};

// One step that built the entry view on screen; tags by name, as a reloaded log numbers
// them anew.
struct ViewStep {
  enum class Kind { Filter, Tag, Reverse } kind;
  FilterCriteria criteria;  // Filter; a tag > 0 is named by tagName
  bool refine = false;
  std::string tagName;  // Filter and Tag with a tag; Tag without one: the subject's text
  bool byTag = false;   // Tag: tagName is a tag, not a subject's text
};

class ViewCommands {
 public:
  ViewCommands(Session& s, ListRows& rows, ListColumns& columns, WindowHost& host)
      : session_(s), rows_(rows), columns_(columns), host_(host) {}

  // Shows the view a view-building dialog or ReverseView left in ViewMode and ViewIndex.
  void ShowView();
  // Builds the Next view and selects the row of tag (0: the today row); leaves the view as it
  // was when no Next view can be shown.
  void OpenNextView(int tag);

  KeptView KeepView(int focusedRow) const;
  // Builds the kept view on the reloaded log (all entries, sorted by date) and shows it with
  // the entry of focusedLine focused (else the end row). Returns why it could not (all
  // entries shown then), or an empty text.
  QString RestoreView(const KeptView& kept, const std::string& focusedLine);

  void CmdHome();
  void CmdFilter();
  void CmdTagList();
  void CmdTag();
  void CmdReverse();
  void CmdOut();
  void CmdNext();

 private:
  bool NoTags() const;
  void BuildTagViewOf(const TagChoice& choice);

  Session& session_;
  ListRows& rows_;
  ListColumns& columns_;
  WindowHost& host_;
  std::vector<ViewStep> viewSteps_;  // from all entries to the view on screen
};

}  // namespace brivo
