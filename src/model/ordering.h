// The order of EntryList and the values derived from it: tag intervals, view totals.
#pragma once

#include "model/store.h"

namespace brivo {

// The strict order of every sort of EntryList, by SortColumn and SortState.
bool EntryBefore(const Entry& a, const Entry& b);
// Stable-sorts EntryList with EntryBefore (linear when already in order).
void SortEntries();
// Ascending by date and time; intervals shown.
void SortByDate();
// The header click's sort, as three steps so the list can mark rows around the sort.
void SortByColumnSettings(int column);  // steps 1-2
// step 3 is SortEntries()
void SortByColumnToggle();              // step 4
void SortByColumn(int column);          // all four steps
// Recomputes every entry's tagInterval in EntryList order.
void ComputeTagIntervals();

// Walks the rows of a new view: call Begin, then Collect for each entry in EntryList order.
struct ViewCollector {
  int previousDay = 0;
};
void BeginViewRows(ViewCollector& c);  // empties ViewIndex, zeroes ViewCount and ViewSum
void CollectViewRow(ViewCollector& c, int entryIndex, int firstValue);
// Adjusts the totals and the following row's viewInterval before row r leaves a view of >= 2 rows.
void RemoveViewRowStats(int row);
// Recomputes ViewAverage when it applies; returns the Ival header text.
std::string ComputeViewAverage();

}  // namespace brivo
