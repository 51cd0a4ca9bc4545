// SPDX-License-Identifier: MIT
// The commands that open the dialogs, end to end: the main window, the real dialog filled
// through the runner, then what the list shows and what the log file and the settings key
// hold.
#include <QAbstractButton>
#include <QDateEdit>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "app/dialogs/dialogframe.h"
#include "app/dialogs/entryeditor.h"
#include "app/dialogs/filter.h"
#include "app/dialogs/options.h"
#include "app/dialogs/tagins.h"
#include "app/dialogs/taglist.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/menus.h"
#include "app/uitest.h"
#include "core/model/session.h"
#include "core/settings.h"

namespace brivo::testing {
namespace {

// The fields are split by tabs: date, subject, number, then zero or more tags. The lines stand in
// date order, so the index at the end of each is also its row in the full view. The expected rows
// in the tests lean on a few contrasts: Bike has two tags, Walk has no tag and a negative number,
// Run has the number 0.
const std::vector<std::string> kLog = {
    "2024-06-01\tSwim\t4\tx",         // 0
    "2024-06-05\tBike\t5\tx\ty",      // 1
    "2024-06-09\tRun\t0\ty",          // 2
    "2024-06-12\tSwim again\t12\tz",  // 3
    "2024-06-14\tWalk\t-2",           // 4
};

// A test loads a log with StartWith, hands OnDialog a script and then calls Command, which opens
// the dialog and runs the script inside it. The script has to be in place before Command, because
// the command returns only when the dialog is closed. A script that answers true ends the dialog
// as OK, one that answers false as Cancel. After that the test reads the model, the session `s`,
// the file and the settings key.
class DialogCommandTest : public UiTest {
 protected:
  // Reads the file afresh on each call, so a check sees what the command wrote and not just what
  // the session holds.
  std::string Log() { return ReadFile(LogPath()); }
  // Joins the Subj column in view order, so one string checks both which entries are shown and how
  // they are sorted. The model's last row is the end row and not an entry, hence row + 1: with 5
  // entries rowCount() is 6 and rows 0 to 4 are read.
  std::string Subjects() {
    std::string out;
    for (int row = 0; row + 1 < Model().rowCount(); ++row) out += (out.empty() ? "" : ",") + Cell(row, 3);
    return out;
  }
};

TEST_F(DialogCommandTest, AddWithANewTagIsSavedAndSelectedWithItsIval) {
  StartWith(kLog);
  OnDialog(kTemplateEntry, [](QDialog& d) {
    // The tab has to become a blank, since a tab in the log starts a new field: "long" would be
    // read back as the number.
    Type(d, kEditSubject, "Swim\tlong");
    SetDate(d, kEditDate, 2024, 6, 10);
    // Unchecked here so that 30 is stored as 30 whatever EditMinus says.
    Check(d, kEditMinusBox, false);
    Type(d, kEditNumber, "30");
    // "x" is known from the log and "pool" is not. Both go into the entry in the order of the
    // clicks.
    for (const char* tag : {"x", "pool"}) {
      Type(d, kEditTagCombo, tag);
      Click(d, kEditIns);
    }
    return true;
  });
  Command(kCmdAdd);
  EXPECT_NE(Log().find("2024-06-10\tSwim long\t30\tx\tpool\r\n"), std::string::npos) << Log();
  const int row = Focused();
  EXPECT_EQ(row, 3);  // sorted by date, after Run of 06-09
  EXPECT_EQ(Cell(row, 3), "Swim long");
  // 06-10 less 06-05 gives 5. Swim of 06-01 has the tag x too and would give 9, so the nearest
  // earlier entry counts.
  EXPECT_EQ(Cell(row, 2), "5");  // days since Bike, the last entry tagged x
  EXPECT_EQ(Cell(row, 4), "30");
  EXPECT_EQ(s.TagNames.back(), "pool");
}

TEST_F(DialogCommandTest, AFilterThatMatchesNothingSaysSo) {
  StartWith(kLog);
  OnDialog(kTemplateFilter, [](QDialog& d) {
    Type(d, kFilterText, "no such subject");
    return true;
  });
  Command(kCmdFilter);
  // A filter without a hit does not leave an empty view behind: the list stays on all entries and
  // the status line tells why.
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(Status(), "No entry matches the filter.");
}

// A new user's first entry of 3 is 3: the sign box starts unchecked unless EditMinus is set.
TEST_F(DialogCommandTest, ANewUsersFirstNumberIsStoredAsTyped) {
  StartWith({});
  OnDialog(kTemplateEntry, [](QDialog& d) {
    EXPECT_FALSE(Checked(d, kEditMinusBox));
    Type(d, kEditSubject, "Haircut");
    Type(d, kEditNumber, "3");
    return true;
  });
  Command(kCmdAdd);
  // The search starts at the tab before the subject, so the check does not depend on the date the
  // dialog starts with. With no tags the line ends right after the number.
  EXPECT_NE(Log().find("\tHaircut\t3\r\n"), std::string::npos) << Log();
}

// Each dialog's title says what it does, Edit and Dupli included though they share one
// template; the tag picker opened by the editor's "Ins" is the tag list's.
TEST_F(DialogCommandTest, EveryDialogIsTitledByWhatItDoes) {
  StartWith(kLog);
  Focus(1);  // Bike: tags x, y
  std::vector<std::string> titles;
  // This form of OnDialog names no template: its script gets the dialogs that have no script of
  // their own, and it answers with the dialog's result code instead of a bool.
  OnDialog([&](QDialog& d, int) {
    titles.push_back(d.windowTitle().toStdString());
    d.reject();
    return static_cast<int>(QDialog::Rejected);
  });
  for (const int id :
       {kCmdAdd, kCmdEdit, kCmdDupli, kCmdView, kCmdFilter, kCmdTagIns, kCmdTagList, kCmdTag, kCmdOption}) {
    Command(id);
    // Puts the selection back on Bike, as Edit, Dupli, View and Tag work on the focused entry.
    Focus(1);
  }
  // The outer Add now has its own script, so "Add" is not recorded a second time. The picker it
  // opens goes to the general script and gives the tenth title, the last "Tags".
  OnDialog(kTemplateEntry, [](QDialog& d) {
    Click(d, kEditIns);  // no name typed: the picker
    return false;
  });
  Command(kCmdAdd);
  EXPECT_EQ(titles, (std::vector<std::string>{"Add", "Edit", "Duplicate", "View", "Filter", "Tag insertion",
                                              "Tags", "Tags", "Options", "Tags"}));
}

// The editor opens only on an entry that is there: Edit, Dupli and View of an empty log
// open nothing, so nothing is stored either.
TEST_F(DialogCommandTest, AModeWithoutItsEntryOpensNothing) {
  StartWith({});
  for (const int id : {kCmdEdit, kCmdDupli, kCmdView}) {
    // Answers true so that a dialog opened by mistake would be accepted. `dialogs` holds the
    // templates that were opened, so it must stay empty.
    OnDialog(kTemplateEntry, [](QDialog&) { return true; });
    Command(id);
  }
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(s.EntryList.empty());
}

TEST_F(DialogCommandTest, EditInsideAFilteredViewShowsAllEntriesSortedWithTheEditedOneSelected) {
  StartWith(kLog);
  OnDialog(kTemplateFilter, [](QDialog& d) {
    Type(d, kFilterText, "swim");
    return true;
  });
  Command(kCmdFilter);
  ASSERT_EQ(s.ViewMode, ViewKind::Filter);
  ASSERT_EQ(Subjects(), "Swim,Swim again");
  // Row 1 of this view is Swim again, which is entry 3 of the log. A command that took the row for
  // an entry index would change Bike.
  Focus(1);
  OnDialog(kTemplateEntry, [](QDialog& d) {
    Type(d, kEditSubject, "Swim early");
    SetDate(d, kEditDate, 2024, 5, 30);
    return true;
  });
  Command(kCmdEdit);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(Subjects(), "Swim early,Swim,Bike,Run,Walk");
  // 05-30 lies before Swim of 06-01, so the entry moves from place 3 to row 0 and the selection
  // has to follow it.
  EXPECT_EQ(Focused(), 0);
  EXPECT_EQ(Header(3), "Subj:5");
  // The number 12 and the tag z were not touched in the dialog and must carry over.
  EXPECT_NE(Log().find("2024-05-30\tSwim early\t12\tz\r\n"), std::string::npos);
}

// One run of the filter dialog. `fill` sets the controls the case is about and leaves the others
// as the dialog starts them. `name` ends up in the test's name, so it has to be letters and
// digits.
struct FilterCase {
  const char* name;
  std::function<void(QDialog&)> fill;
  const char* rows;    // subjects of the view
  const char* header;  // of the Subj column
};

// WithParamInterface is enough here, because the fixture already brings in ::testing::Test.
class FilterCommandTest : public DialogCommandTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterCommandTest, ShowsTheFilteredView) {
  StartWith(kLog);
  OnDialog(kTemplateFilter, [](QDialog& d) {
    GetParam().fill(d);
    return true;
  });
  Command(kCmdFilter);
  EXPECT_EQ(Subjects(), GetParam().rows);
  EXPECT_EQ(Header(3), GetParam().header);
  // With NotTag, for example, the three entries take rows 0 to 2 and the selection is on row 3.
  EXPECT_EQ(Focused(), Model().rowCount() - 1);  // the view's end row
}

INSTANTIATE_TEST_SUITE_P(Criteria, FilterCommandTest,
                         ::testing::Values(FilterCase{"NotTag",
                                                      [](QDialog& d) {
                                                        // With the subject box off the text is compared with
                                                        // the tags. Bike and Run have y, so Not leaves the
                                                        // other three, Walk among them although it has no
                                                        // tag at all.
                                                        Type(d, kFilterText, "y");
                                                        Check(d, kFilterSubj, false);
                                                        Check(d, kFilterNot, true);
                                                      },
                                                      "Swim,Swim again,Walk", "[y]:3"},
                                           FilterCase{"Dates",
                                                      [](QDialog& d) {
                                                        Check(d, kFilterUseFrom, true);
                                                        SetDate(d, kFilterFrom, 2024, 6, 4);
                                                        Check(d, kFilterUseTo, true);
                                                        // The end date is not part of the range: Swim again
                                                        // of 06-12 is left out.
                                                        SetDate(d, kFilterTo, 2024, 6, 12);
                                                      },
                                                      "Bike,Run", "[-Filter-]:2"},
                                           FilterCase{"MinMaxSwapped",
                                                      [](QDialog& d) {
                                                        Check(d, kFilterUseMin, true);
                                                        Type(d, kFilterMin, "5");
                                                        Check(d, kFilterUseMax, true);
                                                        // Bounds given the wrong way round are exchanged,
                                                        // which makes -2 to 5 with both ends included: 4, 5,
                                                        // 0 and -2 pass, 12 does not.
                                                        Type(d, kFilterMax, "-2");
                                                      },
                                                      "Swim,Bike,Run,Walk", "[-Filter-]:4"},
                                           FilterCase{"NoTagsNoZero",
                                                      [](QDialog& d) {
                                                        // With the subject box off and no text typed, the
                                                        // filter asks for entries without tags. Walk is the
                                                        // one, and its -2 passes the zero check.
                                                        Check(d, kFilterSubj, false);
                                                        Check(d, kFilterNoZero, true);
                                                      },
                                                      "Walk", "[-Filter-]:1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogCommandTest, FilterTwiceNarrowsAndOrWidens) {
  StartWith(kLog);
  // Sets the Or box either way, so no call depends on how the box starts.
  auto filter = [this](const char* text, bool orBox) {
    OnDialog(kTemplateFilter, [=](QDialog& d) {
      Type(d, kFilterText, text);
      Check(d, kFilterOr, orBox);
      return true;
    });
    Command(kCmdFilter);
  };
  filter("i", false);
  EXPECT_EQ(Subjects(), "Swim,Bike,Swim again");
  // Without Or the second filter searches the current view of three, and the mode becomes Refined.
  filter("again", false);
  EXPECT_EQ(Subjects(), "Swim again");
  EXPECT_EQ(s.ViewMode, ViewKind::Refined);
  // With Or the hits are added to the view. Run was not in it, so it comes from the whole log, and
  // it stands first because 06-09 is before 06-12.
  filter("run", true);
  EXPECT_EQ(Subjects(), "Run,Swim again");
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
  EXPECT_EQ(Header(3), "[-Filter-]:2");
}

TEST_F(DialogCommandTest, TagListAndTagShowTheViewOfThePickedTag) {
  StartWith(kLog);
  OnDialog(kTemplateTagList, [](QDialog& d) {
    auto* box = ItemAs<QListWidget>(d, kTagListBox);
    EXPECT_EQ(box->count(), 3);
    box->setCurrentRow(1);  // y
    return true;
  });
  Command(kCmdTagList);
  EXPECT_EQ(Subjects(), "Bike,Run");
  EXPECT_EQ(Header(3), "[y]:2");

  // Needed before Focus(1): row 1 is Run in the view of y, but Bike in the full list.
  Command(kCmdHome);
  Focus(1);  // Bike: x, y
  OnDialog(kTemplateEntryTags, [](QDialog& d) {
    auto* box = ItemAs<QListWidget>(d, kTagListBox);
    EXPECT_EQ(box->item(0)->text(), "x");
    EXPECT_EQ(box->item(1)->text(), "y");
    return true;  // the first is selected
  });
  Command(kCmdTag);
  EXPECT_EQ(Subjects(), "Swim,Bike");
  EXPECT_EQ(Header(3), "[x]:2");
  EXPECT_EQ(dialogs, (std::vector<int>{kTemplateTagList, kTemplateEntryTags}));
}

TEST_F(DialogCommandTest, TagInsFirstOnAViewThenHome) {
  StartWith(kLog);
  OnDialog(kTemplateTagList, [](QDialog& d) {
    ItemAs<QListWidget>(d, kTagListBox)->setCurrentRow(1);  // y
    return true;
  });
  Command(kCmdTagList);
  ASSERT_EQ(Subjects(), "Bike,Run");
  OnDialog(kTemplateTagIns, [](QDialog& d) {
    Type(d, kTagInsName, "top");
    Check(d, kTagInsFirst, true);
    return true;
  });
  Command(kCmdTagIns);
  // The rows stay but the view is no longer that of a tag, so the header changes from [y] to
  // [-Filter-].
  EXPECT_EQ(s.ViewMode, ViewKind::TagEdited);
  EXPECT_EQ(Subjects(), "Bike,Run");
  EXPECT_EQ(Header(3), "[-Filter-]:2");
  const std::string log = Log();
  EXPECT_NE(log.find("2024-06-05\tBike\t5\ttop\tx\ty\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("2024-06-09\tRun\t0\ttop\ty\r\n"), std::string::npos);
  // Swim is not in the view, so its line gets no new tag.
  EXPECT_NE(log.find("2024-06-01\tSwim\t4\tx\r\n"), std::string::npos);

  Command(kCmdHome);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(Subjects(), "Swim,Bike,Run,Swim again,Walk");
  EXPECT_EQ(Cell(2, 2), "4");  // Run follows Bike under their new first tag
}

TEST_F(DialogCommandTest, OptionChangesTheDateCellsAndTheKey) {
  StartWith(kLog);
  const std::string before = Cell(0, 1);
  // The number in brackets is the part that DayCount switches, and 2024-06-01 is a Saturday.
  EXPECT_NE(before.find("[18]"), std::string::npos) << before;
  EXPECT_NE(before.find("Sat"), std::string::npos) << before;
  OnDialog(kTemplateOptions, [](QDialog& d) {
    // Seven names of two letters from Sunday on, so Saturday is the last pair.
    Type(d, kOptWDay, "SuMoTuWeThFrSa");
    Check(d, kOptDayCount, false);
    return true;
  });
  Command(kCmdOption);
  const std::string after = Cell(0, 1);
  EXPECT_EQ(after.find('['), std::string::npos) << after;
  EXPECT_NE(after.find("Sa"), std::string::npos) << after;
  // "Sa" is found in "Sat" too, so this check is what proves the old names are gone.
  EXPECT_EQ(after.find("Sat"), std::string::npos) << after;
  EXPECT_EQ(key.values["WDay"].text, "SuMoTuWeThFrSa");
  EXPECT_EQ(key.values["DayCount"].number, 0u);

  // Cancel leaves the key alone.
  OnDialog(kTemplateOptions, [](QDialog& d) {
    Check(d, kOptDayCount, true);
    return false;
  });
  Command(kCmdOption);
  EXPECT_EQ(key.values["DayCount"].number, 0u);
  EXPECT_EQ(Cell(0, 1), after);
}

TEST_F(DialogCommandTest, ALargerFontKeepsTheSelectedRowInView) {
  std::vector<std::string> lines;
  // 200 entries give rows 0 to 199, and the end row is 200. The dates are equal, so entry 100 is
  // also row 100.
  for (int i = 0; i < 200; ++i) lines.push_back("2024-01-01\tE" + std::to_string(i) + "\t0");
  // The end row (nothing marked) at the bottom; a marked entry in the middle.
  for (int marked : {-1, 100}) {
    for (int height : {18, 20, 40}) {
      SCOPED_TRACE(::testing::Message() << "marked " << marked << ", height " << height);
      // Loads the log again in each pass, so a mark set in one does not reach the next.
      StartWith(lines);
      if (marked >= 0) s.EntryList[static_cast<std::size_t>(marked)].mark = kMarkSelect;
      OnDialog(kTemplateOptions, [height](QDialog& d) {
        ItemAs<QSpinBox>(d, kOptFontSpin)->setValue(height);
        return true;
      });
      Command(kCmdOption);
      const int row = marked >= 0 ? marked : 200;
      ASSERT_EQ(Focused(), row);
      // visualRect answers in viewport coordinates, so it can be compared with the viewport's own
      // rectangle. contains asks for the whole row, not a part of it.
      const QRect r = List().visualRect(Model().index(row, 3));
      const QRect shown = List().viewport()->rect();
      EXPECT_TRUE(shown.contains(r)) << r.y() << " in " << shown.height();
      if (marked >= 0) {
        // A row in the middle has to land near the centre, at most two row heights off. The end
        // row is left out, as no rows follow it that could fill the lower half.
        EXPECT_LE(std::abs(r.center().y() - shown.center().y()), 2 * r.height());
      }
    }
  }
}

}  // namespace
}  // namespace brivo::testing
