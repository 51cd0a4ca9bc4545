// SPDX-License-Identifier: MIT
// One small log driven through the view commands, checking every cell of every row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/actionkey.h"
#include "core/log/logfile.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/rules/celltext.h"
#include "core/rules/headertext.h"
#include "core/rules/matching.h"
#include "core/settings.h"
#include "core/views.h"
#include "support/fakes.h"

namespace brivo {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Columns 1 to 4 of every row the list shows.
Rows Cells(const Session& s) {
  Rows rows;
  // RowCount takes in the closing -Next- row as well as the entries, so the six entries of the log
  // give seven rows.
  for (int row = 0; row < s.RowCount(); ++row) {
    std::vector<std::string> cells;
    for (int column = 1; column <= 4; ++column) cells.push_back(CellText(s, row, column));
    rows.push_back(cells);
  }
  return rows;
}

// The headers of a view of selected entries refresh the average the end row uses.
std::string ShowViewHeaders(Session& s) { return ComputeViewAverage(s); }

// Every test starts from the same six entries in the full list, with the clock fixed, so the day
// counts and predicted dates in the tables below are exact.
class WalkthroughTest : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();  // Wednesday 2024-06-19 12:00
    s.CurrentFile = (TempDir() / "Brivo.txt").string();
    // The lines are out of date order on purpose of the sort below, and the dentist line, read
    // first, names x, y and z in that order. The literal is split after \x89 because a hex escape
    // takes in every hex digit that follows, and the c of "cole" is one.
    WriteFile(s.CurrentFile,
              "2024-06-10\tdentist\t30\tx\ty\tz\r\n"
              "2024-06-01\trun park\t5\tx\r\n"
              "2024-06-05\t\xc3\x89"
              "cole meeting\t0\ty\r\n"
              "2024-06-19T11:30\tcoffee\t2\tz\tx\r\n"
              "2024-06-12\tRun again\t7\tx\ty\r\n"
              "2023-12-31\told year\t1\r\n");
    ASSERT_TRUE(LoadLogFile(s, s.CurrentFile));
    // Intervals are days between successive dates, so the entries are put in date order before
    // ComputeTagIntervals runs.
    SortByDate(s);
    ComputeTagIntervals(s);
    ResetViewState(s);
  }
};

// The bracket is the age at 2024-06-19 12:00: 18 days for 06/01, 30 minutes for 11:30 the same
// day. An entry of another year shows only its year. The 9 beside dentist runs from run park on
// 06/01, the previous entry with x.
const Rows kFullList = {
    {"[171]2023", "-", "old year", "1"},
    {"[18]06/01Sat", "-", "run park", "5"},
    {"[14]06/05Wed", "-", "École meeting", "0"},
    {"[9]06/10Mon", "9", "dentist", "30"},
    {"[7]06/12Wed", "2", "Run again", "7"},
    {"[30m]11:30", "-", "coffee", "2"},
    {"", "", "-Next-", ""},
};

// The end row predicts the next entry: gaps of 9, 2 and 7 days average 6, and 06/19 plus 6 is
// 06/25, six days ahead and so -6. Its last cell is the average number, 44 / 4 = 11.
const Rows kViewX = {
    {"[18]06/01Sat", "-", "run park", "5"}, {"[9]06/10Mon", "9", "dentist", "30"},
    {"[7]06/12Wed", "2", "Run again", "7"}, {"[30m]11:30", "7", "coffee", "2"},
    {"[-6]06/25Tue", "6", "-Next-", "11"},
};

// Averages drop the fraction: gaps 5 and 2 give 3, so 06/12 leads to 06/15. The 0 of the meeting
// is not counted, which makes the last cell 37 / 2 = 18 and not 37 / 3 = 12.
const Rows kViewY = {
    {"[14]06/05Wed", "-", "École meeting", "0"},
    {"[9]06/10Mon", "5", "dentist", "30"},
    {"[7]06/12Wed", "2", "Run again", "7"},
    {"[4]06/15Sat", "3", "-Next-", "18"},
};

const Rows kViewZ = {
    {"[9]06/10Mon", "-", "dentist", "30"},
    {"[30m]11:30", "9", "coffee", "2"},
    {"[-9]06/28Fri", "9", "-Next-", "16"},
};

TEST_F(WalkthroughTest, FilterReverseAndOut) {
  EXPECT_EQ(Cells(s), kFullList);

  FilterCriteria run;
  // Upper case matches both "run park" and "Run again" only because ignoreCase is set.
  run.pattern = "RUN";
  run.ignoreCase = true;
  s.ViewTag = kFilterViewTag;
  BuildView(s, run, false);
  EXPECT_EQ(ShowViewHeaders(s), "11");
  EXPECT_EQ(Cells(s), (Rows{
                          {"[18]06/01Sat", "-", "run park", "5"},
                          {"[7]06/12Wed", "11", "Run again", "7"},
                          {"[-4]06/23Sun", "11", "-Next-", "6"},
                      }));

  // Reversing shows the four entries the pattern did not match. Their gaps 157, 5 and 9 add up to
  // 171, and 171 / 3 = 57 days after 06/19 is 08/15.
  ASSERT_TRUE(ReverseCommand(s));
  EXPECT_EQ(ShowViewHeaders(s), "57");
  EXPECT_EQ(Cells(s), (Rows{
                          {"[171]2023", "0", "old year", "1"},
                          {"[14]06/05Wed", "157", "École meeting", "0"},
                          {"[9]06/10Mon", "5", "dentist", "30"},
                          {"[30m]11:30", "9", "coffee", "2"},
                          {"[-57]08/15Thu", "57", "-Next-", "11"},
                      }));

  // Row 1 is the meeting. Without it dentist follows old year directly, so its gap becomes 157 + 5
  // = 162 and the average 171 / 2 = 85. The average number stays 11, as the meeting's 0 never
  // counted.
  const ViewChange out = TakeRowOut(s, 1);
  EXPECT_EQ(out.row, 1);
  EXPECT_EQ(out.headers, Headers::View);
  EXPECT_EQ(out.headerCode, kHeaderFiltered);
  EXPECT_EQ(ShowViewHeaders(s), "85");
  EXPECT_EQ(Cells(s), (Rows{
                          {"[171]2023", "0", "old year", "1"},
                          {"[9]06/10Mon", "162", "dentist", "30"},
                          {"[30m]11:30", "9", "coffee", "2"},
                          {"[-85]09/12Thu", "85", "-Next-", "11"},
                      }));
  EXPECT_EQ(s.EntryList.size(), 6u);  // Out leaves the log alone
}

