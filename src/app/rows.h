// SPDX-License-Identifier: MIT
// Filling the main list: row count, selection, focus and centring, and the operations on
// the focused row (removal, the action key, column sorting).
#pragma once

#include <QString>

#include "core/views.h"

namespace brivo {

class ListColumns;
class ListModel;
class MainList;
class WindowHost;
struct Session;

// The text an empty log shows in the list.
inline constexpr char kEmptyLogHint[] = "No entries yet: Insert adds one, Ctrl+V pastes a line";

// "<command>: not in the Next view (...)".
QString NotInNextView(const char* command);

class ListRows {
 public:
  ListRows(Session& s, MainList& view, ListModel& model, ListColumns& columns, WindowHost& host)
      : session_(s), view_(view), model_(model), columns_(columns), host_(host) {}

  // The focused row of the main list, or -1.
  int FocusedRow() const;
  // Takes the current RowCount, then selects, focuses and centres row (nothing is selected
  // for a row outside the list) and puts the keyboard focus on the list.
  void ShowRows(int row);
  // True iff the list shows the Next view, where entry commands do nothing.
  bool InNextView() const;
  // Selects the first marked entry of the view (clearing its mark), else the end row.
  void ShowMarkedEntry();
  // Back to all entries, with their headers.
  void ResetView();
  // Asks "Delete 'Haircut' of 06/19?" (the program's caption and buttons: OK, Cancel, Cancel
  // the default) of entry; "Delete the data." without one. True iff the user agreed.
  bool ConfirmDelete(int entry) const;
  // Shows what the step's save said, sets the headers it asked for, then shows its row (or
  // only focuses the list).
  void ApplyViewChange(const ViewChange& change);
  // The action key released on the focused row.
  void ActionRow();
  // The header's sort arrow on the column the rows are sorted by, pointing their way; none
  // in the Next view.
  void ShowSortArrow();
  // A click on the header of list column `column`.
  void OnColumnClick(int column);
  // Puts the keyboard focus on the list.
  void FocusList();
  // A command that did nothing where it is says why in the window's fading status text
  // (never a box), then gives the list the focus.
  void NothingDone(const QString& text);
  // Why a command that needs an entry found none on the focused row (the end row, an empty
  // log, no row), as "<command>: ...".
  QString NoEntryHere(const char* command) const;

  MainList& View() const { return view_; }

 private:
  Session& session_;
  MainList& view_;
  ListModel& model_;
  ListColumns& columns_;
  WindowHost& host_;
};

}  // namespace brivo
