// SPDX-License-Identifier: MIT
#include "core/views.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "core/log/logfile.h"
#include "core/model/changes.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/rules/headertext.h"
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

// Runs the view steps on a session in memory. A test that checks saving calls UseLogFile first.
class ViewEditsTest : public testing::CoreTest {
 protected:
  // A filter view over the given entries, built the way the dialogs build it.
  void ShowView(const std::vector<int>& rows, ViewKind mode = ViewKind::Filter) {
    // Going through the collector fills the totals too: the tests rely on ViewSum after this call,
    // which setting ViewIndex by hand would not give them.
    ViewCollector c;
    BeginViewRows(s, c);
    for (int i : rows) CollectViewRow(s, c, i, -1);
    s.ViewMode = mode;
  }
  // This names the path and creates nothing, so the file exists only once a save has been made.
  void UseLogFile() { s.CurrentFile = (TempDir() / "log.txt").string(); }
  // Counts line feeds, so an end of "\r\n" counts once and a last line without an end would not be
  // counted.
  int LogLines() {
    const std::string text = ReadFile(s.CurrentFile);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }
};

// Reverse

TEST_F(ViewEditsTest, ReverseShowsTheOtherEntriesWithTheirTotals) {
  // Entries 1 and 4 have the number 0. Both are in the first view together with entry 7, whose
  // number is 7.
  AddDays(s, {100, 101, 103, 106, 110, 115, 121, 128, 136, 145}, {1, 0, 2, 3, 0, 5, 6, 7, 8, 9});
  s.options.NumCount = 1;
  ShowView({1, 4, 7});
  ASSERT_TRUE(ReverseCommand(s));
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0, 2, 3, 5, 6, 8, 9}));
  // The remaining days are 100, 103, 106, 115, 121, 136 and 145, and each interval is the distance
  // to the row above: 115 - 106 = 9. The first row has none above it and gives 0.
  EXPECT_EQ(ViewIntervals(s), (std::vector<int>{0, 3, 3, 9, 6, 15, 9}));
  EXPECT_EQ(s.ViewSum, 1 + 2 + 3 + 5 + 6 + 8 + 9);
  EXPECT_EQ(s.ViewCount, 7);
  EXPECT_EQ(s.ViewMode, ViewKind::Reversed);
  EXPECT_EQ(s.ViewTag, kFilterViewTag);
  EXPECT_EQ(s.TagCursor, 0);
  for (const Entry& e : testing::Entries(s)) EXPECT_EQ(e.mark, kMarkNone);

  // Reversing twice brings back the rows but not the former mode: the view stays a reversed one.
  ASSERT_TRUE(ReverseCommand(s));
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{1, 4, 7}));
  EXPECT_EQ(s.ViewSum, 7);
  EXPECT_EQ(s.ViewCount, 1);  // the two zeros are not counted
  EXPECT_EQ(s.ViewMode, ViewKind::Reversed);
}

