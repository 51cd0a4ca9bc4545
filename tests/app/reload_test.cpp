// SPDX-License-Identifier: MIT
// A reload of the log another program changed keeps the view on screen, built on the new
// version by the same steps, and the focused entry; all entries only when the view no
// longer means anything, and the bar says so.
#include <QDialog>
#include <QListWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/filter.h"
#include "app/dialogs/taglist.h"
#include "app/listmodel.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/uitest.h"
#include "core/model/session.h"

namespace brivo::testing {
namespace {

// Tab-separated fields: date, subject, number, then tags. The cases lean on the overlaps: "swim"
// finds two subjects and "i" three (Swim, Bike, Swim again), x and y share Bike, z is on Swim
// again alone, and Walk has no tag.
const std::vector<std::string> kLog = {
    "2024-06-01\tSwim\t4\tx",         //
    "2024-06-05\tBike\t5\tx\ty",      //
    "2024-06-09\tRun\t0\ty",          //
    "2024-06-12\tSwim again\t12\tz",  //
    "2024-06-14\tWalk\t-2",
};

class ReloadTest : public UiTest {
 protected:
  // Joined in row order, so a comparison checks the order as well as the content. The loop stops
  // one row short because the last row is the list's end row, not an entry.
  std::string Subjects() {
    std::string out;
    for (int row = 0; row + 1 < Model().rowCount(); ++row) out += (out.empty() ? "" : ",") + Cell(row, 3);
    return out;
  }
  // Another program writes the log anew, as an editor saves: a new file renamed over it.
  void OtherProgramWrites(const std::vector<std::string>& lines) {
    const auto fresh = TempDir() / "other.tmp";
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    WriteFile(fresh, text);
    std::filesystem::rename(fresh, LogPath());
    // Asked for directly, so a test can check the result at once instead of waiting for the window
    // to notice the new file.
    Window().ReloadChangedLog();
  }
  void Filter(const char* text, bool orBox = false) {
    // The answer has to be in place before the command below opens the dialog.
    OnDialog(kTemplateFilter, [=](QDialog& d) {
      Type(d, kFilterText, text);
      Check(d, kFilterOr, orBox);
      return true;
    });
    Command(kCmdFilter);
  }
  // The row counts in the tag list's own order: with kLog, 0 is x and 2 is z.
  void PickTag(int row) {
    OnDialog(kTemplateTagList, [row](QDialog& d) {
      ItemAs<QListWidget>(d, kTagListBox)->setCurrentRow(row);
      return true;
    });
    Command(kCmdTagList);
  }
  // In the Next view the third cell holds tag and count, so "y:2" works here too. FAIL leaves only
  // this helper: the calling test runs on with the focus where it was.
  void FocusSubject(const std::string& subject) {
    for (int row = 0; row < Model().rowCount(); ++row)
      if (Cell(row, 3) == subject) return Focus(row);
    FAIL() << subject;
  }
};

struct ViewCase {
  const char* name;
  // Takes the base fixture because the derived one needs ViewCase complete as its parameter type.
  // The lambdas cast down, which holds as Build() passes a ReloadKeepsTheView.
  std::function<void(ReloadTest&)> build;
  const char* focus;   // the subject focused before the reload
  const char* before;  // the view's subjects
  const char* after;   // on the new version, which adds "Swim late" (x) and drops Walk
};

// The members are public because the cases' lambdas are not members and could not reach the
// fixture's protected helpers.
class ReloadKeepsTheView : public ReloadTest, public ::testing::WithParamInterface<ViewCase> {
 public:
  void Build() { GetParam().build(*this); }
  // Reached from the case's lambda, which gets the fixture.
  using ReloadTest::Filter;
  using ReloadTest::PickTag;
  void RunCommand(int id) { Command(id); }
  void FocusOn(const std::string& subject) { FocusSubject(subject); }
};

TEST_P(ReloadKeepsTheView, BuiltOnTheNewVersionWithTheFocusedEntry) {
  StartWith(kLog);
  Build();
  // Stops here if the steps gave another view, since the comparison after the reload would then
  // prove nothing.
  ASSERT_EQ(Subjects(), GetParam().before);
  const ViewKind mode = s.ViewMode;
  FocusSubject(GetParam().focus);
  OtherProgramWrites({"2024-06-01\tSwim\t4\tx", "2024-06-05\tBike\t5\tx\ty", "2024-06-09\tRun\t0\ty",
                      "2024-06-12\tSwim again\t12\tz", "2024-06-20\tSwim late\t1\tx"});
  EXPECT_EQ(s.ViewMode, mode);
  EXPECT_EQ(Subjects(), GetParam().after);
  EXPECT_EQ(Cell(Focused(), 3), GetParam().focus);
  EXPECT_EQ(Status(), "Reloaded: another program changed the log.");
}

INSTANTIATE_TEST_SUITE_P(
    Views, ReloadKeepsTheView,
    ::testing::Values(ViewCase{"Filter",
                               [](ReloadTest& t) { static_cast<ReloadKeepsTheView&>(t).Filter("swim"); },
                               "Swim again", "Swim,Swim again", "Swim,Swim again,Swim late"},
                      ViewCase{"Refined",
                               [](ReloadTest& t) {
                                 auto& v = static_cast<ReloadKeepsTheView&>(t);
                                 v.Filter("i");
                                 v.Filter("swim");
                               },
                               "Swim", "Swim,Swim again", "Swim,Swim again,Swim late"},
                      ViewCase{"TagList",
                               [](ReloadTest& t) { static_cast<ReloadKeepsTheView&>(t).PickTag(0); },  // x
                               "Bike", "Swim,Bike", "Swim,Bike,Swim late"},
                      ViewCase{"Reversed",
                               [](ReloadTest& t) {
                                 // The reverse of Swim and Swim again is Bike, Run and Walk. On
                                 // the new version Swim late matches "swim" and so stays out, and
                                 // Walk is gone, which leaves Bike and Run.
                                 auto& v = static_cast<ReloadKeepsTheView&>(t);
                                 v.Filter("swim");
                                 v.RunCommand(kCmdReverse);
                               },
                               "Run", "Bike,Run,Walk", "Bike,Run"},
                      // A row taken out: no step says which, so the same entries stay.
                      ViewCase{"RowTakenOut",
                               [](ReloadTest& t) {
                                 // "i" lists Swim, Bike and Swim again, and taking Bike out leaves
                                 // two. Swim late has an "i" as well, yet must not appear: running
                                 // the filter again would add it and bring Bike back.
                                 auto& v = static_cast<ReloadKeepsTheView&>(t);
                                 v.Filter("i");
                                 v.FocusOn("Bike");
                                 v.RunCommand(kCmdOut);
                               },
                               "Swim again", "Swim,Swim again", "Swim,Swim again"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReloadTest, TheNextViewKeepsTheFocusedTag) {
  StartWith(kLog);
  Command(kCmdNext);
  ASSERT_TRUE(IsNextView(s.ViewMode));
  // Bike and Run carry y, hence 2. Hike makes it 3, so the focused row's text changes over the
  // reload and only the tag itself can identify it.
  FocusSubject("y:2");
  OtherProgramWrites({"2024-06-01\tSwim\t4\tx", "2024-06-05\tBike\t5\tx\ty", "2024-06-09\tRun\t0\ty",
                      "2024-06-11\tHike\t0\ty"});
  EXPECT_TRUE(IsNextView(s.ViewMode));
  EXPECT_EQ(Cell(Focused(), 3), "y:3");
}

TEST_F(ReloadTest, AViewThatMeansNothingOnTheNewVersionGivesAllEntriesAndSaysWhy) {
  StartWith(kLog);
  PickTag(2);  // z
  ASSERT_EQ(Subjects(), "Swim again");
  // Swim again was the only entry with z, so dropping it removes the tag from the log.
  OtherProgramWrites({"2024-06-01\tSwim\t4\tx", "2024-06-09\tRun\t0\ty"});
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(Subjects(), "Swim,Run");
  EXPECT_EQ(Status(),
            "Reloaded: another program changed the log; the view's tag 'z' is gone, so all entries show.");

  // Starts from all entries, which the first reload brought back. This time the filter can still
  // be applied, but the only entry left, Swim, does not match it, so the reason in the status
  // differs.
  Filter("run");
  Focus(0);
  OtherProgramWrites({"2024-06-01\tSwim\t4\tx"});
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(
      Status(),
      "Reloaded: another program changed the log; no entry matches the view any more, so all entries show.");
}

}  // namespace
}  // namespace brivo::testing
