// SPDX-License-Identifier: MIT
#include "app/menus.h"

#include "app/strings.h"

namespace brivo {

namespace {

// Constant tables describe the window's menus, bar buttons and shortcut keys, and three functions
// hand them out as spans. Submenu tables nest by reference, so inner ones come first.
// MainWindow::BuildMenu walks them recursively, and table order sets both item order and
// underlined letters: here Del gets L, as Dupli and Edit took D and E.
constexpr MenuItem kEditMenu[] = {
    {"Dupli", kCmdDupli, {}}, {"Edit", kCmdEdit, {}}, {"Add", kCmdAdd, {}},
    {"Del", kCmdDel, {}},     {"Copy", kCmdCopy, {}}, {"Paste", kCmdPaste, {}},
    {"Out", kCmdOut, {}},     {"Tag", kCmdTag, {}},   {"Chart", kCmdChart, {}},
};

constexpr MenuItem kExtMenu[] = {
    {"Option", kCmdOption, {}},       {"WidthFix", kCmdWidthFix, {}, true},
    {"WidthSave", kCmdWidthSave, {}}, {"Reverse", kCmdReverse, {}},
    {"SaveAs", kCmdSaveAs, {}},       {"ver." BRIVO_VERSION, kCmdVersion, {}, false, true},
};

// Id 0 marks a submenu; BuildMenu finds the Edit submenu by its exact text.
constexpr MenuItem kFileMenu[] = {
    {"TagList", kCmdTagList, {}}, {"TagIns", kCmdTagIns, {}}, {"Filter", kCmdFilter, {}},
    {"Next", kCmdNext, {}},       {"Chart", kCmdChart, {}},   {"Home", kCmdHome, {}},
    {"Edit", 0, kEditMenu},       {"Ext", 0, kExtMenu},       {"Open", kCmdOpen, {}},
    {"Help", kCmdHelp, {}},       {"About", kCmdAbout, {}},   {"Exit", kCmdExit, {}},
};

// CreateMenus takes the File items by index 1, so the order matters.
constexpr MenuItem kMenu101[] = {
    {"View", kCmdView, {}},
    {"File", 0, kFileMenu},
};

constexpr MenuBarButton kMenuBar101[] = {
    {kCmdView, kStrView, false, -1},
    {kCmdFile, kStrFile, true, 1},
};

// Each key appears once: Qt triggers neither of two enabled actions sharing a shortcut in one
// window.
constexpr CommandKeys kCommandKeys[] = {
    {kCmdAdd, {"Ins", "Ctrl+N"}},       {kCmdDel, {"Del", nullptr}},
    {kCmdEdit, {"Ctrl+E", nullptr}},    {kCmdDupli, {"Ctrl+D", nullptr}},
    {kCmdFilter, {"Ctrl+F", nullptr}},  {kCmdPaste, {"Ctrl+V", nullptr}},
    {kCmdOpen, {"Ctrl+O", nullptr}},    {kCmdSaveAs, {"Ctrl+Shift+S", nullptr}},
    {kCmdHome, {"Alt+Home", nullptr}},  {kCmdNext, {"Ctrl+T", nullptr}},
    {kCmdTagList, {"Ctrl+L", nullptr}}, {kCmdReverse, {"Ctrl+R", nullptr}},
    {kCmdOption, {"Ctrl+,", nullptr}},  {kCmdExit, {"Ctrl+Q", nullptr}},
    {kCmdChart, {"Ctrl+H", nullptr}},   {kCmdCopy, {"Ctrl+C", nullptr}},
    {kCmdHelp, {"F1", nullptr}},
};

}  // namespace

// The arrays have static storage, so the returned spans stay valid.
std::span<const MenuBarButton> MenuBar101() { return kMenuBar101; }
std::span<const CommandKeys> CommandShortcuts() { return kCommandKeys; }
std::span<const MenuItem> Menu101() { return kMenu101; }

}  // namespace brivo