TEST_F(ViewEditsTest, ReverseAppliesOnlyToAPartOfTheLog) {
  AddDays(s, {100, 101, 102});
  struct Case {
    const char* name;
    ViewKind mode;
    std::vector<int> rows;
    bool applies;
  };
  // A view of all three entries is refused because its reverse would have no rows, and an empty
  // one is refused too. The kind of view matters less: tag views and edited views may be reversed.
  const Case cases[] = {
      {"all entries", ViewKind::All, {}, false},    {"Next view", ViewKind::Next, {0}, false},
      {"empty view", ViewKind::Filter, {}, false},  {"every entry", ViewKind::Filter, {0, 1, 2}, false},
      {"tag view", ViewKind::ActionTag, {1}, true}, {"edited view", ViewKind::TagEdited, {0, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.ViewMode = c.mode;
    s.ViewIndex = c.rows;
    // The 7 is a mark to look for afterwards: a refused reverse must leave the tag and the rows as
    // they were.
    s.ViewTag = 7;
    EXPECT_EQ(ReverseApplies(s), c.applies);
    EXPECT_EQ(ReverseCommand(s), c.applies);
    if (!c.applies) {
      EXPECT_EQ(s.ViewTag, 7);
      EXPECT_EQ(s.ViewIndex, c.rows);
    }
  }
}

// RemoveViewRow

TEST_F(ViewEditsTest, DeleteAsksOnAnyFocusedRowOutsideTheNextView) {
  AddDays(s, {100, 101});
  EXPECT_FALSE(DeleteAsks(s, -1));
  EXPECT_TRUE(DeleteAsks(s, 0));
  EXPECT_TRUE(DeleteAsks(s, 2));  // the end row: asked, then nothing goes
  ShowView({0, 1});
  EXPECT_TRUE(DeleteAsks(s, 1));
  // The same row that may be deleted in a filter view may not be in the Next view, whatever rows
  // ViewIndex still holds.
  s.ViewMode = ViewKind::Next;
  EXPECT_FALSE(DeleteAsks(s, 0));
  // The core step itself asks nothing: the window has asked.
  s.ViewMode = ViewKind::Filter;
  // With true the entry leaves the log as well as the view, so one of the two remains.
  EXPECT_EQ(RemoveViewRow(s, 0, true).row, 0);
  EXPECT_EQ(s.EntryList.size(), 1u);
}

TEST_F(ViewEditsTest, RemovingNothingAnswersMinusOne) {
  AddDays(s, {100, 101});
  EXPECT_EQ(RemoveViewRow(s, -1, true).row, -1);
  EXPECT_EQ(s.EntryList.size(), 2u);             // no focused row: nothing removed
  EXPECT_EQ(RemoveViewRow(s, 2, true).row, -1);  // the end row of all entries
  ShowView({1});
  // The view has one row, so its end row is 1. Entry 1 exists in the log, but the row counts
  // within the view and nothing goes.
  EXPECT_EQ(RemoveViewRow(s, 1, false).row, -1);  // the end row of a view
  s.ViewMode = ViewKind::Next;
  EXPECT_EQ(RemoveViewRow(s, 0, false).row, -1);
  EXPECT_EQ(s.EntryList.size(), 2u);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{1}));
}

TEST_F(ViewEditsTest, DeleteTheFirstOfThreeRows) {
  // The view shows e1, e3 and e4 with the numbers 2, 4 and 5, hence the sum of 11.
  AddDays(s, {100, 101, 104, 107, 110}, {0, 2, 3, 4, 5});
  ShowView({1, 3, 4});
  ASSERT_EQ(s.ViewSum, 11);
  const ViewChange change = RemoveViewRow(s, 0, true);
  EXPECT_EQ(change.row, 0);
  EXPECT_EQ(change.headers, Headers::View);
  EXPECT_EQ(change.headerCode, kHeaderFiltered);
  EXPECT_EQ(AllSubjects(s), (std::vector<std::string>{"e0", "e2", "e3", "e4"}));
  // Entry 1 is gone, so the indexes behind it move down by one: 3 becomes 2 and 4 becomes 3. Kept
  // as they were, they would show the wrong entries or point past the end.
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{2, 3}));
  EXPECT_EQ(Subjects(s, s.ViewIndex), (std::vector<std::string>{"e3", "e4"}));
  // The row now first has nothing above it and gives -1; the next is 110 - 107 = 3 days after it.
  EXPECT_EQ(ViewIntervals(s), (std::vector<int>{-1, 3}));
  EXPECT_EQ(s.ViewSum, 9);
  EXPECT_EQ(s.ViewCount, 2);
}

TEST_F(ViewEditsTest, DeleteTheMiddleRowJoinsTheIntervals) {
  AddDays(s, {100, 104, 110});
  ShowView({0, 1, 2});
  EXPECT_EQ(RemoveViewRow(s, 1, true).row, 1);
  // The gaps of 4 and 6 days become one of 10, counted from day 100 to day 110.
  EXPECT_EQ(ViewIntervals(s), (std::vector<int>{-1, 10}));
  // The last row: the row before it is selected.
  EXPECT_EQ(RemoveViewRow(s, 1, true).row, 0);
  EXPECT_EQ(Subjects(s, s.ViewIndex), (std::vector<std::string>{"e0"}));
}

