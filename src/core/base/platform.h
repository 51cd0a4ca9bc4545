// SPDX-License-Identifier: MIT
// The hooks through which the core reaches the platform: the local clock and the settings
// key. A session names the record it runs on (Session::platform); the window and brivo-cli
// each own one and fill it at start, tests fill theirs with fakes. Standard library only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace brivo {

// The platform's SYSTEMTIME: local date and time, each field 16-bit.
struct SystemTime {
  std::uint16_t year = 2001;
  std::uint16_t month = 1;
  std::uint16_t dayOfWeek = 1;  // 0 = Sunday
  std::uint16_t day = 1;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t milliseconds = 0;
};

// One value of the settings key, as the registry types it.
struct RegValue {
  enum class Kind { Absent, Number, String };
  Kind kind = Kind::Absent;
  std::uint32_t number = 0;  // REG_DWORD
  std::string text;          // REG_SZ, UTF-8
};

struct Platform {
  // The local clock (GetLocalTime); unset: the system clock.
  std::function<SystemTime()> localTime;

  // The settings key. open: RegOpenKeyEx, false when the key does not exist.
  // create: RegCreateKeyEx, opens or creates; false on failure. query: a value by name.
  // Unset: there is no key, and it cannot be created.
  std::function<bool()> regOpen;
  std::function<bool()> regCreate;
  std::function<RegValue(std::string_view name)> regQuery;
  std::function<void(std::string_view name, std::uint32_t value)> regSetNumber;
  std::function<void(std::string_view name, std::string_view value)> regSetString;
  std::function<void()> regClose;
  std::function<bool()> regDeleteKey;
};

// The system clock's local time.
SystemTime SystemLocalTime();

// The local time through the platform's hook; without one, the system clock's.
SystemTime LocalTime(const Platform& platform);

}  // namespace brivo
