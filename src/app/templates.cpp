#include "app/templates.h"

#include <array>

#include "app/strings.h"

namespace brivo {

namespace {

using K = ControlKind;

// Entry editor.
constexpr ControlTemplate kEntry[] = {
    {1000, K::MultiLineEdit, "", kStyleNone, 2, 2, 115, 21},
    {1001, K::DatePicker, "", kStyleNone, 2, 25, 50, 12},
    {1009, K::CheckBox, "", kStyleNone, 54, 26, 11, 10},
    {1002, K::TimePicker, "", kStyleNone, 65, 25, 32, 12},
    {1010, K::CheckBox, "-", kStyleNone, 2, 40, 18, 10},
    {1003, K::Edit, "", kDigitsOnly | kRightAlign, 20, 39, 46, 12},
    {1007, K::Combo, "", kSorted, 2, 54, 64, 62},
    {1039, K::ListBox, "", kStyleNone, 68, 39, 49, 42},
    {1040, K::PushButton, "Ins", kStyleNone, 2, 68, 20, 11},
    {1041, K::PushButton, "Del", kStyleNone, 23, 68, 20, 11},
    {1042, K::PushButton, "Up", kStyleNone, 44, 68, 11, 11},
    {1043, K::PushButton, "Dn", kStyleNone, 56, 68, 11, 11},
};

// Filter.
constexpr ControlTemplate kFilter[] = {
    {1019, K::Combo, "", kSorted, 7, 9, 134, 82},
    {1004, K::CheckBox, "Subj", kStyleNone, 7, 24, 30, 10},
    {1005, K::CheckBox, "OR", kStyleNone, 37, 24, 25, 10},
    {1007, K::CheckBox, "NOT", kStyleNone, 63, 24, 30, 10},
    {1006, K::CheckBox, "Ignore", kStyleNone, 95, 24, 37, 10},
    {1008, K::CheckBox, "", kStyleNone, 7, 36, 11, 11},
    {1016, K::DatePicker, "", kStyleNone, 18, 36, 48, 11},
    {1009, K::CheckBox, "", kStyleNone, 71, 36, 11, 11},
    {1017, K::DatePicker, "", kStyleNone, 82, 36, 48, 11},
    {1010, K::CheckBox, "Min", kStyleNone, 7, 49, 22, 11},
    {1018, K::Edit, "", kRightAlign, 32, 49, 34, 12},
    {1011, K::CheckBox, "Max", kStyleNone, 71, 49, 24, 11},
    {1022, K::Edit, "", kRightAlign, 96, 49, 34, 12},
    {1012, K::CheckBox, "exclude zero", kStyleNone, 7, 62, 60, 11},
};

// Options.
constexpr ControlTemplate kOptions[] = {
    {1006, K::Label, "Font", kStyleNone, 8, 8, 15, 8},
    {1214, K::Edit, "", kDigitsOnly, 24, 6, 20, 12},
    {1215, K::Spin, "", kStyleNone, 44, 6, 9, 12},
    {1007, K::CheckBox, "ClearType", kStyleNone, 52, 7, 47, 10},
    {1008, K::CheckBox, "DayCount", kStyleNone, 7, 21, 45, 10},
    {1009, K::CheckBox, "Num0Count", kStyleNone, 52, 21, 53, 10},
    {1011, K::CheckBox, "Home by action button", kStyleNone, 7, 33, 89, 10},
    {1017, K::Label, "ActTag", kStyleNone, 8, 46, 24, 10},
    {1218, K::Edit, "", kDigitsOnly, 33, 45, 20, 12},
    {1219, K::Spin, "", kStyleNone, 53, 45, 9, 12},
    {1016, K::CheckBox, "no limit", kStyleNone, 61, 46, 38, 10},
    {1013, K::Label, "WDay", kStyleNone, 7, 61, 19, 8},
    {1216, K::Edit, "", kStyleNone, 27, 59, 81, 12},
    {1012, K::CheckBox, "EditMinus", kStyleNone, 7, 73, 45, 10},
    {1014, K::CheckBox, "EditTotal", kStyleNone, 52, 73, 44, 10},
    {1015, K::Label, "NextHeader", kStyleNone, 7, 87, 48, 8},
    {1217, K::Edit, "", kStyleNone, 52, 85, 56, 12},
    {1020, K::CheckBox, "Notify when due", kStyleNone, 7, 100, 70, 10},
    {1021, K::Label, "or within", kStyleNone, 8, 114, 34, 8},
    {1220, K::Edit, "", kDigitsOnly, 43, 112, 20, 12},
    {1221, K::Spin, "", kStyleNone, 63, 112, 9, 12},
    {1022, K::Label, "days", kStyleNone, 74, 114, 20, 8},
    {1023, K::CheckBox, "Close to tray", kStyleNone, 7, 127, 70, 10},
    {1010, K::PushButton, "DelReg", kStyleNone, 7, 141, 38, 12},
};

// Tag insertion.
constexpr ControlTemplate kTagIns[] = {
    {1019, K::Combo, "", kSorted, 7, 9, 134, 82},
    {1012, K::RadioButton, "1st", kGroup, 7, 24, 26, 10},
    {1013, K::RadioButton, "2nd", kStyleNone, 33, 24, 28, 10},
    {1014, K::RadioButton, "3rd", kStyleNone, 61, 24, 26, 10},
    {1015, K::RadioButton, "Last", kStyleNone, 87, 24, 29, 10},
    {1016, K::RadioButton, "Del", kStyleNone, 7, 35, 26, 10},
};

constexpr ControlTemplate kTagListSorted[] = {
    {1015, K::ListBox, "", kSorted, 49, 19, 48, 40},
};

constexpr ControlTemplate kTagListUnsorted[] = {
    {1015, K::ListBox, "", kStyleNone, 49, 19, 48, 40},
};

constexpr std::array<DialogTemplate, 6> kTemplates = {{
    {kTemplateEntry, 192, 217, "System", 8, kEntry},
    {kTemplateFilter, 148, 81, "System", 9, kFilter},
    {kTemplateOptions, 115, 160, "System", 9, kOptions},
    {kTemplateTagIns, 148, 81, "System", 9, kTagIns},
    {kTemplateTagList, 148, 81, "System", 9, kTagListSorted},
    {kTemplateEntryTags, 148, 81, "System", 9, kTagListUnsorted},
}};

constexpr DialogBarButton kMenuBar102[] = {
    {kCmdDialogOk, kStrOk, "OK"},
    {kCmdDialogCancel, kStrCancel, "Cancel"},
};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate& t : kTemplates)
    if (t.id == id) return &t;
  return nullptr;
}

std::span<const DialogBarButton> DialogMenuBar() { return kMenuBar102; }

}  // namespace brivo
