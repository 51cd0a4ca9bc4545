// SPDX-License-Identifier: MIT
#include "core/actionkey.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/rules/headertext.h"
#include "core/rules/matching.h"
#include "core/settings.h"
#include "core/views.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

using testing::AddEntry;
using testing::AllSubjects;
using testing::Subjects;
using testing::ViewIntervals;

// Presses the action key on rows of a small tagged log and checks both results of a press: the
// returned ActionOutcome and the view state left in the session. From an entry's row the key steps
// through that entry's tags and then back to the full list. From the end row it opens the Next
// view, whose rows lead on to a tag's entries or to the full list. A row number refers to the view
// shown at the time of the press, so the order of presses within a test matters.
class ActionKeyTest : public testing::CoreTest {
 protected:
  // Tags x = 1, y = 2, z = 3.
  void AddTaggedLog() {
    // The tags get their numbers in the order they first appear here. "zxy" lists the same three
    // tags in another order, which lets a test tell an entry's own tag order from the order of the
    // numbers.
    AddEntry(s, 20240110, "xyz", 1, {"x", "y", "z"});
    AddEntry(s, 20240115, "x", 2, {"x"});
    AddEntry(s, 20240118, "y", 3, {"y"});
    AddEntry(s, 20240120, "zxy", 4, {"z", "x", "y"});
    AddEntry(s, 20240122, "none", 5);
  }
  // The row of entry `entry` in the view shown.
  int RowOf(int entry) {
    // The full list hides nothing, so row and entry index are the same there. In other views
    // ViewIndex maps a row to its entry and has to be searched backwards.
    if (s.ViewMode == ViewKind::All) return entry;
    for (std::size_t r = 0; r < s.ViewIndex.size(); ++r) {
      if (s.ViewIndex[r] == entry) return static_cast<int>(r);
    }
    return -1;
  }
};

// One walk: a limit on the tag views and what successive presses on entry 0 should show. A limit
// of 2 gives x, y, full list; 0 gives the full list at once; -1 sets no limit, so the walk ends
// when the three tags run out.
struct WalkCase {
  const char* name;
  int actionTag;
  std::vector<int> tags;  // the tag each press shows; 0 is the full list
};

class ActionKeyWalkTest : public ActionKeyTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(ActionKeyWalkTest, StepsThroughTheEntrysTags) {
  AddTaggedLog();
  s.options.ActionTag = GetParam().actionTag;
  for (std::size_t press = 0; press < GetParam().tags.size(); ++press) {
    SCOPED_TRACE(press);
    const int tag = GetParam().tags[press];
    // The row is looked up again for each press, because the press before it may have replaced the
    // view.
    const ActionOutcome out = ActionKeyOnRow(s, RowOf(0));
    if (tag == 0) {
      EXPECT_EQ(out.kind, ActionKind::FullList);
      EXPECT_EQ(out.view.headers, Headers::All);
      EXPECT_EQ(out.view.row, 0);
      EXPECT_EQ(s.ViewMode, ViewKind::All);
      EXPECT_EQ(s.TagCursor, 0);
      EXPECT_EQ(s.ViewTag, kNoViewTag);
      // The return to the full list ends a walk; another press would start again at the first tag.
      break;
    }
    EXPECT_EQ(out.kind, ActionKind::TagView);
    EXPECT_EQ(out.view.headers, Headers::View);
    EXPECT_EQ(out.view.headerCode, tag);
    EXPECT_EQ(out.view.row, 0);
    EXPECT_EQ(s.ViewMode, ViewKind::ActionTag);
    EXPECT_EQ(s.ViewTag, tag);
    EXPECT_EQ(s.ViewAnchor, 0);
    // TagCursor holds the one-based position of the tag shown: press 0 shows the first tag and
    // leaves 1. Zero means that no tag of an entry is being stepped through.
    EXPECT_EQ(s.TagCursor, static_cast<int>(press) + 1);
    for (int i : s.ViewIndex) {
      const auto& t = s.EntryList.Get(static_cast<std::size_t>(i)).tags;
      EXPECT_NE(std::find(t.begin(), t.end(), tag), t.end());
    }
    // The first row has no earlier row in its view to measure from, which is stored as -1.
    EXPECT_EQ(ViewIntervals(s).front(), -1);
  }
}

