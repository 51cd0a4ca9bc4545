// SPDX-License-Identifier: MIT
#include "core/rules/tagstats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/base/calendar.h"
#include "core/model/ordering.h"
#include "core/model/session.h"

namespace brivo {

namespace {

// The p-quantile of sorted values, between the two closest ranks.
double Quantile(const std::vector<int>& sorted, double p) {
  // The rank p * (size - 1) falls between two positions, so sorted must hold at least one value.
  // For {10, 20, 30, 50} and p = 0.25 the rank is 0.75, which gives 10 + 0.75 * (20 - 10) = 17.5.
  const double at = p * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  const double part = at - static_cast<double>(below);
  const double low = sorted[below];
  // The last value has no upper neighbour: p = 1 or a single value ends here.
  if (below + 1 >= sorted.size()) return low;
  return low + part * (static_cast<double>(sorted[below + 1]) - low);
}

bool Carries(std::span<const int> tags, int tag) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// The history of entries (indexes in EntryList order), put in date order.
TagHistory HistoryOfEntries(const Session& s, std::vector<int> entries) {
  TagHistory h;
  const auto at = [&](int i) -> const EntryRecord& { return s.EntryList[static_cast<std::size_t>(i)]; };
  h.days.reserve(entries.size());
  h.numbers.reserve(entries.size());
  for (const int i : entries) h.days.push_back(at(i).day), h.numbers.push_back(at(i).number);
  // The sort is skipped when the days already ascend. The test reads only days, so entries of one
  // day keep their list order in that case.
  if (!std::is_sorted(h.days.begin(), h.days.end())) {
    std::stable_sort(entries.begin(), entries.end(), [&](int a, int b) { return DateBefore(at(a), at(b)); });
    // days and numbers are refilled from the sorted indexes, so that position k means the same
    // entry in all three vectors.
    for (std::size_t k = 0; k < entries.size(); ++k)
      h.days[k] = at(entries[k]).day, h.numbers[k] = at(entries[k]).number;
  }
  h.entries = std::move(entries);
  return h;
}

std::string DateText(int day, int year) {
  const SplitDate d = SplitDateKey(DateKeyOfDayNumber(day));
  char buf[16];
  // The year is left out only when it equals the given one, so a window that runs past New Year
  // shows it.
  if (d.year == year)
    std::snprintf(buf, sizeof buf, "%02d/%02d", d.month, d.day);
  else
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", d.year, d.month, d.day);
  return buf;
}

// Halves round away from zero: 17.5 days become 18.
int RoundedDays(double days) { return static_cast<int>(std::lround(days)); }

}  // namespace

IntervalSummary SummarizeIntervals(std::vector<int> intervals) {
  IntervalSummary out;
  out.count = static_cast<int>(intervals.size());
  // Leaving here avoids a division by zero below and keeps Quantile from seeing an empty vector.
  if (intervals.empty()) return out;
  std::sort(intervals.begin(), intervals.end());
  double sum = 0;
  for (const int i : intervals) sum += i;
  out.mean = sum / out.count;
  out.median = Quantile(intervals, 0.5);
  // The four intervals {10, 20, 30, 50} are just enough: the quartiles are 17.5 and 35, beside a
  // median of 25 and a mean of 27.5.
  if (out.count >= kMinSpreadIntervals) {
    out.hasSpread = true;
    out.firstQuartile = Quantile(intervals, 0.25);
    out.thirdQuartile = Quantile(intervals, 0.75);
  }
  return out;
}

TagHistory HistoryOfTag(const Session& s, int tag) {
  // One walk over the log gathers what the statistics read, so that they need not visit
  // the entries again; the date order check needs only the days.
  TagHistory h;
  if (tag <= 0) return h;
  for (std::size_t i = 0; i < s.EntryList.size(); ++i) {
    const EntryRecord& e = s.EntryList[i];
    // Carries answers once per entry, so an entry that names the tag twice is still added once.
    if (e.tagCount == 0 || !Carries(s.Tags(i), tag)) continue;
    h.entries.push_back(static_cast<int>(i));
    h.days.push_back(e.day);
    h.numbers.push_back(e.number);
  }
  // Only the indexes are handed on; HistoryOfEntries reads days and numbers again in their new
  // order.
  if (!std::is_sorted(h.days.begin(), h.days.end())) h = HistoryOfEntries(s, std::move(h.entries));
  return h;
}

std::vector<MonthTotal> MonthlyTotals(const TagHistory& h) {
  std::vector<MonthTotal> months;
  for (std::size_t k = 0; k < h.days.size(); ++k) {
    const SplitDate d = SplitDateKey(DateKeyOfDayNumber(h.days[k]));
    // Every day of a month maps to the day number of its first, which serves as the month's key.
    const int start = DayNumberOfKey(MakeDateKey(d.year, d.month, 1));
    // Only the last month is compared, so h must be in date order; otherwise one month could get
    // several totals.
    if (months.empty() || months.back().firstDay != start) months.push_back({start, 0});
    months.back().total += h.numbers[k];
  }
  return months;
}

TagStats StatsOfHistory(const Session& s, int tag, const TagHistory& h) {
  TagStats out;
  out.tag = tag;
  out.count = static_cast<int>(h.days.size());
  if (h.days.empty()) return out;
  std::vector<int> intervals;
  intervals.reserve(h.days.size());
  // n entries give n - 1 intervals, and two entries on one day give an interval of 0.
  for (std::size_t k = 1; k < h.days.size(); ++k) intervals.push_back(h.days[k] - h.days[k - 1]);
  for (const int number : h.numbers) {
    out.numberSum += number;
    // The mean of a tag view: with NumCount, entries without a number do not count.
    if (!(s.options.NumCount != 0 && number == 0)) out.numberCount += 1;
  }
  // Numbers 10, 0 and 20 have a mean of 15 when NumCount is set and 10 when it is not, as the zero
  // changes the count but not the sum.
  if (out.numberCount > 0) out.numberMean = static_cast<double>(out.numberSum) / out.numberCount;
  out.firstDay = h.days.front();
  out.lastDay = h.days.back();
  out.intervals = SummarizeIntervals(std::move(intervals));
  // The average interval is the whole span divided by the number of intervals, in integers: days
  // 100, 110 and 121 give 21 / 2 = 10, so 131 is predicted. The count test keeps the divisor above
  // zero.
  if (out.count >= 2) out.predictedDay = out.lastDay + (out.lastDay - out.firstDay) / (out.count - 1);
  if (out.intervals.hasSpread) {
    out.windowFirstDay = out.lastDay + RoundedDays(out.intervals.firstQuartile);
    out.windowLastDay = out.lastDay + RoundedDays(out.intervals.thirdQuartile);
  }
  return out;
}

TagStats StatsOfTag(const Session& s, int tag) { return StatsOfHistory(s, tag, HistoryOfTag(s, tag)); }

std::vector<TagStats> StatsOfAllTags(const Session& s) {
  // One pass sorts the entry indexes into a list per tag number, instead of walking the whole log
  // once for each tag.
  std::vector<std::vector<int>> entriesOf(s.TagNames.size());
  for (std::size_t i = 0; i < s.EntryList.size(); ++i) {
    const std::span<const int> tags = s.Tags(i);
    for (auto t = tags.begin(); t != tags.end(); ++t) {
      // The tag number is used as an index here, so numbers outside the table have to be skipped
      // first.
      if (*t <= 0 || static_cast<std::size_t>(*t) >= entriesOf.size()) continue;
      if (std::find(tags.begin(), t, *t) != t) continue;  // named twice: one entry still
      entriesOf[static_cast<std::size_t>(*t)].push_back(static_cast<int>(i));
    }
  }
  std::vector<TagStats> out;
  // The output takes its order from TagMap, not from the tag numbers.
  for (const auto& [name, tag] : s.TagMap) {
    if (tag <= 0 || static_cast<std::size_t>(tag) >= entriesOf.size()) continue;
    std::vector<int>& entries = entriesOf[static_cast<std::size_t>(tag)];
    if (entries.empty()) continue;
    out.push_back(StatsOfHistory(s, tag, HistoryOfEntries(s, std::move(entries))));
  }
  return out;
}

std::string DueWindowText(const TagStats& stats, int today) {
  if (!stats.intervals.hasSpread) return {};
  // The same rounding as in StatsOfHistory, so that the interval named in the text matches the
  // dates after it.
  const int low = RoundedDays(stats.intervals.firstQuartile);
  const int high = RoundedDays(stats.intervals.thirdQuartile);
  const int year = SplitDateKey(DateKeyOfDayNumber(today)).year;
  std::string text = "usually ";
  // Intervals in date order are not negative and low is at most high, so a high of 0 means that
  // both are 0.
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
  // A row without a tag has no history to describe.
  if (tag <= 0) return {};
  return DueWindowText(StatsOfTag(s, tag), s.Today);
}

int ChartTag(const Session& s, int focusedRow) {
  if (IsNextView(s.ViewMode)) {
    if (focusedRow < 0 || static_cast<std::size_t>(focusedRow) >= s.NextList.size()) return 0;
    return s.NextList[static_cast<std::size_t>(focusedRow)].tag;
  }
  // In a tag view the viewed tag wins, whatever other tags the focused entry carries.
  if (s.ViewMode != ViewKind::All && s.ViewTag > 0) return s.ViewTag;
  const int entry = s.EntryOfRow(focusedRow);
  if (entry < 0) return 0;
  for (const int t : s.Tags(static_cast<std::size_t>(entry)))
    if (t > 0) return t;
  return 0;
}

std::vector<SeriesPoint> ReduceToColumns(const std::vector<double>& x, const std::vector<double>& y,
                                         double from, double to, int columns) {
  std::vector<SeriesPoint> out;
  const std::size_t n = std::min(x.size(), y.size());
  if (n == 0) return out;
  // first is the first point at or after from and last is one past the final point at or before
  // to, so points exactly on either edge count as inside. Both searches need x ascending.
  const auto first = static_cast<std::size_t>(std::lower_bound(x.begin(), x.begin() + n, from) - x.begin());
  const auto last = static_cast<std::size_t>(std::upper_bound(x.begin(), x.begin() + n, to) - x.begin());
  auto put = [&](std::size_t i) { out.push_back(SeriesPoint{x[i], y[i], static_cast<int>(i)}); };
  if (first > 0) put(first - 1);
  columns = std::max(columns, 1);
  // A column keeps up to four points, so reducing a series no longer than this would gain nothing.
  if (last - first <= 4 * static_cast<std::size_t>(columns)) {
    for (std::size_t i = first; i < last; ++i) put(i);
  } else {
    // An empty range would divide by zero in columnOf.
    const double span = to > from ? to - from : 1.0;
    auto columnOf = [&](std::size_t i) {
      // A point at x == to lands one column too far and is clamped back: with 50 columns over 0 to
      // 100, x = 100 gives 50 and becomes 49.
      return std::clamp(static_cast<int>((x[i] - from) / span * columns), 0, columns - 1);
    };
    std::size_t i = first;
    while (i < last) {
      const int column = columnOf(i);
      // The scan starts at i itself, which always matches its own column, so end moves on by at
      // least one and the outer loop ends. Strict comparisons keep the earliest of equal extremes.
      std::size_t low = i, high = i, end = i;
      for (; end < last && columnOf(end) == column; ++end) {
        if (y[end] < y[low]) low = end;
        if (y[end] > y[high]) high = end;
      }
      // Sorting the indexes restores x order and puts repeats side by side, so a column with a
      // single point emits it once, not four times.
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