TEST_F(ViewEditsTest, DeleteTheOnlyRowReturnsToAllEntries) {
  struct Case {
    const char* name;
    int entry;
    int row;
  };
  // The expected row counts in the full list. With entry 1 gone, row 1 is the entry that followed
  // it; with entry 2 gone, row 1 is the new last entry.
  for (const Case& c : {Case{"a middle entry", 1, 1}, Case{"the last entry", 2, 1}}) {
    SCOPED_TRACE(c.name);
    // The first case leaves a shorter log, so the second starts from a new session.
    s = Session{};
    AddDays(s, {100, 101, 102});
    ShowView({c.entry});
    // Tag and cursor get values other than their resting ones, so that the reset shows.
    s.ViewTag = 4;
    s.TagCursor = 1;
    const ViewChange change = RemoveViewRow(s, 0, true);
    EXPECT_EQ(change.row, c.row);
    EXPECT_EQ(change.headers, Headers::All);
    EXPECT_EQ(s.ViewMode, ViewKind::All);
    EXPECT_EQ(s.ViewTag, kNoViewTag);
    EXPECT_EQ(s.TagCursor, 0);
    EXPECT_TRUE(s.ViewIndex.empty());
    EXPECT_EQ(s.EntryList.size(), 2u);
  }
}

TEST_F(ViewEditsTest, DeleteInTheFullList) {
  AddDays(s, {100, 101, 102});
  EXPECT_EQ(RemoveViewRow(s, 0, true).row, 0);
  // Two entries were left, and the second went. The selection moves up to row 0, since row 1 would
  // be the end row.
  EXPECT_EQ(RemoveViewRow(s, 1, true).row, 0);  // the last entry went
  const ViewChange change = RemoveViewRow(s, 0, true);
  EXPECT_EQ(change.row, 0);  // the end row of the empty log
  // The list was and stays the full one, so the headers need no change, unlike when the last row
  // of a view goes.
  EXPECT_EQ(change.headers, Headers::Keep);
  EXPECT_TRUE(s.EntryList.empty());
}

TEST_F(ViewEditsTest, OutTakesTheRowOutOfTheViewOnly) {
  AddDays(s, {100, 103, 109}, {1, 2, 3});
  ShowView({0, 1, 2}, ViewKind::ActionTag);
  s.ViewTag = 5;
  s.TagCursor = 1;
  const ViewChange change = TakeRowOut(s, 2);
  // Row 2 was the last, so the row before it is selected.
  EXPECT_EQ(change.row, 1);
  EXPECT_EQ(change.headers, Headers::View);
  EXPECT_EQ(change.headerCode, 5);  // still the action tag view of tag 5
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0, 1}));
  EXPECT_EQ(s.EntryList.size(), 3u);
  // The sum falls from 6 to 3, as the number 3 left the view, while its entry stays in the log.
  EXPECT_EQ(s.ViewSum, 3);

  // The last row out: all entries, with that entry selected.
  TakeRowOut(s, 0);
  // After entry 0 has been taken out, row 0 is entry 1. The answer 1 is therefore its row in the
  // full list, not in the view that just ended.
  const ViewChange last = TakeRowOut(s, 0);
  EXPECT_EQ(last.row, 1);
  EXPECT_EQ(last.headers, Headers::All);
  EXPECT_EQ(s.ViewMode, ViewKind::All);

  EXPECT_EQ(TakeRowOut(s, 0).row, -1);  // not in the full list
}

TEST_F(ViewEditsTest, TheAnchorFollowsItsEntryAcrossADelete) {
  AddDays(s, {100, 101, 102, 103});
  ShowView({0, 2, 3}, ViewKind::ActionTag);
  // The anchor is an entry index, not a row: it names e2, which stands in row 1 of the view.
  s.ViewAnchor = 2;
  RemoveViewRow(s, 0, true);  // entry 0 goes
  // Entry 0 went, so e2 is now entry 1 and the anchor has to follow, or it would name e3.
  EXPECT_EQ(s.ViewAnchor, 1);
  EXPECT_EQ(Subjects(s, {s.ViewAnchor}), (std::vector<std::string>{"e2"}));
  // The view now holds the entries 1 and 2, so row 0 is the anchor's own entry. With it gone the
  // anchor becomes -1 instead of passing to a neighbour.
  RemoveViewRow(s, 0, true);  // the anchor itself goes
  EXPECT_EQ(s.ViewAnchor, -1);
}

// The Del and Out commands

