#include "core/views.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "core/ordering.h"
#include "core/session.h"
#include "core/settings.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

using testing::AddDays;
using testing::AddEntry;
using testing::AllSubjects;
using testing::Subjects;
using testing::ViewIntervals;

class ViewEditsTest : public testing::CoreTest {
 protected:
  // A filter view over the given entries, built the way the dialogs build it.
  void ShowView(const std::vector<int>& rows, int mode = kViewFilter) {
    ViewCollector c;
    BeginViewRows(c);
    for (int i : rows) CollectViewRow(c, i, -1);
    store.ViewMode = mode;
  }
  void UseLogFile() { CurrentFile = (TempDir() / "log.txt").string(); }
  int LogLines() {
    const std::string text = ReadFile(CurrentFile);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }
};

// Reverse

TEST_F(ViewEditsTest, ReverseShowsTheOtherEntriesWithTheirTotals) {
  AddDays({100, 101, 103, 106, 110, 115, 121, 128, 136, 145}, {1, 0, 2, 3, 0, 5, 6, 7, 8, 9});
  settings.NumCount = 1;
  ShowView({1, 4, 7});
  ASSERT_TRUE(ReverseCommand());
  EXPECT_EQ(store.ViewIndex, (std::vector<int>{0, 2, 3, 5, 6, 8, 9}));
  EXPECT_EQ(ViewIntervals(), (std::vector<int>{0, 3, 3, 9, 6, 15, 9}));
  EXPECT_EQ(store.ViewSum, 1 + 2 + 3 + 5 + 6 + 8 + 9);
  EXPECT_EQ(store.ViewCount, 7);
  EXPECT_EQ(store.ViewMode, kViewReversed);
  EXPECT_EQ(store.ViewTag, -10);
  EXPECT_EQ(store.TagCursor, 0);
  for (const Entry& e : store.EntryList) EXPECT_EQ(e.mark, 0);

  ASSERT_TRUE(ReverseCommand());
  EXPECT_EQ(store.ViewIndex, (std::vector<int>{1, 4, 7}));
  EXPECT_EQ(store.ViewSum, 7);
  EXPECT_EQ(store.ViewCount, 1);  // the two zeros are not counted
  EXPECT_EQ(store.ViewMode, kViewReversed);
}

