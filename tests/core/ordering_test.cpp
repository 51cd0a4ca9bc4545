#include "core/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/settings.h"
#include "support/fakes.h"

namespace brivo {
namespace {

using OrderingTest = testing::CoreTest;

Entry MakeEntry(int date, int time, std::string subject, int number = 0, std::vector<int> tags = {}) {
  Entry e;
  e.date = date;
  e.time = time;
  e.day = DayNumberOfKey(date);
  e.subject = std::move(subject);
  e.number = number;
  e.tags = std::move(tags);
  return e;
}

std::vector<std::string> Subjects() {
  std::vector<std::string> out;
  for (const Entry& e : store.EntryList) out.push_back(e.subject);
  return out;
}

using Names = std::vector<std::string>;

TEST_F(OrderingTest, EntryWithoutTimeComesFirstOnItsDateAscendingAndLastDescending) {
  AppendEntry(MakeEntry(20240619, 8 * 60, "timed"));
  AppendEntry(MakeEntry(20240619, kNoTime, "untimed"));
  AppendEntry(MakeEntry(20240619, 1440, "also untimed"));  // 1440 counts as no time
  AppendEntry(MakeEntry(20240618, 23 * 60, "day before"));
  AppendEntry(MakeEntry(20240619, 7 * 60, "early"));

  SortByDate();
  EXPECT_EQ(Subjects(), (Names{"day before", "untimed", "also untimed", "early", "timed"}));
  EXPECT_EQ(store.IntervalsShown, 1);

  SortByColumn(1);  // descending; the two untimed entries keep their order
  EXPECT_EQ(Subjects(), (Names{"timed", "early", "untimed", "also untimed", "day before"}));
  EXPECT_EQ(store.IntervalsShown, 0);
}

TEST_F(OrderingTest, SubjectsSortStablyInByteOrder) {
  AppendEntry(MakeEntry(20240601, kNoTime, "b", 1));
  AppendEntry(MakeEntry(20240602, kNoTime, "a", 2));
  AppendEntry(MakeEntry(20240603, kNoTime, "\xC3\xA9t\xC3\xA9", 3));  // "été": bytes above 0x7F sort last
  AppendEntry(MakeEntry(20240604, kNoTime, "B", 4));                  // upper case before lower case
  AppendEntry(MakeEntry(20240605, kNoTime, "a", 5));
  SortByDate();

  SortByColumn(3);
  EXPECT_EQ(Subjects(), (Names{"B", "a", "a", "b", "\xC3\xA9t\xC3\xA9"}));
  EXPECT_EQ(store.EntryList[1].number, 2);  // equal subjects keep date order
  EXPECT_EQ(store.EntryList[2].number, 5);
  EXPECT_EQ(store.IntervalsShown, 0);

  SortByColumn(3);
  EXPECT_EQ(Subjects(), (Names{"\xC3\xA9t\xC3\xA9", "b", "a", "a", "B"}));
  EXPECT_EQ(store.EntryList[2].number, 2);
  EXPECT_EQ(store.EntryList[3].number, 5);
}

TEST_F(OrderingTest, LongSubjectsCompareWhole) {
  const std::string common(2000, 'x');
  AppendEntry(MakeEntry(20240601, kNoTime, common + "b"));
  AppendEntry(MakeEntry(20240602, kNoTime, common + "a"));
  SortByColumn(3);
  EXPECT_EQ(store.EntryList[0].subject.back(), 'a');
}

TEST_F(OrderingTest, NumbersSortStablyBothWays) {
  AppendEntry(MakeEntry(20240601, kNoTime, "first three", 3));
  AppendEntry(MakeEntry(20240602, kNoTime, "minus one", -1));
  AppendEntry(MakeEntry(20240603, kNoTime, "second three", 3));
  SortByDate();

  SortByColumn(4);
  EXPECT_EQ(Subjects(), (Names{"minus one", "first three", "second three"}));
  SortByColumn(4);
  EXPECT_EQ(Subjects(), (Names{"first three", "second three", "minus one"}));
}

TEST_F(OrderingTest, HeaderClicksAlternateDirectionAndIntervals) {
  AppendEntry(MakeEntry(20240601, kNoTime, "b", 2));
  AppendEntry(MakeEntry(20240602, kNoTime, "c", 1));
  AppendEntry(MakeEntry(20240603, kNoTime, "a", 3));
  SortByDate();

  struct Click {
    int column;
    Names order;
    int intervalsShown;
  };
  // One click a line: formatted, the notes would end up beside other clicks.
  // clang-format off
  const std::vector<Click> clicks = {
      {1, {"a", "c", "b"}, 0},  // Date after SortByDate: descending
      {1, {"b", "c", "a"}, 1},  // and back
      {1, {"a", "c", "b"}, 0},
      {2, {"b", "c", "a"}, 1},  // Ival: always ascending by date
      {2, {"b", "c", "a"}, 1},
      {1, {"a", "c", "b"}, 0},  // Ival left Date's next sort descending
      {3, {"a", "b", "c"}, 0},  // Subj: ascending first
      {3, {"c", "b", "a"}, 0},
      {3, {"a", "b", "c"}, 0},
      {4, {"c", "b", "a"}, 0},  // Num ascending: 1, 2, 3
      {4, {"a", "b", "c"}, 0},
  };
  // clang-format on
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    SortByColumn(clicks[i].column);
    EXPECT_EQ(Subjects(), clicks[i].order) << "click " << i;
    EXPECT_EQ(store.IntervalsShown, clicks[i].intervalsShown) << "click " << i;
  }

