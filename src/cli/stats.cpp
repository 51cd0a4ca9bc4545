// SPDX-License-Identifier: MIT
#include "cli/stats.h"

#include <algorithm>
#include <charconv>

#include "cli/output.h"
#include "core/base/calendar.h"
#include "core/model/session.h"
#include "core/rules/tagstats.h"

namespace brivo::cli {

namespace {

// Builds the table of tag statistics and writes it in the chosen format. RunStats has StatsRows
// collect the figures and turn them into text cells through RowOf, then hands the finished rows to
// WriteCellRows, which knows nothing of tags and works on strings alone. The header row ties the
// two halves together: its order has to match the cells of RowOf, and its names are how the
// aligned layout finds the columns it may drop.
constexpr const char* kNone = "-";

// Each group of cells has its own condition: the days need one use of the tag, the mean, median
// and next day need an interval, the quartiles and due window need a spread, and the number mean
// needs a number. A cell whose condition fails shows the dash, while the count and the sum are
// printed even when 0.
std::vector<std::string> RowOf(const Session& s, const TagStats& t) {
  const bool intervals = t.intervals.count > 0;
  const bool spread = t.intervals.hasSpread;
  return {
      s.TagNames[static_cast<std::size_t>(t.tag)],
      std::to_string(t.count),
      t.count > 0 ? DayText(t.firstDay) : kNone,
      t.count > 0 ? DayText(t.lastDay) : kNone,
      intervals ? OneDecimal(t.intervals.mean) : kNone,
      intervals ? OneDecimal(t.intervals.median) : kNone,
      spread ? OneDecimal(t.intervals.firstQuartile) : kNone,
      spread ? OneDecimal(t.intervals.thirdQuartile) : kNone,
      intervals ? DayText(t.predictedDay) : kNone,
      spread ? DayText(t.windowFirstDay) : kNone,
      spread ? DayText(t.windowLastDay) : kNone,
      std::to_string(t.numberSum),
      t.numberCount > 0 ? OneDecimal(t.numberMean) : kNone,
  };
}

}  // namespace

std::string DayText(int day) {
  const SplitDate d = SplitDateKey(DateKeyOfDayNumber(day));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::string OneDecimal(double value) {
  char buf[64];
  // to_chars ignores the locale and writes no terminating NUL, hence the string is built up to
  // r.ptr; 7 becomes "7.0".
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr);
}

bool StatsRows(const Session& s, const std::string& tag, CellRows& rows) {
  std::vector<TagStats> stats;
  if (tag.empty()) {
    stats = StatsOfAllTags(s);
  } else {
    const auto it = s.TagMap.find(tag);
    // An index of 0 or less counts as no tag. Returning here, ahead of rows.clear(), keeps the
    // caller's rows as they were.
    if (it == s.TagMap.end() || it->second <= 0) return false;
    stats.push_back(StatsOfTag(s, it->second));
  }
  rows.clear();
  rows.push_back({"Tag", "Count", "First", "Last", "Mean", "Median", "Q1", "Q3", "Next", "DueFrom", "DueTo",
                  "Total", "NumMean"});
  for (const TagStats& t : stats) rows.push_back(RowOf(s, t));
  return true;
}

bool WriteCellRows(std::FILE* out, const CellRows& rows, Format format, int maxColumns) {
  if (format == Format::Csv) return WriteCellsCsv(out, rows);
  if (format == Format::Json || format == Format::Jsonl) return WriteCellsJson(out, rows);
  std::string text;
  if (format == Format::Tsv) {
    for (const auto& row : rows) {
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (c > 0) text += '\t';
        text += row[c];
      }
      text += '\n';
    }
  } else {
    // A copy, because cells are rewritten and columns erased below while the caller's rows stay
    // const.
    CellRows shown = rows;
    std::vector<int> widths;
    // One width per header cell, each the widest of its column; it has to run again after any
    // change to shown, or total() and the padding use stale widths.
    auto measure = [&] {
      widths.assign(shown.empty() ? 0 : shown[0].size(), 0);
      for (auto& row : shown)
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c)
          widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    };
    for (auto& row : shown)
      for (std::string& cell : row) cell = PrintableText(cell);
    measure();
    // Two blanks separate neighbouring columns: widths 5, 3 and 4 give 12 + 4 = 16.
    auto total = [&] {
      int sum = 0;
      for (const int w : widths) sum += w;
      return sum + 2 * std::max(0, static_cast<int>(widths.size()) - 1);
    };
    if (maxColumns > 0 && !shown.empty()) {
      // The columns a reader can best do without go first, then the first one is cut.
      static const char* const kOptional[] = {"Q1",      "Q3",    "DueFrom", "DueTo", "Median",
                                              "NumMean", "Total", "First",   "Mean"};
      // Drops one column at a time and stops as soon as the table fits. Tag, Count, Last and Next
      // are not listed, so they stay at any width.
      for (const char* name : kOptional) {
        if (total() <= maxColumns) break;
        const auto at = std::find(shown[0].begin(), shown[0].end(), name);
        if (at == shown[0].end()) continue;
        // The position is kept as a number because erasing from the header row invalidates the
        // iterator.
        const auto c = at - shown[0].begin();
        for (auto& row : shown)
          if (c < static_cast<std::ptrdiff_t>(row.size())) row.erase(row.begin() + c);
        measure();
      }
      if (total() > maxColumns && !widths.empty()) {
        // The first column gives up the whole excess: at width 20 in a table of 50 with a limit of
        // 40 it gets 10. It keeps at least 4, even if the table then stays too wide.
        const int room = std::max(4, widths[0] - (total() - maxColumns));
        for (auto& row : shown)
          if (!row.empty()) row[0] = CutToWidth(row[0], room);
        measure();
      }
    }
    for (const auto& row : shown) {
      std::string line;
      for (std::size_t c = 0; c < row.size(); ++c) {
        const auto pad = static_cast<std::size_t>(std::max(0, widths[c] - DisplayWidth(row[c])));
        if (c > 0) line += "  ";
        // Padding goes before the text to align it right, and for the first column after it to
        // align it left.
        if (c > 0) line.append(pad, ' ');
        line += row[c];
        if (c == 0) line.append(pad, ' ');
      }
      // For a line of blanks only, npos + 1 wraps to 0 and the whole line is erased.
      line.erase(line.find_last_not_of(' ') + 1);
      text += line + '\n';
    }
  }
  // The flush brings out an error that buffering would otherwise hide until after the result is
  // returned.
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

int RunStats(const Session& s, const CliOptions& o, std::FILE* out, int maxColumns) {
  CellRows rows;
  if (!StatsRows(s, o.tagName, rows)) {
    std::fprintf(stderr, "brivo-cli: no tag is named '%s'\n", o.tagName.c_str());
    return 1;
  }
  if (!WriteCellRows(out, rows, o.format, maxColumns)) {
    std::fputs("brivo-cli: cannot write the output\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace brivo::cli
