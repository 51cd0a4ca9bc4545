/*
 * Turns the dates of the entries that carry a tag into statistics, a text saying when the tag is
 * next due, and points for a chart. Entries are gathered as indexes into EntryList and put in date
 * order; the day differences between neighbours become intervals, and their quartiles, added to
 * the last day, give the due window. The single-tag and all-tags paths both end in StatsOfEntries,
 * so they count alike. The chart functions stand apart: one picks the tag to draw, the other thins
 * a series to the columns available.
 */
#include "core/tagstats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/calendar.h"
#include "core/ordering.h"
#include "core/session.h"

namespace brivo {

namespace {

// The p-quantile of sorted values, between the two closest ranks.
double Quantile(const std::vector<int>& sorted, double p) {
  // The list must not be empty, or size() - 1 wraps around. For 2, 4, 10, 20 and p = 0.25 the rank
  // is 0.75, which gives 2 + 0.75 * 2 = 3.5.
  const double at = p * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  const double part = at - static_cast<double>(below);
  const double low = sorted[below];
  // The last value has no upper neighbour, as with a single interval.
  if (below + 1 >= sorted.size()) return low;
  return low + part * (static_cast<double>(sorted[below + 1]) - low);
}

bool Carries(const Entry& e, int tag) { return std::find(e.tags.begin(), e.tags.end(), tag) != e.tags.end(); }

// Puts entry indexes in date order; they are in EntryList order, which usually is that.
void SortByEntryDate(const Session& s, std::vector<int>& entries) {
  const auto before = [&](int a, int b) {
    return DateBefore(s.EntryList[static_cast<std::size_t>(a)], s.EntryList[static_cast<std::size_t>(b)]);
  };
  // The check spares a sort in the usual case. The stable sort keeps entries of equal date in
  // EntryList order.
  if (!std::is_sorted(entries.begin(), entries.end(), before))
    std::stable_sort(entries.begin(), entries.end(), before);
}

std::string DateText(int day, int year) {
  // The year is shown only when it differs from the given one.
  const SplitDate d = SplitDateKey(DateKeyOfDayNumber(day));
  char buf[16];
  if (d.year == year)
    std::snprintf(buf, sizeof buf, "%02d/%02d", d.month, d.day);
  else
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", d.year, d.month, d.day);
  return buf;
}

// Halves round away from zero, so 2.5 days become 3.
int RoundedDays(double days) { return static_cast<int>(std::lround(days)); }

}  // namespace

// Sorts its own copy, so the caller's order is untouched. An empty list leaves the initial values,
// and below kMinSpreadIntervals the quartiles stay unset and hasSpread stays false.
IntervalSummary SummarizeIntervals(std::vector<int> intervals) {
  IntervalSummary out;
  out.count = static_cast<int>(intervals.size());
  if (intervals.empty()) return out;
  std::sort(intervals.begin(), intervals.end());
  double sum = 0;
  for (const int i : intervals) sum += i;
  out.mean = sum / out.count;
  out.median = Quantile(intervals, 0.5);
  if (out.count >= kMinSpreadIntervals) {
    out.hasSpread = true;
    out.firstQuartile = Quantile(intervals, 0.25);
    out.thirdQuartile = Quantile(intervals, 0.75);
  }
  return out;
}

std::vector<int> EntriesOfTag(const Session& s, int tag) {
  std::vector<int> entries;
  if (tag <= 0) return entries;
  for (std::size_t i = 0; i < s.EntryList.size(); ++i)
    if (Carries(s.EntryList[i], tag)) entries.push_back(static_cast<int>(i));
  SortByEntryDate(s, entries);
  return entries;
}

// The entries must be in date order, as EntriesOfTag returns them: the intervals are differences
// between neighbours, and the first and last days are read from the ends. Each index must be valid
// in EntryList.
TagStats StatsOfEntries(const Session& s, int tag, const std::vector<int>& entries) {
  TagStats out;
  out.tag = tag;
  out.count = static_cast<int>(entries.size());
  if (entries.empty()) return out;
  std::vector<int> intervals;
  intervals.reserve(entries.size());
  int previous = 0;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Entry& e = s.EntryList[static_cast<std::size_t>(entries[k])];
    if (k > 0) intervals.push_back(e.day - previous);
    previous = e.day;
    out.numberSum += e.number;
    // The mean of a tag view: with NumCount, entries without a number do not count.
    if (!(s.options.NumCount != 0 && e.number == 0)) out.numberCount += 1;
  }
  if (out.numberCount > 0) out.numberMean = static_cast<double>(out.numberSum) / out.numberCount;
  out.firstDay = s.EntryList[static_cast<std::size_t>(entries.front())].day;
  out.lastDay = previous;
  out.intervals = SummarizeIntervals(std::move(intervals));
  // The average step in whole days, with the fraction dropped: days 100, 107 and 121 give 21 / 2 =
  // 10, so 131 is predicted. Two entries are needed, or the divisor would be zero.
  if (out.count >= 2) out.predictedDay = out.lastDay + (out.lastDay - out.firstDay) / (out.count - 1);
  if (out.intervals.hasSpread) {
    out.windowFirstDay = out.lastDay + RoundedDays(out.intervals.firstQuartile);
    out.windowLastDay = out.lastDay + RoundedDays(out.intervals.thirdQuartile);
  }
  return out;
}

TagStats StatsOfTag(const Session& s, int tag) { return StatsOfEntries(s, tag, EntriesOfTag(s, tag)); }