struct ActionWalk {
  const char* name;
  int actionTag;
  std::vector<const Rows*> views;  // each press's view; the press after the last returns
};

class ActionWalkthroughTest : public WalkthroughTest, public ::testing::WithParamInterface<ActionWalk> {};

TEST_P(ActionWalkthroughTest, PressingOnTheEntryWithThreeTags) {
  s.options.ActionTag = GetParam().actionTag;
  const int dentistRows[] = {1, 1, 0};  // its row in the views of x, y and z
  // Dentist is row 3 of the full list, the one entry that has all three tags.
  int row = 3;
  for (std::size_t press = 0; press < GetParam().views.size(); ++press) {
    SCOPED_TRACE(press);
    const ActionOutcome step = ActionKeyOnRow(s, row);
    ASSERT_EQ(step.kind, ActionKind::TagView);
    EXPECT_EQ(step.view.headerCode, static_cast<int>(press) + 1);
    EXPECT_EQ(step.view.row, dentistRows[press]);
    ShowViewHeaders(s);
    EXPECT_EQ(Cells(s), *GetParam().views[press]);
    // The next press must come from the row where this view put the entry, since its place differs
    // between views: 1 in x and y, 0 in z.
    row = step.view.row;
  }
  // With a limit of 0 the loop never runs, so this is the first press, made in the full list
  // itself, and it must leave row 3 selected.
  const ActionOutcome back = ActionKeyOnRow(s, row);
  EXPECT_EQ(back.kind, ActionKind::FullList);
  EXPECT_EQ(back.view.row, 3);
  EXPECT_EQ(Cells(s), kFullList);
}

// A limit of 1 stops after x, and -1 walks through all three views just as 3 does.
INSTANTIATE_TEST_SUITE_P(Limits, ActionWalkthroughTest,
                         ::testing::Values(ActionWalk{"Three", 3, {&kViewX, &kViewY, &kViewZ}},
                                           ActionWalk{"One", 1, {&kViewX}}, ActionWalk{"None", 0, {}},
                                           ActionWalk{"NoLimit", -1, {&kViewX, &kViewY, &kViewZ}}),
                         [](const ::testing::TestParamInfo<ActionWalk>& info) { return info.param.name; });

TEST_F(WalkthroughTest, TheNextListAndBack) {
  const ActionOutcome next = ActionKeyOnRow(s, 6);  // the end row
  ASSERT_EQ(next.kind, ActionKind::NextView);
  // Row 1 is the -Today- row, which has one overdue tag above it.
  EXPECT_EQ(next.view.row, 1);
  EXPECT_EQ(next.view.headerCode, kHeaderNext);
  // Each tag's row gives its predicted date, its average gap, its entry count after the colon and
  // the sum of its numbers: y has 3 entries and 0 + 30 + 7 = 37. Rows are in date order, with
  // today among them.
  EXPECT_EQ(Cells(s), (Rows{
                          {"[4]06/15Sat", "3", "y:3", "37"},
                          {"[0]06/19Wed", "-", "-Today-", "0"},
                          {"[-6]06/25Tue", "6", "x:4", "44"},
                          {"[-9]06/28Fri", "9", "z:2", "32"},
                      }));

  // A tag's row opens its entries with the end row selected.
  const ActionOutcome tagRows = ActionKeyOnRow(s, 0);
  ASSERT_EQ(tagRows.kind, ActionKind::TagView);
  // The rows equal those the action key shows for y, but the mode records that the view was opened
  // from the Next list, and the end row then leads back there.
  EXPECT_EQ(s.ViewMode, ViewKind::NextTag);
  EXPECT_EQ(tagRows.view.row, 3);
  ShowViewHeaders(s);
  EXPECT_EQ(Cells(s), kViewY);

  // Its end row opens the Next view on the tag's row; the today row leads home.
  const ActionOutcome again = ActionKeyOnRow(s, 3);
  EXPECT_EQ(again.view.row, 0);
  const ActionOutcome home = ActionKeyOnRow(s, 1);
  EXPECT_EQ(home.kind, ActionKind::FullList);
  // Coming home from the today row selects the end row of the full list, where this walk began,
  // not an entry.
  EXPECT_EQ(home.view.row, 6);
  EXPECT_EQ(Cells(s), kFullList);
}

}  // namespace
}  // namespace brivo
