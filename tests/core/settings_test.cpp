// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "support/fakes.h"

namespace brivo {

// Failures name each stored value of the record.
void PrintTo(const Options& o, std::ostream* os) {
  // StoredText and StoredNumber read their value through a Session, so the options are copied into
  // a temporary one before the table can be walked over them.
  Session s;
  s.options = o;
  for (const Setting& v : kSettings) {
    // The log's path lives in Session::CurrentFile and not in Options, so printing it here would
    // show the temporary session's path and not a part of the record.
    if (v.group == SettingGroup::OpenFile) continue;
    *os << v.name << '=';
    // Text is quoted so that trailing blanks, as in "nächste ", show in a failure. Numbers go
    // through int32_t because the stored form is unsigned: an ActionTag of -1 prints as -1 and not
    // as 4294967295.
    if (v.type == SettingType::String)
      *os << '"' << StoredText(s, v) << "\" ";
    else
      *os << static_cast<std::int32_t>(StoredNumber(s, v)) << ' ';
  }
}

namespace {

// The order matters as well as the names: the tests compare this list with the recorded reads and
// writes of the key, element by element.
const std::vector<std::string> kWidthNames = {"WidthDate", "WidthIval", "WidthSubj", "WidthNum", "WidthScrl"};
// Also in the order of reading and writing. "OpenFile" is left out because its place differs:
// LoadSettings reads it before these, while at start-up it is written after them, so each test
// adds it at the end it needs.
const std::vector<std::string> kOptionNames = {
    "lfHeight",  "ClearType", "DayCount",  "NumCount",     "Action",     "ActionTag",
    "WDay",      "EditMinus", "EditNext",  "NextHeader",   "CrListBk",   "CrDataBk0",
    "CrDataBk1", "CrDataBk2", "CrDataBk3", "CrDataBk4",    "CrDataBk5",  "CrDataTx0",
    "CrDataTx1", "CrDataTx2", "CrDataTx3", "CrDataTx4",    "CrDataTx5",  "CrTodayTx",
    "CrEndBk",   "CrEndTx",   "Notify",    "NotifyWithin", "CloseToTray"};

// Works on the base fixture's session, platform and in-memory key. The key records the names read
// and written, which lets a test check the order of access and the absence of a write as well as
// the values.
class SettingsTest : public testing::CoreTest {
 protected:
  void SetUp() override { CoreTest::SetUp(); }

  // The path start-up is given to fall back on. It ends up in CurrentFile whenever the options
  // group, which "OpenFile" belongs to, is incomplete.
  const std::string defaultLogFile = "/home/u/Documents/Brivo.txt";

  // The whole start-up sequence around the log file.
  void StartUp(int displayScale = 2, int fontHeight = 0) {
    // Widths are written back here when one of them was missing. The last call writes the options
    // and "OpenFile" in any case, so the writes come as widths if needed, then options, then the
    // path. The display scale and the font height count just for values that fall back to
    // defaults.
    StartupLoadWidths(s, displayScale);
    StartupLoadSettings(s, fontHeight, defaultLogFile);
    StartupSaveSettings(s);
  }

  // A key as a previous run left it, every value of both groups written.
  void FillKey(const Options& o, const std::string& openFile, const std::string& wday) {
    // A session of its own fills the key, so s still holds defaults afterwards and a custom value
    // found in s must have come from loading. A failed ASSERT in here leaves this helper but not
    // the test that called it.
    Session previous = NewSession();
    previous.options = o;
    previous.CurrentFile = openFile;
    // Set after the options are copied, so the argument wins over whatever WDay the record o
    // carries.
    previous.options.WDay = wday;
    ASSERT_TRUE(SaveWidths(previous));
    ASSERT_TRUE(SaveSettings(previous));
    ASSERT_TRUE(SaveOpenFile(previous));
    // The record of writes starts empty for the test: what it lists later was written by start-up
    // and not by this preparation.
    key.writes.clear();
  }