TEST_F(ViewEditsTest, DeleteCommandInTheFullListRefreshesAndSaves) {
  UseLogFile();
  // The days are out of order on purpose, so that the date sort in the refresh shows.
  AddDays(s, {102, 100, 101});
  const ViewChange change = DeleteFocusedRow(s, 0);
  // The two entries left take the rows 0 and 1, so the end row is 2.
  EXPECT_EQ(change.row, 2);  // no entry is marked: the end row
  EXPECT_EQ(change.headers, Headers::All);
  EXPECT_TRUE(change.saved);
  EXPECT_EQ(AllSubjects(s), (std::vector<std::string>{"e1", "e2"}));  // sorted by date
  EXPECT_EQ(LogLines(), 2);
}

TEST_F(ViewEditsTest, DeleteCommandInAViewKeepsItAndSaves) {
  UseLogFile();
  AddDays(s, {100, 101, 102});
  ShowView({0, 2});
  const ViewChange change = DeleteFocusedRow(s, 1);
  EXPECT_EQ(change.row, 0);
  EXPECT_TRUE(change.saved);
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0}));
  // The view is kept and the log not refreshed as in the full list, so the flag leaves the tag
  // intervals to be worked out later.
  EXPECT_TRUE(s.RecomputeTagIntervals);
  EXPECT_EQ(LogLines(), 2);
}

TEST_F(ViewEditsTest, DeletingTheLastEntrySavesAnEmptyLog) {
  UseLogFile();
  // The file holds a line and is loaded, so an empty file afterwards proves that the save wrote
  // over it.
  WriteFile(s.CurrentFile, "2024-01-10\tx\t0\r\n");
  ASSERT_TRUE(LoadLogFile(s, s.CurrentFile));
  EXPECT_EQ(DeleteFocusedRow(s, 0).row, 0);
  EXPECT_EQ(ReadFile(s.CurrentFile), "");
}

TEST_F(ViewEditsTest, DeleteOfNothingSavesNothing) {
  UseLogFile();
  AddDays(s, {100});
  EXPECT_EQ(DeleteFocusedRow(s, 1).row, -1);  // the end row
  EXPECT_EQ(DeleteFocusedRow(s, -1).row, -1);
  // The path was named but no file made, so a file here would mean that a delete of nothing had
  // saved.
  EXPECT_FALSE(std::filesystem::exists(s.CurrentFile));
  s.ViewMode = ViewKind::Next;
  EXPECT_EQ(DeleteFocusedRow(s, 0).row, -1);
  EXPECT_EQ(s.EntryList.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(s.CurrentFile));
}

// A save that fails is told by the step's answer; the change stays in memory.
TEST_F(ViewEditsTest, FailedSavesComeBackWithTheChange) {
  // The folder is missing, so the log cannot be created there and each save below fails.
  s.CurrentFile = (TempDir() / "no-such-folder" / "log.txt").string();
  AddDays(s, {100, 101, 102});
  // Exactly one problem is wanted: a failure told twice, or told of another path, does not pass.
  const auto cantCreate = [this](const Result& r) {
    return r.problems.size() == 1 && r.problems[0].kind == Problem::Kind::CantCreate &&
           r.problems[0].path == s.CurrentFile;
  };
  ShowView({0, 2});
  const ViewChange inView = DeleteFocusedRow(s, 0);
  EXPECT_TRUE(cantCreate(inView.saved));
  EXPECT_EQ(inView.row, 0);
  // The entry stays deleted although the save failed; the caller has to tell the user from the
  // answer.
  EXPECT_EQ(s.EntryList.size(), 2u);
  EXPECT_TRUE(cantCreate(RefreshAfterTagIns(s, 0, Change{}).saved));
  const ViewChange all = RefreshAfterEntryChange(s, Change{});
  EXPECT_TRUE(cantCreate(all.saved));
  EXPECT_EQ(all.row, 2);
  EXPECT_EQ(s.EntryList.size(), 2u);
}

// The focused entry across a reload