TEST_F(ViewEditsTest, ReverseAppliesOnlyToAPartOfTheLog) {
  AddDays({100, 101, 102});
  struct Case {
    const char* name;
    int mode;
    std::vector<int> rows;
    bool applies;
  };
  const Case cases[] = {
      {"all entries", kViewAll, {}, false},
      {"Next view", kViewNext, {0}, false},
      {"empty view", kViewFilter, {}, false},
      {"every entry", kViewFilter, {0, 1, 2}, false},
      {"tag view", kViewActionTag, {1}, true},
      {"edited view", kViewTagEdited, {0, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.ViewMode = c.mode;
    store.ViewIndex = c.rows;
    store.ViewTag = 7;
    EXPECT_EQ(ReverseApplies(), c.applies);
    EXPECT_EQ(ReverseCommand(), c.applies);
    if (!c.applies) {
      EXPECT_EQ(store.ViewTag, 7);
      EXPECT_EQ(store.ViewIndex, c.rows);
    }
  }
}

// RemoveViewRow

TEST_F(ViewEditsTest, DeleteAsksFirstAndCancelChangesNothing) {
  AddDays({100, 101});
  ShowView({0, 1});
  messages.answers.push_back(MsgResult::Cancel);
  const ViewChange change = RemoveViewRow(0, true);
  EXPECT_EQ(change.row, -1);
  ASSERT_EQ(messages.shown.size(), 1u);
  const MessageRequest& asked = messages.shown[0];
  EXPECT_EQ(asked.text, "Delete the data.");
  EXPECT_EQ(asked.caption, "Warning");
  EXPECT_EQ(asked.buttons, MsgButtons::OkCancel);
  EXPECT_EQ(asked.icon, MsgIcon::Warning);
  EXPECT_EQ(asked.defaultButton, 1);
  EXPECT_EQ(store.EntryList.size(), 2u);
  EXPECT_EQ(store.ViewIndex, (std::vector<int>{0, 1}));
}

TEST_F(ViewEditsTest, RemovingNothingAnswersMinusOne) {
  AddDays({100, 101});
  EXPECT_EQ(RemoveViewRow(-1, true).row, -1);
  EXPECT_TRUE(messages.shown.empty());  // no focused row: nothing is asked
  EXPECT_EQ(RemoveViewRow(2, true).row, -1);  // the end row of all entries
  ShowView({1});
  EXPECT_EQ(RemoveViewRow(1, false).row, -1);  // the end row of a view
  store.ViewMode = kViewNext;
  EXPECT_EQ(RemoveViewRow(0, false).row, -1);
  EXPECT_EQ(store.EntryList.size(), 2u);
  EXPECT_EQ(store.ViewIndex, (std::vector<int>{1}));
}

TEST_F(ViewEditsTest, DeleteTheFirstOfThreeRows) {
  AddDays({100, 101, 104, 107, 110}, {0, 2, 3, 4, 5});
  ShowView({1, 3, 4});
  ASSERT_EQ(store.ViewSum, 11);
  const ViewChange change = RemoveViewRow(0, true);
  EXPECT_EQ(change.row, 0);
  EXPECT_EQ(change.headers, Headers::View);
  EXPECT_EQ(change.headerCode, -1);
  EXPECT_EQ(AllSubjects(), (std::vector<std::string>{"e0", "e2", "e3", "e4"}));
  EXPECT_EQ(store.ViewIndex, (std::vector<int>{2, 3}));
  EXPECT_EQ(Subjects(store.ViewIndex), (std::vector<std::string>{"e3", "e4"}));
  EXPECT_EQ(ViewIntervals(), (std::vector<int>{-1, 3}));
  EXPECT_EQ(store.ViewSum, 9);
  EXPECT_EQ(store.ViewCount, 2);
}

TEST_F(ViewEditsTest, DeleteTheMiddleRowJoinsTheIntervals) {
  AddDays({100, 104, 110});
  ShowView({0, 1, 2});
  EXPECT_EQ(RemoveViewRow(1, true).row, 1);
  EXPECT_EQ(ViewIntervals(), (std::vector<int>{-1, 10}));
  // The last row: the row before it is selected.
  EXPECT_EQ(RemoveViewRow(1, true).row, 0);
  EXPECT_EQ(Subjects(store.ViewIndex), (std::vector<std::string>{"e0"}));
}

TEST_F(ViewEditsTest, DeleteTheOnlyRowReturnsToAllEntries) {
  struct Case {
    const char* name;
    int entry;
    int row;
  };
  for (const Case& c : {Case{"a middle entry", 1, 1}, Case{"the last entry", 2, 1}}) {
    SCOPED_TRACE(c.name);
    store = Store{};
    AddDays({100, 101, 102});
    ShowView({c.entry});
    store.ViewTag = 4;
    store.TagCursor = 1;
    const ViewChange change = RemoveViewRow(0, true);
    EXPECT_EQ(change.row, c.row);
    EXPECT_EQ(change.headers, Headers::All);
    EXPECT_EQ(store.ViewMode, kViewAll);
    EXPECT_EQ(store.ViewTag, 0);
    EXPECT_EQ(store.TagCursor, 0);
    EXPECT_TRUE(store.ViewIndex.empty());
    EXPECT_EQ(store.EntryList.size(), 2u);
  }
}

TEST_F(ViewEditsTest, DeleteInTheFullList) {
  AddDays({100, 101, 102});
  EXPECT_EQ(RemoveViewRow(0, true).row, 0);
  EXPECT_EQ(RemoveViewRow(1, true).row, 0);  // the last entry went
  const ViewChange change = RemoveViewRow(0, true);
  EXPECT_EQ(change.row, 0);  // the end row of the empty log
  EXPECT_EQ(change.headers, Headers::Keep);
  EXPECT_TRUE(store.EntryList.empty());
}

TEST_F(ViewEditsTest, OutTakesTheRowOutOfTheViewOnly) {
  AddDays({100, 103, 109}, {1, 2, 3});
  ShowView({0, 1, 2}, kViewActionTag);
  store.ViewTag = 5;
  store.TagCursor = 1;
  const ViewChange change = TakeRowOut(2);
  EXPECT_EQ(change.row, 1);
  EXPECT_EQ(change.headers, Headers::View);
  EXPECT_EQ(change.headerCode, 5);  // still the action tag view of tag 5
  EXPECT_EQ(store.ViewIndex, (std::vector<int>{0, 1}));
  EXPECT_EQ(store.EntryList.size(), 3u);
  EXPECT_EQ(store.ViewSum, 3);
  EXPECT_TRUE(messages.shown.empty());

  // The last row out: all entries, with that entry selected.
  TakeRowOut(0);
  const ViewChange last = TakeRowOut(0);
  EXPECT_EQ(last.row, 1);
  EXPECT_EQ(last.headers, Headers::All);
  EXPECT_EQ(store.ViewMode, kViewAll);

  EXPECT_EQ(TakeRowOut(0).row, -1);  // not in the full list
}

TEST_F(ViewEditsTest, TheAnchorFollowsItsEntryAcrossADelete) {
  AddDays({100, 101, 102, 103});
  ShowView({0, 2, 3}, kViewActionTag);
  store.ViewAnchor = 2;
  RemoveViewRow(0, true);  // entry 0 goes
  EXPECT_EQ(store.ViewAnchor, 1);
  EXPECT_EQ(Subjects({store.ViewAnchor}), (std::vector<std::string>{"e2"}));
  RemoveViewRow(0, true);  // the anchor itself goes
  EXPECT_EQ(store.ViewAnchor, -1);
}

// The Del and Out commands

TEST_F(ViewEditsTest, DeleteCommandInTheFullListRefreshesAndSaves) {
  UseLogFile();
  AddDays({102, 100, 101});
  const ViewChange change = DeleteFocusedRow(0);
  EXPECT_EQ(change.row, 2);  // no entry is marked: the end row
  EXPECT_EQ(change.headers, Headers::All);
  EXPECT_EQ(AllSubjects(), (std::vector<std::string>{"e1", "e2"}));  // sorted by date
  EXPECT_EQ(LogLines(), 2);
}

TEST_F(ViewEditsTest, DeleteCommandInAViewKeepsItAndSaves) {
  UseLogFile();
  AddDays({100, 101, 102});
  ShowView({0, 2});
  const ViewChange change = DeleteFocusedRow(1);
  EXPECT_EQ(change.row, 0);
  EXPECT_EQ(store.ViewMode, kViewFilter);
  EXPECT_EQ(store.ViewIndex, (std::vector<int>{0}));
  EXPECT_TRUE(store.RecomputeTagIntervals);
  EXPECT_EQ(LogLines(), 2);
}

TEST_F(ViewEditsTest, DeletingTheLastEntrySavesAnEmptyLog) {
  UseLogFile();
  WriteFile(CurrentFile, "2024-01-10\tx\t0\r\n");
  AddDays({100});
  EXPECT_EQ(DeleteFocusedRow(0).row, 0);
  EXPECT_EQ(ReadFile(CurrentFile), "");
}

TEST_F(ViewEditsTest, CancelledDeleteSavesNothing) {
  UseLogFile();
  AddDays({100});
  messages.answers.push_back(MsgResult::Cancel);
  EXPECT_EQ(DeleteFocusedRow(0).row, -1);
  EXPECT_FALSE(std::filesystem::exists(CurrentFile));
  store.ViewMode = kViewNext;
  EXPECT_EQ(DeleteFocusedRow(0).row, -1);
  EXPECT_EQ(store.EntryList.size(), 1u);
}

// Column sorts

TEST_F(ViewEditsTest, ColumnSortKeepsTheViewAndTheFocusedEntry) {
  AddEntry(20240110, "c", 3);
  AddEntry(20240112, "a", 1);
  AddEntry(20240115, "d", 4);
  AddEntry(20240120, "b", 2);
  ShowView({0, 1, 3});
  ASSERT_EQ(store.ViewSum, 6);
  store.ViewSum = 60;  // the rebuild must leave the totals alone
  const ColumnSortOutcome out = SortViewByColumn(3, 0);  // "c" focused
  ASSERT_TRUE(out.sorted);
  EXPECT_EQ(AllSubjects(), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(Subjects(store.ViewIndex), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(out.row, 2);
  EXPECT_EQ(ViewIntervals(), (std::vector<int>{0, 8, -10}));
  EXPECT_EQ(store.ViewSum, 60);
  EXPECT_TRUE(out.setIvalHeader);
  EXPECT_EQ(out.ivalHeader, "Ival");  // intervals hidden
  EXPECT_EQ(store.SortState[3], 1);
  for (const Entry& e : store.EntryList) EXPECT_EQ(e.mark, 0);

  // The Ival column: ascending dates with the average; nothing focused gives the end row.
  const ColumnSortOutcome byIval = SortViewByColumn(2, -1);
  EXPECT_EQ(Subjects(store.ViewIndex), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(byIval.row, 3);
  EXPECT_EQ(byIval.ivalHeader, "5");
  EXPECT_EQ(ViewIntervals(), (std::vector<int>{0, 2, 8}));
}

TEST_F(ViewEditsTest, ColumnSortInTheFullList) {
  AddEntry(20240110, "b");
  AddEntry(20240112, "a");
  const ColumnSortOutcome out = SortViewByColumn(3, 0);
  EXPECT_TRUE(out.sorted);
  EXPECT_FALSE(out.setIvalHeader);
  EXPECT_EQ(out.row, 1);  // "b" moved to row 1
  EXPECT_EQ(SortViewByColumn(3, -1).row, 2);

  EXPECT_FALSE(SortViewByColumn(0, 0).sorted);
  EXPECT_FALSE(SortViewByColumn(5, 0).sorted);
  store.ViewMode = kViewNext;
  EXPECT_FALSE(SortViewByColumn(1, 0).sorted);
}

// Refreshes after changes

TEST_F(ViewEditsTest, EntryChangeRefreshSelectsTheMarkedEntry) {
  UseLogFile();
  AddEntry(20240115, "late", 0, {"t"});
  AddEntry(20240110, "early", 0, {"t"});
  const int added = AddEntry(20240112, "new", 0, {"t"});
  store.EntryList[static_cast<std::size_t>(added)].mark = 1;
  ShowView({0});
  SetNow(testing::MakeTime(2024, 7, 1));
  now = testing::MakeTime(2024, 7, 2);  // the refresh reads the clock itself
  EXPECT_EQ(RefreshAfterEntryChange(), 1);
  EXPECT_EQ(store.Today, DayNumberOfKey(20240702));
  EXPECT_EQ(store.ViewMode, kViewAll);
  EXPECT_TRUE(store.ViewIndex.empty());
  EXPECT_EQ(AllSubjects(), (std::vector<std::string>{"early", "new", "late"}));
  EXPECT_EQ(store.EntryList[1].mark, 0);
  EXPECT_EQ(store.EntryList[1].tagInterval, 2);
  EXPECT_EQ(store.EntryList[2].tagInterval, 3);
  EXPECT_EQ(LogLines(), 3);
  // Nothing marked: the end row.
  EXPECT_EQ(RefreshAfterEntryChange(), 3);
}

TEST_F(ViewEditsTest, TagInsInAViewKeepsTheRows) {
  UseLogFile();
  AddDays({100, 101, 102});
  ShowView({0, 2}, kViewActionTag);
  store.TagCursor = 1;
  store.ViewTag = 1;
  const ViewChange change = RefreshAfterTagIns(0);
  EXPECT_EQ(change.row, -1);
  EXPECT_EQ(change.headers, Headers::View);
  EXPECT_EQ(change.headerCode, -1);
  EXPECT_EQ(store.ViewMode, kViewTagEdited);
  EXPECT_EQ(store.ViewTag, -1);
  EXPECT_EQ(store.TagCursor, 0);
  EXPECT_EQ(store.ViewIndex, (std::vector<int>{0, 2}));
  EXPECT_EQ(LogLines(), 3);
}

TEST_F(ViewEditsTest, TagInsInTheFullListReselectsTheEntry) {
  UseLogFile();
  AddEntry(20240110, "a", 0, {"x"});
  AddEntry(20240120, "b", 0, {"y"});
  AddEntry(20240115, "c", 0, {"x"});  // out of date order after a column sort
  store.RecomputeTagIntervals = true;
  struct Case {
    int focused;
    const char* selected;
  };
  for (const Case& c : {Case{2, "c"}, Case{-1, "b"}, Case{3, "b"}}) {
    SCOPED_TRACE(c.focused);
    const ViewChange change = RefreshAfterTagIns(c.focused);
    EXPECT_EQ(change.headers, Headers::All);
    ASSERT_GE(change.row, 0);
    EXPECT_EQ(store.EntryList[static_cast<std::size_t>(change.row)].subject, c.selected);
    EXPECT_FALSE(store.RecomputeTagIntervals);
  }
  EXPECT_EQ(AllSubjects(), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(store.EntryList[1].tagInterval, 5);

  store = Store{};
  EXPECT_EQ(RefreshAfterTagIns(-1).row, 0);  // no entries: the end row
}

}  // namespace
}  // namespace brivo
