// SPDX-License-Identifier: MIT
// Switching between all entries, filtered and tag views and the Next view.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "core/model/session.h"

namespace brivo {

struct Session;

// Shows the view a view-building dialog or ReverseView left in ViewMode and ViewIndex.
void ShowView();
// Builds the Next view and selects the row of tag (0: the today row); leaves the view as it
// was when no Next view can be shown.
void OpenNextView(int tag);

// The view on screen, kept across a reload of the log: how it was built where that is known,
// else which entries it showed; in the Next view, the tag of the focused row.
struct KeptView {
  ViewKind mode = ViewKind::All;
  bool rebuilds = false;           // the steps below build exactly the view shown
  std::vector<std::string> lines;  // the saved lines of its entries
  std::string nextTag;             // the Next view's focused tag; empty: the today row
};
KeptView KeepView(const Session& s, int focusedRow);
// Builds the kept view on the reloaded log s (all entries, sorted by date) and shows it with
// the entry of focusedLine focused (else the end row). Returns why it could not (all entries
// shown then), or an empty text.
QString RestoreView(Session& s, const KeptView& kept, const std::string& focusedLine);

void CmdHome();
void CmdFilter();
void CmdTagList();
void CmdTag();
void CmdReverse();
void CmdOut();
void CmdNext();

}  // namespace brivo
