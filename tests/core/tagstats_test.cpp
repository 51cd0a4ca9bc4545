// SPDX-License-Identifier: MIT
#include "core/rules/tagstats.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/base/calendar.h"
#include "core/model/ordering.h"
#include "core/rules/nextlist.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

// One row of the table: the intervals in days, in any order, and the summary they must give.
struct SpreadCase {
  const char* name;
  std::vector<int> intervals;
  double mean, median;
  // False in the rows with three intervals or fewer, where both quartiles are expected to stay 0;
  // true from four on.
  bool hasSpread;
  double firstQuartile, thirdQuartile;
};

// GoogleTest finds this overload through the type's namespace and prints the name on a failure;
// without it the struct would be shown as raw bytes.
void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }

class IntervalSpread : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(IntervalSpread, MeanMedianAndQuartiles) {
  const SpreadCase& c = GetParam();
  const IntervalSummary sum = SummarizeIntervals(c.intervals);
  EXPECT_EQ(sum.count, static_cast<int>(c.intervals.size()));
  EXPECT_DOUBLE_EQ(sum.mean, c.mean);
  EXPECT_DOUBLE_EQ(sum.median, c.median);
  EXPECT_EQ(sum.hasSpread, c.hasSpread);
  EXPECT_DOUBLE_EQ(sum.firstQuartile, c.firstQuartile);
  EXPECT_DOUBLE_EQ(sum.thirdQuartile, c.thirdQuartile);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, IntervalSpread,
    ::testing::Values(SpreadCase{"None", {}, 0, 0, false, 0, 0}, SpreadCase{"One", {30}, 30, 30, false, 0, 0},
                      // Three intervals have a median but no spread yet; the order given does not matter.
                      SpreadCase{"OddTooFew", {30, 10, 20}, 20, 20, false, 0, 0},
                      // Ranks 0.75 and 2.25 of 10 20 30 40.
                      SpreadCase{"EvenFour", {40, 10, 30, 20}, 25, 25, true, 17.5, 32.5},
                      SpreadCase{"OddFive", {5, 1, 4, 2, 3}, 3, 3, true, 2, 4},
                      SpreadCase{"Equal", {28, 28, 28, 28, 28, 28}, 28, 28, true, 28, 28},
                      // One long gap moves the mean, not the median or the quartiles much.
                      SpreadCase{
                          "Outlier", {26, 27, 28, 29, 33, 200}, 57.1666666666666714, 28.5, true, 27.25, 32}),
    [](const auto& info) { return std::string(info.param.name); });

// The tests describe entries by offsets from one base day, so the intervals can be read straight
// from the lists: {0, 7, 14} means two intervals of 7.
class TagStatsTest : public testing::CoreTest {
 protected:
  // Entries of tag "haircut" (second place when `second`) on these days after day0.
  void Haircuts(const std::vector<int>& offsets, bool second = false) {
    for (const int o : offsets) {
      const std::vector<std::string> tags =
          second ? std::vector<std::string>{"shop", "haircut"} : std::vector<std::string>{"haircut"};
      // The offset is added to a day number and only then turned into a date key, because adding
      // to a key such as 20240131 would leave the calendar. The 25 is the number that the sums and
      // means of these entries rest on.
      testing::AddEntry(s, DateKeyOfDayNumber(day0 + o), "cut", 25, tags);
    }
  }
  // Adds the name if it is new, so a call can also register a tag that no entry carries.
  int Tag(const std::string& name) { return s.FindOrAddTag(name); }
  int day0 = DayNumberOfKey(20240101);
};

TEST_F(TagStatsTest, TagWithOneEntryHasNoIntervals) {
  Haircuts({10});
  // A single entry gives first and last day but no interval. The predicted day and the window then
  // stay 0, and the text built from them is empty.
  const TagStats st = StatsOfTag(s, Tag("haircut"));
  EXPECT_EQ(st.count, 1);
  EXPECT_EQ(st.firstDay, day0 + 10);
  EXPECT_EQ(st.lastDay, day0 + 10);
  EXPECT_EQ(st.intervals.count, 0);
  EXPECT_EQ(st.predictedDay, 0);
  EXPECT_EQ(st.windowFirstDay, 0);
  EXPECT_EQ(DueWindowText(st, s.Today), "");
}

