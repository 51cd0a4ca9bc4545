#include "app/menus.h"

#include "app/strings.h"

namespace brivo {

namespace {

constexpr MenuItem kEditMenu[] = {
    {"Dupli", kCmdDupli, {}}, {"Edit", kCmdEdit, {}}, {"Add", kCmdAdd, {}},     {"Del", kCmdDel, {}},
    {"Out", kCmdOut, {}},     {"Tag", kCmdTag, {}},   {"Chart", kCmdChart, {}},
};

constexpr MenuItem kExtMenu[] = {
    {"Option", kCmdOption, {}},
    {"WidthFix", kCmdWidthFix, {}, true},
    {"WidthSave", kCmdWidthSave, {}},
    {"Reverse", kCmdReverse, {}},
    {"Paste", kCmdPaste, {}},
    {"SaveAs", kCmdSaveAs, {}},
    {"ver.0.10a", kCmdVersion, {}, false, true},
};

constexpr MenuItem kFileMenu[] = {
    {"TagList", kCmdTagList, {}}, {"TagIns", kCmdTagIns, {}}, {"Filter", kCmdFilter, {}},
    {"Next", kCmdNext, {}},       {"Chart", kCmdChart, {}},   {"Home", kCmdHome, {}},
    {"Edit", 0, kEditMenu},       {"Ext", 0, kExtMenu},       {"Open", kCmdOpen, {}},
    {"Exit", kCmdExit, {}},
};

constexpr MenuItem kMenu101[] = {
    {"View", kCmdView, {}},
    {"File", 0, kFileMenu},
};

constexpr MenuBarButton kMenuBar101[] = {
    {kCmdView, kStrView, false, -1},
    {kCmdFile, kStrFile, true, 1},
};

}  // namespace

std::span<const MenuBarButton> MenuBar101() { return kMenuBar101; }
std::span<const MenuItem> Menu101() { return kMenu101; }

}  // namespace brivo
