// SPDX-License-Identifier: MIT
// The reader's memory of the last date read: most lines repeat the date of the line before.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/base/calendar.h"
#include "core/log/logformat.h"

namespace brivo {

// The last date field of the written form ("yyyy-mm-dd", maybe "Thh:mm") that held a
// valid date: a log in date order repeats each date on many lines in a row, and such a
// field reads as its first ten bytes say, whatever the lines between.
struct DateMemo {
  char text[10] = {};
  bool held = false;
  int date = 0;
  int day = 0;

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static int Digits2(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

  // The written form's shape: ParseDateField reads it without trying another form.
  static bool Written(std::string_view f);

  // ParseDateField of f into date, time and day when f repeats the held date; false when
  // it does not.
  bool Repeat(std::string_view f, int& dateOut, int& timeOut, int& dayOut) const {
    namespace lf = logformat;
    // The held text has the written form's date: bytes equal to it have it too.
    const char* p = f.data();
    if (!held ||
        (f.size() != 10 && (f.size() != 16 || p[10] != lf::kTimeMark || p[13] != lf::kTimeSeparator ||
                            !IsDigit(p[11]) || !IsDigit(p[12]) || !IsDigit(p[14]) || !IsDigit(p[15]))))
      return false;
    std::uint64_t head, heldHead;
    std::memcpy(&head, p, 8);
    std::memcpy(&heldHead, text, 8);
    if (head != heldHead || p[8] != text[8] || p[9] != text[9]) return false;
    dateOut = date;
    dayOut = day;
    timeOut = kNoTime;
    if (f.size() == 16) {
      const int hour = Digits2(f.data() + 11), minute = Digits2(f.data() + 14);
      if (!IsBadTime(hour, minute)) timeOut = hour * 60 + minute;
    }
    return true;
  }

  // After ParseDateField read f as a valid date.
  void Hold(std::string_view f, int heldDate, int heldDay);
};

}  // namespace brivo
