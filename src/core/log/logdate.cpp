// SPDX-License-Identifier: MIT
#include "core/log/logdate.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/base/calendar.h"
#include "core/base/text.h"
#include "core/log/logformat.h"

namespace brivo {

namespace lf = logformat;

namespace {

// White space as the C locale's isspace sees it.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads an optionally signed run of digits at p, as %d does, saturating at the 32-bit
// limits. Returns false when there is no digit.
inline bool ReadInt(const char*& p, const char* end, int& value) {
  const NumberRead read = ReadNumber(std::string_view(p, static_cast<std::size_t>(end - p)));
  if (read.end == 0) return false;
  value = Saturate(read.value);
  p += read.end;
  return true;
}

// sscanf of a format made of %d, blanks and literal bytes; returns the number of values
// stored (text that ends before the first conversion counts as none).
int ScanForm(std::string_view format, const char*& p, const char* end, int* const out[]) {
  int stored = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char f = format[i];
    if (f == '%') {
      ++i;  // the 'd'
      while (p < end && IsSpace(*p)) ++p;
      if (!ReadInt(p, end, *out[stored])) return stored;
      ++stored;
    } else if (IsSpace(f)) {
      while (p < end && IsSpace(*p)) ++p;
    } else {
      if (p >= end || *p != f) return stored;
      ++p;
    }
  }
  return stored;
}

// An unsigned run of digits at p.
bool ReadDigits(const char*& p, const char* end, int& value) {
  return p < end && IsDigit(*p) && ReadInt(p, end, value);
}

bool Skip(const char*& p, const char* end, char c) {
  if (p == end || *p != c) return false;
  ++p;
  return true;
}

// The forms the program writes itself, "y-m-d" (ending the text) and "y-m-dTh:m", read
// without trying the others first: sscanf takes exactly these values from them.
int Digits2(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

bool AllDigits(const char* p, std::initializer_list<int> at) {
  for (const int i : at)
    if (!IsDigit(p[i])) return false;
  return true;
}

bool ScanWrittenForm(const char*& p, const char* end, int* const out[]) {
  // Nearly every field is yyyy-mm-dd or yyyy-mm-ddThh:mm exactly.
  const std::ptrdiff_t n = end - p;
  if ((n == 10 || (n == 16 && p[10] == lf::kTimeMark && p[13] == lf::kTimeSeparator &&
                   AllDigits(p, {11, 12, 14, 15}))) &&
      p[4] == lf::kDateMark && p[7] == lf::kDateMark && AllDigits(p, {0, 1, 2, 3, 5, 6, 8, 9})) {
    *out[0] = Digits2(p) * 100 + Digits2(p + 2);
    *out[1] = Digits2(p + 5);
    *out[2] = Digits2(p + 8);
    if (n == 16) {
      *out[3] = Digits2(p + 11);
      *out[4] = Digits2(p + 14);
    }
    p = end;
    return true;
  }
  if (!ReadDigits(p, end, *out[0]) || !Skip(p, end, lf::kDateMark) || !ReadDigits(p, end, *out[1]) ||
      !Skip(p, end, lf::kDateMark) || !ReadDigits(p, end, *out[2]))
    return false;
  if (p == end) return true;
  int hour = 0, minute = 0;
  if (!Skip(p, end, lf::kTimeMark) || !ReadDigits(p, end, hour) || !Skip(p, end, lf::kTimeSeparator) ||
      !ReadDigits(p, end, minute))
    return false;
  *out[3] = hour;
  *out[4] = minute;
  return true;
}

// The written form: "%d-%02d-%02d", then "T%02d:%02d" for a time of day.
char* PutInt(char* p, int v) { return std::to_chars(p, p + 11, v).ptr; }

// "%02d"
char* PutInt2(char* p, int v) {
  if (v < 0 || v >= 10) return PutInt(p, v);
  p[0] = '0';
  p[1] = static_cast<char>('0' + v);
  return p + 2;
}

}  // namespace

bool ParseDateText(const char* text, int& date, int& time, int& day) {
  return ParseDateField(std::string_view(text, std::strlen(text)), date, time, day);
}

bool ParseDateField(std::string_view field, int& date, int& time, int& day, std::size_t* taken) {
  const char* const start = field.data();
  const char* end = start + field.size();
  const char* p = start;
  int year = 2001, month = 1, dayOfMonth = 1, hour = -1, minute = -1;
  int* const out[] = {&year, &month, &dayOfMonth, &hour, &minute};
  time = kNoTime;
  if (!ScanWrittenForm(p, end, out)) {
    year = 2001, month = 1, dayOfMonth = 1, hour = -1, minute = -1;
    if (const void* nul =
            start == end ? nullptr : std::memchr(start, '\0', static_cast<std::size_t>(end - start)))
      end = static_cast<const char*>(nul);
    bool matched = false;
    for (const lf::DateForm& form : lf::kDateForms) {
      p = start;
      if (ScanForm(form.format, p, end, out) == form.values) {
        matched = true;
        break;
      }
    }
    if (!matched) return false;
  }
  if (taken) *taken = static_cast<std::size_t>(p - start);
  if (!IsValidDate(year, month, dayOfMonth)) {
    date = lf::kFallbackDate;
    day = DayNumberOfKey(date);
    return false;
  }
  date = MakeDateKey(year, month, dayOfMonth);
  day = DayNumberOfKey(date);
  if (!IsBadTime(hour, minute)) time = hour * 60 + minute;
  return true;
}

char* PutDateField(char* p, int date, int time) {
  const SplitDate d = SplitDateKey(date);
  p = PutInt(p, d.year);
  *p++ = lf::kDateMark;
  p = PutInt2(p, d.month);
  *p++ = lf::kDateMark;
  p = PutInt2(p, d.day);
  if (time < kMinutesPerDay) {
    *p++ = lf::kTimeMark;
    p = PutInt2(p, time / 60);
    *p++ = lf::kTimeSeparator;
    p = PutInt2(p, time % 60);
  }
  return p;
}

}  // namespace brivo
