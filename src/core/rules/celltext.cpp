// SPDX-License-Identifier: MIT
#include "core/rules/celltext.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/base/calendar.h"
#include "core/base/options.h"
#include "core/base/text.h"
#include "core/model/session.h"

namespace brivo {
namespace {

// The pair for n, 0 to 99, starts at 2 * n with its leading zero: 7 is at 14, as "07".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal text of v, two digits at a time from the end.
inline char* PutDecimal(char* out, long long v) {
  // Negated as unsigned, because the smallest long long has no positive counterpart and negating
  // it as signed would overflow.
  unsigned long long u = static_cast<unsigned long long>(v);
  if (v < 0) {
    *out++ = '-';
    u = 0 - u;
  }
  int digits = 1;
  // The length is needed first, since the digits are filled in from the end. 12345 has 5: the loop
  // writes "45", then "23", and leaves u at 1 for the single digit in front.
  for (unsigned long long rest = u; rest >= 10; rest /= 10) ++digits;
  char* const end = out + digits;
  char* p = end;
  while (u >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (u % 100), 2);
    u /= 100;
  }
  // Here u is 0 to 99 with exactly its own digits left to write. A pair for a single digit would
  // also overwrite the byte before the number. Zero comes straight here and gives "0".
  if (u >= 10)
    std::memcpy(p - 2, kDigitPairs + 2 * u, 2);
  else
    p[-1] = static_cast<char>('0' + u);
  return end;
}

// v as "%02d" prints it: two digits from 0 to 99, any other value whole.
char* WriteTwoDigits(char* out, int v) {
  // The table has no pair for these, so -1 gives "-1" and 100 gives "100".
  if (v < 0 || v > 99) return PutDecimal(out, v);
  std::memcpy(out, kDigitPairs + 2 * v, 2);
  return out + 2;
}

char* Put(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

std::string Number(std::int64_t v) { return std::to_string(v); }

std::string NextDateText(const Session& s, int day) {
  return DateCellText(DateKeyOfDayNumber(day), kNoTime, day, s.Today, s.options.DayCount, s.Now,
                      s.options.WDay);
}

void AppendNumber(std::string& out, std::int64_t v) {
  // Room for the longest 64-bit value: a sign and 19 digits.
  char digits[20];
  out.append(digits, WriteDecimal(digits, v));
}

void AppendDateCell(std::string& out, int date, int time, int day, const DateCellContext& c) {
  const std::size_t at = out.size();
  // Grown by the most a cell can take, then cut back to the end the writer returns, so what out
  // held before stays. The write pointer is taken after this resize, which may move the buffer.
  out.resize(at + c.maxBytes);
  out.resize(static_cast<std::size_t>(WriteDateCell(out.data() + at, date, time, day, c) - out.data()));
}

void AppendEntryCell(const Session& s, std::string& out, std::size_t index, int column) {
  const EntryRecord& e = s.EntryList[index];
  switch (column) {
    case 1:
      AppendDateCell(out, e.date, e.time, e.day,
                     DateCellContext(s.Today, s.options.DayCount, s.Now, s.options.WDay));
      return;
    case 2: {
      // The days since the same first tag's previous entry belong to the entry, in any
      // order; a view's days since its previous row hold only in date order.
      const bool all = s.ViewMode == ViewKind::All;
      const int v = all ? e.tagInterval : e.viewInterval;
      // IntervalsShown counts only outside the all-entries view, and a negative interval shows as
      // "-" in either.
      if ((!all && s.IntervalsShown == 0) || v < 0)
        out += '-';
      else
        AppendNumber(out, v);
      return;
    }
    case 3: out += s.Subject(index); return;
    default: AppendNumber(out, e.number);
  }
}

std::string PlainEndCell(const Session& s, int column) {
  switch (column) {
    case 2: return s.IntervalsShown == 0 ? "-" : "";
    case 3: return "-Next-";
    default: return {};
  }
}

// The row below a view's entries, which predicts the next one. It takes ViewAverage as it stands;
// ViewHeaderTexts computes that for entry views, so a changed view needs its headers made before
// this row is read.
std::string ViewEndCell(const Session& s, int column) {
  const int n = static_cast<int>(s.ViewIndex.size());
  // One entry has no interval to average, so a predicted date needs two rows. It also needs
  // IntervalsShown to be 1, while column 2 shows the average for any value but 0.
  const bool average = s.IntervalsShown == 1 && n >= 2;
  switch (column) {
    case 1: {
      if (!average) return {};
      const int last = s.EntryList[static_cast<std::size_t>(s.ViewIndex.back())].day;
      // A last row on day 100 with an average of 7 gives the Date cell of day 107.
      return NextDateText(s, last + s.ViewAverage);
    }
    case 2: return n < 2 || s.IntervalsShown == 0 ? "-" : Number(s.ViewAverage);
    case 3: return "-Next-";
    // The test keeps an empty count from dividing by zero. The mean loses its fraction: a sum of
    // 10 over 4 gives "2".
    default: return s.ViewCount == 0 ? "0" : Number(s.ViewSum / s.ViewCount);
  }
}

std::string NextCell(const Session& s, const NextRow& r, int column) {
  switch (column) {
    case 1: return NextDateText(s, r.day);
    case 2: return r.tag == 0 || r.count == 0 ? "-" : Number(r.interval);
    case 3: {
      if (r.tag == 0) return "-Today-";
      const auto& names = s.TagNames;
      // A tag outside the names gives an empty name rather than a read past the list.
      const std::string name = r.tag > 0 && static_cast<std::size_t>(r.tag) < names.size()
                                   ? names[static_cast<std::size_t>(r.tag)]
                                   : "";
      // Shows the number the next use will have: "fuel" with a count of 4 gives "fuel:5". Widened
      // before adding, so that the largest int does not overflow.
      return name + ":" + Number(static_cast<std::int64_t>(r.count) + 1);
    }
    default: return Number(r.numberSum);
  }
}

}  // namespace

char* WriteDecimal(char* out, long long v) { return PutDecimal(out, v); }

DateCellContext::DateCellContext(int today, int dayCount, const SystemTime& now, std::string_view weekdays)
    : today(today), dayCount(dayCount), now(now) {
  // Weekday i is characters [i k, (i + 1) k) of weekdays, k a seventh of its characters
  // (rounded down); a character is a unit complete by its lead byte, well-formed or not,
  // and any other byte is one by itself.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < weekdays.size(); ++characters) {
    const Utf8Unit u = DecodeUtf8(weekdays.substr(i));
    i += u.complete ? u.length : 1;
  }
  // 21 characters give slices of 3; with 23 the slices are still 3 and the last two characters go
  // unused.
  const std::size_t k = characters / 7;
  std::size_t longest = 0;
  // With fewer than seven characters k is 0, which the remainder below could not divide by, and
  // every weekday stays empty.
  if (k > 0) {
    std::array<std::size_t, 8> starts{};  // byte offset of character i k
    std::size_t character = 0;
    // Runs up to character 7 k itself, because starts[7] is the end of the last slice. That may be
    // the end of the text, so the offset is stored before the loop breaks there.
    for (std::size_t i = 0; character <= 7 * k; ++character) {
      if (character % k == 0) starts[character / k] = i;
      if (i == weekdays.size()) break;
      const Utf8Unit u = DecodeUtf8(weekdays.substr(i));
      i += u.complete ? u.length : 1;
    }
    for (int d = 0; d < 7; ++d) {
      this->weekdays[d] = weekdays.substr(starts[d], starts[d + 1] - starts[d]);
      longest = std::max(longest, this->weekdays[d].size());
    }
  }
  // "[days]" and the longest of a relative time, a year and month/day with its weekday,
  // each number as long as an int's.
  maxBytes = 2 + 11 + std::max<std::size_t>(11 + 1 + 11 + 2 + 11, 11 + 1 + 11 + longest);
}

