// SPDX-License-Identifier: MIT
// The constants of the log text file, shared by its reader and writer.
#pragma once

#include <string_view>

namespace brivo::logformat {

inline constexpr char kSeparator = '\t';
inline constexpr char kLineFeed = '\n';
inline constexpr char kCarriageReturn = '\r';  // dropped on reading when it directly precedes a LF
inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";  // skipped at the start, never written

// Field 1 is written as year-month-day ("%d-%02d-%02d"), then, for an entry with a time of
// day, kTimeMark and hour:minute ("%02d:%02d").
inline constexpr char kDateMark = '-';
inline constexpr char kTimeMark = 'T';
inline constexpr char kTimeSeparator = ':';

// The date forms a field 1 may take, in the order they are tried. Each is a sscanf format
// of %d conversions (year, month, day[, hour, minute]), literal bytes, and blanks that
// match any run of white space, none included.
struct DateForm {
  std::string_view format;
  int values;
};
inline constexpr DateForm kDateForms[] = {
    {"%d/%d/%d %d:%d", 5}, {"%d-%d-%d %d:%d", 5}, {"%d-%d-%dT%d:%d", 5},
    {"%d/%d/%d", 3},       {"%d-%d-%d", 3},       {"%d.%d.%d", 3},
};

// What a first field of a valid form but an invalid date, or of no form at all, loads as.
inline constexpr int kFallbackDate = 20010101;

}  // namespace brivo::logformat
