#include "core/settings.h"

#include "core/services.h"

namespace brivo {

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

void WriteOptions(const Options& o) {
  SetNumber("lfHeight", static_cast<std::uint32_t>(o.lfHeight));
  SetNumber("ClearType", static_cast<std::uint32_t>(o.ClearType));
  SetNumber("DayCount", static_cast<std::uint32_t>(o.DayCount));
  SetNumber("NumCount", static_cast<std::uint32_t>(o.NumCount));
  SetNumber("Action", static_cast<std::uint32_t>(o.Action));
  SetNumber("ActionTag", static_cast<std::uint32_t>(o.ActionTag));
  SetString("WDay", o.WDay);
  SetNumber("EditMinus", static_cast<std::uint32_t>(o.EditMinus));
  SetNumber("EditNext", static_cast<std::uint32_t>(o.EditNext));
  SetString("NextHeader", o.NextHeader);
  SetNumber("CrListBk", o.CrListBk);
  SetNumber("CrDataBk0", o.CrDataBk0);
  SetNumber("CrDataBk1", o.CrDataBk1);
  SetNumber("CrDataBk2", o.CrDataBk2);
  SetNumber("CrDataBk3", o.CrDataBk3);
  SetNumber("CrDataBk4", o.CrDataBk4);
  SetNumber("CrDataBk5", o.CrDataBk5);
  SetNumber("CrDataTx0", o.CrDataTx0);
  SetNumber("CrDataTx1", o.CrDataTx1);
  SetNumber("CrDataTx2", o.CrDataTx2);
  SetNumber("CrDataTx3", o.CrDataTx3);
  SetNumber("CrDataTx4", o.CrDataTx4);
  SetNumber("CrDataTx5", o.CrDataTx5);
  SetNumber("CrTodayTx", o.CrTodayTx);
  SetNumber("CrEndBk", o.CrEndBk);
  SetNumber("CrEndTx", o.CrEndTx);
}

}  // namespace

bool LoadWidths(Session& s) {
  if (!OpenForReading()) return false;
  Reader r;
  Options& o = s.options;
  r.Number("WidthDate", o.WidthDate);
  r.Number("WidthIval", o.WidthIval);
  r.Number("WidthSubj", o.WidthSubj);
  r.Number("WidthNum", o.WidthNum);
  r.Number("WidthScrl", o.WidthScrl);
  CloseKey();
  return r.complete;
}

bool SaveWidths(Session& s) {
  if (!OpenForWriting()) return false;
  const Options& o = s.options;
  SetNumber("WidthDate", static_cast<std::uint32_t>(o.WidthDate));
  SetNumber("WidthIval", static_cast<std::uint32_t>(o.WidthIval));
  SetNumber("WidthSubj", static_cast<std::uint32_t>(o.WidthSubj));
  SetNumber("WidthNum", static_cast<std::uint32_t>(o.WidthNum));
  SetNumber("WidthScrl", static_cast<std::uint32_t>(o.WidthScrl));
  CloseKey();
  return true;
}

bool LoadSettings(Session& s) {
  if (!OpenForReading()) return false;
  Reader r;
  Options& o = s.options;
  r.String("OpenFile", s.CurrentFile, true);
  r.Number("lfHeight", o.lfHeight);
  r.Number("ClearType", o.ClearType);
  r.Number("DayCount", o.DayCount);
  r.Number("NumCount", o.NumCount);
  r.Number("Action", o.Action);
  r.Number("ActionTag", o.ActionTag);
  r.String("WDay", o.WDay, false);
  r.Number("EditMinus", o.EditMinus);
  r.Number("EditNext", o.EditNext);
  r.String("NextHeader", o.NextHeader, true);
  r.Color("CrListBk", o.CrListBk);
  r.Color("CrDataBk0", o.CrDataBk0);
  r.Color("CrDataBk1", o.CrDataBk1);
  r.Color("CrDataBk2", o.CrDataBk2);
  r.Color("CrDataBk3", o.CrDataBk3);
  r.Color("CrDataBk4", o.CrDataBk4);
  r.Color("CrDataBk5", o.CrDataBk5);
  r.Color("CrDataTx0", o.CrDataTx0);
  r.Color("CrDataTx1", o.CrDataTx1);
  r.Color("CrDataTx2", o.CrDataTx2);
  r.Color("CrDataTx3", o.CrDataTx3);
  r.Color("CrDataTx4", o.CrDataTx4);
  r.Color("CrDataTx5", o.CrDataTx5);
  r.Color("CrTodayTx", o.CrTodayTx);
  r.Color("CrEndBk", o.CrEndBk);
  r.Color("CrEndTx", o.CrEndTx);
  CloseKey();
  return r.complete;
}

bool SaveSettings(Session& s) {
  if (!OpenForWriting()) return false;
  WriteOptions(s.options);
  CloseKey();
  return true;
}

bool SaveOpenFile(Session& s) {
  if (!OpenForWriting()) return false;
  SetString("OpenFile", s.CurrentFile);
  CloseKey();
  return true;
}

bool DeleteSettings() { return services.regDeleteKey && services.regDeleteKey(); }

void StartupLoadWidths(Session& s, int displayScale) {
  const Options saved = s.options;
  if (LoadWidths(s)) return;
  s.options = saved;
  Options& o = s.options;
  o.WidthDate *= displayScale;
  o.WidthIval *= displayScale;
  o.WidthSubj *= displayScale;
  o.WidthNum *= displayScale;
  o.WidthScrl *= displayScale;
  SaveWidths(s);
}

void StartupLoadSettings(Session& s, int fontTextHeight, const std::string& defaultLogFile) {
  const Options saved = s.options;
  if (LoadSettings(s)) return;
  s.CurrentFile = defaultLogFile;
  s.options = saved;
  s.options.WDay.clear();
  if (CharCount(kDefaultWDay) % 7 == 0) s.options.WDay = kDefaultWDay;
  if (fontTextHeight != 0) s.options.lfHeight = fontTextHeight;
}

void StartupSaveSettings(Session& s) {
  SaveSettings(s);
  SaveOpenFile(s);
}

}  // namespace brivo
