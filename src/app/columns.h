// SPDX-License-Identifier: MIT
// The main list's five columns: widths from the settings, the Subj column taking the free
// width, and header texts that double as the status line.
#pragma once

#include <string>

namespace brivo {

class ListModel;
class MainList;
struct Session;

class ListColumns {
 public:
  ListColumns(Session& s, MainList& view, ListModel& model) : session_(s), view_(view), model_(model) {}

  // Sets up the five columns with the widths of the settings (column 0 hidden).
  void CreateColumns();
  // Sets the widths again from the settings; the Subj column gets what ListWidth leaves
  // beside the others (WidthSubj only records it).
  void ApplyColumnWidths();
  // Reads the widths of columns 1..4 into the settings; WidthScrl becomes what ListWidth
  // leaves beside them, never below 0.
  void SaveColumnWidths();
  void SetColumnHeader(int column, const std::string& text);
  // Headers of the all-entries view: "Ival", "Subj:<entries>", "Num".
  void ShowAllHeaders();
  // Headers of a view: code kHeaderNext or below the Next view, -99..0 a filtered view, > 0 the
  // tag view of that tag index.
  void ShowViewHeaders(int code);
  // The text column's header currently shows; for tests.
  std::string ColumnHeader(int column) const;

  // WidthFix: the columns keep their widths when the window changes size.
  bool WidthFix() const { return widthFix_; }
  void SetWidthFix(bool on) { widthFix_ = on; }

 private:
  int SubjWidth() const;
  void SetWidths();

  Session& session_;
  MainList& view_;
  ListModel& model_;
  bool widthFix_ = false;
};

}  // namespace brivo
