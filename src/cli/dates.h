// SPDX-License-Identifier: MIT
// The dates brivo-cli takes: YYYY-MM-DD, or relative to today (today, yesterday, -7d, -2w,
// -1m) and, where an entry's day is meant, a weekday (mon: the last one, today included).
#pragma once

#include <string>

#include "core/base/platform.h"

namespace brivo::cli {

// True iff text has one of the forms, whatever today is (so that it can be checked before
// the clock is known). weekdays: whether a weekday name is one.
bool IsDayText(const std::string& text, bool weekdays);

// The DayNumber text names when today is the DayNumber `today`; false when it names none
// (an invalid date, a day before 0001-01-01). logForms: also the date forms of the log
// (YYYY/MM/DD, YYYY.MM.DD).
bool ResolveDay(const std::string& text, int today, bool weekdays, bool logForms, int& day);

// The clock's time shifted to another day by a relative form of text ("yesterday": the same
// time of day, a day before); false when text is not a relative form.
bool ShiftedNow(const std::string& text, const SystemTime& now, SystemTime& shifted);

// The SystemTime of a DayNumber at hour:minute.
SystemTime TimeOfDay(int day, int hour, int minute);

}  // namespace brivo::cli