// Found by its line, not its place: the reloaded log has another entry in front of it, and
// a twin of its subject with another number; the end row has no line to keep.
TEST_F(ViewEditsTest, TheFocusedEntryIsFoundAgainByItsLine) {
  AddEntry(s, 20240110, "Haircut", 3);
  AddEntry(s, 20240112, "Dentist", 1);
  // The line carries the number too, which tells this entry from the twin with the number 2 below.
  const std::string line = EntryLineOfRow(s, 1);
  EXPECT_EQ(EntryLineOfRow(s, 2), "");
  Session again;
  AddEntry(again, 20240101, "New", 0);
  AddEntry(again, 20240112, "Dentist", 2);
  AddEntry(again, 20240112, "Dentist", 1);
  // The list names the entries to look among, as a view would; here it is the whole log.
  EXPECT_TRUE(MarkEntryOfLine(again, {0, 1, 2}, line));
  EXPECT_EQ(MarkedEntryRow(again), 2);
  EXPECT_FALSE(MarkEntryOfLine(again, {0, 1}, line));  // not among the rows of the view
  EXPECT_FALSE(MarkEntryOfLine(again, {0, 1, 2}, ""));
  // Three is one past the last entry. The mark set by the first search no longer counts, so a
  // search that fails does not select a stale entry.
  EXPECT_EQ(MarkedEntryRow(again), 3);  // nothing marked: the end row
}

// Column sorts

TEST_F(ViewEditsTest, ColumnSortKeepsTheViewAndTheFocusedEntry) {
  AddEntry(s, 20240110, "c", 3);
  AddEntry(s, 20240112, "a", 1);
  AddEntry(s, 20240115, "d", 4);
  AddEntry(s, 20240120, "b", 2);
  ShowView({0, 1, 3});
  ASSERT_EQ(s.ViewSum, 6);
  s.ViewSum = 60;                                           // the rebuild must leave the totals alone
  const ColumnSortOutcome out = SortViewByColumn(s, 3, 0);  // "c" focused
  ASSERT_TRUE(out.sorted);
  EXPECT_EQ(AllSubjects(s), (std::vector<std::string>{"a", "b", "c", "d"}));
  // The view's rows must be found again after the log was sorted: it showed the entries 0, 1 and 3
  // and now shows 0, 1 and 2, still without "d".
  EXPECT_EQ(Subjects(s, s.ViewIndex), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(out.row, 2);
  // Intervals follow the rows, not the calendar: from a on the 12th to b on the 20th is 8, and
  // from there back to c on the 10th is -10.
  EXPECT_EQ(ViewIntervals(s), (std::vector<int>{0, 8, -10}));
  EXPECT_EQ(s.ViewSum, 60);
  EXPECT_TRUE(out.setIvalHeader);
  EXPECT_EQ(out.ivalHeader, "Ival");  // intervals hidden
  EXPECT_EQ(s.SortState[3], 1);
  for (const Entry& e : testing::Entries(s)) EXPECT_EQ(e.mark, kMarkNone);

  // The Ival column: ascending dates with the average; nothing focused gives the end row.
  const ColumnSortOutcome byIval = SortViewByColumn(s, 2, -1);
  EXPECT_EQ(Subjects(s, s.ViewIndex), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(byIval.row, 3);
  // The average of the intervals 2 and 8; the first row's 0 is not counted in.
  EXPECT_EQ(byIval.ivalHeader, "5");
  EXPECT_EQ(ViewIntervals(s), (std::vector<int>{0, 2, 8}));
}

TEST_F(ViewEditsTest, ColumnSortInTheFullList) {
  AddEntry(s, 20240110, "b");
  AddEntry(s, 20240112, "a");
  const ColumnSortOutcome out = SortViewByColumn(s, 3, 0);
  EXPECT_TRUE(out.sorted);
  // The Ival header belongs to a view's sort; in the full list it is left alone.
  EXPECT_FALSE(out.setIvalHeader);
  EXPECT_EQ(out.row, 1);  // "b" moved to row 1
  EXPECT_EQ(SortViewByColumn(s, 3, -1).row, 2);

  // Columns 0 and 5 do not sort, and the Next view refuses even a column that does.
  EXPECT_FALSE(SortViewByColumn(s, 0, 0).sorted);
  EXPECT_FALSE(SortViewByColumn(s, 5, 0).sorted);
  s.ViewMode = ViewKind::Next;
  EXPECT_FALSE(SortViewByColumn(s, 1, 0).sorted);
}

// Refreshes after changes

TEST_F(ViewEditsTest, EntryChangeRefreshSelectsTheMarkedEntry) {
  UseLogFile();
  AddEntry(s, 20240115, "late", 0, {"t"});
  AddEntry(s, 20240110, "early", 0, {"t"});
  const int added = AddEntry(s, 20240112, "new", 0, {"t"});
  // The mark is what carries the selection through the sort, as the index does not last: the entry
  // is at 2 now and at 1 afterwards.
  s.EntryList[static_cast<std::size_t>(added)].mark = kMarkSelect;
  ShowView({0});
  SetNow(testing::MakeTime(2024, 7, 1));
  // The clock moves on a day after the session was given its date, so a refresh that kept the old
  // date would show in Today.
  now = testing::MakeTime(2024, 7, 2);  // the refresh reads the clock itself
  const ViewChange change = RefreshAfterEntryChange(s, Change{});
  EXPECT_EQ(change.row, 1);
  EXPECT_EQ(change.headers, Headers::All);
  EXPECT_TRUE(change.saved);
  EXPECT_EQ(s.Today, DayNumberOfKey(20240702));
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_TRUE(s.ViewIndex.empty());
  EXPECT_EQ(AllSubjects(s), (std::vector<std::string>{"early", "new", "late"}));
  EXPECT_EQ(s.EntryList[1].mark, kMarkNone);
  // The three entries share the tag t, so each interval runs from the one before: 10 to 12 January
  // is 2 days, 12 to 15 is 3.
  EXPECT_EQ(s.EntryList[1].tagInterval, 2);
  EXPECT_EQ(s.EntryList[2].tagInterval, 3);
  EXPECT_EQ(LogLines(), 3);
  // Nothing marked: the end row.
  EXPECT_EQ(RefreshAfterEntryChange(s, Change{}).row, 3);
}

TEST_F(ViewEditsTest, TagInsInAViewKeepsTheRows) {
  UseLogFile();
  AddDays(s, {100, 101, 102});
  ShowView({0, 2}, ViewKind::ActionTag);
  s.TagCursor = 1;
  s.ViewTag = 1;
  const ViewChange change = RefreshAfterTagIns(s, 0, Change{});
  // The rows stay where they are, so no new row is named and the caller keeps its selection.
  EXPECT_EQ(change.row, -1);
  EXPECT_EQ(change.headers, Headers::View);
  EXPECT_EQ(change.headerCode, kHeaderFiltered);
  EXPECT_EQ(s.ViewMode, ViewKind::TagEdited);
  // After the edit the rows may no longer be those of tag 1, so the view gives up its tag and
  // becomes an edited one.
  EXPECT_EQ(s.ViewTag, kEditedViewTag);
  EXPECT_EQ(s.TagCursor, 0);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0, 2}));
  EXPECT_EQ(LogLines(), 3);
}

