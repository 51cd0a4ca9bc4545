// SPDX-License-Identifier: MIT
#include "core/base/platform_platform.h"

namespace brivo::platform_internal {

// Converts with localtime_r, which fills the caller's tm, not shared storage.
std::tm LocalCalendarTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace brivo::platform_internal
