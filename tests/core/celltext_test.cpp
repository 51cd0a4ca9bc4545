// SPDX-License-Identifier: MIT
#include "core/rules/celltext.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/base/calendar.h"
#include "core/model/session.h"
#include "core/settings.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

using testing::MakeTime;

// Checks the text of the list's four cells: date, interval, subject and number. Table cases call
// DateCellText directly with a given clock and weekday string. The fixture tests fill a session by
// hand and read cells through CellText for the full list, filtered views, their end rows and the
// Next view. The last test uses those CellText results as the reference for EntryCells, which
// writes a whole row into a buffer at once.
struct DateCase {
  const char* name;
  int date;
  int time;
  SystemTime now;
  // Zero drops the day count in brackets from a dated cell. The minutes or hours in front of a
  // time of day stay, as in the case HoursAgo.
  int dayCount;
  const char* wday;
  const char* expected;
};

class DateCellTextTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateCellTextTest, Formats) {
  const DateCase& c = GetParam();
  // Today is derived from the case's clock, so the day difference and the time of day cannot
  // disagree.
  const int today = DayNumberOfKey(MakeDateKey(c.now.year, c.now.month, c.now.day));
  EXPECT_EQ(DateCellText(c.date, c.time, DayNumberOfKey(c.date), today, c.dayCount, c.now, c.wday),
            c.expected);
}

// The string starts with Sunday and is cut into seven equal parts: 21 characters give three for
// each day.
constexpr const char* kWeek = "SunMonTueWedThuFriSat";
constexpr int k1430 = 14 * 60 + 30;

