// SPDX-License-Identifier: MIT
#include "core/rules/rowcolours.h"

#include <cstdlib>

#include "core/base/calendar.h"
#include "core/model/session.h"

namespace brivo {

// Picks a row's colours by the nearest period its date shares with today: the week, then the
// month, then the year, with one pair for all other years. RowColoursOfRow finds the day and date
// behind a list row and passes them here; day decides the week and past tests, date the year and
// month.
RowColour RowColours(const Session& s, int day, int date) {
  const Options& o = s.options;
  const int today = s.Today;
  // The current week wins over month and year: its Monday may lie in the previous month.
  if (std::abs(WeekMiddle(today, 1) - day) <= 3) {
    return {day == today ? o.CrTodayTx : o.CrDataTx3, o.CrDataBk3};
  }
  const SplitDate d = SplitDateKey(date);
  if (d.year != s.Now.year) return {o.CrDataTx0, o.CrDataBk0};
  const bool past = today - day > 0;
  // The year already matches here, so comparing month numbers alone is enough.
  if (d.month == s.Now.month)
    return past ? RowColour{o.CrDataTx4, o.CrDataBk4} : RowColour{o.CrDataTx2, o.CrDataBk2};
  return past ? RowColour{o.CrDataTx5, o.CrDataBk5} : RowColour{o.CrDataTx1, o.CrDataBk1};
}

RowColour RowColoursOfRow(const Session& s, int row) {
  const Options& o = s.options;
  if (row >= 0 && IsNextView(s.ViewMode)) {
    // A row past the end of NextList falls through to the last return, as a negative row does.
    if (static_cast<std::size_t>(row) < s.NextList.size()) {
      const NextRow& r = s.NextList[static_cast<std::size_t>(row)];
      return RowColours(s, r.day, DateKeyOfDayNumber(r.day));
    }
  } else if (row >= 0) {
    if (s.IsEndRow(row)) return {o.CrEndTx, o.CrEndBk};
    const int e = s.EntryOfRow(row);
    if (e >= 0) {
      const EntryRecord& entry = s.EntryList[static_cast<std::size_t>(e)];
      return RowColours(s, entry.day, entry.date);
    }
  }
  return {o.CrEndTx, o.CrListBk};
}

}  // namespace brivo
