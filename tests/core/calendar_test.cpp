// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>

#include "core/base/calendar.h"

namespace brivo {
namespace {

namespace chr = std::chrono;

// Checks the calendar arithmetic that turns date keys, written as the number yyyymmdd, into
// running day numbers and back, along with weekdays, week middles, validity checks and short time
// spans. Day 1 is 0001-01-01 and weekdays count from Sunday as 0. Fixed values pin down the start
// of the count, and a walk over the whole range compares the conversions with std::chrono.
TEST(Calendar, KnownDayNumbers) {
  EXPECT_EQ(DayNumberOfKey(10101), 1);
  EXPECT_EQ(DayNumberOfKey(10102), 2);
  EXPECT_EQ(DayNumberOfKey(20010101), 730486);
  EXPECT_EQ(DayNumberOfKey(20120622), 734676);
  EXPECT_EQ(WeekdayOf(734676), 5);  // a Friday
  EXPECT_EQ(WeekdayOf(1), 1);       // 0001-01-01 was a Monday
}

// Every day of the calendar against std::chrono as an independent oracle.
TEST(Calendar, EveryDayFromYear1To4000MatchesChrono) {
  const chr::sys_days epoch = chr::year{1} / chr::January / 1;
  const chr::sys_days last = chr::year{4000} / chr::December / 31;
  int expected = 1;
  // The date and the expected number advance together, so a skipped or repeated day shows up at
  // the first key after it.
  for (chr::sys_days d = epoch; d <= last; d += chr::days{1}, ++expected) {
    const chr::year_month_day ymd{d};
    const int key = MakeDateKey(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())));
    ASSERT_EQ(DayNumberOfKey(key), expected) << key;
    ASSERT_EQ(DateKeyOfDayNumber(expected), key) << expected;
    ASSERT_EQ(WeekdayOf(expected), int(chr::weekday{d}.c_encoding())) << key;
    ASSERT_TRUE(IsValidDate(key / 10000, key / 100 % 100, key % 100)) << key;
  }
  // The loop increments once more after the last day, hence the minus one: 4000 years are ten
  // cycles of 146097 days, so the last day is 1460970.
  EXPECT_EQ(expected - 1, DayNumberOfKey(40001231));
}

// The last day of a 400-year cycle divides evenly by the cycle length: 2000-12-31 is day 730485 =
// 5 * 146097. Plain division would already count it in the next cycle, so these ends and the leap
// days get a check of their own.
TEST(Calendar, CycleEndsAndLeapDays) {
  for (int key : {20000229, 24000229, 20001231, 24001231, 4001231, 16001231, 19001231, 21001231, 40001231}) {
    EXPECT_EQ(DateKeyOfDayNumber(DayNumberOfKey(key)), key) << key;
  }
}

TEST(Calendar, LeapYears) {
  struct Case {
    int year;
    bool leap;
  } cases[] = {{1900, false}, {2000, true},  {2024, true}, {2100, false},
               {2400, true},  {2023, false}, {4, true},    {1, false}};
  for (auto c : cases) EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
}

// The two functions answer in opposite senses: IsValidDate is true for a good date, IsBadTime is 1
// for a bad time. Years 1 to 4000 are accepted, and 24:00 is not a time of day.
TEST(Calendar, BadDatesAndTimes) {
  struct Case {
    int y, m, d, bad;
  } dates[] = {{1900, 2, 29, 1}, {2100, 2, 29, 1}, {2000, 2, 29, 0}, {4001, 1, 1, 1},  {0, 1, 1, 1},
               {2024, 1, 0, 1},  {2024, 13, 1, 1}, {2024, 0, 1, 1},  {2024, 4, 31, 1}, {4000, 12, 31, 0},
               {1, 1, 1, 0},     {-5, 1, 1, 1},    {2024, 12, 32, 1}};
  for (auto c : dates) EXPECT_EQ(IsValidDate(c.y, c.m, c.d), c.bad == 0) << c.y << "-" << c.m << "-" << c.d;
  EXPECT_EQ(IsBadTime(23, 59), 0);
  EXPECT_EQ(IsBadTime(0, 0), 0);
  EXPECT_EQ(IsBadTime(24, 0), 1);
  EXPECT_EQ(IsBadTime(12, 60), 1);
  EXPECT_EQ(IsBadTime(-1, 0), 1);
  EXPECT_EQ(IsBadTime(0, -1), 1);
}

TEST(Calendar, SplitAndMake) {
  const SplitDate s = SplitDateKey(20120622);
  EXPECT_EQ(s.year, 2012);
  EXPECT_EQ(s.month, 6);
  EXPECT_EQ(s.day, 22);
  // Short years are not padded: 33 * 10000 + 1 * 100 + 5 = 330105.
  EXPECT_EQ(MakeDateKey(33, 1, 5), 330105);
}

// The second argument is the weekday a week starts on, and the result is the week's fourth day.
// With Monday weeks, Sunday the 17th closes the week of the 11th and gives Thursday the 14th.
TEST(Calendar, WeekMiddleIsThursdayOfMondayWeek) {
  const int thursday = DayNumberOfKey(20120621);
  EXPECT_EQ(WeekMiddle(DayNumberOfKey(20120617), 1), DayNumberOfKey(20120614));  // Sunday
  for (int d = 18; d <= 24; ++d) EXPECT_EQ(WeekMiddle(DayNumberOfKey(20120600 + d), 1), thursday) << d;
  // Weeks starting on Sunday: Sunday 2012-06-17 is its own week's first day.
  EXPECT_EQ(WeekMiddle(DayNumberOfKey(20120617), 0), DayNumberOfKey(20120620));
}

TEST(Calendar, ShortInterval) {
  const int today = DayNumberOfKey(20240619);
  struct Case {
    int entryDay, time, hour, minute, expected, dayDiff;
  } cases[] = {
      {today - 1, 23 * 60, 0, 30, 90, 1},  // yesterday 23:00 seen at 00:30
      {today, 18 * 60, 12, 0, -360, 0},    // today 18:00 seen at 12:00
      {today - 2, 12 * 60, 12, 0, kNoShortInterval, 2},
      {today, kNoTime, 12, 0, kNoShortInterval, 0},
      {today, 1440, 12, 0, kNoShortInterval, 0},
      {today + 1, 6 * 60, 23, 0, -420, -1},              // tomorrow 06:00 seen at 23:00
      {today - 1, 11 * 60, 12, 0, kNoShortInterval, 1},  // 25 hours ago
      {today - 1, 12 * 60 + 1, 12, 0, 1439, 1},
  };
  for (auto c : cases) {
    // The span is now minus the entry's time, in minutes, and negative for the future: yesterday
    // 23:00 seen at 00:30 is 1440 + 30 - 1380 = 90. A span of 1439 still counts, while 1500 does
    // not.
    const ShortSpan span = ShortInterval(c.entryDay, today, c.time, c.hour, c.minute);
    EXPECT_EQ(span.minutes, c.expected) << c.time;
    // The day difference is filled in even when there is no short interval.
    EXPECT_EQ(span.dayDiff, c.dayDiff);
  }
}

}  // namespace
}  // namespace brivo
