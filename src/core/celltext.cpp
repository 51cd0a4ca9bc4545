/*
 * Builds the text of one list cell from the Session's current state, caching nothing.
 * AppendCellText checks row and column, then picks the source by ViewMode: a NextList record
 * through NextCell, an entry through AppendEntryCell, or the extra row after the last entry
 * through PlainEndCell or ViewEndCell. Date columns all end in AppendDateCell, reached directly
 * for entries and through NextDateText and DateCellText for computed days. The Append functions
 * add to the caller's string and leave what it already holds, while the others return a new one.
 */
#include "core/celltext.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/calendar.h"
#include "core/options.h"
#include "core/session.h"
#include "core/text.h"

namespace brivo {
namespace {

// The result is cut to 63 characters: vsnprintf returns the length the full text would have had,
// so that length is capped before it is used to read the buffer. A formatting error gives an empty
// string.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
  char buffer[64];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return {};
  return std::string(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

// The weekday abbreviation of DayNumber `day`: slice (day mod 7) of WDay's characters in
// seven equal parts; empty when WDay holds fewer than seven characters.
std::string WeekdayText(std::string_view weekdays, int day) {
  std::vector<std::size_t> starts;  // byte offset of each character
  // A character is a unit complete by its lead byte, well-formed or not; any other byte
  // is one by itself.
  for (std::size_t i = 0; i < weekdays.size();) {
    starts.push_back(i);
    const Utf8Unit u = DecodeUtf8(weekdays.substr(i));
    i += u.complete ? u.length : 1;
  }
  const std::size_t k = starts.size() / 7;
  if (k == 0) return {};
  // The second +7 and %7 bring a negative day into 0..6: day -1 gives 6, the last slice. With 21
  // characters k is 3, so day 9 gives slice 2, which starts at character 6.
  const std::size_t first = static_cast<std::size_t>(((day % 7) + 7) % 7) * k;
  // Characters left over after seven equal slices are ignored. Only when the last slice ends
  // exactly at the last character is there no next start to read.
  const std::size_t end = first + k < starts.size() ? starts[first + k] : weekdays.size();
  return std::string(weekdays.substr(starts[first], end - starts[first]));
}

std::string Number(std::int64_t v) { return std::to_string(v); }

std::string NextDateText(const Session& s, int day) {
  return DateCellText(DateKeyOfDayNumber(day), kNoTime, day, s.Today, s.options.DayCount, s.Now,
                      s.options.WDay);
}

// The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of room
// here.
void AppendNumber(std::string& out, std::int64_t v) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

void AppendDateCell(std::string& out, int date, int time, int day, int today, int dayCount,
                    const SystemTime& now, std::string_view weekdays) {
  int daysAgo = day;
  const int m = ShortInterval(daysAgo, today, time, now.hour, now.minute);
  // Within a day the relative form replaces everything else, the dayCount prefix included. Hours
  // are cut toward zero: m = -90 with time = 870 gives "[-1h]14:30".
  if (std::abs(m) < kMinutesPerDay) {
    const std::string relative = std::abs(m) < 60 ? Format("%dm", m) : Format("%dh", m / 60);
    out += "[" + relative + "]" + Format("%02d:%02d", time / 60, time % 60);
    return;
  }
  const SplitDate d = SplitDateKey(date);
  const bool thisYear = d.year == now.year;
  if (dayCount != 0) {
    out += '[';
    AppendNumber(out, daysAgo);
    out += ']';
  }
  if (thisYear) {
    out += Format("%02d/%02d", d.month, d.day) + WeekdayText(weekdays, day);
  } else {
    AppendNumber(out, d.year);
  }
}

void AppendEntryCell(const Session& s, std::string& out, std::size_t index, int column) {
  const EntryRecord& e = s.EntryList[index];
  switch (column) {
    case 1:
      AppendDateCell(out, e.date, e.time, e.day, s.Today, s.options.DayCount, s.Now, s.options.WDay);
      return;
    case 2: {
      // The interval shown depends on the view, and a negative one counts as none and gives "-",
      // while 0 is printed.
      const int v = s.ViewMode == kViewAll ? e.tagInterval : e.viewInterval;
      if (s.IntervalsShown == 0 || v < 0)
        out += '-';
      else
        AppendNumber(out, v);
      return;
    }
    case 3: out += s.Subject(index); return;
    default: AppendNumber(out, e.number);
  }
}

// The row after the last entry when ViewMode is kViewAll; the date and number columns stay empty
// there.
std::string PlainEndCell(const Session& s, int column) {
  switch (column) {
    case 2: return s.IntervalsShown == 0 ? "-" : "";
    case 3: return "-Next-";
    default: return {};
  }
}

std::string ViewEndCell(const Session& s, int column) {
  const int n = static_cast<int>(s.ViewIndex.size());
  // A date is projected only for IntervalsShown equal to 1, whereas column 2 shows the average for
  // any nonzero value. Requiring two entries also guarantees that ViewIndex.back() exists.
  const bool average = s.IntervalsShown == 1 && n >= 2;
  switch (column) {
    case 1: {
      if (!average) return {};
      const int last = s.EntryList[static_cast<std::size_t>(s.ViewIndex.back())].day;
      return NextDateText(s, last + s.ViewAverage);
    }
    case 2: return n < 2 || s.IntervalsShown == 0 ? "-" : Number(s.ViewAverage);
    case 3: return "-Next-";
    // The count is tested first because an empty view would divide by zero. The mean loses its
    // fraction: a sum of 10 over 4 gives 2.
    default: return s.ViewCount == 0 ? "0" : Number(s.ViewSum / s.ViewCount);
  }
}

std::string NextCell(const Session& s, const NextRow& r, int column) {
  switch (column) {
    case 1: return NextDateText(s, r.day);
    case 2: return r.tag == 0 || r.count == 0 ? "-" : Number(r.interval);
    case 3: {
      // Tag 0 marks the row for today, which has no name or interval. For other rows a tag outside
      // TagNames leaves the name empty but keeps the colon and number.
      if (r.tag == 0) return "-Today-";
      const auto& names = s.TagNames;
      const std::string name = r.tag > 0 && static_cast<std::size_t>(r.tag) < names.size()
                                   ? names[static_cast<std::size_t>(r.tag)]
                                   : "";
      // Shows the number the next entry would have, so a count of 4 gives ":5"; widening before
      // the addition keeps it from overflowing int.
      return name + ":" + Number(static_cast<std::int64_t>(r.count) + 1);
    }
    default: return Number(r.numberSum);
  }
}

}  // namespace

std::string DateCellText(int date, int time, int day, int today, int dayCount, const SystemTime& now,
                         std::string_view weekdays) {
  std::string text;
  AppendDateCell(text, date, time, day, today, dayCount, now, weekdays);
  return text;
}

void AppendCellText(const Session& s, int row, int column, std::string& out) {
  if (column < 1 || column > 4 || row < 0) return;
  // These views have exactly one row for each NextList record, with no extra row at the end.
  if (s.ViewMode >= kViewNext) {
    if (static_cast<std::size_t>(row) >= s.NextList.size()) return;
    out += NextCell(s, s.NextList[static_cast<std::size_t>(row)], column);
    return;
  }
  const int n = s.ViewRowCount();
  // Row n itself is valid and falls through to the end row below; only rows beyond it add nothing.
  if (row > n) return;
  if (row < n) {
    AppendEntryCell(s, out, static_cast<std::size_t>(s.EntryOfRow(row)), column);
    return;
  }
  out += s.ViewMode == kViewAll ? PlainEndCell(s, column) : ViewEndCell(s, column);
}

std::string CellText(const Session& s, int row, int column) {
  std::string text;
  AppendCellText(s, row, column, text);
  return text;
}

}  // namespace brivo
