// SPDX-License-Identifier: MIT
// Keeping the options record and the open file's path in the settings key ("registry")
// between runs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/base/options.h"
#include "core/base/text.h"
#include "core/model/session.h"

namespace brivo {

// How a value is stored in the key.
enum class SettingType {
  Number,  // DWORD holding a signed 32-bit field
  Colour,  // DWORD holding a COLORREF
  String,  // string
};

// What a start-up takes all-or-nothing: the widths, and the options with "OpenFile" (read
// together, "OpenFile" written on its own). The reminders came later: a group of their own,
// so that a key written before them keeps its options. The window's own values (its place,
// the recent logs) are read and written one by one, and only in a key that exists.
enum class SettingGroup { Widths, Options, OpenFile, Reminders, Window };

inline constexpr std::int64_t kMaxWidth = INT32_MAX;
inline constexpr std::int64_t kMaxColour = 0xFFFFFF;  // white; a COLORREF's top byte is not a colour

// One stored value. The field that matches its type is set; a String with no field is the
// session's CurrentFile. The defaults are the record's initial values. A DWORD outside
// low..high (as its field reads it: signed, or a COLORREF) is one the options dialog and the
// program never store, and counts as missing.
struct Setting {
  std::string_view name;
  SettingType type;
  SettingGroup group;
  std::int32_t Options::*number = nullptr;
  ColorRef Options::*colour = nullptr;
  std::string Options::*text = nullptr;
  bool limited = false;  // a String longer than kMaxSettingText characters counts as missing
  std::int64_t low = 0;
  std::int64_t high = 0;

