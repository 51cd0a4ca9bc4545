// SPDX-License-Identifier: MIT
#include "cli/dates.h"

#include <array>
#include <charconv>
#include <string_view>

#include "core/base/calendar.h"
#include "core/log/logdate.h"

namespace brivo::cli {

namespace {

// The order must match WeekdayOf's numbering, because ResolveDay subtracts an index in this array
// from its result.
constexpr std::array<const char*, 7> kWeekdays = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

// Digits only, without a sign. The limit of six keeps the value within an int, so from_chars
// cannot overflow and its result needs no check.
bool Digits(std::string_view s, int& value) {
  if (s.empty() || s.size() > 6) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  std::from_chars(s.data(), s.data() + s.size(), value);
  return true;
}

// YYYY-MM-DD, each part digits.
bool IsoDay(std::string_view s, int& day) {
  // The parts need no leading zeros: 2024-5-1 is taken. A third dash falls into the day part,
  // where Digits refuses it. day is written only on success.
  const auto a = s.find('-');
  const auto b = a == std::string_view::npos ? a : s.find('-', a + 1);
  int y = 0, m = 0, d = 0;
  if (b == std::string_view::npos || !Digits(s.substr(0, a), y) || !Digits(s.substr(a + 1, b - a - 1), m) ||
      !Digits(s.substr(b + 1), d) || !IsValidDate(y, m, d))
    return false;
  day = DayNumberOfKey(MakeDateKey(y, m, d));
  return true;
}

struct Offset {
  int count = 0;
  char unit = 'd';  // d, w or m
};

// today, yesterday, -Nd, -Nw, -Nm.
bool RelativeForm(std::string_view s, Offset& o) {
  // "today" relies on o being fresh, with count 0 and unit 'd'. In "-7d" the text between the dash
  // and the unit is the count; "-d" is too short. A refused text may still have changed o.unit.
  if (s == "today") return true;
  if (s == "yesterday") {
    o.count = 1;
    return true;
  }
  if (s.size() < 3 || s[0] != '-') return false;
  o.unit = s.back();
  if (o.unit != 'd' && o.unit != 'w' && o.unit != 'm') return false;
  return Digits(s.substr(1, s.size() - 2), o.count);
}

int WeekdayIndex(std::string_view s) {
  std::string lower(s);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  for (std::size_t w = 0; w < kWeekdays.size(); ++w)
    if (lower == kWeekdays[w]) return static_cast<int>(w);
  return -1;
}

// The day o before today; false before the calendar's first day.
bool Back(int today, const Offset& o, int& day) {
  // Months are counted from year 0, so fewer than 12 lies before year 1. For 2024-03-31 and -1m:
  // 24290 - 1 = 24289, which is year 2024, month 2; the day is cut from 31 to 29.
  if (o.unit == 'm') {
    SplitDate d = SplitDateKey(DateKeyOfDayNumber(today));
    int months = d.year * 12 + (d.month - 1) - o.count;
    if (months < 12) return false;
    const int year = months / 12, month = months % 12 + 1;
    const int length = MonthLength[(month - 1) + 12 * (IsLeapYear(year) ? 1 : 0)];
    day = DayNumberOfKey(MakeDateKey(year, month, d.day < length ? d.day : length));
    return true;
  }
  const long long back = static_cast<long long>(o.count) * (o.unit == 'w' ? 7 : 1);
  // Day 1 is the first day, so going back by today or more leaves the calendar.
  if (back >= today) return false;
  day = static_cast<int>(today - back);
  return true;
}

}  // namespace

bool IsDayText(const std::string& text, bool weekdays) {
  int day = 0;
  Offset o;
  return IsoDay(text, day) || RelativeForm(text, o) || (weekdays && WeekdayIndex(text) >= 0);
}

// The forms are tried in turn, but a relative form settles the answer: if it goes back too far, no
// later form is tried.
bool ResolveDay(const std::string& text, int today, bool weekdays, bool logForms, int& day) {
  if (IsoDay(text, day)) return true;
  Offset o;
  if (RelativeForm(text, o)) return Back(today, o, day);
  if (weekdays) {
    const int w = WeekdayIndex(text);
    if (w >= 0) {
      // Adding 7 keeps the remainder from being negative. On a Wednesday (3), mon (1) goes back 2
      // days, fri (5) goes back 5 and wed 0.
      day = today - (WeekdayOf(today) - w + 7) % 7;
      return day >= 1;
    }
  }
  if (logForms) {
    int date = 0, time = 0;
    std::size_t taken = 0;
    // The log's parser may stop early or read a time, so the whole text must be used and hold a
    // date alone.
    if (ParseDateField(text, date, time, day, &taken) && taken == text.size() && time == kNoTime) return true;
  }
  return false;
}

// Only the hour and minute of now are carried over. shifted is left alone on failure, which
// includes a shift past the first day.
bool ShiftedNow(const std::string& text, const SystemTime& now, SystemTime& shifted) {
  Offset o;
  if (!RelativeForm(text, o)) return false;
  const int today = DayNumberOfKey(MakeDateKey(now.year, now.month, now.day));
  int day = 0;
  if (!Back(today, o, day)) return false;
  shifted = TimeOfDay(day, now.hour, now.minute);
  return true;
}

SystemTime TimeOfDay(int day, int hour, int minute) {
  const SplitDate d = SplitDateKey(DateKeyOfDayNumber(day));
  SystemTime t;
  t.year = static_cast<std::uint16_t>(d.year);
  t.month = static_cast<std::uint16_t>(d.month);
  t.day = static_cast<std::uint16_t>(d.day);
  t.dayOfWeek = static_cast<std::uint16_t>(WeekdayOf(day));
  t.hour = static_cast<std::uint16_t>(hour);
  t.minute = static_cast<std::uint16_t>(minute);
  return t;
}

}  // namespace brivo::cli
