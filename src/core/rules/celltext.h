// SPDX-License-Identifier: MIT
// The texts of the main list's cells, computed on demand from the session.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/base/platform.h"

namespace brivo {

struct Session;
class EntryStore;

// The Date cell: a relative "[5m]14:30" within a day of now, else month/day and weekday
// (from weekdays, seven equal slices, Sunday first) for dates of now's year or the bare year, with a "[days
// ago]" prefix when dayCount != 0.
std::string DateCellText(int date, int time, int day, int today, int dayCount, const SystemTime& now,
                         std::string_view weekdays);
// The text of list column 1..4 of `row` in the current view; empty for column 0, for
// other columns and for rows outside the view.
std::string CellText(const Session& s, int row, int column);
// Appends CellText(row, column) to out: a whole list is written without a string per cell.
void AppendCellText(const Session& s, int row, int column, std::string& out);

// What a Date cell depends on besides the entry, read once for many cells.
struct DateCellContext {
  int today = 0;
  int dayCount = 0;
  SystemTime now;
  std::array<std::string_view, 7> weekdays;  // Sunday first; views into the weekdays given
  std::size_t maxBytes = 0;                  // the most any Date cell takes

  DateCellContext(int today, int dayCount, const SystemTime& now, std::string_view weekdays);
};

// Writes DateCellText into out, which has room for c.maxBytes; returns the end.
char* WriteDateCell(char* out, int date, int time, int day, const DateCellContext& c);
// Writes the decimal text of v (at most 20 bytes); returns the end.
char* WriteDecimal(char* out, long long v);

// The cells of the current view's entry rows, written straight into a buffer with what
// they depend on read from the session once: what AppendCellText gives for those rows,
// without a lookup or a string per cell. Holds views into s, valid until s changes.
class EntryCells {
 public:
  explicit EntryCells(const Session& s);

  // The entry shown in row 0 <= row < ViewRowCount() of the view.
  std::size_t EntryOfRow(int row) const;
  std::string_view Subject(std::size_t entry) const;
  // The most bytes Row writes: its subject's bytes and this.
  std::size_t MaxRowBytes() const { return 3 * maxCell_ + 3; }
  // The entry's four cells, each but the last followed by separator; returns the end.
  char* Row(char* out, std::size_t entry, char separator);

 private:
  char* Date(char* out, std::size_t entry);
  char* Interval(char* out, std::size_t entry) const;
  char* Number(char* out, std::size_t entry) const;

  const EntryStore& list_;
  const int* viewIndex_;  // null when every entry is a row
  bool tagIntervals_;
  bool intervalsShown_;
  DateCellContext date_;
  std::size_t maxCell_;  // the most bytes Date, Interval or Number writes
  // The Date cell of the last entry written that is not within a day of today: the same
  // for every entry of that day, which in date order are neighbours.
  std::string lastDate_;
  int lastDay_ = 0;
  int lastDateKey_ = 0;
};

}  // namespace brivo
