// SPDX-License-Identifier: MIT
#include "cli/chart.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "cli/output.h"
#include "cli/stats.h"
#include "core/base/calendar.h"
#include "core/model/session.h"
#include "core/rules/tagstats.h"

namespace brivo::cli {

namespace {

// Draws the intervals between a tag's entries as a bar chart, or writes them as data rows.
// RunChart looks the tag up by its exact name and picks the form: ChartRows for the data formats,
// ChartText for the picture. Both work from the day list of DaysOf, where n days give n - 1
// intervals, so a tag with fewer than two entries gets no bars. ChartText puts the lines of
// Summary above the bars, with one value per terminal column in between.
constexpr int kRows = 8;  // the bars' height in lines
constexpr int kDefaultWidth = 80;
// U+2581..U+2588: one to eight eighths of a cell.
constexpr const char* kBlocks[9] = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};

// The days of the entries of tag, in date order.
std::vector<int> DaysOf(const Session& s, int tag) { return HistoryOfTag(s, tag).days; }

// What the numbers say, a line each: the entries, the intervals, the window.
std::string Summary(const Session& s, const TagStats& t) {
  std::string text = PrintableText(s.TagNames[static_cast<std::size_t>(t.tag)]) + ": " +
                     std::to_string(t.count) + (t.count == 1 ? " entry" : " entries");
  if (t.count == 0) return text + "\n";
  if (t.count == 1) return text + " on " + DayText(t.firstDay) + "\n";
  text += " from " + DayText(t.firstDay) + " to " + DayText(t.lastDay) + "\n";
  text += "every " + OneDecimal(t.intervals.mean) + " days on average, median " +
          OneDecimal(t.intervals.median) + "; next " + DayText(t.predictedDay) + "\n";
  const std::string window = DueWindowText(t, s.Today);
  if (!window.empty()) {
    // Only the part of the window's text before its colon is used; the dates are written out here,
    // and a window of one day names that day once.
    text += window.substr(0, window.find(':')) + ": due " + DayText(t.windowFirstDay);
    if (t.windowLastDay != t.windowFirstDay) text += " to " + DayText(t.windowLastDay);
    text += "\n";
  }
  return text;
}

}  // namespace

CellRows ChartRows(const Session& s, int tag) {
  CellRows rows = {{"Date", "Interval"}};
  const std::vector<int> days = DaysOf(s, tag);
  for (std::size_t k = 1; k < days.size(); ++k)
    rows.push_back({DayText(days[k]), std::to_string(days[k] - days[k - 1])});
  return rows;
}

std::string ChartText(const Session& s, int tag, int columns) {
  const TagStats stats = StatsOfTag(s, tag);
  std::string text = Summary(s, stats);
  const std::vector<int> days = DaysOf(s, tag);
  if (days.size() < 2) return text;

  std::vector<int> intervals;
  for (std::size_t k = 1; k < days.size(); ++k) intervals.push_back(days[k] - days[k - 1]);
  // At least 1, since entries that all fall on one day give intervals of 0 and top is a divisor
  // below.
  const int top = std::max(1, *std::max_element(intervals.begin(), intervals.end()));
  const std::string topLabel = std::to_string(top);
  const int labelWidth = static_cast<int>(topLabel.size());
  const int width = std::max(10, columns - labelWidth - 1);
  const int n = static_cast<int>(intervals.size());

  // Each column shows the longest interval of its share: a late entry stays visible.
  std::vector<int> shown;
  if (n <= width) {
    // With 10 intervals in 75 columns each gets 7: a bar of 6 and one gap, stored as -1 so that it
    // differs from an interval of 0. Narrower shares of 1 or 2 columns have no gap.
    const int each = std::max(1, width / n);
    const int bar = each >= 3 ? each - 1 : each;  // a gap between wide bars
    for (const int v : intervals) {
      shown.insert(shown.end(), static_cast<std::size_t>(bar), v);
      shown.insert(shown.end(), static_cast<std::size_t>(each - bar), -1);
    }
  } else {
    for (int c = 0; c < width; ++c) {
      // Column c covers the intervals from c * n / width up to the next column's start: 150 in 75
      // columns go two by two. The product is taken in 64 bits so that it cannot overflow.
      const int from = static_cast<int>(static_cast<long long>(c) * n / width);
      const int to = std::max(from + 1, static_cast<int>(static_cast<long long>(c + 1) * n / width));
      shown.push_back(*std::max_element(intervals.begin() + from, intervals.begin() + to));
    }
  }

  for (int row = kRows - 1; row >= 0; --row) {
    std::string line;
    const std::string label = row == kRows - 1 ? topLabel : (row == 0 ? "0" : "");
    line.append(static_cast<std::size_t>(labelWidth) - label.size(), ' ');
    line += label;
    line += row == kRows - 1 || row == 0 ? "┤" : "│";
    for (const int v : shown) {
      if (v < 0) {
        line += ' ';
        continue;
      }
      // The height in eighths of a cell, rounded, out of 64: with top 10, an interval of 5 gives
      // 32, so the lower four rows are full and the upper four blank. The clamp cuts out this
      // row's share.
      const int eighths = (v * kRows * 8 + top / 2) / top;
      line += kBlocks[std::clamp(eighths - row * 8, 0, 8)];
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  std::string first = DayText(days[1]), last = DayText(days.back());
  std::string axis(static_cast<std::size_t>(labelWidth + 1), ' ');
  axis += first;
  // The left label is the day that ends the first interval, not the first entry. When both dates
  // do not fit with a space between them, the last one is left out.
  const int room = static_cast<int>(shown.size()) - static_cast<int>(first.size() + last.size());
  if (room >= 1) axis += std::string(static_cast<std::size_t>(room), ' ') + last;
  text += axis + "\n";
  return text;
}

int RunChart(const Session& s, const CliOptions& o, std::FILE* out, int columns) {
  const auto it = s.TagMap.find(o.tagName);
  if (it == s.TagMap.end() || it->second <= 0) {
    std::fprintf(stderr, "brivo-cli: no tag is named '%s'\n", o.tagName.c_str());
    return 1;
  }
  if (o.format != Format::Table) {
    if (WriteCellRows(out, ChartRows(s, it->second), o.format)) return 0;
  } else {
    // The caller's width comes first, then $COLUMNS, then the default; a $COLUMNS that is no
    // number reads as 0 and falls through to it.
    if (columns <= 0) {
      const char* env = std::getenv("COLUMNS");
      columns = env ? std::atoi(env) : 0;
    }
    if (columns <= 0) columns = kDefaultWidth;
    const std::string text = ChartText(s, it->second, columns);
    if (std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0) return 0;
  }
  std::fputs("brivo-cli: cannot write the output\n", stderr);
  return 1;
}

}  // namespace brivo::cli
