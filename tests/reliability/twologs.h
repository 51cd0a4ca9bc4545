// SPDX-License-Identifier: MIT
// Two different logs, built the same way by the tests and by their helper processes, so
// that a file on disk can be compared with exactly what either save writes.
#pragma once

#include <string>
#include <vector>

#include "core/base/calendar.h"
#include "core/model/session.h"
#include "support/logbuilder.h"

namespace brivo::reliability {

// Replaces the log of s with version 0 or 1: a few hundred entries with tags, of a size
// that makes one save take a while (about 30 and 57 KB).
inline void FillLog(Session& s, int version) {
  s = Session{};
  const int count = version == 0 ? 600 : 900;
  for (int i = 0; i < count; ++i) {
    const int date = MakeDateKey(2000 + i % 25, 1 + i % 12, 1 + i % 28);
    const int time = i % 3 == 0 ? kNoTime : (i * 7) % kMinutesPerDay;
    const std::string subject =
        (version == 0 ? "first version, line " : "second version of the log, line ") + std::to_string(i);
    std::vector<std::string> tags = {"tag" + std::to_string(i % (version == 0 ? 7 : 11))};
    if (i % 5 == 0) tags.push_back("extra");
    testing::AddEntry(s, date, subject, version == 0 ? i : -i, tags, time);
  }
}

}  // namespace brivo::reliability
