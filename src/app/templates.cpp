// SPDX-License-Identifier: MIT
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

// The list of all tags, behind kTemplateTagList. It differs from kTagListUnsorted only in carrying
// kSorted; the id 1015 and the four numbers of place and size are the same, so a change to the
// layout of one belongs in the other too if the two dialogs are to keep looking alike.
constexpr ControlTemplate kTagListSorted[] = {
    {1015, K::ListBox, "", kSorted, 49, 19, 48, 40},
};

// The tags of one entry, behind kTemplateEntryTags. kSorted is left out because the order of an
// entry's tags carries meaning: the help of the entry editor says the first one counts the
// interval. Sorting here would show an order the entry doesn't have.
constexpr ControlTemplate kTagListUnsorted[] = {
    {1015, K::ListBox, "", kStyleNone, 49, 19, 48, 40},
};

// Ties each template id to its frame, font and controls; FindDialogTemplate searches nothing else,
// so a control array without a row here can't be reached. The size 6 is written out: a seventh row
// doesn't compile until it is raised, while raising it without adding a row leaves a zeroed
// template at the end that the search would also visit. The order of the rows doesn't matter as
// long as the ids differ.
constexpr std::array<DialogTemplate, 6> kTemplates = {{
    {kTemplateEntry, 192, 217, "System", 8, kEntry},
    {kTemplateFilter, 148, 81, "System", 9, kFilter},
    {kTemplateOptions, 115, 160, "System", 9, kOptions},
    {kTemplateTagIns, 148, 81, "System", 9, kTagIns},
    {kTemplateTagList, 148, 81, "System", 9, kTagListSorted},
    {kTemplateEntryTags, 148, 81, "System", 9, kTagListUnsorted},
}};

// One help text with the key it is found by. The key needs both ids because control numbers are
// reused between dialogs: 1007 is the tag combo in the entry editor, the NOT box in the filter and
// the ClearType box in the options.
struct ControlHelpRow {
  int templateId, id;
  // Held by value inside the row, so FindControlHelp can hand out its address and that address
  // stays good as long as the table does.
  ControlHelp help;
};