TEST_F(ViewEditsTest, TagInsInTheFullListReselectsTheEntry) {
  UseLogFile();
  AddEntry(s, 20240110, "a", 0, {"x"});
  AddEntry(s, 20240120, "b", 0, {"y"});
  AddEntry(s, 20240115, "c", 0, {"x"});  // out of date order after a column sort
  s.RecomputeTagIntervals = true;
  struct Case {
    int focused;
    const char* selected;
  };
  // Entry 2 is "c", which the date sort moves to row 1, and the selection goes with it. With no
  // focused row, or with the end row 3, the last entry by date, "b", is selected.
  for (const Case& c : {Case{2, "c"}, Case{-1, "b"}, Case{3, "b"}}) {
    SCOPED_TRACE(c.focused);
    const ViewChange change = RefreshAfterTagIns(s, c.focused, Change{});
    EXPECT_EQ(change.headers, Headers::All);
    ASSERT_GE(change.row, 0);
    EXPECT_EQ(s.EntryList.Get(static_cast<std::size_t>(change.row)).subject, c.selected);
    // The refresh worked the intervals out itself and so clears the flag.
    EXPECT_FALSE(s.RecomputeTagIntervals);
  }
  EXPECT_EQ(AllSubjects(s), (std::vector<std::string>{"a", "c", "b"}));
  // "c" and "a" share the tag x, and from 10 to 15 January is 5 days. "b" has another tag and does
  // not count.
  EXPECT_EQ(s.EntryList[1].tagInterval, 5);

  s = Session{};
  EXPECT_EQ(RefreshAfterTagIns(s, -1, Change{}).row, 0);  // no entries: the end row
}

}  // namespace
}  // namespace brivo
