// SPDX-License-Identifier: MIT
// What a tag's history says: how often it comes, how regular it is, and when it is due
// again, with the window in which the next entry usually comes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brivo {

struct Session;

// Intervals needed before a tag gets a spread and a due window.
inline constexpr int kMinSpreadIntervals = 4;

struct IntervalSummary {
  int count = 0;  // intervals
  double mean = 0;
  double median = 0;
  bool hasSpread = false;  // count >= kMinSpreadIntervals: the quartiles below hold
  double firstQuartile = 0;
  double thirdQuartile = 0;
};

// Mean and median of the intervals (in any order) and, from kMinSpreadIntervals on, their
// first and third quartile, each interpolated linearly between the closest ranks (as a
// spreadsheet's QUARTILE.INC). All zero for no interval.
IntervalSummary SummarizeIntervals(std::vector<int> intervals);

// The entries that carry one tag at any place (the entries a tag view of it holds), in
// date order also when EntryList is sorted by another column: their indexes, days and
// numbers side by side.
struct TagHistory {
  std::vector<int> entries;
  std::vector<int> days;
  std::vector<int> numbers;
};
TagHistory HistoryOfTag(const Session& s, int tag);

// One calendar month of a tag's history: its first day (a DayNumber) and the sum of the
// numbers of its entries.
struct MonthTotal {
  int firstDay = 0;
  double total = 0;
};
// The numbers of h summed by month, in date order (h in date order); a month without an
// entry has no total.
std::vector<MonthTotal> MonthlyTotals(const TagHistory& h);

struct TagStats {
  int tag = 0;
  int count = 0;     // entries that carry it
  int firstDay = 0;  // DayNumbers; 0 when count is 0
  int lastDay = 0;
  IntervalSummary intervals;  // between consecutive entries of the tag
  // lastDay plus the Next view's average (truncated): the day the Next view shows. 0 with
  // fewer than two entries.
  int predictedDay = 0;
  // lastDay plus the quartiles, each rounded to whole days; 0 without a spread.
  int windowFirstDay = 0;
  int windowLastDay = 0;
  std::int64_t numberSum = 0;
  int numberCount = 0;  // the numbers that count for the mean, by the NumCount option
  double numberMean = 0;
};

// The statistics of tag over its history (HistoryOfTag).
TagStats StatsOfHistory(const Session& s, int tag, const TagHistory& history);
TagStats StatsOfTag(const Session& s, int tag);
// One record for every tag at least one entry carries, by tag name (byte order).
std::vector<TagStats> StatsOfAllTags(const Session& s);

// "usually every 26 to 33 days: due 07/02 to 07/09" (one number or date when both ends
// are the same); dates outside today's year carry their year. Empty without a spread.
std::string DueWindowText(const TagStats& stats, int today);
// DueWindowText of the tag of Next row `row`; empty for the today row or a row past the list.
std::string NextRowWindowText(const Session& s, int row);

// The tag whose history the list's focused row leads to: a Next row's tag, the tag of a tag
// view, or an entry's first tag; 0 for none (the today row, an untagged entry, no row).
int ChartTag(const Session& s, int focusedRow);

// A point of a series drawn over days.
struct SeriesPoint {
  double x = 0;
  double y = 0;
  int index = 0;  // position in the input
};

// What a line over points with ascending x looks like at `columns` pixel columns between
// from and to: in each column the first, lowest, highest and last point, in x order, plus
// the nearest point outside each end so that the line reaches the edge. Every point is kept
// when there are no more than that.
std::vector<SeriesPoint> ReduceToColumns(const std::vector<double>& x, const std::vector<double>& y,
                                         double from, double to, int columns);

}  // namespace brivo
