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
// True iff the date is valid (years 1..4000).
bool IsValidDate(int year, int month, int day);
// 1 if not a valid hour and minute, 0 if valid.
int IsBadTime(int hour, int minute);
// 0 = Sunday .. 6 = Saturday.
inline int WeekdayOf(int dayNumber) { return dayNumber % 7; }
// DayNumber of the fourth day of the seven-day week that starts on weekday w and holds n.
int WeekMiddle(int n, int w);
// How far an entry on DayNumber `day` at `time` lies from today at hour:minute.
struct ShortSpan {
  int dayDiff = 0;                 // today - day
  int minutes = kNoShortInterval;  // signed, from the entry's date and time to now; or kNoShortInterval
};
ShortSpan ShortInterval(int day, int today, int time, int hour, int minute);

}  // namespace brivo