// Spans are cut toward zero: 14:30 seen at 16:10 is 100 minutes and prints 1h, seen at 13:00 it is
// -90 and prints -1h. Weekday strings are divided by characters, not bytes: 15 characters give two
// a day with one left over, and six give none. A stray byte counts as one character, so in the cut
// sequence Monday is the byte 97. The 366 days between the two Junes include 29 February 2024.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateCellTextTest,
    ::testing::Values(
        DateCase{"MinutesAgo", 20240619, k1430, MakeTime(2024, 6, 19, 14, 35), 1, kWeek, "[5m]14:30"},
        DateCase{"ExactlyNow", 20240619, k1430, MakeTime(2024, 6, 19, 14, 30), 1, kWeek, "[0m]14:30"},
        DateCase{"HoursTruncate", 20240619, k1430, MakeTime(2024, 6, 19, 16, 10), 1, kWeek, "[1h]14:30"},
        DateCase{"HoursAgo", 20240619, k1430, MakeTime(2024, 6, 19, 17, 0), 0, kWeek, "[2h]14:30"},
        DateCase{"HoursAheadTruncateTowardZero", 20240619, k1430, MakeTime(2024, 6, 19, 13, 0), 1, kWeek,
                 "[-1h]14:30"},
        DateCase{"MinutesAhead", 20240619, k1430, MakeTime(2024, 6, 19, 13, 45), 1, kWeek, "[-45m]14:30"},
        DateCase{"YesterdaySeenAfterMidnight", 20240618, 23 * 60 + 50, MakeTime(2024, 6, 19, 0, 20), 1, kWeek,
                 "[30m]23:50"},
        DateCase{"TomorrowMorning", 20240620, 8 * 60, MakeTime(2024, 6, 19, 12, 0), 1, kWeek, "[-20h]08:00"},
        DateCase{"TwoDaysAgoIsADate", 20240617, 23 * 60 + 50, MakeTime(2024, 6, 19, 0, 20), 1, kWeek,
                 "[2]06/17Mon"},
        DateCase{"JustOverADayIsADate", 20240618, 11 * 60 + 59, MakeTime(2024, 6, 19, 12, 0), 1, kWeek,
                 "[1]06/18Tue"},
        DateCase{"UntimedToday", 20240619, kNoTime, MakeTime(2024, 6, 19), 1, kWeek, "[0]06/19Wed"},
        DateCase{"Time1440IsNoTime", 20240619, 1440, MakeTime(2024, 6, 19), 1, kWeek, "[0]06/19Wed"},
        DateCase{"WeekAhead", 20240626, kNoTime, MakeTime(2024, 6, 19), 1, kWeek, "[-7]06/26Wed"},
        DateCase{"NoDayCount", 20240619, kNoTime, MakeTime(2024, 6, 19), 0, kWeek, "06/19Wed"},
        DateCase{"OtherYearWithDays", 20230619, kNoTime, MakeTime(2024, 6, 19), 1, kWeek, "[366]2023"},
        DateCase{"OtherYearAlone", 20230619, 9 * 60, MakeTime(2024, 6, 19), 0, kWeek, "2023"},
        DateCase{"NewYearSeenOnNewYearsEve", 20250101, kNoTime, MakeTime(2024, 12, 31), 0, kWeek, "2025"},
        DateCase{"NoWeekdays", 20240619, kNoTime, MakeTime(2024, 6, 19), 1, "", "[0]06/19"},
        DateCase{"TooFewWeekdayCharacters", 20240619, kNoTime, MakeTime(2024, 6, 19), 0, "abcdef", "06/19"},
        DateCase{"NonAsciiWeekdays", 20240619, kNoTime, MakeTime(2024, 6, 19), 0,
                 "\xE6\x97\xA5\xE6\x9C\x88\xE7\x81\xAB\xE6\xB0\xB4\xE6\x9C\xA8\xE9\x87\x91\xE5\x9C\x9F",
                 "06/19\xE6\xB0\xB4"},
        DateCase{"UnevenWeekdays", 20240622, kNoTime, MakeTime(2024, 6, 19), 0, "SuMoTuWeThFrSaX", "06/22Sa"},
        DateCase{"InvalidByteIsOneCharacter", 20240622, kNoTime, MakeTime(2024, 6, 19), 0,
                 "\xE6\x97\xA5MTWTF\xFF", "06/22\xFF"},
        DateCase{"OverlongFormIsOneCharacter", 20240616, kNoTime, MakeTime(2024, 6, 19), 0, "\xC0\xAFMTWTFS",
                 "06/16\xC0\xAF"},
        DateCase{"CutSequenceIsOneCharacterAByte", 20240617, kNoTime, MakeTime(2024, 6, 19), 0,
                 "\xE6\x97MTWTF", "06/17\x97"},
        DateCase{"LongWeekdays", 20240619, kNoTime, MakeTime(2024, 6, 19), 1,
                 "Sunday....Monday....Tuesday...Wednesday.Thursday..Friday....Saturday..",
                 "[0]06/19Wednesday."},
        DateCase{"NegativeTimeAsTheFormatPrintsIt", 20240619, -5, MakeTime(2024, 6, 19, 0, 0), 0, kWeek,
                 "[5m]00:-5"}),
    [](const ::testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

class CellTextTest : public testing::CoreTest {
 protected:
  // Both intervals are set by hand to different values, so a cell shows which of the two it was
  // read from.
  void Add(int date, int time, std::string subject, int number, int tagInterval, int viewInterval) {
    Entry e = testing::MakeEntry(date, std::move(subject), number, {}, time);
    e.tagInterval = tagInterval;
    e.viewInterval = viewInterval;
    s.AppendEntry(std::move(e));
  }
  std::vector<std::string> Row(int row) {
    std::vector<std::string> out;
    // Columns count from 1; 0 and 5 are outside the list and give empty text.
    for (int c = 1; c <= 4; ++c) out.push_back(CellText(s, row, c));
    return out;
  }
};

using Cells = std::vector<std::string>;

// With no entries the end row is row 0, and the row after it is blank.
TEST_F(CellTextTest, EmptyLogShowsOnlyThePlainEndRow) {
  EXPECT_EQ(Row(0), (Cells{"", "", "-Next-", ""}));
  EXPECT_EQ(Row(1), (Cells{"", "", "", ""}));
}

TEST_F(CellTextTest, EntryRowsAndThePlainEndRow) {
  Add(20240610, kNoTime, "swim", -5, -1, 3);
  Add(20240619, 11 * 60, "run", 12, 9, 4);

  // An interval of -1 means there is none and prints as a dash. The negative number in the last
  // column is ordinary data and prints as it is.
  EXPECT_EQ(Row(0), (Cells{"[9]06/10Mon", "-", "swim", "-5"}));
  EXPECT_EQ(Row(1), (Cells{"[1h]11:00", "9", "run", "12"}));  // all entries show tag intervals
  EXPECT_EQ(Row(2), (Cells{"", "", "-Next-", ""}));

  s.options.DayCount = 0;
  s.IntervalsShown = 0;
  EXPECT_EQ(Row(0), (Cells{"06/10Mon", "-", "swim", "-5"}));
  // Out of date order an entry keeps its own interval; the end row has none.
  EXPECT_EQ(Row(1)[1], "9");
  // With intervals off, the end row shows a dash where it was blank before.
  EXPECT_EQ(Row(2), (Cells{"", "-", "-Next-", ""}));

  // The end row is row 2, so 3 is the first row past it.
  for (int row : {-1, 3}) EXPECT_EQ(Row(row), (Cells{"", "", "", ""})) << "row " << row;
  EXPECT_EQ(CellText(s, 0, 0), "");
  EXPECT_EQ(CellText(s, 0, 5), "");
}

TEST_F(CellTextTest, FilteredViewRowsAndTheirEndRow) {
  Add(20240601, kNoTime, "a", 5, 1, 2);
  Add(20240605, kNoTime, "hidden", 100, 1, 2);
  Add(20240611, kNoTime, "b", 6, -1, 10);
  s.ViewMode = ViewKind::Filter;
  s.ViewIndex = {0, 2};
  // These totals are set directly and not computed: 11 is the sum of the visible 5 and 6, without
  // the hidden 100.
  s.ViewAverage = 10;
  s.ViewSum = 11;
  s.ViewCount = 2;

  EXPECT_EQ(Row(0), (Cells{"[18]06/01Sat", "2", "a", "5"}));  // view rows show view intervals
  // The end row's number is the mean cut to an integer, 11 / 2 = 5. Its date is in the future, so
  // the day count is negative.
  EXPECT_EQ(Row(1), (Cells{"[8]06/11Tue", "10", "b", "6"}));
  // Predicted: the last row's day plus the average, 2024-06-21.
  EXPECT_EQ(Row(2), (Cells{"[-2]06/21Fri", "10", "-Next-", "5"}));
  EXPECT_EQ(Row(3), (Cells{"", "", "", ""}));

  s.ViewSum = -7;
  EXPECT_EQ(CellText(s, 2, 4), "-3");  // truncates toward zero
  // A count of zero must give 0 and not a division by zero.
  s.ViewCount = 0;
  EXPECT_EQ(CellText(s, 2, 4), "0");

  s.IntervalsShown = 0;
  // Without intervals there is no average to add, so the predicted date goes away as well.
  EXPECT_EQ(Row(2), (Cells{"", "-", "-Next-", "0"}));

  s.IntervalsShown = 1;
  s.ViewIndex = {2};
  EXPECT_EQ(Row(1), (Cells{"", "-", "-Next-", "0"}));  // one row has no average

  // An empty view still has its end row, now at row 0.
  s.ViewIndex.clear();
  EXPECT_EQ(Row(0)[2], "-Next-");
}

// The count after the colon is one more than the row's fourth value: 2 prints as run:3. Where that
// value is 0 the interval cell is a dash, although the second value then holds a day number and
// not a gap. The last sum does not fit in 32 bits and must print in full.
TEST_F(CellTextTest, NextRows) {
  const int once = s.FindOrAddTag("dentist"), often = s.FindOrAddTag("run");
  s.ViewMode = ViewKind::Next;
  s.NextList = {
      NextRow{once, s.Today - 30, s.Today - 30, 0, 3},
      NextRow{0, 0, s.Today, -1, 0},
      NextRow{often, 15, s.Today + 2, 2, 4000000001LL},
  };
  EXPECT_EQ(Row(0), (Cells{"[30]05/20Mon", "-", "dentist:1", "3"}));
  EXPECT_EQ(Row(1), (Cells{"[0]06/19Wed", "-", "-Today-", "0"}));
  // The Next view has no end row, so row 3 is already blank.
  EXPECT_EQ(Row(2), (Cells{"[-2]06/21Fri", "15", "run:3", "4000000001"}));
  for (int row : {-1, 3}) EXPECT_EQ(Row(row), (Cells{"", "", "", ""})) << "row " << row;
}

// The values sit where the number of digits changes and at the ends of the type. The smallest one
// has no positive counterpart in long long, so it cannot simply be negated.
TEST(WriteDecimal, WritesWhatToStringDoes) {
  for (const long long v :
       {LLONG_MIN, LLONG_MIN + 1, static_cast<long long>(INT_MIN), -100LL, -99LL, -10LL, -9LL, -1LL, 0LL, 1LL,
        9LL, 10LL, 99LL, 100LL, 101LL, 999999999LL, 1000000000LL, LLONG_MAX}) {
    // Twenty characters are exactly enough for the longest value, a minus sign and 19 digits.
    // There is no room for a terminating zero, so the string is built from the returned end.
    char text[20];
    EXPECT_EQ(std::string(text, WriteDecimal(text, v)), std::to_string(v));
  }
}

// The rows written all at once are the cells the list shows, whatever the view and the
// options, within the room they promise.
TEST_F(CellTextTest, EntryCellsWriteTheListsCells) {
  // The entries cover the forms a date cell can take: another year, a plain date, and times just
  // inside and just outside a day in both directions. The smallest and largest int give the
  // longest number cells. The first is written as a difference because 2147483648 is not an int
  // literal.
  Add(20230619, kNoTime, "other year", -2147483647 - 1, -1, 0);
  Add(20240110, 9 * 60, "this year", 2147483647, 0, -1);
  Add(20240110, kNoTime, "same day", 0, 12345, 7);
  Add(20240618, 11 * 60 + 59, "more than a day ago", 5, 1, 1);
  Add(20240618, 12 * 60 + 30, "yesterday", 5, 1, 1);
  Add(20240618, kNoTime, "yesterday untimed", 5, 1, 1);
  Add(20240619, 11 * 60, "today", 5, 1, 1);
  Add(20240619, kNoTime, "", 5, 1, 1);
  Add(20240620, 8 * 60, "tomorrow", 5, 1, 1);
  Add(20240620, 13 * 60, "a day ahead", 5, 1, 1);
  Add(20250101, kNoTime, "next year", 5, 1, 1);

  struct Setting {
    const char* name;
    ViewKind viewMode;
    std::vector<int> viewIndex;
    int intervalsShown;
    int dayCount;
    const char* wday;
  };
  // The settings vary what changes a cell's text: which interval is shown, day counts, and
  // weekdays that are missing or ten characters long. The filter views skip entries, so row and
  // entry index differ.
  const std::vector<Setting> settings = {
      {"All", ViewKind::All, {}, 1, 1, kDefaultWDay},
      {"Filter", ViewKind::Filter, {1, 2, 3, 7, 8}, 1, 1, kDefaultWDay},
      {"NoIntervalsNoDays", ViewKind::All, {}, 0, 0, kDefaultWDay},
      {"NoWeekdays", ViewKind::Filter, {0, 5, 6}, 1, 1, ""},
      {"LongWeekdays",
       ViewKind::All,
       {},
       1,
       1,
       "Sunday....Monday....Tuesday...Wednesday.Thursday..Friday....Saturday.."},
  };
  for (const Setting& setting : settings) {
    s.ViewMode = setting.viewMode;
    s.ViewIndex = setting.viewIndex;
    s.IntervalsShown = setting.intervalsShown;
    s.options.DayCount = setting.dayCount;
    s.options.WDay = setting.wday;
    // The writer is created after the view and options are set, once for each setting.
    EntryCells cells(s);
    for (int row = 0; row < s.ViewRowCount(); ++row) {
      std::string expected;
      // The separator goes between cells and not after the last one.
      for (int c = 1; c <= 4; ++c) expected += CellText(s, row, c) + (c < 4 ? "|" : "");
      const std::size_t entry = cells.EntryOfRow(row);
      EXPECT_EQ(entry, static_cast<std::size_t>(s.EntryOfRow(row)));
      // The buffer has just the promised room: the fixed maximum for a row plus this entry's
      // subject, whose length varies.
      std::vector<char> room(cells.MaxRowBytes() + s.Subject(entry).size());
      char* end = cells.Row(room.data(), entry, '|');
      // Row returns the end of what it wrote, and the text is taken up to there, so bytes left
      // over in the buffer do not matter.
      EXPECT_EQ(std::string(room.data(), end), expected) << setting.name << ", row " << row;
    }
  }
}

}  // namespace
}  // namespace brivo
