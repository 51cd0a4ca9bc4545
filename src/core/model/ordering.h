// SPDX-License-Identifier: MIT
// The order of EntryList and the values derived from it: tag intervals, view totals.
#pragma once

#include <string>

#include "core/base/calendar.h"
#include "core/model/session.h"

namespace brivo {

// Three-way order of (date, time): on one date an entry without a time comes first.
inline int CompareDateTime(int dateA, int timeA, int dateB, int timeB) {
  if (dateA != dateB) return (dateA > dateB) - (dateA < dateB);
  const bool timedA = timeA < kMinutesPerDay, timedB = timeB < kMinutesPerDay;
  if (timedA && timedB) return (timeA > timeB) - (timeA < timeB);
  if (!timedA && !timedB) return 0;
  return timedA ? 1 : -1;
}

// True iff a sorts strictly before b under SortColumn and SortState[SortColumn].
// Subjects compare as whole UTF-8 byte strings (unsigned byte order).
bool EntryBefore(const Session& s, const EntryView& a, const EntryView& b);
// Stable-sorts EntryList with EntryBefore; linear when the entries are already in order.
void SortEntries(Session& s);
// Stable-sorts EntryList ascending by date and time; afterwards IntervalsShown is 1.
void SortByDate(Session& s);
// True iff a comes before b in the order SortByDate gives, whatever the sort state; of
// anything with a date and a time: Entry, EntryRecord, EntryView.
inline constexpr struct {
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return CompareDateTime(a.date, a.time, b.date, b.time) < 0;
  }
} DateBefore;
// Leaves the state SortByDate leaves; for a caller that found the entries in date order.
void SetSortedByDate(Session& s);
// The header click's sort, as steps the list can interleave with its marking:
// SortByColumnSettings(c), SortEntries(), SortByColumnToggle(). Columns outside 1..4 do nothing.
void SortByColumnSettings(Session& s, int column);
void SortByColumnToggle(Session& s);
void SortByColumn(Session& s, int column);  // all steps at once
// Recomputes every entry's tagInterval from the entries' first tags, in EntryList order.
void ComputeTagIntervals(Session& s);

// Walks the rows of a new view: BeginViewRows, then CollectViewRow for each entry in
// EntryList order. With countTotals false, ViewCount and ViewSum are left untouched
// (a rebuild that keeps the same rows).
struct ViewCollector {
  int previousDay = 0;
  bool countTotals = true;
};
// Empties ViewIndex and, when counting totals, zeroes ViewCount and ViewSum.
void BeginViewRows(Session& s, ViewCollector& c);
// Appends entryIndex to ViewIndex and sets its viewInterval (firstValue on the first row).
void CollectViewRow(Session& s, ViewCollector& c, int entryIndex, int firstValue);
// Adjusts the totals and the following row's viewInterval before view row `row` leaves a
// view of two rows or more. Does nothing for a row outside the view.
void RemoveViewRowStats(Session& s, int row);
// Recomputes ViewAverage for a filtered or tag view of two rows or more while intervals are
// shown, and returns it as the Ival header text; otherwise keeps it and returns "Ival".
std::string ComputeViewAverage(Session& s);

}  // namespace brivo