// One pass over the entries fills a list for each tag, instead of searching all entries again for
// each name. Tags outside TagNames and tags without entries are left out, and the result follows
// TagMap's order.
std::vector<TagStats> StatsOfAllTags(const Session& s) {
  std::vector<std::vector<int>> entriesOf(s.TagNames.size());
  for (std::size_t i = 0; i < s.EntryList.size(); ++i) {
    const TagList& tags = s.EntryList[i].tags;
    for (auto t = tags.begin(); t != tags.end(); ++t) {
      if (*t <= 0 || static_cast<std::size_t>(*t) >= entriesOf.size()) continue;
      // Searches only the tags before this one, so the first occurrence counts and repeats do not.
      if (std::find(tags.begin(), t, *t) != t) continue;  // named twice: one entry still
      entriesOf[static_cast<std::size_t>(*t)].push_back(static_cast<int>(i));
    }
  }
  std::vector<TagStats> out;
  for (const auto& [name, tag] : s.TagMap) {
    if (tag <= 0 || static_cast<std::size_t>(tag) >= entriesOf.size()) continue;
    std::vector<int>& entries = entriesOf[static_cast<std::size_t>(tag)];
    if (entries.empty()) continue;
    SortByEntryDate(s, entries);
    out.push_back(StatsOfEntries(s, tag, entries));
  }
  return out;
}

std::string DueWindowText(const TagStats& stats, int today) {
  if (!stats.intervals.hasSpread) return {};
  // Rounded just as for the window's days, so the text and the dates agree. Quartiles of 6.5 and
  // 9.25 read "every 7 to 9 days".
  const int low = RoundedDays(stats.intervals.firstQuartile);
  const int high = RoundedDays(stats.intervals.thirdQuartile);
  const int year = SplitDateKey(DateKeyOfDayNumber(today)).year;
  std::string text = "usually ";
  // The quartiles are ordered, so when the upper one rounds to 0 the interval is a same-day one
  // throughout.
  if (high == 0)
    text += "on the same day";
  else if (low == high)
    text += high == 1 ? "every day" : "every " + std::to_string(high) + " days";
  else
    text += "every " + std::to_string(low) + " to " + std::to_string(high) + " days";
  text += ": due " + DateText(stats.windowFirstDay, year);
  if (stats.windowLastDay != stats.windowFirstDay) text += " to " + DateText(stats.windowLastDay, year);
  return text;
}

std::string NextRowWindowText(const Session& s, int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= s.NextList.size()) return {};
  const int tag = s.NextList[static_cast<std::size_t>(row)].tag;
  if (tag <= 0) return {};
  return DueWindowText(StatsOfTag(s, tag), s.Today);
}

// From kViewNext on, the focused row is looked up in NextList. Otherwise a view of one tag gives
// that tag, and failing that the focused entry's first positive tag is used. 0 means there is
// nothing to chart.
int ChartTag(const Session& s, int focusedRow) {
  if (s.ViewMode >= kViewNext) {
    if (focusedRow < 0 || static_cast<std::size_t>(focusedRow) >= s.NextList.size()) return 0;
    return s.NextList[static_cast<std::size_t>(focusedRow)].tag;
  }
  if (s.ViewMode > kViewAll && s.ViewTag > 0) return s.ViewTag;
  const int entry = s.EntryOfRow(focusedRow);
  if (entry < 0) return 0;
  for (const int t : s.EntryList[static_cast<std::size_t>(entry)].tags)
    if (t > 0) return t;
  return 0;
}

// Expects x in ascending order, since the range is found by binary search. Each point keeps its
// original index, and the output stays in index order.
std::vector<SeriesPoint> ReduceToColumns(const std::vector<double>& x, const std::vector<double>& y,
                                         double from, double to, int columns) {
  std::vector<SeriesPoint> out;
  const std::size_t n = std::min(x.size(), y.size());
  if (n == 0) return out;
  const auto first = static_cast<std::size_t>(std::lower_bound(x.begin(), x.begin() + n, from) - x.begin());
  const auto last = static_cast<std::size_t>(std::upper_bound(x.begin(), x.begin() + n, to) - x.begin());
  auto put = [&](std::size_t i) { out.push_back(SeriesPoint{x[i], y[i], static_cast<int>(i)}); };
  // One point on each side of the range is kept as well, so a line drawn through the points can
  // run on to the edges.
  if (first > 0) put(first - 1);
  columns = std::max(columns, 1);
  // A column keeps at most four points, so a series this small is passed on whole: with 100
  // columns, up to 400 points.
  if (last - first <= 4 * static_cast<std::size_t>(columns)) {
    for (std::size_t i = first; i < last; ++i) put(i);
  } else {
    // Avoids dividing by zero when the range is a single value.
    const double span = to > from ? to - from : 1.0;
    auto columnOf = [&](std::size_t i) {
      // A point exactly at the upper end would fall one column too far without the clamp.
      return std::clamp(static_cast<int>((x[i] - from) / span * columns), 0, columns - 1);
    };
    std::size_t i = first;
    while (i < last) {
      const int column = columnOf(i);
      std::size_t low = i, high = i, end = i;
      for (; end < last && columnOf(end) == column; ++end) {
        if (y[end] < y[low]) low = end;
        if (y[end] > y[high]) high = end;
      }
      // The first, lowest, highest and last points keep the column's outline. With indexes 10 to
      // 19, the lowest at 17 and the highest at 12, it keeps 10, 12, 17 and 19. Sorting restores
      // the order and puts duplicates side by side, where the loop skips them.
      std::array<std::size_t, 4> kept = {i, low, high, end - 1};
      std::sort(kept.begin(), kept.end());
      for (std::size_t k = 0; k < kept.size(); ++k)
        if (k == 0 || kept[k] != kept[k - 1]) put(kept[k]);
      i = end;
    }
  }
  if (last < n) put(last);
  return out;
}

}  // namespace brivo
