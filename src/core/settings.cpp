// SPDX-License-Identifier: MIT
#include "core/settings.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "core/base/text.h"

namespace brivo {

namespace {

// The session's settings key; a session on no platform has none.
const Platform& KeyOf(const Session& s) {
  // Static because a reference to it leaves the function. The helpers below test each callback
  // before calling it, so a session without a platform needs no branch of its own.
  static const Platform kNone;
  return s.platform ? *s.platform : kNone;
}

// True means the key is now open and the caller owes a CloseKey.
bool OpenForWriting(const Platform& p) { return p.regCreate && p.regCreate(); }

void CloseKey(const Platform& p) {
  if (p.regClose) p.regClose();
}

// Opens the key to read it; a missing key is created empty, and nothing is to be read.
bool OpenForReading(const Platform& p) {
  // Only a true result leaves the key open. After creating the key the answer is still false, so
  // the loaders return early and their callers fall back to defaults.
  if (p.regOpen && p.regOpen()) return true;
  if (OpenForWriting(p)) CloseKey(p);
  return false;
}

RegValue Query(const Platform& p, std::string_view name) {
  // Without a query callback the value is neither a string nor a number, so ReadGroups counts it
  // as missing.
  return p.regQuery ? p.regQuery(name) : RegValue{};
}

void SetNumber(const Platform& p, std::string_view name, std::uint32_t v) {
  if (p.regSetNumber) p.regSetNumber(name, v);
}

void SetString(const Platform& p, std::string_view name, std::string_view v) {
  if (p.regSetString) p.regSetString(name, v);
}

// Reads the values of the groups, in the table's order. Returns true iff every one was
// present and fits its field and range.
bool ReadGroups(Session& s, std::initializer_list<SettingGroup> groups) {
  const Platform& key = KeyOf(s);
  bool complete = true;
  for (const Setting& v : kSettings) {
    // The order comes from kSettings, not from the order in which the groups are listed.
    if (std::find(groups.begin(), groups.end(), v.group) == groups.end()) continue;
    RegValue value = Query(key, v.name);
    if (v.type == SettingType::String) {
      if (value.kind != RegValue::Kind::String || !FitsSetting(v, value.text)) {
        complete = false;
        // Reading goes on after a bad value, so later fields are still overwritten although the
        // answer will be false. A caller that wants all or nothing must copy the options first and
        // put them back.
        continue;
      }
      StoredText(s, v) = std::move(value.text);
    } else {
      // Colours come through here too, since both they and plain numbers are stored as DWORDs.
      if (value.kind != RegValue::Kind::Number || !InSettingRange(v, value.number)) {
        complete = false;
        continue;
      }
      SetStoredNumber(s, v, value.number);
    }
  }
  return complete;
}

// The key must already be open for writing. Values go out as they stand, without the range test
// that ReadGroups makes.
void WriteGroup(const Session& s, SettingGroup group) {
  const Platform& key = KeyOf(s);
  for (const Setting& v : kSettings) {
    if (v.group != group) continue;
    if (v.type == SettingType::String)
      SetString(key, v.name, StoredText(s, v));
    else
      SetNumber(key, v.name, StoredNumber(s, v));
  }
}

}  // namespace

const Setting* FindSetting(std::string_view name) {
  for (const Setting& v : kSettings)
    if (v.name == name) return &v;
  return nullptr;
}

// The row must have the member pointer that matches its type, which the window's rows lack. A
// field of -1 comes out as 0xFFFFFFFF, and SetStoredNumber turns that back into -1.
std::uint32_t StoredNumber(const Session& s, const Setting& setting) {
  if (setting.type == SettingType::Colour) return s.options.*setting.colour;
  return static_cast<std::uint32_t>(s.options.*setting.number);
}

void SetStoredNumber(Session& s, const Setting& setting, std::uint32_t value) {
  if (setting.type == SettingType::Colour)
    s.options.*setting.colour = value;
  else
    s.options.*setting.number = static_cast<std::int32_t>(value);
}

// The "OpenFile" row has no field and so reaches CurrentFile. The window's string rows have none
// either and must not be passed here.
std::string& StoredText(Session& s, const Setting& setting) {
  return setting.text ? s.options.*setting.text : s.CurrentFile;
}

const std::string& StoredText(const Session& s, const Setting& setting) {
  return setting.text ? s.options.*setting.text : s.CurrentFile;
}

bool FitsSetting(const Setting& setting, std::string_view text) {
  return !setting.limited || CharCount(text) <= kMaxSettingText;
}

// Widened to 64 bits so that both readings of a DWORD compare correctly. 0xFFFFFFFF is -1 as a
// number, which "ActionTag" accepts and "DayCount" refuses; as a colour it is 4294967295, above
// kMaxColour.
bool InSettingRange(const Setting& setting, std::uint32_t value) {
  const std::int64_t v = setting.type == SettingType::Colour ? std::int64_t{value}
                                                             : std::int64_t{static_cast<std::int32_t>(value)};
  return setting.low <= v && v <= setting.high;
}

bool LoadWidths(Session& s) {
  if (!OpenForReading(KeyOf(s))) return false;
  const bool complete = ReadGroups(s, {SettingGroup::Widths});
  CloseKey(KeyOf(s));
  return complete;
}

bool SaveWidths(Session& s) {
  if (!OpenForWriting(KeyOf(s))) return false;
  WriteGroup(s, SettingGroup::Widths);
  CloseKey(KeyOf(s));
  return true;
}

bool LoadSettings(Session& s) {
  if (!OpenForReading(KeyOf(s))) return false;
  const bool complete = ReadGroups(s, {SettingGroup::OpenFile, SettingGroup::Options});
  // Taken after the options are read and before the reminders, so going back to it drops only a
  // partial read of the reminders.
  const Options read = s.options;
  if (!ReadGroups(s, {SettingGroup::Reminders})) {
    const Options defaults;
    s.options = read;
    for (const Setting& v : kSettings)
      if (v.group == SettingGroup::Reminders) s.options.*v.number = defaults.*v.number;
  }
  CloseKey(KeyOf(s));
  return complete;
}

bool SaveSettings(Session& s) {
  if (!OpenForWriting(KeyOf(s))) return false;
  WriteGroup(s, SettingGroup::Options);
  WriteGroup(s, SettingGroup::Reminders);
  CloseKey(KeyOf(s));
  return true;
}

bool SaveOpenFile(Session& s) {
  if (!OpenForWriting(KeyOf(s))) return false;
  WriteGroup(s, SettingGroup::OpenFile);
  CloseKey(KeyOf(s));
  return true;
}

RegValue LoadWindowValue(const Platform& platform, const Setting& row) {
  // The query callback is tested before the key is opened, so no early return leaves the key open.
  if (!platform.regOpen || !platform.regQuery || !platform.regOpen()) return {};
  RegValue value = Query(platform, row.name);
  CloseKey(platform);
  const bool fits = row.type == SettingType::String
                        ? value.kind == RegValue::Kind::String && FitsSetting(row, value.text)
                        : value.kind == RegValue::Kind::Number && InSettingRange(row, value.number);
  return fits ? value : RegValue{};
}

bool SaveWindowValues(const Platform& platform, std::initializer_list<WindowValue> values) {
  if (!platform.regOpen || !platform.regOpen()) return false;
  for (const WindowValue& v : values) {
    if (v.row.type == SettingType::String)
      SetString(platform, v.row.name, v.value.text);
    else
      SetNumber(platform, v.row.name, v.value.number);
  }
  CloseKey(platform);
  return true;
}

bool DeleteSettings(const Platform& platform) { return platform.regDeleteKey && platform.regDeleteKey(); }

void StartupLoadWidths(Session& s, int displayScale) {
  // LoadWidths may replace some widths before it finds one missing, and scaling those would
  // multiply a stored pixel width again.
  const Options saved = s.options;
  if (LoadWidths(s)) return;
  s.options = saved;
  for (const Setting& v : kSettings)
    if (v.group == SettingGroup::Widths) s.options.*v.number *= displayScale;
  // Writes the scaled widths, so the next start-up finds a complete group and does not scale
  // again.
  SaveWidths(s);
}

void StartupLoadSettings(Session& s, int fontTextHeight, const std::string& defaultLogFile) {
  const Options saved = s.options;
  if (LoadSettings(s)) return;
  s.CurrentFile = defaultLogFile;
  // Holds the reminders that LoadSettings has already settled, while the next line undoes whatever
  // options were read.
  const Options loaded = s.options;
  s.options = saved;
  for (const Setting& v : kSettings)  // a group of their own: kept as read
    if (v.group == SettingGroup::Reminders) s.options.*v.number = loaded.*v.number;
  s.options.WDay.clear();
  // The default names are taken only when their character count divides evenly by seven; otherwise
  // WDay stays empty.
  if (CharCount(kDefaultWDay) % 7 == 0) s.options.WDay = kDefaultWDay;
  // A height the next start-up would refuse would reset the whole group again, "OpenFile" too.
  const Setting* font = FindSetting("lfHeight");
  // With the range 5 to 100, a height of 16 is taken, while 120 or a negative one leaves lfHeight
  // as it was on entry.
  if (InSettingRange(*font, static_cast<std::uint32_t>(fontTextHeight))) s.options.lfHeight = fontTextHeight;
}

// Both calls are needed: SaveSettings leaves "OpenFile" out, and LoadSettings reports an
// incomplete key without it.
void StartupSaveSettings(Session& s) {
  SaveSettings(s);
  SaveOpenFile(s);
}

}  // namespace brivo
