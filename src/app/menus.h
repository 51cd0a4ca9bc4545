// SPDX-License-Identifier: MIT
// Menu bar 101 and menu 101 as data: the shell builds its tool bar and menus from them.
#pragma once

#include <span>

namespace brivo {

// Command ids.
enum Command : int {
  kCmdView = 40004,
  kCmdFile = 40005,
  kCmdExit = 40006,
  kCmdOpen = 40009,
  kCmdEdit = 40017,
  kCmdAdd = 40018,
  kCmdDupli = 40019,
  kCmdDel = 40020,
  kCmdOut = 40021,
  kCmdFilter = 40024,
  kCmdOption = 40025,
  kCmdHome = 40026,
  kCmdTagIns = 40027,
  kCmdWidthSave = 40029,
  kCmdTagList = 40030,
  kCmdTag = 40031,
  kCmdSaveAs = 40032,
  kCmdWidthFix = 40033,
  kCmdReverse = 40034,
  kCmdVersion = 40035,
  kCmdPaste = 40036,
  kCmdNext = 40037,
  kCmdChart = 40050,  // the desktop's own: the history window
  kCmdCopy = 40051,   // the desktop's own: the focused entry as a log line
  kCmdHelp = 40052,   // the desktop's own: the README's user part
  kCmdAbout = 40053,  // the desktop's own: version, licence, address
};

inline constexpr int kMenuBar = 101;

struct MenuItem {
  const char* text;
  int id;                         // 0 for a popup
  std::span<const MenuItem> sub;  // the popup's items
  bool checkable = false;
  bool grayed = false;
};

// A button of the bottom bar; a drop-down shows submenu `submenu` of menu 101 (-1 none).
struct MenuBarButton {
  int id;
  int stringId;
  bool dropDown;
  int submenu;
};

std::span<const MenuBarButton> MenuBar101();

// The desktop's keys of a command, in Qt's portable text ("Ctrl+E"); the first is the one
// the menus show.
struct CommandKeys {
  int id;
  const char* keys[2];
};
std::span<const CommandKeys> CommandShortcuts();
// Menu 101: item 0 "View", item 1 the popup "File".
std::span<const MenuItem> Menu101();
// Positions inside "File".
inline constexpr int kFileEditPopup = 6;
inline constexpr int kFileExtPopup = 7;

}  // namespace brivo