  const auto before = Subjects();
  const int column = store.SortColumn;
  SortByColumn(0);
  SortByColumn(5);
  EXPECT_EQ(Subjects(), before);
  EXPECT_EQ(store.SortColumn, column);
}

TEST_F(OrderingTest, StepwiseSortMatchesWholeSort) {
  AppendEntry(MakeEntry(20240601, kNoTime, "x", 2));
  AppendEntry(MakeEntry(20240602, kNoTime, "y", 1));
  SortByDate();
  SortByColumnSettings(4);
  EXPECT_EQ(store.SortColumn, 4);
  EXPECT_EQ(store.IntervalsShown, 0);
  EXPECT_EQ(Subjects(), (Names{"x", "y"}));  // nothing moves before the sort step
  SortEntries();
  EXPECT_EQ(Subjects(), (Names{"y", "x"}));
  EXPECT_EQ(store.SortState[4], 0);
  SortByColumnToggle();
  EXPECT_EQ(store.SortState[4], 1);
}

TEST_F(OrderingTest, AnotherSortColumnLeavesTheOrder) {
  AppendEntry(MakeEntry(20240602, kNoTime, "later", 1));
  AppendEntry(MakeEntry(20240601, kNoTime, "earlier", 2));
  store.SortColumn = 2;
  SortEntries();
  EXPECT_EQ(Subjects(), (Names{"later", "earlier"}));
  EXPECT_FALSE(EntryBefore(store.EntryList[0], store.EntryList[1]));
  EXPECT_FALSE(EntryBefore(store.EntryList[1], store.EntryList[0]));
}

// The key-based sorts must give exactly what a stable sort of the entries themselves gives.
TEST_F(OrderingTest, ShuffledEntriesSortLikeAStableSortOfEntries) {
  std::mt19937 rng(7);
  const std::string subjects[] = {"", "a", "b", "B", "abcdefgh", "abcdefghi", "abcdefgh\x01",
                                  std::string("abc\0d", 5), "abc", "\xC3\xA9t\xC3\xA9", "\xFF"};
  const int numbers[] = {0, 1, -1, 3, 2147483647, -2147483647 - 1};
  const int times[] = {kNoTime, 1440, 0, 1439, 720};
  auto fill = [&](bool negativeTime) {
    store.EntryList.clear();
    for (int i = 0; i < 3000; ++i) {
      const int date = i % 500 == 0 ? (i % 1000 == 0 ? 10101 : 40001231)
                                    : MakeDateKey(2020 + static_cast<int>(rng() % 3), 1 + static_cast<int>(rng() % 12),
                                                  1 + static_cast<int>(rng() % 28));
      const int time = rng() % 2 ? times[rng() % 5] : static_cast<int>(rng() % 1440);
      const int number = rng() % 4 ? static_cast<int>(rng() % 7) - 3 : numbers[rng() % 6];
      AppendEntry(MakeEntry(date, time, subjects[rng() % 11], number, {i}));
    }
    if (negativeTime) store.EntryList[17].time = -5;  // not a stored value, but still ordered
  };
  for (bool negativeTime : {false, true}) {
    fill(negativeTime);
    for (int column : {1, 3, 4}) {
      for (int state : {0, 1}) {
        store.SortColumn = column;
        store.SortState[column] = state;
        std::vector<Entry> expected = store.EntryList;
        std::stable_sort(expected.begin(), expected.end(), EntryBefore);
        SortEntries();
        ASSERT_EQ(store.EntryList.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
          ASSERT_EQ(store.EntryList[i].tags, expected[i].tags)
              << "column " << column << " state " << state << " negative time " << negativeTime;
        }
        std::shuffle(store.EntryList.begin(), store.EntryList.end(), rng);
      }
    }
  }
}

TEST_F(OrderingTest, TagIntervalsFollowTheFirstTag) {
  const int a = FindOrAddTag("a"), b = FindOrAddTag("b");
  AppendEntry(MakeEntry(20240610, kNoTime, "1", 0, {a, b}));
  AppendEntry(MakeEntry(20240615, kNoTime, "2", 0, {b}));
  AppendEntry(MakeEntry(20240617, kNoTime, "3", 0, {a}));
  AppendEntry(MakeEntry(20240618, kNoTime, "no tags"));
  AppendEntry(MakeEntry(20240619, kNoTime, "no-tag index first", 0, {0, a}));
  AppendEntry(MakeEntry(20240620, kNoTime, "4", 0, {b, a}));
  AppendEntry(MakeEntry(20240620, kNoTime, "5 same day", 0, {a}));
  for (Entry& e : store.EntryList) e.tagInterval = 99;

  ComputeTagIntervals();
  std::vector<int> got;
  for (const Entry& e : store.EntryList) got.push_back(e.tagInterval);
  EXPECT_EQ(got, (std::vector<int>{-1, -1, 7, -1, -1, 5, 3}));
}

TEST_F(OrderingTest, CollectedRowsCountNumbersByNumCount) {
  AppendEntry(MakeEntry(20240601, kNoTime, "", 0));
  AppendEntry(MakeEntry(20240605, kNoTime, "", 4));
  AppendEntry(MakeEntry(20240612, kNoTime, "", 8));

  struct Case {
    int numCount;
    int viewCount;
  };
  for (const Case c : {Case{1, 2}, Case{0, 3}}) {
    settings.NumCount = c.numCount;
    store.ViewIndex = {7};
    store.ViewSum = 5;
    ViewCollector collector;
    BeginViewRows(collector);
    for (int i = 0; i < 3; ++i) CollectViewRow(collector, i, -1);
    EXPECT_EQ(store.ViewIndex, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(store.ViewSum, 12);
    EXPECT_EQ(store.ViewCount, c.viewCount);
  }
  EXPECT_EQ(store.EntryList[0].viewInterval, -1);
  EXPECT_EQ(store.EntryList[1].viewInterval, 4);
  EXPECT_EQ(store.EntryList[2].viewInterval, 7);

  // A rebuild of the same rows: first value 0, totals untouched.
  store.ViewSum = 100;
  store.ViewCount = 9;
  ViewCollector rebuild{.previousDay = 0, .countTotals = false};
  BeginViewRows(rebuild);
  CollectViewRow(rebuild, 2, 0);
  CollectViewRow(rebuild, 0, 0);
  EXPECT_EQ(store.ViewIndex, (std::vector<int>{2, 0}));
  EXPECT_EQ(store.EntryList[2].viewInterval, 0);
  EXPECT_EQ(store.EntryList[0].viewInterval, -11);
  EXPECT_EQ(store.ViewSum, 100);
  EXPECT_EQ(store.ViewCount, 9);
}

TEST_F(OrderingTest, ViewSumDoesNotOverflow) {
  for (int i = 0; i < 3; ++i) AppendEntry(MakeEntry(20240601 + i, kNoTime, "", 2147483647));
  ViewCollector collector;
  BeginViewRows(collector);
  for (int i = 0; i < 3; ++i) CollectViewRow(collector, i, -1);
  EXPECT_EQ(store.ViewSum, 3LL * 2147483647);
}

TEST_F(OrderingTest, RemovingARowKeepsTotalsAndIntervals) {
  // Rows on days 1, 3, 6, 10 of June with numbers 0, 2, 4, 6.
  const int days[] = {1, 3, 6, 10};
  struct Case {
    int numCount;
    int row;
    int sum;
    int count;
    std::vector<int> intervals;  // of the four rows afterwards
  };
  const std::vector<Case> cases = {
      {1, 0, 12, 3, {-1, -1, 3, 4}},  // first row: the next row becomes the first
      {1, 1, 10, 2, {-1, 2, 5, 4}},   // a middle row: the next interval spans both gaps
      {1, 3, 6, 2, {-1, 2, 3, 4}},    // the last row: no following row
      {0, 0, 12, 3, {-1, -1, 3, 4}},  // a zero still counts when NumCount is off
  };
  for (const Case& c : cases) {
    store = Store{};
    settings.NumCount = c.numCount;
    for (int i = 0; i < 4; ++i) AppendEntry(MakeEntry(20240600 + days[i], kNoTime, "", 2 * i));
    ViewCollector collector;
    BeginViewRows(collector);
    for (int i = 0; i < 4; ++i) CollectViewRow(collector, i, -1);
    RemoveViewRowStats(c.row);
    EXPECT_EQ(store.ViewSum, c.sum) << "row " << c.row;
    EXPECT_EQ(store.ViewCount, c.count) << "row " << c.row;
    std::vector<int> got;
    for (const Entry& e : store.EntryList) got.push_back(e.viewInterval);
    EXPECT_EQ(got, c.intervals) << "row " << c.row;
  }
  RemoveViewRowStats(4);
  RemoveViewRowStats(-1);
  EXPECT_EQ(store.ViewSum, 12);
}

TEST_F(OrderingTest, ViewAverageOnlyForFilteredViewsOfTwoRows) {
  AppendEntry(MakeEntry(20240601, kNoTime, ""));
  AppendEntry(MakeEntry(20240605, kNoTime, ""));
  AppendEntry(MakeEntry(20240612, kNoTime, ""));
  store.ViewMode = kViewFilter;
  store.ViewIndex = {0, 1, 2};
  EXPECT_EQ(ComputeViewAverage(), "5");  // 11 days / 2 gaps
  EXPECT_EQ(store.ViewAverage, 5);

  struct Case {
    int viewMode;
    std::vector<int> rows;
    int intervalsShown;
  };
  const std::vector<Case> kept = {
      {kViewFilter, {1}, 1},          // one row
      {kViewFilter, {0, 2}, 0},       // intervals hidden
      {kViewAll, {0, 2}, 1},          // all entries
      {kViewNext, {0, 2}, 1},         // the Next view
  };
  for (const Case& c : kept) {
    store.ViewMode = c.viewMode;
    store.ViewIndex = c.rows;
    store.IntervalsShown = c.intervalsShown;
    EXPECT_EQ(ComputeViewAverage(), "Ival");
    EXPECT_EQ(store.ViewAverage, 5);
  }
  store.ViewMode = kViewActionTag;
  store.ViewIndex = {1, 2};
  store.IntervalsShown = 1;
  EXPECT_EQ(ComputeViewAverage(), "7");
}

}  // namespace
}  // namespace brivo
