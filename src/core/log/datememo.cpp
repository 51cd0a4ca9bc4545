// SPDX-License-Identifier: MIT
#include "core/log/datememo.h"

namespace brivo {

namespace lf = logformat;

// Checks length before any position is read, then only the shape: 2027-13-45 passes, so valid
// dates are the caller's concern.
bool DateMemo::Written(std::string_view f) {
  const char* p = f.data();
  if (f.size() != 10 && f.size() != 16) return false;
  if (f.size() == 16 && (p[10] != lf::kTimeMark || p[13] != lf::kTimeSeparator || !IsDigit(p[11]) ||
                         !IsDigit(p[12]) || !IsDigit(p[14]) || !IsDigit(p[15])))
    return false;
  return p[4] == lf::kDateMark && p[7] == lf::kDateMark && IsDigit(p[0]) && IsDigit(p[1]) && IsDigit(p[2]) &&
         IsDigit(p[3]) && IsDigit(p[5]) && IsDigit(p[6]) && IsDigit(p[8]) && IsDigit(p[9]);
}

// A date in another form clears the memory. Of 2027-01-02T10:15 only the first ten bytes are kept.
void DateMemo::Hold(std::string_view f, int heldDate, int heldDay) {
  held = Written(f);
  if (!held) return;
  std::memcpy(text, f.data(), sizeof text);
  date = heldDate;
  day = heldDay;
}

}  // namespace brivo