TEST_F(TagStatsTest, WindowIsLastDayPlusRoundedQuartiles) {
  // Intervals 26 27 28 29 33: quartiles 27 and 29; mean 28.6; last day 143.
  Haircuts({0, 26, 53, 81, 110, 143});
  // The mean is 143 / 5 = 28.6, cut to 28 for the predicted day. The window uses the quartiles
  // instead: 143 + 27 = 170 and 143 + 29 = 172 days after 1 January 2024, which are 19 and 21
  // June.
  const TagStats st = StatsOfTag(s, Tag("haircut"));
  EXPECT_EQ(st.count, 6);
  EXPECT_DOUBLE_EQ(st.intervals.mean, 28.6);
  EXPECT_DOUBLE_EQ(st.intervals.median, 28);
  EXPECT_EQ(st.predictedDay, day0 + 143 + 28);  // the Next view's truncated average
  EXPECT_EQ(st.windowFirstDay, day0 + 143 + 27);
  EXPECT_EQ(st.windowLastDay, day0 + 143 + 29);
  EXPECT_EQ(st.numberSum, 150);
  EXPECT_DOUBLE_EQ(st.numberMean, 25);
  // Day 143 is 2024-05-23; today (the fixture's) is in 2024.
  EXPECT_EQ(DueWindowText(st, s.Today), "usually every 27 to 29 days: due 06/19 to 06/21");
}

TEST_F(TagStatsTest, WindowTextNamesTheYearOutsideTodaysAndOneDayOnce) {
  // Equal intervals make both quartiles 7, so the window shrinks to one day, 28 + 7 = 35 days
  // after 1 January, or 5 February. The day passed as today lies in 2023, so the text has to carry
  // the year.
  Haircuts({0, 7, 14, 21, 28});  // every 7 days, last 2024-01-29
  const TagStats st = StatsOfTag(s, Tag("haircut"));
  EXPECT_EQ(DueWindowText(st, DayNumberOfKey(20230601)), "usually every 7 days: due 2024/02/05");
  // Without clearing, the new entries would mix with the weekly ones and change the intervals. The
  // last of them is on 5 January, so an interval of one day gives 01/06.
  s.ClearLog();
  Haircuts({0, 1, 2, 3, 4});
  EXPECT_EQ(DueWindowText(StatsOfTag(s, Tag("haircut")), s.Today), "usually every day: due 01/06");
}

TEST_F(TagStatsTest, CountsTheTagAtAnyPlaceInDateOrderWhateverTheListOrder) {
  // Days 30, 0 and 10 are added out of order, with the tag in second and in first place. In date
  // order the intervals are 10 and 20, hence the median 15.
  Haircuts({30, 0}, true);
  Haircuts({10});
  SortByColumn(s, 3);  // by subject: the list is no longer in date order
  const TagStats st = StatsOfTag(s, Tag("haircut"));
  EXPECT_EQ(st.count, 3);
  EXPECT_EQ(st.firstDay, day0);
  EXPECT_EQ(st.lastDay, day0 + 30);
  EXPECT_DOUBLE_EQ(st.intervals.median, 15);
  const TagHistory h = HistoryOfTag(s, Tag("haircut"));
  ASSERT_EQ(h.entries.size(), 3u);
  EXPECT_EQ(h.days, (std::vector<int>{day0, day0 + 10, day0 + 30}));
  // The history holds indexes into the list as it is sorted now, so it has to be read before the
  // list is sorted again.
  EXPECT_EQ(s.EntryList[h.entries[0]].day, day0);
  EXPECT_EQ(s.EntryList[h.entries[2]].day, day0 + 30);
}

TEST_F(TagStatsTest, NumberMeanLeavesOutZerosAsTheTagViewDoes) {
  testing::AddEntry(s, 20240101, "a", 0, {"run"});
  testing::AddEntry(s, 20240103, "b", 4, {"run"});
  testing::AddEntry(s, 20240105, "c", 8, {"run"});
  // The numbers are 0, 4 and 8: 12 / 2 = 6 while the zero is left out, and 12 / 3 = 4 once the
  // option is 0. The sum is 12 either way.
  EXPECT_DOUBLE_EQ(StatsOfTag(s, Tag("run")).numberMean, 6);
  s.options.NumCount = 0;
  EXPECT_DOUBLE_EQ(StatsOfTag(s, Tag("run")).numberMean, 4);
  EXPECT_EQ(StatsOfTag(s, Tag("run")).numberSum, 12);
}

