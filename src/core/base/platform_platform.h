// SPDX-License-Identifier: MIT
// Private to platform.cpp: the system's conversion of a time to the local calendar, from
// platform_posix.cpp or platform_windows.cpp.
#pragma once

#include <ctime>

namespace brivo::platform_internal {

// The local calendar time of t (localtime_r or localtime_s).
std::tm LocalCalendarTime(std::time_t t);

}  // namespace brivo::platform_internal
