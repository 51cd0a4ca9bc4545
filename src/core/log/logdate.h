// SPDX-License-Identifier: MIT
// The date field of the log text file: the six forms it is read in, and the one form the
// program writes. The number field shares its number reader.
#pragma once

#include <cstddef>
#include <string_view>

namespace brivo {

// Reads a date field the way the C library's sscanf reads the six accepted forms
// ("y/m/d h:m", "y-m-d h:m", "y-m-dTh:m", "y/m/d", "y-m-d", "y.m.d", tried in that order);
// numbers beyond the 32-bit range saturate. Returns true iff a form matched and it holds a
// valid date: then date is its DateKey, day its DayNumber and time its minutes of day, or
// kNoTime when the form has no valid time of day. A matched but invalid date gives date
// kFallbackDate with its day, time kNoTime, and false. Text that matches no form sets time to
// kNoTime, leaves date and day alone, and gives false.
bool ParseDateText(const char* text, int& date, int& time, int& day);

// ParseDateText over the bytes of a field; a NUL in it ends the text as it would a C string.
// When a form matched, taken gets how many bytes it read: what follows is not kept.
bool ParseDateField(std::string_view field, int& date, int& time, int& day, std::size_t* taken = nullptr);

// The most bytes PutDateField writes, whatever the numbers.
inline constexpr std::size_t kDateFieldMaxSize = 64;

// Writes the field of date (a DateKey) and time (minutes of day, none from kMinutesPerDay on) at p,
// "y-mm-dd" or "y-mm-ddThh:mm"; returns its end.
char* PutDateField(char* p, int date, int time);

}  // namespace brivo