namespace {

inline char* PutDateCell(char* out, int date, int time, int day, const DateCellContext& c) {
  int daysAgo = day;
  // ShortInterval counts only within a day of today: most entries need not ask.
  if (std::abs(c.today - day) <= 1) {
    const ShortSpan span = ShortInterval(day, c.today, time, c.now.hour, c.now.minute);
    daysAgo = span.dayDiff;
    const int m = span.minutes;
    // A day or more apart falls through to the ordinary date below, with daysAgo already taken
    // from the span.
    if (std::abs(m) < kMinutesPerDay) {
      *out++ = '[';
      if (std::abs(m) < 60) {
        out = PutDecimal(out, m);
        *out++ = 'm';
      } else {
        // Whole hours, cut toward zero: 125 minutes give "[2h]" and -90 give "[-1h]".
        out = PutDecimal(out, m / 60);
        *out++ = 'h';
      }
      *out++ = ']';
      // The time is in minutes since midnight: 870 gives "14:30".
      out = WriteTwoDigits(out, time / 60);
      *out++ = ':';
      return WriteTwoDigits(out, time % 60);
    }
  } else {
    daysAgo = c.today - day;
  }
  if (c.dayCount != 0) {
    *out++ = '[';
    out = PutDecimal(out, daysAgo);
    *out++ = ']';
  }
  const SplitDate d = SplitDateKey(date);
  if (d.year != c.now.year) return PutDecimal(out, d.year);
  out = WriteTwoDigits(out, d.month);
  *out++ = '/';
  out = WriteTwoDigits(out, d.day);
  // The remainder of a negative day is negative, and as an index it would become huge. Day -1
  // gives -1, then 6, the last weekday.
  return Put(out, c.weekdays[static_cast<std::size_t>(((day % 7) + 7) % 7)]);
}

}  // namespace