  // A column width in pixels, as the list's header reports it.
  static constexpr Setting Width(std::string_view name, std::int32_t Options::*field) {
    return {name, SettingType::Number, SettingGroup::Widths, field, nullptr, nullptr, false, 0, kMaxWidth};
  }
  static constexpr Setting Number(std::string_view name, std::int32_t Options::*field, std::int64_t low,
                                  std::int64_t high) {
    return {name, SettingType::Number, SettingGroup::Options, field, nullptr, nullptr, false, low, high};
  }
  static constexpr Setting Reminder(std::string_view name, std::int32_t Options::*field, std::int64_t low,
                                    std::int64_t high) {
    return {name, SettingType::Number, SettingGroup::Reminders, field, nullptr, nullptr, false, low, high};
  }
  static constexpr Setting Colour(std::string_view name, ColorRef Options::*field) {
    return {name, SettingType::Colour, SettingGroup::Options, nullptr, field, nullptr, false, 0, kMaxColour};
  }
  static constexpr Setting Text(std::string_view name, std::string Options::*field, bool limited) {
    return {name, SettingType::String, SettingGroup::Options, nullptr, nullptr, field, limited};
  }
};

// Every stored value once. Within a group the order is the order of reads and writes, and
// "OpenFile" is read just before the options.
inline constexpr Setting kSettings[] = {
    Setting::Width("WidthDate", &Options::WidthDate),
    Setting::Width("WidthIval", &Options::WidthIval),
    Setting::Width("WidthSubj", &Options::WidthSubj),
    Setting::Width("WidthNum", &Options::WidthNum),
    Setting::Width("WidthScrl", &Options::WidthScrl),
    {"OpenFile", SettingType::String, SettingGroup::OpenFile, nullptr, nullptr, nullptr, true},
    Setting::Number("lfHeight", &Options::lfHeight, 5, 100),
    Setting::Number("ClearType", &Options::ClearType, 0, 1),
    Setting::Number("DayCount", &Options::DayCount, 0, 1),
    Setting::Number("NumCount", &Options::NumCount, 0, 1),
    Setting::Number("Action", &Options::Action, 0, 1),
    Setting::Number("ActionTag", &Options::ActionTag, -1, 99),  // -1: no limit
    Setting::Text("WDay", &Options::WDay, false),
    Setting::Number("EditMinus", &Options::EditMinus, 0, 1),
    Setting::Number("EditNext", &Options::EditNext, 0, 1),
    Setting::Text("NextHeader", &Options::NextHeader, true),
    Setting::Colour("CrListBk", &Options::CrListBk),
    Setting::Colour("CrDataBk0", &Options::CrDataBk0),
    Setting::Colour("CrDataBk1", &Options::CrDataBk1),
    Setting::Colour("CrDataBk2", &Options::CrDataBk2),
    Setting::Colour("CrDataBk3", &Options::CrDataBk3),
    Setting::Colour("CrDataBk4", &Options::CrDataBk4),
    Setting::Colour("CrDataBk5", &Options::CrDataBk5),
    Setting::Colour("CrDataTx0", &Options::CrDataTx0),
    Setting::Colour("CrDataTx1", &Options::CrDataTx1),
    Setting::Colour("CrDataTx2", &Options::CrDataTx2),
    Setting::Colour("CrDataTx3", &Options::CrDataTx3),
    Setting::Colour("CrDataTx4", &Options::CrDataTx4),
    Setting::Colour("CrDataTx5", &Options::CrDataTx5),
    Setting::Colour("CrTodayTx", &Options::CrTodayTx),
    Setting::Colour("CrEndBk", &Options::CrEndBk),
    Setting::Colour("CrEndTx", &Options::CrEndTx),
    Setting::Reminder("Notify", &Options::Notify, 0, 1),
    Setting::Reminder("NotifyWithin", &Options::NotifyWithin, 0, 365),
    Setting::Reminder("CloseToTray", &Options::CloseToTray, 0, 1),
};

// The window's values: no field of the record holds them, and they are no option, so they
// are kept out of kSettings (and out of FindSetting's reach). The window parses the text.
inline constexpr Setting kWindowPlace{"WindowPlace", SettingType::String, SettingGroup::Window};  // "x y w h"
inline constexpr Setting kWindowMaximized{
    "WindowMaximized", SettingType::Number, SettingGroup::Window, nullptr, nullptr, nullptr, false, 0, 1};
inline constexpr Setting kRecentFiles{"RecentFiles", SettingType::String,
                                      SettingGroup::Window};  // paths, newest first, one a line

// The row of kSettings stored as `name` (exact, case-sensitive), or nullptr.
const Setting* FindSetting(std::string_view name);

// A DWORD value as the key holds it: signed fields as their two's complement.
std::uint32_t StoredNumber(const Session& s, const Setting& setting);
void SetStoredNumber(Session& s, const Setting& setting, std::uint32_t value);
// A String value's field.
std::string& StoredText(Session& s, const Setting& setting);
const std::string& StoredText(const Session& s, const Setting& setting);
// True iff text fits the value's field.
bool FitsSetting(const Setting& setting, std::string_view text);
// True iff a DWORD value as the key holds it is inside the value's range.
bool InSettingRange(const Setting& setting, std::uint32_t value);

// The key's operations go through s.platform (none: no key), each value by value in the table's order. A
// value of the wrong type, a string longer than its field holds, or a number outside its range, counts as
// missing and leaves its field as it was; values present are stored even when another is missing. Registry
// failures are never shown.

// Reads the five widths. Returns true iff all five were present; creates the key when absent.
bool LoadWidths(Session& s);
// Writes the five widths. Returns false iff the key could not be opened or created.
bool SaveWidths(Session& s);
// Reads "OpenFile" into CurrentFile, then the options, "WDay", "NextHeader" and the colours.
// Returns true iff every value was present; creates the key when absent. The reminders'
// values are read all-or-nothing on their own (their defaults when one is missing) and
// do not count for the answer.
bool LoadSettings(Session& s);
// Writes the options, "WDay", "NextHeader", the colours and the reminders (not "OpenFile").
// Returns false iff the key could not be opened or created.
bool SaveSettings(Session& s);
// Writes CurrentFile as "OpenFile". Returns false iff the key could not be opened or created.
bool SaveOpenFile(Session& s);
// A window value (a SettingGroup::Window row) as the key holds it; Absent when the key does
// not exist, or the value is missing, of the wrong type or outside its range. A missing key
// is not created.
RegValue LoadWindowValue(const Platform& platform, const Setting& row);
// Writes the values in their order, each as its row's type, in one opening of the key; only
// when the key exists (after DelReg the window leaves nothing behind). Returns false iff it
// does not.
struct WindowValue {
  const Setting& row;
  RegValue value;
};
bool SaveWindowValues(const Platform& platform, std::initializer_list<WindowValue> values);

// Returns true iff the platform reports the key and all its values deleted.
bool DeleteSettings(const Platform& platform);

// Start-up's all-or-nothing loads. The widths are taken from the key only when all five
// are there; otherwise the unscaled defaults times displayScale are used and written back.
void StartupLoadWidths(Session& s, int displayScale);
// The other group likewise: when incomplete, CurrentFile becomes defaultLogFile, WDay the
// default names, the record its defaults, and lfHeight fontTextHeight when that is inside
// lfHeight's range (so that the next start-up takes it).
void StartupLoadSettings(Session& s, int fontTextHeight, const std::string& defaultLogFile);
// Writes the options and then "OpenFile", as at the end of every start-up.
void StartupSaveSettings(Session& s);

}  // namespace brivo