  // Values chosen to differ from the defaults where the tests tell the two apart: widths of 70,
  // 30, 150, 40 and 20 against 64, 28, 99, 36 and 13. Two sit on the edge of their range: lfHeight
  // 100 is taken while 101 is refused, and ActionTag -1 is taken while -2 is refused. WDay and the
  // reminders' values stay at their defaults.
  Options Custom() {
    Options o;
    o.lfHeight = 100;
    o.ClearType = 0;
    o.DayCount = 0;
    o.NumCount = 0;
    o.Action = 0;
    o.ActionTag = -1;
    o.WidthDate = 70;
    o.WidthIval = 30;
    o.WidthSubj = 150;
    o.WidthNum = 40;
    o.WidthScrl = 20;
    o.EditMinus = 0;
    o.EditNext = 0;
    o.NextHeader = "nächste ";
    o.CrDataTx0 = Rgb(1, 2, 3);
    o.CrEndTx = Rgb(9, 8, 7);
    o.CrListBk = Rgb(10, 20, 30);
    return o;
  }

  // Just the five widths grow with the display scale; lfHeight and the rest stay. With scale 2 the
  // widths become 128, 56, 198, 72 and 26.
  Options ScaledDefaults(int scale) {
    Options o;
    o.WidthDate *= scale;
    o.WidthIval *= scale;
    o.WidthSubj *= scale;
    o.WidthNum *= scale;
    o.WidthScrl *= scale;
    return o;
  }
};

TEST_F(SettingsTest, FirstStartCreatesTheKeyAndWritesEveryDefault) {
  // Loading from a key that is not there reports false but creates the key, still without values.
  EXPECT_FALSE(LoadWidths(s));
  EXPECT_TRUE(key.exists);
  EXPECT_TRUE(key.values.empty());
  // The load above has created the key, so a fresh one is put in place for start-up to meet a
  // missing key itself.
  key = testing::MemoryKey{};

  StartUp(2, 16);
  Options expected = ScaledDefaults(2);
  expected.lfHeight = 16;  // the list font's own height when the options were missing
  EXPECT_EQ(s.options, expected);
  EXPECT_EQ(s.CurrentFile, "/home/u/Documents/Brivo.txt");
  EXPECT_EQ(s.options.WDay, "SunMonTueWedThuFriSat");

  ASSERT_TRUE(key.exists);
  for (const auto& n : kWidthNames) EXPECT_TRUE(key.values.count(n)) << n;
  for (const auto& n : kOptionNames) EXPECT_TRUE(key.values.count(n)) << n;
  EXPECT_EQ(key.values["OpenFile"].text, "/home/u/Documents/Brivo.txt");
  // The default of 99 times the scale of 2: the key gets the scaled width, which the next start-up
  // takes as it stands.
  EXPECT_EQ(key.values["WidthSubj"].number, 198u);
  EXPECT_EQ(key.values["lfHeight"].number, 16u);
}

TEST_F(SettingsTest, CompleteKeyIsTakenAsStored) {
  FillKey(Custom(), "/data/other.txt", "SoMoDiMiDoFrSa");
  // Neither the scale of 2 nor the font height of 16 may show in the result, since both apply to
  // missing groups and this key is complete.
  StartUp(2, 16);
  Options expected = Custom();
  expected.WDay = "SoMoDiMiDoFrSa";
  EXPECT_EQ(s.options, expected);
  EXPECT_EQ(s.options.lfHeight, 100);
  EXPECT_EQ(s.options.ActionTag, -1);
  EXPECT_EQ(s.CurrentFile, "/data/other.txt");
  EXPECT_EQ(s.options.WDay, "SoMoDiMiDoFrSa");
  // Nothing but the two unconditional saves.
  std::vector<std::string> expectedWrites = kOptionNames;
  // The widths are absent from the expected list: a complete widths group is not written back at
  // start-up.
  expectedWrites.push_back("OpenFile");
  EXPECT_EQ(key.writes, expectedWrites);
}

// The reminders' values came after the others: a key without them keeps its options, and
// an incomplete options group keeps the reminders read.
TEST_F(SettingsTest, ReminderValuesAreAGroupOfTheirOwn) {
  // All three differ from their defaults of 1, 0 and 0, so a reset of the reminders can be told
  // from values that were read.
  Options custom = Custom();
  custom.Notify = 0;
  custom.NotifyWithin = 3;
  custom.CloseToTray = 1;
  FillKey(custom, "/data/other.txt", kDefaultWDay);
  // One missing reminder value resets the three of them, but neither the options nor the path.
  key.values.erase("NotifyWithin");
  StartUp(2, 16);
  EXPECT_EQ(s.options.lfHeight, 100);
  EXPECT_EQ(s.CurrentFile, "/data/other.txt");
  EXPECT_EQ(s.options.Notify, 1);  // the whole group's defaults
  EXPECT_EQ(s.options.CloseToTray, 0);
  EXPECT_EQ(key.values["NotifyWithin"].number, 0u);  // written back complete

  // The second half needs a new session: s still holds values from the first start-up, which could
  // pass for loaded ones. FillKey then writes the whole key again, including the value erased
  // above.
  s = NewSession();
  FillKey(custom, "/data/other.txt", kDefaultWDay);
  key.values.erase("ClearType");
  StartUp(2, 16);
  // The options fell back, so the font height given to StartUp replaces the stored 100, while the
  // reminders below keep what was stored.
  EXPECT_EQ(s.options.lfHeight, 16);  // the options' defaults
  EXPECT_EQ(s.options.Notify, 0);
  EXPECT_EQ(s.options.NotifyWithin, 3);
  EXPECT_EQ(s.options.CloseToTray, 1);
}

TEST_F(SettingsTest, OneMissingOptionResetsTheWholeGroupButNotTheWidths) {
  FillKey(Custom(), "/data/other.txt", "SoMoDiMiDoFrSa");
  key.values.erase("CrEndTx");
  // A font height of 0 stands for none to take, so lfHeight falls back to its default and not to
  // 0. The scale of 2 must leave the stored widths alone.
  StartUp(2, 0);

  Options expected;  // option defaults, lfHeight kept since the font reported 0
  expected.WidthDate = 70;
  expected.WidthIval = 30;
  expected.WidthSubj = 150;
  expected.WidthNum = 40;
  expected.WidthScrl = 20;
  EXPECT_EQ(s.options, expected);
  // The stored path was readable, but it shares the group of the missing colour and is reset with
  // it.
  EXPECT_EQ(s.CurrentFile, "/home/u/Documents/Brivo.txt");
  EXPECT_EQ(s.options.WDay, "SunMonTueWedThuFriSat");
  EXPECT_EQ(key.values["CrEndTx"].number, Rgb(128, 128, 128));
  // This value was present as Rgb(1, 2, 3). Start-up's save puts the defaults over the whole group
  // in the key, not just over the missing value.
  EXPECT_EQ(key.values["CrDataTx0"].number, Rgb(128, 128, 128));
  EXPECT_EQ(key.values["OpenFile"].text, "/home/u/Documents/Brivo.txt");
  EXPECT_EQ(key.values["WidthSubj"].number, 150u);
}

TEST_F(SettingsTest, OneMissingWidthResetsAllFiveScaled) {
  FillKey(Custom(), "/data/other.txt", "SoMoDiMiDoFrSa");
  key.values.erase("WidthScrl");
  StartUp(2, 16);

  Options expected = Custom();
  // The defaults of 64, 28, 99, 36 and 13, each times 2. The four widths still in the key are
  // given up along with the missing one.
  expected.WidthDate = 128;
  expected.WidthIval = 56;
  expected.WidthSubj = 198;
  expected.WidthNum = 72;
  expected.WidthScrl = 26;
  expected.WDay = "SoMoDiMiDoFrSa";
  EXPECT_EQ(s.options, expected);
  EXPECT_EQ(s.CurrentFile, "/data/other.txt");
  // Here the widths come first in the writes: they are completed as soon as they are loaded,
  // before the options are read and saved.
  std::vector<std::string> expectedWrites = kWidthNames;
  expectedWrites.insert(expectedWrites.end(), kOptionNames.begin(), kOptionNames.end());
  expectedWrites.push_back("OpenFile");
  EXPECT_EQ(key.writes, expectedWrites);
  EXPECT_EQ(key.values["WidthDate"].number, 128u);
  EXPECT_EQ(key.values["WidthScrl"].number, 26u);
}

TEST_F(SettingsTest, LoadersReadInTheirOrderAndKeepWhatIsPresent) {
  FillKey(Custom(), "/data/other.txt", "SoMoDiMiDoFrSa");
  key.values.erase("lfHeight");
  // Cleared so that the list holds the reads of the next loader alone.
  key.reads.clear();
  EXPECT_FALSE(LoadSettings(s));
  std::vector<std::string> expectedReads = {"OpenFile"};
  // The missing lfHeight comes first among the options, yet the names after it are expected too:
  // the loader goes on past a missing value to the end of its group.
  expectedReads.insert(expectedReads.end(), kOptionNames.begin(), kOptionNames.end());
  EXPECT_EQ(key.reads, expectedReads);
  // Values present are stored even though the group is incomplete.
  EXPECT_EQ(s.options.CrEndTx, Rgb(9, 8, 7));
  // A missing value leaves the field as the session had it. Falling back for the whole group is
  // the work of StartupLoadSettings; LoadSettings just reports false.
  EXPECT_EQ(s.options.lfHeight, 12);
  EXPECT_EQ(s.CurrentFile, "/data/other.txt");

  key.reads.clear();
  EXPECT_TRUE(LoadWidths(s));
  EXPECT_EQ(key.reads, kWidthNames);
}

TEST_F(SettingsTest, ChangedColourAndOddWDayAreInEffectAfterStartUp) {
  FillKey(Options{}, "/data/a.txt", "abcdefgh");  // 8 characters: not a multiple of 7
  // Put into the key directly, over the default FillKey wrote, so that one colour differs in an
  // otherwise default group.
  key.SetNumber("CrDataTx0", Rgb(12, 34, 56));
  StartUp();
  EXPECT_EQ(s.options.CrDataTx0, Rgb(12, 34, 56));
  EXPECT_EQ(s.options.WDay, "abcdefgh");
}

TEST_F(SettingsTest, NumbersRoundTripAsUnsigned32Bit) {
  s.options.ActionTag = -1;
  s.options.CrListBk = 0xFFFFFFu;
  // The largest int32_t, so a width is limited by its type at the top and not by a smaller bound.
  s.options.WidthSubj = 2147483647;
  ASSERT_TRUE(SaveSettings(s));
  ASSERT_TRUE(SaveWidths(s));
  EXPECT_EQ(key.values["ActionTag"].number, 0xFFFFFFFFu);
  // Wipes the values from memory, so the checks below can pass just by reading them from the key.
  s.options = Options{};
  // SaveSettings does not write the path, and LoadSettings counts a missing "OpenFile" as an
  // incomplete group and would return false.
  key.SetString("OpenFile", "x");
  EXPECT_TRUE(LoadSettings(s));
  EXPECT_TRUE(LoadWidths(s));
  EXPECT_EQ(s.options.ActionTag, -1);
  EXPECT_EQ(s.options.CrListBk, 0xFFFFFFu);
  EXPECT_EQ(s.options.WidthSubj, 2147483647);
}

// A value its range allows other than its default: its top, or its bottom when that is the
// default.
std::uint32_t OtherThanDefault(const Setting& v) {
  // Both sides are compared as unsigned because StoredNumber returns the stored form, in which a
  // negative default is a large number. For lfHeight the default 12 is not the top, so the result
  // is 100; for a range of 0 to 1 with a default of 1 it is 0.
  const std::int64_t other =
      StoredNumber(Session{}, v) == static_cast<std::uint32_t>(v.high) ? v.low : v.high;
  return static_cast<std::uint32_t>(other);
}

// Two rows of the table on one field, or a row of the wrong type, would lose a value
// between runs: a value changed alone must come back alone, from its own field.
TEST_F(SettingsTest, EveryStoredValueComesBackFromItsOwnField) {
  const Session defaults;
  for (const Setting& changed : kSettings) {
    // A new key for each row: a value left over from the row before could hide one that is no
    // longer written.
    key = testing::MemoryKey{};
    Session written = NewSession();
    // The row's own name makes the text differ from row to row, so text landing in another row's
    // field is noticed. The added letter takes the text beyond ASCII.
    if (changed.type == SettingType::String)
      StoredText(written, changed) = std::string(changed.name) + " ü";
    else
      SetStoredNumber(written, changed, OtherThanDefault(changed));
    ASSERT_TRUE(SaveWidths(written));
    ASSERT_TRUE(SaveSettings(written));
    ASSERT_TRUE(SaveOpenFile(written));
    Session loaded = NewSession();
    // A true result also shows that the changed value lies in the range its own row allows.
    EXPECT_TRUE(LoadWidths(loaded)) << changed.name;
    EXPECT_TRUE(LoadSettings(loaded)) << changed.name;
    EXPECT_EQ(loaded.options, written.options) << changed.name;
    EXPECT_EQ(loaded.CurrentFile, written.CurrentFile) << changed.name;

    for (const Setting& v : kSettings) {
      const RegValue& stored = key.values[std::string(v.name)];
      // The rows are told apart by address. This works because both loops bind references to the
      // elements of kSettings; a copy in either loop would make each row look unchanged.
      const bool same = &v != &changed;
      if (v.type == SettingType::String) {
        EXPECT_EQ(stored.kind, RegValue::Kind::String) << v.name;
        // Compares two truths: the changed row must differ from its default in the key, and the
        // other rows must still equal theirs. A row that writes into another's place fails one of
        // the two.
        EXPECT_EQ(stored.text == StoredText(defaults, v), same) << changed.name << " wrote " << v.name;
      } else {
        EXPECT_EQ(stored.kind, RegValue::Kind::Number) << v.name;
        EXPECT_EQ(stored.number == StoredNumber(defaults, v), same) << changed.name << " wrote " << v.name;
      }
    }
  }
}

// Inclusive ends, each read as its field reads it: ActionTag's -1 is 0xFFFFFFFF in the key,
// a colour's 0xFFFFFF is white.
TEST_F(SettingsTest, EndsOfEveryRangeAreTaken) {
  // One pass puts the numbers at their low ends, the other at their high ends, all at once. For
  // lfHeight these are 5 and 100. Strings have no ends and keep the new session's text.
  for (const bool top : {false, true}) {
    Session written = NewSession();
    for (const Setting& v : kSettings)
      if (v.type != SettingType::String)
        SetStoredNumber(written, v, static_cast<std::uint32_t>(top ? v.high : v.low));
    ASSERT_TRUE(SaveWidths(written));
    ASSERT_TRUE(SaveSettings(written));
    ASSERT_TRUE(SaveOpenFile(written));
    s = NewSession();
    EXPECT_TRUE(LoadWidths(s)) << top;
    EXPECT_TRUE(LoadSettings(s)) << top;
    EXPECT_EQ(s.options, written.options);
  }
}

// Values the record has no room for count as missing, whatever else is in the key.
struct BadValue {
  // The name must be one of kSettings, as the test looks its row up. The label becomes part of the
  // test's name, so it has to be unique and made of letters, digits or underscores.
  const char* name;
  RegValue value;
  const char* label;
};

// Without this GoogleTest would show a failing parameter as raw bytes.
void PrintTo(const BadValue& b, std::ostream* os) { *os << b.label; }

RegValue Str(std::string s) {
  RegValue v;
  v.kind = RegValue::Kind::String;
  v.text = std::move(s);
  return v;
}
RegValue Num(std::uint32_t n) {
  RegValue v;
  v.kind = RegValue::Kind::Number;
  v.number = n;
  return v;
}

class SettingsBadValueTest : public SettingsTest, public ::testing::WithParamInterface<BadValue> {};

TEST_P(SettingsBadValueTest, CountsAsMissingAndTheGroupFallsBack) {
  FillKey(Custom(), "/data/other.txt", "SoMoDiMiDoFrSa");
  // Goes straight into the key after FillKey, because the kind and size of this value are not what
  // the save functions would produce.
  key.values[GetParam().name] = GetParam().value;
  // Scale 1 and font height 0 make the fallback equal to a plain Options{}, so the expected record
  // needs no scaling.
  StartUp(1, 0);
  // Dereferenced unchecked: a parameter whose name is not in the table would crash here. The
  // path's row is found too, though Options does not hold it.
  const Setting& bad = *FindSetting(GetParam().name);
  Options expected = Custom();  // the other group as stored
  expected.WDay = "SoMoDiMiDoFrSa";
  std::string openFile = "/data/other.txt";
  if (bad.group == SettingGroup::Widths) {
    const Options defaults;
    expected.WidthDate = defaults.WidthDate;
    expected.WidthIval = defaults.WidthIval;
    expected.WidthSubj = defaults.WidthSubj;
    expected.WidthNum = defaults.WidthNum;
    expected.WidthScrl = defaults.WidthScrl;
  } else {
    // The widths are saved before expected is reset, since they are a group apart and stay as
    // stored. This branch takes every other name to be of the options or the path; a reminder
    // value would not fit, because it resets just its own group.
    const Options stored = expected;
    expected = Options{};
    expected.WidthDate = stored.WidthDate;
    expected.WidthIval = stored.WidthIval;
    expected.WidthSubj = stored.WidthSubj;
    expected.WidthNum = stored.WidthNum;
    expected.WidthScrl = stored.WidthScrl;
    openFile = defaultLogFile;
  }
  EXPECT_EQ(s.options, expected);
  EXPECT_EQ(s.CurrentFile, openFile);
  // The defaults went back to the key in the right types.
  const RegValue& written = key.values[GetParam().name];
  // A wrong kind must not survive in the key, or the same group would fall back again at each
  // start.
  if (bad.type == SettingType::String) {
    EXPECT_EQ(written.kind, RegValue::Kind::String);
  } else {
    EXPECT_EQ(written.kind, RegValue::Kind::Number);
    EXPECT_EQ(written.number, StoredNumber(s, bad));
  }
}

// Three sorts of refusal: the wrong kind, even where the text "40" could be read as a number; text
// over 259 characters; and numbers out of range once read as signed, such as 0xFFFFFFF4, which is
// -12.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsBadValueTest,
    ::testing::Values(
        BadValue{"CrDataBk3", Str("red"), "StringForColour"},
        BadValue{"WidthNum", Str("40"), "StringForWidth"}, BadValue{"lfHeight", Str("12"), "StringForNumber"},
        BadValue{"OpenFile", Num(5), "NumberForPath"}, BadValue{"WDay", Num(7), "NumberForWDay"},
        BadValue{"NextHeader", Num(1), "NumberForNextHeader"},
        BadValue{"NextHeader", Str(std::string(260, 'n')), "NextHeaderTooLong"},
        BadValue{"OpenFile", Str("/" + std::string(259, 'p')), "PathTooLong"},
        // 259 three-byte characters fit; one more does not.
        BadValue{"OpenFile", Str([] {
                   std::string s;
                   // Each turn adds one character of three bytes, so the text has 260 characters
                   // in 780 bytes, one character over the limit.
                   for (int i = 0; i < 260; ++i) s += "\xe6\x97\xa5";
                   return s;
                 }()),
                 "WidePathTooLong"},
        // Numbers neither the options dialog nor the list's header give.
        BadValue{"WidthSubj", Num(0xFFFFFFFFu), "NegativeWidth"},
        BadValue{"WidthScrl", Num(0x80000000u), "MostNegativeWidth"},
        BadValue{"lfHeight", Num(4), "FontBelowTheSpin"}, BadValue{"lfHeight", Num(101), "FontAboveTheSpin"},
        BadValue{"lfHeight", Num(0), "FontZero"}, BadValue{"lfHeight", Num(0xFFFFFFF4u), "FontNegative"},
        BadValue{"ClearType", Num(2), "FlagOfTwo"}, BadValue{"NumCount", Num(0xFFFFFFFFu), "FlagNegative"},
        BadValue{"ActionTag", Num(100), "ActionTagAboveTheSpin"},
        BadValue{"ActionTag", Num(0xFFFFFFFEu), "ActionTagBelowNoLimit"},
        BadValue{"CrEndTx", Num(0x01000000u), "ColourAboveWhite"},
        BadValue{"CrListBk", Num(0xFFFFFFFFu), "ColourAllBits"}),
    [](const auto& info) { return std::string(info.param.label); });

// The list font's own height is taken only when the next start-up would take it back; a
// height it refused would reset the whole group, "OpenFile" too, at every start.
TEST_F(SettingsTest, FontHeightOutsideItsRangeIsNotTakenAtStartUp) {
  // 101 is one above the range, so lfHeight keeps its default of 12 and the saved group can be
  // read again.
  StartUp(1, 101);
  EXPECT_EQ(s.options.lfHeight, 12);
  s.CurrentFile = "/data/opened.txt";
  ASSERT_TRUE(SaveOpenFile(s));
  s = NewSession();
  EXPECT_TRUE(LoadSettings(s));
  EXPECT_EQ(s.CurrentFile, "/data/opened.txt");

  // With the old key the options would load complete and the font height would not be used. A new
  // key makes the group missing again, and 5, the lowest height allowed, is taken.
  key = testing::MemoryKey{};
  s = NewSession();
  StartUp(1, 5);
  EXPECT_EQ(s.options.lfHeight, 5);
}

TEST_F(SettingsTest, StringsAtTheirLimitAreTaken) {
  std::string path;
  for (int i = 0; i < kMaxSettingText; ++i) path += "\xe6\x97\xa5";  // 777 bytes, 259 characters
  Options o = Custom();
  // The same limit in single-byte letters: 259 bytes here and 777 in the path are both taken, so
  // characters are counted and not bytes.
  o.NextHeader = std::string(259, 'h');
  FillKey(o, path, "SunMonTueWedThuFriSat");
  StartUp();
  EXPECT_EQ(s.CurrentFile, path);
  EXPECT_EQ(s.options.NextHeader, std::string(259, 'h'));
}

TEST_F(SettingsTest, HugeWDayIsTakenWhole) {
  std::string names;
  // WDay has no limit of 259 characters as NextHeader has. The running alphabet would show a piece
  // cut out or moved, and lfHeight below shows that the group was not reset.
  for (int i = 0; i < 10000; ++i) names += static_cast<char>('a' + i % 26);
  FillKey(Custom(), "/data/other.txt", names);
  StartUp();
  EXPECT_EQ(s.options.WDay, names);
  EXPECT_EQ(s.options.lfHeight, 100);
}

TEST_F(SettingsTest, SavesWriteInTheirOrder) {
  ASSERT_TRUE(SaveWidths(s));
  EXPECT_EQ(key.writes, kWidthNames);
  // Cleared between the saves, so each list shows that a save writes its own group and nothing of
  // the others; SaveSettings leaves the path to SaveOpenFile.
  key.writes.clear();
  ASSERT_TRUE(SaveSettings(s));
  EXPECT_EQ(key.writes, kOptionNames);
  key.writes.clear();
  s.CurrentFile = "/data/x.txt";
  ASSERT_TRUE(SaveOpenFile(s));
  EXPECT_EQ(key.writes, std::vector<std::string>{"OpenFile"});
  EXPECT_EQ(key.values["OpenFile"].kind, RegValue::Kind::String);
  EXPECT_EQ(key.values["OpenFile"].text, "/data/x.txt");
}

TEST_F(SettingsTest, SavesFailAndWriteNothingWhenTheKeyCannotBeCreated) {
  key.failCreate = true;
  EXPECT_FALSE(SaveWidths(s));
  EXPECT_FALSE(SaveSettings(s));
  EXPECT_FALSE(SaveOpenFile(s));
  EXPECT_TRUE(key.writes.empty());
  // Start-up runs on with defaults in memory and shows nothing.
  StartUp(2, 0);
  // The fallback does not depend on the key: the scaled widths and the default path are in effect
  // although nothing could be stored.
  EXPECT_EQ(s.options, ScaledDefaults(2));
  EXPECT_EQ(s.CurrentFile, "/home/u/Documents/Brivo.txt");
  EXPECT_TRUE(key.writes.empty());
}

TEST_F(SettingsTest, DeleteRemovesTheKeyButKeepsValuesInMemory) {
  FillKey(Custom(), "/data/other.txt", "SoMoDiMiDoFrSa");
  StartUp();
  EXPECT_TRUE(DeleteSettings(platform));
  EXPECT_FALSE(key.exists);
  EXPECT_TRUE(key.values.empty());
  Options kept = Custom();
  kept.WDay = "SoMoDiMiDoFrSa";
  EXPECT_EQ(s.options, kept);
  EXPECT_FALSE(DeleteSettings(platform));  // nothing left to delete
  // The next save of one group brings the key back incomplete; the next start-up
  // falls back for the group that is missing.
  ASSERT_TRUE(SaveWidths(s));
  // Memory is set back to defaults, so the width of 150 below must come from the key, while
  // lfHeight is 12 because the options were not saved again.
  s.options = Options{};
  StartUp(1, 0);
  EXPECT_EQ(s.options.WidthSubj, 150);
  EXPECT_EQ(s.options.lfHeight, 12);
}

// The window's values: only in a key that exists, never created; out of the options' table.
TEST_F(SettingsTest, WindowValuesNeedAnExistingKey) {
  const RegValue place{RegValue::Kind::String, 0, "10 20 300 400"};
  // Unlike the options' saves, this one reports false for a missing key and leaves it missing.
  EXPECT_FALSE(SaveWindowValues(
      platform, {{kWindowMaximized, {RegValue::Kind::Number, 1, {}}}, {kWindowPlace, place}}));
  EXPECT_EQ(LoadWindowValue(platform, kWindowPlace).kind, RegValue::Kind::Absent);
  EXPECT_FALSE(key.exists);
  EXPECT_TRUE(key.writes.empty());

  key.exists = true;
  EXPECT_EQ(LoadWindowValue(platform, kRecentFiles).kind, RegValue::Kind::Absent);  // not there yet
  EXPECT_TRUE(SaveWindowValues(platform,
                               {{kWindowMaximized, {RegValue::Kind::Number, 1, {}}}, {kWindowPlace, place}}));
  // Written in the order of the list passed in.
  EXPECT_EQ(key.writes, (std::vector<std::string>{"WindowMaximized", "WindowPlace"}));
  EXPECT_EQ(LoadWindowValue(platform, kWindowPlace).text, "10 20 300 400");
  EXPECT_EQ(LoadWindowValue(platform, kWindowMaximized).number, 1u);

  // Being outside the table, these rows are not reached by code that walks kSettings, nor can
  // FindSetting return them.
  for (const Setting* row : {&kWindowPlace, &kWindowMaximized, &kRecentFiles}) {
    EXPECT_EQ(FindSetting(row->name), nullptr) << row->name;
    for (const Setting& v : kSettings) EXPECT_NE(v.name, row->name);
  }
}

TEST_F(SettingsTest, WindowValuesOfTheWrongKindOrRangeAreMissing) {
  struct Case {
    const Setting& row;
    RegValue stored;
    RegValue::Kind read;
  };
  // 777 characters, three times the limit for the path and NextHeader.
  const std::string manyLines(3 * kMaxSettingText, '\n');
  // Nothing is converted between kinds: the text "1" is no number and the number 1 is no text. Of
  // the flag's numbers 0 is read, while 2 and 0xFFFFFFFF, which is -1 when signed, count as
  // absent.
  const Case cases[] = {
      {kWindowMaximized, {RegValue::Kind::Number, 0, {}}, RegValue::Kind::Number},
      {kWindowMaximized, {RegValue::Kind::Number, 2, {}}, RegValue::Kind::Absent},
      {kWindowMaximized, {RegValue::Kind::Number, 0xFFFFFFFF, {}}, RegValue::Kind::Absent},
      {kWindowMaximized, {RegValue::Kind::String, 0, "1"}, RegValue::Kind::Absent},
      {kWindowPlace, {RegValue::Kind::Number, 1, {}}, RegValue::Kind::Absent},
      {kWindowPlace,
       {RegValue::Kind::String, 0, "not a place"},
       RegValue::Kind::String},                                                        // the window parses it
      {kRecentFiles, {RegValue::Kind::String, 0, manyLines}, RegValue::Kind::String},  // no length limit
  };
  // Without an existing key each read would be Absent, and the cases that expect this would pass
  // for the wrong reason.
  key.exists = true;
  for (const Case& c : cases) {
    key.values[std::string(c.row.name)] = c.stored;
    const RegValue read = LoadWindowValue(platform, c.row);
    EXPECT_EQ(read.kind, c.read) << c.row.name << " " << c.stored.number << " " << c.stored.text.size();
    // An absent result carries no value to compare; what is read must come back with text and
    // number unchanged.
    if (read.kind != RegValue::Kind::Absent) {
      EXPECT_EQ(read.text, c.stored.text) << c.row.name;
      EXPECT_EQ(read.number, c.stored.number) << c.row.name;
    }
  }
}

}  // namespace
}  // namespace brivo
