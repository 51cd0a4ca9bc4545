// SPDX-License-Identifier: MIT
#include "core/base/platform.h"

#include <chrono>
#include <ctime>

#include "core/base/platform_platform.h"

namespace brivo {

// Supplies the local time: LocalTime prefers the hook of the given platform and falls back to
// SystemLocalTime, which splits the system clock into calendar fields.
SystemTime LocalTime(const Platform& platform) {
  return platform.localTime ? platform.localTime() : SystemLocalTime();
}

SystemTime SystemLocalTime() {
  // Read once, so that the calendar fields and the milliseconds come from the same instant.
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const std::tm tm = platform_internal::LocalCalendarTime(t);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  SystemTime st;
  // std::tm counts years from 1900 and months from 0; SystemTime holds the plain year and months
  // from 1.
  st.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
  st.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
  st.dayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
  st.day = static_cast<std::uint16_t>(tm.tm_mday);
  st.hour = static_cast<std::uint16_t>(tm.tm_hour);
  st.minute = static_cast<std::uint16_t>(tm.tm_min);
  st.second = static_cast<std::uint16_t>(tm.tm_sec);
  st.milliseconds = static_cast<std::uint16_t>(ms);
  return st;
}

}  // namespace brivo