INSTANTIATE_TEST_SUITE_P(ActionTagLimits, ActionKeyWalkTest,
                         ::testing::Values(WalkCase{"ThreeTags", 3, {1, 2, 3, 0}},
                                           WalkCase{"OneTag", 1, {1, 0}}, WalkCase{"Never", 0, {0}},
                                           WalkCase{"NoLimit", -1, {1, 2, 3, 0}},
                                           WalkCase{"TwoTags", 2, {1, 2, 0}}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

// Tag x is on entries 0, 1 and 3, dated the 10th, 15th and 20th, so the gaps are 5 and 5 days and
// the sum is 1 + 2 + 4 = 7. The full log keeps its five entries.
TEST_F(ActionKeyTest, TheTagViewsRowsAndTotals) {
  AddTaggedLog();
  ActionKeyOnRow(s, 0);
  EXPECT_EQ(AllSubjects(s).size(), 5u);
  EXPECT_EQ(Subjects(s, s.ViewIndex), (std::vector<std::string>{"xyz", "x", "zxy"}));
  EXPECT_EQ(ViewIntervals(s), (std::vector<int>{-1, 5, 5}));
  EXPECT_EQ(s.ViewSum, 7);
  EXPECT_EQ(s.ViewCount, 3);
}

TEST_F(ActionKeyTest, AnotherEntryGoesOnAfterTheViewsTag) {
  AddTaggedLog();
  s.options.ActionTag = -1;
  ActionKeyOnRow(s, 0);  // x: entries 0, 1, 3
  // Entry 3 has x second: the press shows its third tag, y.
  const ActionOutcome out = ActionKeyOnRow(s, 2);
  EXPECT_EQ(out.kind, ActionKind::TagView);
  EXPECT_EQ(s.ViewTag, 2);
  EXPECT_EQ(s.ViewAnchor, 3);
  EXPECT_EQ(s.TagCursor, 3);
  EXPECT_EQ(Subjects(s, s.ViewIndex), (std::vector<std::string>{"xyz", "y", "zxy"}));
  // Entry 3 keeps the focus: in the view of y, made of entries 0, 2 and 3, it is at row 2.
  EXPECT_EQ(out.view.row, 2);

  // With a limit of two tags the same press returns to the full list.
  s = Session{};
  AddTaggedLog();
  s.options.ActionTag = 2;
  ActionKeyOnRow(s, 0);
  // The tag after x is the third of entry 3, beyond the limit of two. The row returned is the
  // entry's place in the full list, 3, not its row 2 in the view left.
  const ActionOutcome limited = ActionKeyOnRow(s, 2);
  EXPECT_EQ(limited.kind, ActionKind::FullList);
  EXPECT_EQ(limited.view.row, 3);
}

TEST_F(ActionKeyTest, AnEntryWithoutTagsShowsTheFullList) {
  AddTaggedLog();
  const ActionOutcome out = ActionKeyOnRow(s, 4);
  EXPECT_EQ(out.kind, ActionKind::FullList);
  EXPECT_EQ(out.view.row, 4);
}

// A filter view has no tag to go on from, so the walk starts at the first tag of the entry
// pressed. Row 2 is entry 3, whose first tag is z, number 3.
TEST_F(ActionKeyTest, AFilterViewActsLikeTheFullList) {
  AddTaggedLog();
  FilterCriteria c;
  c.pattern = "y";
  BuildView(s, c, false);  // xyz, y, zxy
  const ActionOutcome out = ActionKeyOnRow(s, 2);
  EXPECT_EQ(out.kind, ActionKind::TagView);
  EXPECT_EQ(s.ViewTag, 3);  // the first tag of zxy
  EXPECT_EQ(s.ViewAnchor, 3);
}

// The entries are added out of date order and the pending flag is set by hand. The press has to
// sort first and then find its entry again: "plain" moves from row 2 to row 1. The gap for tag t,
// from the 10th to the 20th, comes out as 10 and the flag is cleared.
TEST_F(ActionKeyTest, ReturningAfterTagEditsResortsAndRecomputes) {
  AddEntry(s, 20240120, "late", 0, {"t"});
  AddEntry(s, 20240110, "early", 0, {"t"});
  AddEntry(s, 20240115, "plain");
  s.RecomputeTagIntervals = true;
  const ActionOutcome out = ActionKeyOnRow(s, 2);
  EXPECT_EQ(out.kind, ActionKind::FullList);
  EXPECT_EQ(AllSubjects(s), (std::vector<std::string>{"early", "plain", "late"}));
  EXPECT_EQ(out.view.row, 1);
  EXPECT_EQ(s.EntryList[1].mark, kMarkNone);
  EXPECT_EQ(s.EntryList[2].tagInterval, 10);
  EXPECT_FALSE(s.RecomputeTagIntervals);
}

TEST_F(ActionKeyTest, TheEndRowOpensTheNextView) {
  AddTaggedLog();
  // Five entries take rows 0 to 4, so row 5 is the end row. Coming from the full list, the focus
  // goes to the row with tag 0.
  const ActionOutcome out = ActionKeyOnRow(s, 5);
  EXPECT_EQ(out.kind, ActionKind::NextView);
  EXPECT_EQ(out.nextTag, 0);
  ASSERT_GE(out.view.row, 0);
  EXPECT_EQ(s.NextList[static_cast<std::size_t>(out.view.row)].tag, 0);
  EXPECT_EQ(out.view.headers, Headers::View);
  EXPECT_EQ(out.view.headerCode, kHeaderNext);
  EXPECT_EQ(s.ViewMode, ViewKind::Next);

  // From a tag view's end row, on that tag's row.
  ResetViewState(s);
  ActionKeyOnRow(s, 2);  // y: entries 0, 2, 3
  const ActionOutcome fromTag = ActionKeyOnRow(s, 3);
  EXPECT_EQ(fromTag.kind, ActionKind::NextView);
  EXPECT_EQ(fromTag.nextTag, 2);
  EXPECT_EQ(s.NextList[static_cast<std::size_t>(fromTag.view.row)].tag, 2);
}

TEST_F(ActionKeyTest, RowsOfTheNextView) {
  AddTaggedLog();
  ASSERT_GE(EnterNextView(s, 0), 0);
  // The test finds the rows by tag, so it does not depend on how the Next list is ordered.
  int today = -1, tagY = -1;
  for (std::size_t r = 0; r < s.NextList.size(); ++r) {
    if (s.NextList[r].tag == 0) today = static_cast<int>(r);
    if (s.NextList[r].tag == 2) tagY = static_cast<int>(r);
  }
  const ActionOutcome onTag = ActionKeyOnRow(s, tagY);
  EXPECT_EQ(onTag.kind, ActionKind::TagView);
  EXPECT_EQ(s.ViewMode, ViewKind::NextTag);
  EXPECT_EQ(s.ViewTag, 2);
  // This view was not reached from an entry, so there is neither a tag position nor an anchor
  // entry.
  EXPECT_EQ(s.TagCursor, 0);
  EXPECT_EQ(s.ViewAnchor, -1);
  EXPECT_EQ(Subjects(s, s.ViewIndex), (std::vector<std::string>{"xyz", "y", "zxy"}));
  EXPECT_EQ(onTag.view.row, 3);  // the end row
  EXPECT_EQ(onTag.view.headerCode, 2);

  ASSERT_GE(EnterNextView(s, 0), 0);
  const ActionOutcome onToday = ActionKeyOnRow(s, today);
  EXPECT_EQ(onToday.kind, ActionKind::FullList);
  // With five entries, row 5 is the end row of the full list.
  EXPECT_EQ(onToday.view.row, 5);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
}

TEST_F(ActionKeyTest, NothingAppliesWithoutARow) {
  AddTaggedLog();
  EXPECT_EQ(ActionKeyOnRow(s, -1).kind, ActionKind::None);
  // Row 5 is still the end row; 6 is the first row past it. The Next view has no end row, so its
  // size is already out of range.
  EXPECT_EQ(ActionKeyOnRow(s, 6).kind, ActionKind::None);
  ASSERT_GE(EnterNextView(s, 0), 0);
  EXPECT_EQ(ActionKeyOnRow(s, static_cast<int>(s.NextList.size())).kind, ActionKind::None);
  EXPECT_EQ(s.ViewMode, ViewKind::Next);
}

TEST_F(ActionKeyTest, NoNextViewLeavesTheViewAsItWas) {
  AddEntry(s, 20240110, "b");
  AddEntry(s, 20240112, "a");
  AddEntry(s, 20240114, "c");
  EXPECT_EQ(EnterNextView(s, 0), -1);  // no tags at all
  EXPECT_EQ(s.ViewMode, ViewKind::All);

  // A tag no entry uses: the Next list sorts the log by date before it finds no rows.
  s.FindOrAddTag("unused");
  FilterCriteria c;
  c.pattern = "b";
  BuildView(s, c, false);
  c.pattern = "c";
  BuildView(s, c, false);  // b, c
  SortViewByColumn(s, 3, 0);
  SortViewByColumn(s, 3, 0);  // descending by subject: c, b, a
  ASSERT_EQ(AllSubjects(s), (std::vector<std::string>{"c", "b", "a"}));
  const ActionOutcome out = ActionKeyOnRow(s, 2);  // the end row
  EXPECT_EQ(out.kind, ActionKind::NextView);
  EXPECT_EQ(out.view.row, -1);
  EXPECT_EQ(out.view.headers, Headers::Keep);
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
  // The view must follow its entries through the date sort. In the order c, b, a the entries b and
  // c are at 1 and 0, by date at 0 and 2; indexes kept unchanged would show a instead of c.
  EXPECT_EQ(Subjects(s, s.ViewIndex), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(ViewIntervals(s), (std::vector<int>{0, 4}));
  // No entry may keep a mark once the press is over, even though no Next view was opened.
  for (const Entry& e : testing::Entries(s)) EXPECT_EQ(e.mark, kMarkNone);
}

TEST_F(ActionKeyTest, OpeningTheNextViewReadsTheClock) {
  AddTaggedLog();
  // The clock moves on after the log is filled, so a Today kept from before would fail the check
  // below.
  now = testing::MakeTime(2024, 2, 1);
  const int row = EnterNextView(s, 1);
  ASSERT_GE(row, 0);
  EXPECT_EQ(s.Today, DayNumberOfKey(20240201));
  EXPECT_EQ(s.NextList[static_cast<std::size_t>(row)].tag, 1);
  EXPECT_EQ(s.ViewMode, ViewKind::Next);
}

}  // namespace
}  // namespace brivo
