// SPDX-License-Identifier: MIT
// Every command of the menus, the bar, the context menu and the desktop keys.
#pragma once

#include <QPointer>

#include <optional>
#include <string>

#include "app/viewcommands.h"
#include "core/views.h"

class QAction;
class QMenu;

namespace brivo {

class ListColumns;
class ListRows;
class TagChartWindow;
class UndoHistory;
class WindowHost;
struct Change;
struct UndoStep;
struct Result;
struct SavePath;
struct Session;

// Where the action (Return) key is: its release acts on the focused row unless holding it
// did something else first.
enum class ActionKeyState {
  Up,
  Down,         // pressed, nothing done yet
  MenuTracked,  // held: the Edit menu is open
};

class WindowCommands {
 public:
  WindowCommands(Session& s, ListRows& rows, ListColumns& columns, UndoHistory& undo, WindowHost& host);

  // The Edit menu (also the list's context menu) and the WidthFix item of the menus.
  void SetMenus(QMenu* editMenu, QAction* widthFixItem);

  // Runs command id (kCmdView..kCmdNext); ids the table does not hold do nothing.
  void Run(int id);

  // After entries were added, edited, duplicated, pasted or deleted from the full list
  // (`applied`, the change's record): back to all entries, sorted, saved, tag intervals
  // recomputed, the marked entry selected. With step (made before the change), the change
  // goes on the undo history.
  void EntryChangeRefresh(const Change& applied, UndoStep* step = nullptr);

  // Shows what a change of entries came to (ApplyViewChange), says when it was made on a
  // file another program had changed, and offers Save As when the log may not be written.
  void ShowEntryChange(ViewChange change);

  // What Open does with the path chosen: path becomes the log in use (and the one the next
  // start opens), or the list stays and the reason is shown.
  void OpenLogFile(const std::string& path);

  // Paste of text (the clipboard's, or a line dropped on the window): its first line as a new entry.
  void PasteLine(const std::string& text);

  // Save As for a log that cannot be saved where it is: the chosen file is written and becomes
  // the log in use.
  void SaveLogElsewhere();

  // A double-click on row (the focused row): Edit on an entry, View on a Next row or an end row.
  void OnRowDoubleClick(int row);

  // The context menu at globalPos (right-click, press-and-hold, or the action key held).
  void OnContextMenu(int globalX, int globalY);

  // The action key pressed, released, and held (its first auto-repeat) with the focused
  // row's middle at globalX, globalY.
  void ActionKeyDown();
  void ActionKeyUp();
  void ActionKeyHeld(int globalX, int globalY);
  ActionKeyState ActionKey() const { return actionKey_; }

  // After a change of the log: the open chart window reads it again (once the list has
  // been shown).
  void RefreshChart();
  // The chart window, or nullptr when none is open.
  TagChartWindow* Chart() const;

  ViewCommands& Views() { return views_; }

 private:
  int FocusedEntry() const;
  void AfterEntryDialog(const std::optional<Change>& applied, UndoStep& step);
  void ShowSwitchedFile();
  bool Succeeded(const Result& result);
  bool ConfirmSaveAsTarget(const SavePath& target) const;
  void CmdView();
  void CmdEditOrDupli(bool replace);
  void CmdAdd();
  void CmdDel();
  void CmdPaste();
  void CmdCopy();
  void CmdTagIns();
  void CmdOpen();
  void CmdSaveAs();
  void CmdOption();
  void CmdWidthSave();
  void CmdWidthFix();
  void CmdChart();

  Session& session_;
  ListRows& rows_;
  ListColumns& columns_;
  UndoHistory& undo_;
  WindowHost& host_;
  ViewCommands views_;
  QMenu* editMenu_ = nullptr;
  QAction* widthFixItem_ = nullptr;
  ActionKeyState actionKey_ = ActionKeyState::Up;
  QPointer<TagChartWindow> chart_;
  bool chartRefreshPending_ = false;
};

}  // namespace brivo
