#include "core/settings.h"

#include "core/services.h"

namespace brivo {

Settings settings;
std::string WDay = kDefaultWDay;
std::string CurrentFile;
std::string DefaultLogFile;

int CharCount(std::string_view utf8) {
  int n = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

namespace {

bool OpenForWriting() { return services.regCreate && services.regCreate(); }

void CloseKey() {
  if (services.regClose) services.regClose();
}

// Opens the key to read it; a missing key is created empty, and nothing is to be read.
bool OpenForReading() {
  if (services.regOpen && services.regOpen()) return true;
  if (OpenForWriting()) CloseKey();
  return false;
}

RegValue Query(std::string_view name) {
  return services.regQuery ? services.regQuery(name) : RegValue{};
}

void SetNumber(std::string_view name, std::uint32_t v) {
  if (services.regSetNumber) services.regSetNumber(name, v);
}

void SetString(std::string_view name, std::string_view v) {
  if (services.regSetString) services.regSetString(name, v);
}

// Reads values into their fields; `complete` drops to false at the first one missing.
struct Reader {
  bool complete = true;

  void Number(std::string_view name, std::int32_t& field) {
    const RegValue v = Query(name);
    if (v.kind != RegValue::Kind::Number) {
      complete = false;
      return;
    }
    field = static_cast<std::int32_t>(v.number);
  }
  void Color(std::string_view name, ColorRef& field) {
    const RegValue v = Query(name);
    if (v.kind != RegValue::Kind::Number) {
      complete = false;
      return;
    }
    field = v.number;
  }
  // limited: the value must fit the record's fixed field.
  void String(std::string_view name, std::string& field, bool limited) {
    RegValue v = Query(name);
    if (v.kind != RegValue::Kind::String || (limited && CharCount(v.text) > kMaxSettingText)) {
      complete = false;
      return;
    }
    field = std::move(v.text);
  }
};

void WriteOptions() {
  const Settings& s = settings;
  SetNumber("lfHeight", static_cast<std::uint32_t>(s.lfHeight));
  SetNumber("ClearType", static_cast<std::uint32_t>(s.ClearType));
  SetNumber("DayCount", static_cast<std::uint32_t>(s.DayCount));
  SetNumber("NumCount", static_cast<std::uint32_t>(s.NumCount));
  SetNumber("Action", static_cast<std::uint32_t>(s.Action));
  SetNumber("ActionTag", static_cast<std::uint32_t>(s.ActionTag));
  SetString("WDay", WDay);
  SetNumber("EditMinus", static_cast<std::uint32_t>(s.EditMinus));
  SetNumber("EditNext", static_cast<std::uint32_t>(s.EditNext));
  SetString("NextHeader", s.NextHeader);
  SetNumber("CrListBk", s.CrListBk);
  SetNumber("CrDataBk0", s.CrDataBk0);
  SetNumber("CrDataBk1", s.CrDataBk1);
  SetNumber("CrDataBk2", s.CrDataBk2);
  SetNumber("CrDataBk3", s.CrDataBk3);
  SetNumber("CrDataBk4", s.CrDataBk4);
  SetNumber("CrDataBk5", s.CrDataBk5);
  SetNumber("CrDataTx0", s.CrDataTx0);
  SetNumber("CrDataTx1", s.CrDataTx1);
  SetNumber("CrDataTx2", s.CrDataTx2);
  SetNumber("CrDataTx3", s.CrDataTx3);
  SetNumber("CrDataTx4", s.CrDataTx4);
  SetNumber("CrDataTx5", s.CrDataTx5);
  SetNumber("CrTodayTx", s.CrTodayTx);
  SetNumber("CrEndBk", s.CrEndBk);
  SetNumber("CrEndTx", s.CrEndTx);
}

}  // namespace

bool LoadWidths() {
  if (!OpenForReading()) return false;
  Reader r;
  Settings& s = settings;
  r.Number("WidthDate", s.WidthDate);
  r.Number("WidthIval", s.WidthIval);
  r.Number("WidthSubj", s.WidthSubj);
  r.Number("WidthNum", s.WidthNum);
  r.Number("WidthScrl", s.WidthScrl);
  CloseKey();
  return r.complete;
}

bool SaveWidths() {
  if (!OpenForWriting()) return false;
  const Settings& s = settings;
  SetNumber("WidthDate", static_cast<std::uint32_t>(s.WidthDate));
  SetNumber("WidthIval", static_cast<std::uint32_t>(s.WidthIval));
  SetNumber("WidthSubj", static_cast<std::uint32_t>(s.WidthSubj));
  SetNumber("WidthNum", static_cast<std::uint32_t>(s.WidthNum));
  SetNumber("WidthScrl", static_cast<std::uint32_t>(s.WidthScrl));
  CloseKey();
  return true;
}

bool LoadSettings() {
  if (!OpenForReading()) return false;
  Reader r;
  Settings& s = settings;
  r.String("OpenFile", CurrentFile, true);
  r.Number("lfHeight", s.lfHeight);
  r.Number("ClearType", s.ClearType);
  r.Number("DayCount", s.DayCount);
  r.Number("NumCount", s.NumCount);
  r.Number("Action", s.Action);
  r.Number("ActionTag", s.ActionTag);
  r.String("WDay", WDay, false);
  r.Number("EditMinus", s.EditMinus);
  r.Number("EditNext", s.EditNext);
  r.String("NextHeader", s.NextHeader, true);
  r.Color("CrListBk", s.CrListBk);
  r.Color("CrDataBk0", s.CrDataBk0);
  r.Color("CrDataBk1", s.CrDataBk1);
  r.Color("CrDataBk2", s.CrDataBk2);
  r.Color("CrDataBk3", s.CrDataBk3);
  r.Color("CrDataBk4", s.CrDataBk4);
  r.Color("CrDataBk5", s.CrDataBk5);
  r.Color("CrDataTx0", s.CrDataTx0);
  r.Color("CrDataTx1", s.CrDataTx1);
  r.Color("CrDataTx2", s.CrDataTx2);
  r.Color("CrDataTx3", s.CrDataTx3);
  r.Color("CrDataTx4", s.CrDataTx4);
  r.Color("CrDataTx5", s.CrDataTx5);
  r.Color("CrTodayTx", s.CrTodayTx);
  r.Color("CrEndBk", s.CrEndBk);
  r.Color("CrEndTx", s.CrEndTx);
  CloseKey();
  return r.complete;
}

bool SaveSettings() {
  if (!OpenForWriting()) return false;
  WriteOptions();
  CloseKey();
  return true;
}

bool SaveOpenFile() {
  if (!OpenForWriting()) return false;
  SetString("OpenFile", CurrentFile);
  CloseKey();
  return true;
}

bool DeleteSettings() { return services.regDeleteKey && services.regDeleteKey(); }

void StartupLoadWidths(int displayScale) {
  const Settings saved = settings;
  if (LoadWidths()) return;
  settings = saved;
  Settings& s = settings;
  s.WidthDate *= displayScale;
  s.WidthIval *= displayScale;
  s.WidthSubj *= displayScale;
  s.WidthNum *= displayScale;
  s.WidthScrl *= displayScale;
  SaveWidths();
}

void StartupLoadSettings(int fontTextHeight) {
  const Settings saved = settings;
  if (LoadSettings()) return;
  CurrentFile = DefaultLogFile;
  WDay.clear();
  if (CharCount(kDefaultWDay) % 7 == 0) WDay = kDefaultWDay;
  settings = saved;
  if (fontTextHeight != 0) settings.lfHeight = fontTextHeight;
}

void StartupSaveSettings() {
  SaveSettings();
  SaveOpenFile();
}

}  // namespace brivo
