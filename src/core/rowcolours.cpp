/*
 * Chooses the text and background colours of a list row by where its day lies relative to today.
 * RowColoursOfRow finds the day, in the Next list or through the row's entry, and hands it to
 * RowColours. Both read the global settings and store.
 */
#include "core/rowcolours.h"

#include <cstdlib>

#include "core/calendar.h"
#include "core/store.h"

namespace brivo {

RowColour RowColours(int day, int date) {
  const Settings& s = settings;
  const int today = store.Today;
  // The current week wins over month and year: its Monday may lie in the previous month.
  if (std::abs(WeekMiddle(today, 1) - day) <= 3) {
    // With a week's middle at day 100 this takes days 97 to 103.
    return {day == today ? s.CrTodayTx : s.CrDataTx3, s.CrDataBk3};
  }
  const SplitDate d = SplitDateKey(date);
  // Must come before the month test, which compares month numbers alone and would match the same
  // month of another year.
  if (d.year != store.Now.year) return {s.CrDataTx0, s.CrDataBk0};
  const bool past = today - day > 0;
  if (d.month == store.Now.month) return past ? RowColour{s.CrDataTx4, s.CrDataBk4} : RowColour{s.CrDataTx2, s.CrDataBk2};
  return past ? RowColour{s.CrDataTx5, s.CrDataBk5} : RowColour{s.CrDataTx1, s.CrDataBk1};
}

RowColour RowColoursOfRow(int row) {
  const Settings& s = settings;
  if (row >= 0 && store.ViewMode >= kViewNext) {
    if (static_cast<std::size_t>(row) < store.NextList.size()) {
      const NextRow& r = store.NextList[static_cast<std::size_t>(row)];
      return RowColours(r.day, DateKeyOfDayNumber(r.day));
    }
  } else if (row >= 0) {
    if (IsEndRow(row)) return {s.CrEndTx, s.CrEndBk};
    const int e = EntryOfRow(row);
    if (e >= 0) {
      const Entry& entry = store.EntryList[static_cast<std::size_t>(e)];
      return RowColours(entry.day, entry.date);
    }
  }
  return {s.CrEndTx, s.CrListBk};
}

}  // namespace brivo
