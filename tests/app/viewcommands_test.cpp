// SPDX-License-Identifier: MIT
// Switching views: ShowView after a dialog, Reverse, Next and Home.
#include <QDialog>

#include "app/commands.h"
#include "app/dialogs/dialogframe.h"
#include "app/dialogs/filter.h"

#include "app/menus.h"
#include "app/rows.h"
#include "app/uitest.h"
#include "app/viewcommands.h"
#include "core/model/session.h"
#include "core/rules/matching.h"
#include "core/settings.h"

namespace brivo::testing {
namespace {

class ViewsTest : public UiTest {};

// A, B and D carry the tag x and the other seven entries none, so a filter on x and its reverse
// split the log 3 to 7. B and F have the number 0, which adds nothing to a sum and can be left out
// of a count.
const std::vector<std::string> kTen = {"2024-06-01\tA\t1\tx", "2024-06-02\tB\t0\tx", "2024-06-03\tC\t3",
                                       "2024-06-04\tD\t4\tx", "2024-06-05\tE\t5",    "2024-06-06\tF\t0",
                                       "2024-06-07\tG\t7",    "2024-06-08\tH\t8",    "2024-06-09\tI\t9",
                                       "2024-06-10\tJ\t10"};

TEST_F(ViewsTest, FilterWithoutMatchesShowsAllEntries) {
  StartWith(kTen);
  // Set before the command runs, because the filter dialog is answered while Command() is still
  // busy; without an answer the fixture cancels it.
  OnDialog([](QDialog& d, int) {
    Type(d, kFilterText, "nothing like this");
    d.accept();
    return d.result();
  });
  Command(kCmdFilter);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  // Row 10 is the end row, just after the ten entries in rows 0 to 9.
  EXPECT_EQ(Focused(), 10);
  EXPECT_EQ(Header(3), "Subj:10");
}

TEST_F(ViewsTest, ReverseShowsTheOtherEntriesAndTwiceTheFirstAgain) {
  StartWith(kTen);
  FilterCriteria c;
  c.tag = s.TagMap.at("x");
  BuildView(s, c, false);
  Commands().Views().ShowView();
  ASSERT_EQ(s.ViewIndex.size(), 3u);
  Command(kCmdReverse);
  EXPECT_EQ(s.ViewMode, ViewKind::Reversed);
  EXPECT_EQ(Header(3), "[-Filter-]:7");
  EXPECT_EQ(Header(4), std::to_string(3 + 5 + 0 + 7 + 8 + 9 + 10));
  EXPECT_EQ(s.ViewCount, 6);  // F's 0 is not counted
  EXPECT_EQ(Cell(0, 3), "C");
  // The end row again: seven entries fill rows 0 to 6.
  EXPECT_EQ(Focused(), 7);
  Command(kCmdReverse);
  EXPECT_EQ(Header(3), "[-Filter-]:3");
  EXPECT_EQ(Cell(0, 3), "A");
  EXPECT_EQ(Cell(2, 3), "D");
  // Reverse of all entries, or in the all-entries view, does nothing.
  Command(kCmdHome);
  Command(kCmdReverse);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
}

TEST_F(ViewsTest, NextWithoutTagsChangesNothing) {
  StartWith({"2024-06-01\tA\t1", "2024-06-02\tB\t2"});
  // Puts the focus on a known row, so that the check below notices if the command moves it.
  Focus(0);
  Command(kCmdNext);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(Focused(), 0);
  EXPECT_EQ(Header(3), "Subj:2");
}

TEST_F(ViewsTest, NextCountsANewEntry) {
  StartWith({"2024-06-01\tA\t1\tx", "2024-06-08\tB\t2\tx"});
  Command(kCmdNext);
  EXPECT_EQ(Header(3), "Tag:1");
  EXPECT_EQ(s.NextList[Focused()].tag, 0);
  // Finds the first row that stands for a tag, skipping those with tag 0. The loop has no bound,
  // so the log must hold a tagged entry. The row is returned by value, so `before` keeps its
  // numbers whatever later commands do to NextList.
  auto tagRow = [this] {
    int row = 0;
    while (s.NextList[row].tag == 0) ++row;
    return s.NextList[row];
  };
  const NextRow before = tagRow();
  Command(kCmdHome);
  services.clipboardText = []() -> std::optional<std::string> { return "2024-06-15\tC\t3\tx"; };
  Command(kCmdPaste);
  Command(kCmdNext);
  EXPECT_EQ(tagRow().count, before.count + 1);
  EXPECT_EQ(tagRow().numberSum, before.numberSum + 3);
}

TEST_F(ViewsTest, HomeAfterDelInAViewRecomputesTagIntervals) {
  StartWith({"2024-06-01\tA\t1\tx", "2024-06-05\tB\t2\tx", "2024-06-12\tC\t3\tx"});
  FilterCriteria c;
  c.tag = s.TagMap.at("x");
  BuildView(s, c, false);
  Commands().Views().ShowView();
  Focus(1);
  Command(kCmdDel);
  // The delete only marks the intervals as stale; Home does the work and clears the mark.
  ASSERT_TRUE(s.RecomputeTagIntervals);
  Command(kCmdHome);
  EXPECT_FALSE(s.RecomputeTagIntervals);
  // With B gone, C moves up to index 1 and follows A: 06-01 to 06-12 is 11 days, where it was 7
  // from B.
  EXPECT_EQ(s.EntryList[1].tagInterval, 11);
  EXPECT_EQ(Cell(1, 2), "11");
}

}  // namespace
}  // namespace brivo::testing