TEST_F(TagStatsTest, EveryTagByNameWithTheNextViewsDay) {
  // Five entries give the four intervals 40, 30, 25 and 35, just enough for the window text that
  // is compared at the end.
  Haircuts({0, 40, 70, 95, 130}, true);  // shop and haircut
  testing::AddEntry(s, 20240301, "alone", 3, {"another"});
  // A name without entries; it must not show up among the three results.
  Tag("unused");
  // The entry of 1 March was added after later ones, so the list is put back in date order before
  // the Next list is built.
  SortByDate(s);
  const std::vector<TagStats> all = StatsOfAllTags(s);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(s.TagNames[all[0].tag], "another");
  EXPECT_EQ(s.TagNames[all[1].tag], "haircut");
  EXPECT_EQ(s.TagNames[all[2].tag], "shop");
  ASSERT_GE(BuildNextList(s, s.Today, 0), 0);
  for (const TagStats& st : all) {
    EXPECT_EQ(st.count, StatsOfTag(s, st.tag).count);
    for (const NextRow& r : s.NextList) {
      // Rows with a count of 0 are passed over; for the others both calculations have to name the
      // same day.
      if (r.tag == st.tag && r.count > 0) {
        EXPECT_EQ(st.predictedDay, r.day) << s.TagNames[st.tag];
      }
    }
  }
  const int haircutRow = FindNextRow(s, Tag("haircut"));
  EXPECT_EQ(NextRowWindowText(s, haircutRow), DueWindowText(all[1], s.Today));
  EXPECT_NE(NextRowWindowText(s, haircutRow), "");
  EXPECT_EQ(NextRowWindowText(s, FindNextRow(s, 0)), "");  // the today row
}

// By calendar month, across a year's end and a leap day; a month without entries has no
// total, and numbers below zero take from it.
TEST(MonthlyTotals, SumTheNumbersOfEachMonthInDateOrder) {
  // Filled by hand, without a session: days and numbers run in parallel, with one number for each
  // day.
  TagHistory h;
  for (const auto& [date, number] : std::vector<std::pair<int, int>>{
           {20231201, 4}, {20231231, -1}, {20240101, 7}, {20240229, 2}, {20240501, 5}, {20240531, -5}})
    h.days.push_back(DayNumberOfKey(date)), h.numbers.push_back(number);
  // December gives 4 - 1 = 3. March and April have no entries and are left out, while May stays
  // with 5 - 5 = 0. A total is dated by the first of its month, so the entry of 29 February comes
  // back as 20240201.
  const std::vector<MonthTotal> months = MonthlyTotals(h);
  std::vector<std::pair<int, double>> got;
  for (const MonthTotal& m : months) got.emplace_back(DateKeyOfDayNumber(m.firstDay), m.total);
  EXPECT_EQ(
      got, (std::vector<std::pair<int, double>>{{20231201, 3}, {20240101, 7}, {20240201, 2}, {20240501, 0}}));
  EXPECT_TRUE(MonthlyTotals(TagHistory{}).empty());
}

TEST(ReduceToColumns, KeepsEveryPointWhenFewAndTheExtremesWhenMany) {
  std::vector<double> x, y;
  for (int i = 0; i < 10; ++i) x.push_back(i), y.push_back(i % 3);
  EXPECT_EQ(ReduceToColumns(x, y, 0, 9, 100).size(), 10u);
  // Outside the range only the nearest point on each side stays.
  const std::vector<SeriesPoint> inner = ReduceToColumns(x, y, 3, 5, 100);
  // Points 3, 4 and 5 lie in the range, and 2 and 6 are kept as its neighbours, so a line drawn
  // through the points can run on to both edges. The index refers to the arrays passed in.
  ASSERT_EQ(inner.size(), 5u);
  EXPECT_EQ(inner.front().index, 2);
  EXPECT_EQ(inner.back().index, 6);

  x.clear(), y.clear();
  for (int i = 0; i < 100000; ++i) x.push_back(i), y.push_back((i * 7919) % 1000);
  // The other values lie between 0 and 999, so these two are the extremes of the whole series and
  // losing either would show below.
  y[54321] = -5, y[12345] = 5000;
  const std::vector<SeriesPoint> few = ReduceToColumns(x, y, 0, 99999, 500);
  // The bound is four points for each of the 500 columns, however long the series is.
  EXPECT_LE(few.size(), 4u * 500);
  double low = 1e9, high = -1e9;
  for (std::size_t k = 0; k < few.size(); ++k) {
    if (k > 0) {
      // Strictly rising indexes mean that the order is kept and that no point is given twice, even
      // where one point could be chosen for two reasons.
      EXPECT_LT(few[k - 1].index, few[k].index);
    }
    low = std::min(low, few[k].y), high = std::max(high, few[k].y);
  }
  EXPECT_EQ(low, -5);
  EXPECT_EQ(high, 5000);
  EXPECT_EQ(few.front().index, 0);
  EXPECT_EQ(few.back().index, 99999);
}

}  // namespace
}  // namespace brivo
