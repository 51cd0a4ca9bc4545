// SPDX-License-Identifier: MIT
// The shell's process-wide state: the main window and its bar, the list's font, the
// WidthFix flag and the action key's state.
#pragma once

#include <QFont>

class QAction;
class QMenu;
class QToolBar;

namespace brivo {

class MainWindow;
struct Session;

struct Shell {
  Session* session = nullptr;  // the open log the window shows
  MainWindow* window = nullptr;
  QToolBar* menuBar = nullptr;
  QMenu* fileMenu = nullptr;  // the "File" popup of menu 101
  QMenu* editMenu = nullptr;  // its "Edit" submenu, also the list's context menu
  QAction* widthFixItem = nullptr;
  QFont ListFont;
  int WidthFix = 0;        // 1 keeps the column widths when the window changes size
  int ActionKeyState = 0;  // 1 action key down; 2 context menu tracked; 0 otherwise
};

extern Shell shell;

}  // namespace brivo
