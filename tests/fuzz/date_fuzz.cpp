// SPDX-License-Identifier: MIT
// ParseDateText on any text: it reads as the C library's sscanf reads the six forms (where
// sscanf is defined: no number beyond 32 bits), gives only valid dates and times, and
// reads its own written form back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/base/calendar.h"
#include "core/log/logfile.h"
#include "fuzzsupport.h"
#include "support/sscanfdate.h"

using namespace brivo;

namespace {

bool HasLongNumber(const std::string& s) {
  int run = 0;
  for (const char c : s) {
    run = c >= '0' && c <= '9' ? run + 1 : 0;
    if (run > 9) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // may hold NULs
  int date = -7, time = -7, day = -7;
  const bool ok = ParseDateText(text.c_str(), date, time, day);
  if (ok) {
    const SplitDate s = SplitDateKey(date);
    fuzz::Check(IsValidDate(s.year, s.month, s.day), "a true result holds a valid date");
    fuzz::Check(day == DayNumberOfKey(date), "day is the date's day number");
    fuzz::Check(time == kNoTime || (time >= 0 && time < kMinutesPerDay), "time is a time of day or none");
    char written[64];
    if (time == kNoTime)
      std::snprintf(written, sizeof written, "%d-%02d-%02d", s.year, s.month, s.day);
    else
      std::snprintf(written, sizeof written, "%d-%02d-%02dT%02d:%02d", s.year, s.month, s.day, time / 60,
                    time % 60);
    int date2 = 0, time2 = 0, day2 = 0;
    fuzz::Check(ParseDateText(written, date2, time2, day2) && date2 == date && time2 == time && day2 == day,
                "the written form reads back as the same date and time");
  }
  if (!HasLongNumber(text)) {
    int rdate = -7, rtime = -7, rday = -7;
    const bool rok = testing::SscanfDate(text.c_str(), rdate, rtime, rday);
    fuzz::Check(ok == rok && date == rdate && time == rtime && day == rday, "reads as sscanf reads");
  }
  return 0;
}
