// SPDX-License-Identifier: MIT
// An oracle for ParseDateText: the six date forms tried with the C library's sscanf
// itself. Valid only for texts whose numbers fit in 32 bits (sscanf's %d is undefined
// beyond them).
#pragma once

#include <cstdio>
#include <utility>

#include "core/base/calendar.h"

namespace brivo::testing {

inline bool SscanfDate(const char* text, int& date, int& time, int& day) {
  static const std::pair<const char*, int> kForms[] = {{"%d/%d/%d %d:%d", 5}, {"%d-%d-%d %d:%d", 5},
                                                       {"%d-%d-%dT%d:%d", 5}, {"%d/%d/%d", 3},
                                                       {"%d-%d-%d", 3},       {"%d.%d.%d", 3}};
  int y = 2001, m = 1, d = 1, h = -1, mi = -1;
  time = kNoTime;
  bool taken = false;
  for (const auto& [format, values] : kForms)
    if (std::sscanf(text, format, &y, &m, &d, &h, &mi) == values) {
      taken = true;
      break;
    }
  if (!taken) return false;
  if (!IsValidDate(y, m, d)) {
    date = 20010101;
    day = DayNumberOfKey(date);
    return false;
  }
  date = MakeDateKey(y, m, d);
  day = DayNumberOfKey(date);
  if (!IsBadTime(h, mi)) time = h * 60 + mi;
  return true;
}

}  // namespace brivo::testing
