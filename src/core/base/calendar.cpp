// SPDX-License-Identifier: MIT
#include "core/base/calendar.h"

#include <algorithm>
#include <cstdlib>

namespace brivo {

// Converts between yyyymmdd keys, split dates and day numbers with integer arithmetic alone. Both
// tables hold a common year in slots 0 to 11 and a leap year in 12 to 23, so a lookup adds 12 for
// a leap year. The validity check keeps the month in 1 to 12 before it indexes a table;
// DayNumberOfKey relies on its caller for that.
const std::int32_t MonthLength[24] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31,
                                      31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const std::int32_t DaysBeforeMonth[24] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334,
                                          0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

SplitDate SplitDateKey(int k) {
  const int year = k / 10000;
  const int month = (k % 10000) / 100;
  const int day = (k % 10000) - month * 100;
  return {year, month, day};
}

int MakeDateKey(int year, int month, int day) { return year * 10000 + month * 100 + day; }

bool IsLeapYear(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// Counts the days of the full years before, then those of this year: 20240301 gives 738885 + 60 +
// 1 = 738946.
int DayNumberOfKey(int k) {
  const auto [y, m, d] = SplitDateKey(k);
  const int leap = IsLeapYear(y) ? 1 : 0;
  return 365 * (y - 1) + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400 + DaysBeforeMonth[(m - 1) + 12 * leap] +
         d;
}

int DateKeyOfDayNumber(int n) {
  const int z = n - 1;
  const int q400 = z / 146097, r400 = z - q400 * 146097;
  const int q100 = r400 / 36524, r100 = r400 - q100 * 36524;
  const int q4 = r100 / 1461, r4 = r100 - q4 * 1461;
  const int q1 = r4 / 365;
  int dayOfYear = r4 - q1 * 365;
  int year;
  // The last day of a 400-year cycle would otherwise count as the start of a fifth century: n =
  // 146097 is 31 December 400.
  if (r400 == 146096) {
    year = (q400 + 1) * 400;
    dayOfYear = 365;
  } else {
    year = 400 * q400 + 100 * q100 + 4 * q4 + std::min(q1, 3) + 1;
    // Likewise the last day of a four-year group: n = 1461 gives q1 = 4, which is day 365, counted
    // from 0, of year 4.
    if (q1 == 4) dayOfYear = 365;
  }
  const int base = 12 * (IsLeapYear(year) ? 1 : 0);
  int m = 12;
  for (int i = 1; i <= 11; ++i) {
    if (dayOfYear < DaysBeforeMonth[base + i]) {
      m = i;
      break;
    }
  }
  const int day = dayOfYear - DaysBeforeMonth[base + m - 1] + 1;
  return MakeDateKey(year, m, day);
}

bool IsValidDate(int y, int m, int d) {
  if (y < 1 || y > 4000 || m < 1 || m > 12 || d < 1) return false;
  return d <= MonthLength[(m - 1) + 12 * (IsLeapYear(y) ? 1 : 0)];
}

int IsBadTime(int h, int min) { return (h < 0 || h > 23 || min < 0 || min > 59) ? 1 : 0; }

// With w = 1, n = 10 lies in the week 8 to 14 and gives 11; n = 7 has r below w, so its week began
// at 1 and gives 4.
int WeekMiddle(int n, int w) {
  const int r = n % 7;
  return r >= w ? n - r + w + 3 : n - r + w - 4;
}

ShortSpan ShortInterval(int day, int today, int time, int hour, int minute) {
  const int dd = today - day;
  if (std::abs(dd) > 1 || time >= kMinutesPerDay) return {dd, kNoShortInterval};
  // Yesterday at 23:30 (1410) seen from 00:15 today is 24 * 60 + 15 - 1410 = 45.
  const int diff = (dd * 24 + hour) * 60 + minute - time;
  return {dd, std::abs(diff) < kMinutesPerDay ? diff : kNoShortInterval};
}

}  // namespace brivo