// Rows are matched to controls by number alone, and the compiler doesn't check the match:
// renumbering a control above means changing its row here, or the lookup finds nothing for it. The
// labels and spins of the options have no row; the text for a number field sits on its edit, such
// as 1214 and not the spin 1215. A pair must appear once, since the first match wins and a later
// duplicate would never be seen.
constexpr ControlHelpRow kHelp[] = {
    {kTemplateEntry, 1000, {"Subject", "What happened; one line"}},
    {kTemplateEntry, 1001, {"Date", "The day of the entry"}},
    {kTemplateEntry, 1009, {"Time of day", "Checked: the entry has the time of day beside"}},
    {kTemplateEntry, 1002, {"Time", "The time of day of the entry, when the box before it is checked"}},
    {kTemplateEntry, 1010, {"negative number", "Checked: the number is stored below zero (-)"}},
    {kTemplateEntry, 1003, {"Number", "A whole number: a price, a distance, a count"}},
    {kTemplateEntry, 1007, {"Tag", "A tag to add: type a new one or pick one, then Ins"}},
    {kTemplateEntry,
     1039,
     {"Tags of the entry", "The entry's tags in order; the first one counts the interval"}},
    {kTemplateEntry, 1040, {"Insert tag", "Adds the tag typed beside to the entry's tags (or picks one)"}},
    {kTemplateEntry, 1041, {"Delete tag", "Removes the selected tag from the entry"}},
    {kTemplateEntry, 1042, {"Move tag up", "Moves the selected tag one place up"}},
    {kTemplateEntry, 1043, {"Move tag down", "Moves the selected tag one place down"}},
    {kTemplateFilter, 1019, {"Text or tag", "The text the subject must hold, or the tag to find"}},
    {kTemplateFilter, 1004, {"Subject", "Checked: look for the text in subjects; unchecked: it names a tag"}},
    {kTemplateFilter, 1005, {"Or", "Adds the matching entries to the view instead of narrowing it"}},
    {kTemplateFilter, 1007, {"Not", "Takes the entries that do not match the text or tag"}},
    {kTemplateFilter, 1006, {"Ignore case", "Capital and small letters match alike"}},
    {kTemplateFilter, 1008, {"After a date", "Checked: only entries after the date beside"}},
    {kTemplateFilter, 1016, {"After", "Entries after this day"}},
    {kTemplateFilter, 1009, {"Before a date", "Checked: only entries before the date beside"}},
    {kTemplateFilter, 1017, {"Before", "Entries before this day"}},
    {kTemplateFilter,
     1010,
     {"Minimum number", "Checked: only entries whose number is at least the one beside"}},
    {kTemplateFilter, 1018, {"Minimum", "The smallest number an entry may have"}},
    {kTemplateFilter,
     1011,
     {"Maximum number", "Checked: only entries whose number is at most the one beside"}},
    {kTemplateFilter, 1022, {"Maximum", "The largest number an entry may have"}},
    {kTemplateFilter, 1012, {"Exclude zero", "Leaves out entries whose number is 0"}},
    {kTemplateOptions, 1214, {"Font", "The list's text height in pixels (5 to 100)"}},
    {kTemplateOptions, 1007, {"ClearType", "Smooth the list's letters"}},
    {kTemplateOptions, 1008, {"DayCount", "Dates show the days since, in brackets: [3]06/19Wed"}},
    {kTemplateOptions, 1009, {"Num0Count", "A view's average number counts entries whose number is 0 too"}},
    {kTemplateOptions,
     1011,
     {"Home by action button", "Holding Return on the list goes back to all entries, not to the Edit menu"}},
    {kTemplateOptions,
     1218,
     {"ActTag", "How many of an entry's tags Return walks through before all entries again"}},
    {kTemplateOptions, 1016, {"no limit", "Return walks through all of an entry's tags"}},
    {kTemplateOptions,
     1216,
     {"WDay", "The seven weekday names of the Date column, Sunday first, of equal length"}},
    {kTemplateOptions, 1012, {"EditMinus", "A new entry's negative-number box starts checked"}},
    {kTemplateOptions,
     1014,
     {"EditTotal", "Viewing a -Next- or Next row shows the sum of the numbers instead of the interval"}},
    {kTemplateOptions, 1217, {"NextHeader", "Only tags whose names begin with this text get Next rows"}},
    {kTemplateOptions, 1020, {"Notify when due", "A desktop notification when a tag comes due, once a day"}},
    {kTemplateOptions,
     1220,
     {"Notify within days", "Also notify of tags due within this many days (0: only due today or overdue)"}},
    {kTemplateOptions, 1023, {"Close to tray", "Closing the window keeps Brivo in the tray; Quit ends it"}},
    {kTemplateOptions, 1010, {"DelReg", "Deletes all settings: every option returns to its default"}},
    {kTemplateTagIns, 1019, {"Tag", "The tag to put on or take off every entry of the view"}},
    {kTemplateTagIns, 1012, {"First", "Puts the tag first"}},
    {kTemplateTagIns, 1013, {"Second", "Puts the tag second"}},
    {kTemplateTagIns, 1014, {"Third", "Puts the tag third"}},
    {kTemplateTagIns, 1015, {"Last", "Puts the tag last"}},
    {kTemplateTagIns, 1016, {"Delete", "Takes the tag off the entries"}},
    {kTemplateTagList, 1015, {"Tags", "Every tag; OK or a double-click shows its entries"}},
    {kTemplateEntryTags, 1015, {"Tags of the entry", "OK or a double-click shows the entries of the tag"}},
};

// One bar serves all the dialogs, so it has no template id. The rows are handed out in this order,
// OK before Cancel.
constexpr DialogBarButton kMenuBar102[] = {
    {kCmdDialogOk, kStrOk, "OK"},
    {kCmdDialogCancel, kStrCancel, "Cancel"},
};

}  // namespace

// Returns a pointer into kTemplates, or nullptr for an id that has no row. The table is constant
// and lives as long as the program, so the caller may keep the pointer and must not delete it.
const DialogTemplate* FindDialogTemplate(int id) {
  // The loop variable has to be a reference: with a copy, &t would point at a local that is gone
  // once the function returns.
  for (const DialogTemplate& t : kTemplates)
    if (t.id == id) return &t;
  return nullptr;
}

// The span takes its length, 2, from the array, so a button added to kMenuBar102 reaches callers
// with no change here. It owns nothing and views static data, so it can be stored or copied
// freely.
std::span<const DialogBarButton> DialogMenuBar() { return kMenuBar102; }

// Looks up the help by template and control together. For kTemplateFilter and 1007 it passes the
// entry editor's row for 1007, whose template differs, and stops at "Not". The result points into
// kHelp and stays valid for the whole run.
const ControlHelp* FindControlHelp(int templateId, int id) {
  // A plain scan from the top is enough for a table this short, and it lets the rows stand in the
  // order of the dialogs instead of sorted by key. As above, the reference keeps &row.help
  // pointing into the table.
  for (const ControlHelpRow& row : kHelp)
    if (row.templateId == templateId && row.id == id) return &row.help;
  // An ordinary outcome, not just a wrong id: the label 1006 of the options ends here, for
  // example. Callers have to test for nullptr before reading the help.
  return nullptr;
}

}  // namespace brivo