char* WriteDateCell(char* out, int date, int time, int day, const DateCellContext& c) {
  return PutDateCell(out, date, time, day, c);
}

// Makes a new context for every call, which splits the weekdays again; for many cells, share one
// context through WriteDateCell.
std::string DateCellText(int date, int time, int day, int today, int dayCount, const SystemTime& now,
                         std::string_view weekdays) {
  std::string text;
  AppendDateCell(text, date, time, day, DateCellContext(today, dayCount, now, weekdays));
  return text;
}

// Settles once what depends on the kind of view, so the row writers need not ask. maxCell_ is
// computed from date_, so date_ must stay declared before it in the class: members are initialised
// in that order. The 20 is the longest decimal number.
EntryCells::EntryCells(const Session& s)
    : list_(s.EntryList),
      viewIndex_(s.ViewMode == ViewKind::All ? nullptr : s.ViewIndex.data()),
      tagIntervals_(s.ViewMode == ViewKind::All),
      intervalsShown_(s.ViewMode == ViewKind::All || s.IntervalsShown != 0),
      date_(s.Today, s.options.DayCount, s.Now, s.options.WDay),
      maxCell_(std::max<std::size_t>(date_.maxBytes, 20)) {}

std::size_t EntryCells::EntryOfRow(int row) const {
  return static_cast<std::size_t>(viewIndex_ ? viewIndex_[row] : row);
}

char* EntryCells::Date(char* out, std::size_t entry) {
  const EntryRecord& e = list_[entry];
  // An empty lastDate_ means nothing is stored yet; without that test an entry with day and date
  // key 0 would match the initial values and get an empty cell.
  if (e.day == lastDay_ && e.date == lastDateKey_ && !lastDate_.empty()) return Put(out, lastDate_);
  char* const end = PutDateCell(out, e.date, e.time, e.day, date_);
  // Within a day of today the cell depends on the time as well.
  if (std::abs(date_.today - e.day) > 1) {
    lastDate_.assign(out, end);
    lastDay_ = e.day;
    lastDateKey_ = e.date;
  }
  return end;
}

// Makes the same choice as column 2 in AppendEntryCell, from the flags set in the constructor. A
// change to one belongs in the other, or the two ways to write a row would differ.
char* EntryCells::Interval(char* out, std::size_t entry) const {
  const EntryRecord& e = list_[entry];
  const int v = tagIntervals_ ? e.tagInterval : e.viewInterval;
  if (!intervalsShown_ || v < 0) {
    *out = '-';
    return out + 1;
  }
  return PutDecimal(out, v);
}

std::string_view EntryCells::Subject(std::size_t entry) const { return list_.Subject(entry); }

char* EntryCells::Number(char* out, std::size_t entry) const { return PutDecimal(out, list_[entry].number); }

// The caller provides MaxRowBytes plus the subject's bytes, as nothing here checks the room left.
// Not const, since Date remembers its last text.
char* EntryCells::Row(char* out, std::size_t entry, char separator) {
  out = Date(out, entry);
  *out++ = separator;
  out = Interval(out, entry);
  *out++ = separator;
  out = Put(out, Subject(entry));
  *out++ = separator;
  return Number(out, entry);
}

void AppendCellText(const Session& s, int row, int column, std::string& out) {
  if (column < 1 || column > 4 || row < 0) return;
  // Next rows come from NextList and have no end row, so they are handled before entry rows are
  // counted.
  if (IsNextView(s.ViewMode)) {
    if (static_cast<std::size_t>(row) >= s.NextList.size()) return;
    out += NextCell(s, s.NextList[static_cast<std::size_t>(row)], column);
    return;
  }
  const int n = s.ViewRowCount();
  // Row n itself is valid: it is the end row below the n entries.
  if (row > n) return;
  if (row < n) {
    AppendEntryCell(s, out, static_cast<std::size_t>(s.EntryOfRow(row)), column);
    return;
  }
  out += s.ViewMode == ViewKind::All ? PlainEndCell(s, column) : ViewEndCell(s, column);
}

std::string CellText(const Session& s, int row, int column) {
  std::string text;
  AppendCellText(s, row, column, text);
  return text;
}

}  // namespace brivo
