// SPDX-License-Identifier: MIT
#include "core/rules/nextlist.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/calendar.h"
#include "core/settings.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

class NextListTest : public testing::CoreTest {
 protected:
  // Day numbers below are offsets from `base`, so that today is 120.
  int Day(int offset) const { return base + offset; }
  void Add(int offset, std::vector<int> tags, int number = 0) {
    Entry e = testing::MakeEntry(20010101, "", number, std::move(tags));  // any valid key
    // The day as given: `base` is read before SetUp, so few of these days have a date key
    // that DayNumberOfKey could read back.
    e.day = Day(offset);
    e.date = DateKeyOfDayNumber(e.day);
    s.AppendEntry(std::move(e));
  }
  int Build(int selectTag = 0) { return BuildNextList(s, Day(120), selectTag); }
  std::vector<int> Tags() const {
    std::vector<int> out;
    for (const NextRow& r : s.NextList) out.push_back(r.tag);
    return out;
  }

  int base = s.Today - 120;
};

TEST_F(NextListTest, NothingToShow) {
  EXPECT_EQ(Build(), -1);  // only the reserved name
  EXPECT_TRUE(s.NextList.empty());

  s.FindOrAddTag("unused");
  Add(100, {});
  Add(101, {0});
  s.NextList.push_back(NextRow{});
  EXPECT_EQ(Build(), -1);  // tags exist but no entry uses one
  EXPECT_TRUE(s.NextList.empty());

  s.TagNames.clear();
  EXPECT_EQ(Build(), -1);
  EXPECT_TRUE(s.NextList.empty());
}

TEST_F(NextListTest, PredictsFromTheAverageIntervalAndSortsByDay) {
  const int steady = s.FindOrAddTag("steady"), uneven = s.FindOrAddTag("uneven"),
            once = s.FindOrAddTag("once");
  s.FindOrAddTag("unused");
  // Appended out of date order: the build sorts the entries first.
  Add(130, {steady}, 2000000000);
  Add(100, {steady, uneven}, 2000000000);
  Add(110, {steady}, 1);
  Add(105, {uneven}, -3);
  Add(103, {uneven});
  Add(90, {once}, 7);

  const int selected = Build();
  EXPECT_EQ(Tags(), (std::vector<int>{once, uneven, 0, steady}));
  EXPECT_EQ(selected, 2);  // the today row
  for (std::size_t i = 1; i < s.EntryList.size(); ++i) EXPECT_LE(s.EntryList[i - 1].day, s.EntryList[i].day);

  struct Expected {
    int interval, day, count;
    std::int64_t numberSum;
  };
  const Expected expected[] = {
      {Day(90), Day(90), 0, 7},          // used once: its own day, below which today sorts
      {2, Day(107), 2, 2000000000 - 3},  // (105 - 100) / 2 truncates
      {0, Day(120), -1, 0},              // today
      {15, Day(145), 2, 4000000001LL},   // (130 - 100) / 2, the sum beyond 32 bits
  };
  for (int i = 0; i < 4; ++i) {
    const NextRow& r = s.NextList[i];
    EXPECT_EQ(r.interval, expected[i].interval) << "row " << i;
    EXPECT_EQ(r.day, expected[i].day) << "row " << i;
    EXPECT_EQ(r.count, expected[i].count) << "row " << i;
    EXPECT_EQ(r.numberSum, expected[i].numberSum) << "row " << i;
  }

  EXPECT_EQ(Build(steady), 3);
  EXPECT_EQ(Build(uneven), 1);
}

// The order is checked while the tags are counted: an entry out of place near the end must
// restart the count on sorted entries, and entries in order must leave the date-sort state.
TEST_F(NextListTest, LateDisorderCountsAgainAndOrderLeavesTheDateSortState) {
  const int t = s.FindOrAddTag("t");
  for (int d : {10, 20, 30, 40, 50}) Add(d, {t}, d);
  s.SortColumn = 4;  // as after a click on Num
  s.SortState[1] = 2;
  s.IntervalsShown = 0;
  ASSERT_GE(Build(), 0);
  const NextRow inOrder = s.NextList[0];
  EXPECT_EQ(s.SortColumn, 1);
  EXPECT_EQ(s.SortState[1], 1);
  EXPECT_EQ(s.IntervalsShown, 1);

  std::swap(s.EntryList[3], s.EntryList[4]);
  ASSERT_GE(Build(), 0);
  const NextRow& again = s.NextList[0];
  EXPECT_EQ(again.tag, t);
  EXPECT_EQ(again.count, inOrder.count);
  EXPECT_EQ(again.interval, inOrder.interval);
  EXPECT_EQ(again.day, inOrder.day);
  EXPECT_EQ(again.numberSum, inOrder.numberSum);
  EXPECT_EQ(s.EntryList[4].day, Day(50));
}

TEST_F(NextListTest, RowsDueTheSameDayKeepTodayFirstThenTagOrder) {
  const int late = s.FindOrAddTag("late"), early = s.FindOrAddTag("early");
  Add(120, {early});  // once, today
  Add(110, {late});
  Add(115, {late});  // predicted today as well
  Build();
  EXPECT_EQ(Tags(), (std::vector<int>{0, late, early}));
}

TEST_F(NextListTest, NextHeaderIsAnExactPrefix) {
  const int sport = s.FindOrAddTag("sport"), spa = s.FindOrAddTag("spa"), upper = s.FindOrAddTag("Sport"),
            shortName = s.FindOrAddTag("s");
  for (int t : {sport, spa, upper, shortName}) Add(100 + t, {t});
  s.options.NextHeader = "sp";
  EXPECT_EQ(Build(upper), 2);  // no row of its own: the today row
  EXPECT_EQ(Tags(), (std::vector<int>{sport, spa, 0}));

  s.options.NextHeader = "spx";
  EXPECT_EQ(Build(), -1);
  s.options.NextHeader.clear();
  Build();
  EXPECT_EQ(s.NextList.size(), 5u);
}

TEST_F(NextListTest, ATagTwiceInOneEntryCountsTwice) {
  const int t = s.FindOrAddTag("twice");
  Add(100, {t, t}, 5);
  Add(110, {t});
  Build();
  ASSERT_EQ(s.NextList.size(), 2u);
  const NextRow& r = s.NextList[0];
  EXPECT_EQ(r.tag, t);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.interval, 5);
  EXPECT_EQ(r.day, Day(115));
  EXPECT_EQ(r.numberSum, 10);
}

TEST_F(NextListTest, FindNextRowFallsBackToTheTodayRow) {
  EXPECT_EQ(FindNextRow(s, 0), -1);
  s.NextList = {NextRow{3, 0, 10, 0, 0}, NextRow{0, 0, 20, -1, 0}, NextRow{3, 0, 30, 0, 0}};
  EXPECT_EQ(FindNextRow(s, 3), 0);
  EXPECT_EQ(FindNextRow(s, 4), 1);
  s.NextList.erase(s.NextList.begin() + 1);
  EXPECT_EQ(FindNextRow(s, 4), 2);  // no today row: the row count

  EXPECT_TRUE(NextRowBefore(NextRow{1, 0, 5, 0, 0}, NextRow{2, 0, 6, 0, 0}));
  EXPECT_FALSE(NextRowBefore(NextRow{1, 0, 5, 0, 0}, NextRow{2, 0, 5, 0, 0}));
}

}  // namespace
}  // namespace brivo
