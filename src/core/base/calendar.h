// SPDX-License-Identifier: MIT
// Dates as DateKey (yyyymmdd) and DayNumber (0001-01-01 = 1, proleptic Gregorian).
#pragma once

#include <cstdint>

namespace brivo {

constexpr int kNoTime = 10000;           // stored time of an entry without a time of day
constexpr int kNoShortInterval = 10001;  // ShortInterval: no minute interval applies
constexpr int kMinutesPerDay = 1440;     // a stored time at or above it is no time of day

// Indexed [(month - 1) + 12 * leap].
extern const std::int32_t MonthLength[24];
extern const std::int32_t DaysBeforeMonth[24];

struct SplitDate {
  int year;
  int month;
  int day;
};

SplitDate SplitDateKey(int key);
int MakeDateKey(int year, int month, int day);
bool IsLeapYear(int year);
// Callers pass only valid keys.
int DayNumberOfKey(int key);
// Inverse of DayNumberOfKey for n >= 1.
int DateKeyOfDayNumber(int n);
// 1 if the date is not valid (years 1..4000), 0 if it is.
bool IsValidDate(int year, int month, int day);
// 1 if not a valid hour and minute, 0 if valid.
int IsBadTime(int hour, int minute);
// 0 = Sunday .. 6 = Saturday.
inline int WeekdayOf(int dayNumber) { return dayNumber % 7; }
// DayNumber of the fourth day of the seven-day week that starts on weekday w and holds n.
int WeekMiddle(int n, int w);
// dayDiff enters as the entry's DayNumber and leaves as today - that DayNumber. Returns
// the signed minutes from the entry's date and time to now, or kNoShortInterval.
int ShortInterval(int& dayDiff, int today, int time, int hour, int minute);

}  // namespace brivo
