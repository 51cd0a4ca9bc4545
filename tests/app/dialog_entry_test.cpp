// SPDX-License-Identifier: MIT
// The entry editor on real widgets: every mode, the tag list buttons, the nested tag
// picker and what OK stores.
#include <QTest>

#include <climits>
#include <optional>

#include "app/dialog_fixture.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/entryeditor.h"
#include "app/dialogs/taglist.h"
#include "core/model/entries.h"
#include "core/settings.h"
#include "support/expectentry.h"

namespace brivo::testing {
namespace {

// Runs the dialog functions directly, with no main window as parent. Each test prepares the
// session `s`, passes a script that works the widgets while the dialog is open, and then checks
// `s`. The dialog itself hands back a draft and stores nothing, so Open does the storing as a
// separate step after OK.
class EntryEditorTest : public DialogTest {
 protected:
  // Edit and Dupli open the dialog in the same way and differ in what Open does with the draft:
  // one replaces the entry, the other adds a second one.
  enum Mode { kAdd, kEdit, kDupli };
  // Opens the editor (Edit and Dupli on EntryList[entry]); script fills it. The draft OK
  // leaves is kept in `draft` and stored as the commands store it. Answers whether there
  // was one.
  bool Open(Mode mode, int entry, Script script) {
    // Must come before EntryDialog, which runs the script and returns only when the dialog is
    // closed.
    OnDialog(kTemplateEntry, std::move(script));
    // `entry` is not used for kAdd, so callers may pass -1. The other two modes need a valid
    // index.
    draft = mode == kAdd ? EntryDialog(nullptr, s) : EntryDialog(nullptr, s, s.EntryList.Get(entry));
    // Cancel leaves no draft, and the session stays as it was.
    if (!draft) return false;
    if (mode == kEdit) {
      EXPECT_TRUE(ReplaceEntry(s, entry, *draft));
    } else {
      // Qualified because plain AddEntry is the tests' own helper here, the one that takes a date,
      // a subject and a number.
      brivo::AddEntry(s, *draft);
    }
    return true;
  }
  // The read-only editor on EntryList[entry], or on a row's summary.
  void View(int entry, Script script) {
    OnDialog(kTemplateEntry, std::move(script));
    ViewEntryDialog(nullptr, s, s.EntryList.Get(entry));
  }
  // For rows that have no entry behind them: the end row of a view and the rows of the Next view.
  void View(const RowSummary& row, Script script) {
    OnDialog(kTemplateEntry, std::move(script));
    ViewEntryDialog(nullptr, s, row);
  }
  static QListWidget* Tags(QDialog& d) { return ItemAs<QListWidget>(d, kEditTagList); }

  // Holds the result of the latest Open, for tests that look at the draft itself; each Open
  // overwrites it.
  std::optional<EntryDraft> draft;
};

TEST_F(EntryEditorTest, AddStartsFromDefaultsAndStoresAMarkedEntry) {
  // Keeps the "-" box off, so that the 120 typed below is stored as 120 and not as -120.
  s.options.EditMinus = 0;
  Tag("Car");
  const bool stored = Open(kAdd, -1, [](QDialog& d) {
    EXPECT_EQ(Date(d, kEditDate), QDate(2024, 6, 19));
    EXPECT_FALSE(Checked(d, kEditHasTime));
    EXPECT_FALSE(Item(d, kEditTime)->isEnabled());
    EXPECT_EQ(Text(d, kEditNumber), "0");
    EXPECT_EQ(Text(d, kEditSubject), "");
    // The known tags are offered in the list, while the edit field starts empty so that nothing is
    // inserted by accident.
    EXPECT_EQ(Items(ItemAs<QComboBox>(d, kEditTagCombo)), QStringList{"Car"});
    EXPECT_EQ(Text(d, kEditTagCombo), "");
    EXPECT_EQ(Tags(d)->count(), 0);
    Type(d, kEditSubject, "Oil change");
    SetDate(d, kEditDate, 2024, 3, 8);
    Check(d, kEditHasTime, true);
    EXPECT_TRUE(Item(d, kEditTime)->isEnabled());
    ItemAs<QTimeEdit>(d, kEditTime)->setTime(QTime(8, 15));
    Type(d, kEditNumber, "120");
    return true;
  });
  EXPECT_TRUE(stored);
  ASSERT_EQ(s.EntryList.size(), 1u);
  const Entry e = s.EntryList.Get(0);
  // A date key is year * 10000 + month * 100 + day, and the day number has to be derived from the
  // same date. The time is in minutes from midnight, so 8:15 is 495.
  EXPECT_EQ(e.date, 20240308);
  EXPECT_EQ(e.day, DayNumberOfKey(20240308));
  EXPECT_EQ(e.time, 8 * 60 + 15);
  EXPECT_EQ(e.subject, "Oil change");
  EXPECT_EQ(e.number, 120);
  EXPECT_TRUE(e.tags.empty());
  EXPECT_EQ(e.mark, kMarkSelect);
}

// The "-" box: its start for a new entry comes from EditMinus; for a shown entry from the sign.
TEST_F(EntryEditorTest, MinusBoxFollowsEditMinusForNewEntriesAndTheSignOtherwise) {
  struct Case {
    int editMinus;
    Mode mode;
    int number;  // of the entry edited
    bool minusShown;
    const char* shown;
    int stored;  // after typing nothing more
  };
  // The field shows the number without its sign, and the box carries the sign: -7 is "7" with the
  // box checked. A shown 0 checks the box even with EditMinus off, so the box means "not above
  // zero" for an entry that exists. Zero stays zero with the box checked.
  for (const Case c : {Case{1, kAdd, 0, true, "0", 0}, Case{0, kAdd, 0, false, "0", 0},
                       Case{1, kEdit, 0, true, "0", 0}, Case{0, kEdit, 0, true, "0", 0},
                       Case{1, kEdit, 7, false, "7", 7}, Case{0, kEdit, -7, true, "7", -7}}) {
    // Replaces the options too, so EditMinus has to be set after this line.
    s = Session{};
    AddEntry(20240101, "x", c.number);
    s.options.EditMinus = c.editMinus;
    Open(c.mode, 0, [&](QDialog& d) {
      EXPECT_EQ(Checked(d, kEditMinusBox), c.minusShown) << c.editMinus << " " << c.mode << " " << c.number;
      EXPECT_EQ(Text(d, kEditNumber), c.shown);
      return true;
    });
    // For Edit this is the one entry there is, for Add the one just appended.
    EXPECT_EQ(s.EntryList.back().number, c.stored);
  }
  // Add with 5 typed: -5 with EditMinus on, 5 with it off.
  for (const int editMinus : {1, 0}) {
    // Goes on with the session of the last case. The entries pile up, which does no harm as the
    // last one is checked.
    s.options.EditMinus = editMinus;
    Open(kAdd, -1, [](QDialog& d) {
      Type(d, kEditNumber, "5");
      return true;
    });
    EXPECT_EQ(s.EntryList.back().number, editMinus ? -5 : 5);
  }
}

TEST_F(EntryEditorTest, NumbersBeyondThirtyTwoBitsSaturate) {
  struct Case {
    const char* text;
    bool minus;
    int stored;
  };
  // The sign is applied before the number is cut to the range. Cutting 99999999999 to INT_MAX
  // first and then negating would give -INT_MAX, one above the INT_MIN expected here. 2147483648
  // with minus fits exactly. An empty field counts as 0, and "12abc" is read up to the first
  // character that is not a digit.
  for (const Case c : {Case{"99999999999", false, INT_MAX}, Case{"99999999999", true, INT_MIN},
                       Case{"2147483648", true, INT_MIN}, Case{"2147483647", true, -INT_MAX},
                       Case{"", false, 0}, Case{"12abc", true, -12}}) {
    Open(kAdd, -1, [&](QDialog& d) {
      Type(d, kEditNumber, c.text);
      Check(d, kEditMinusBox, c.minus);
      return true;
    });
    EXPECT_EQ(s.EntryList.back().number, c.stored) << c.text << " " << c.minus;
  }
}

TEST_F(EntryEditorTest, EditShowsTheEntryAndOkWithoutChangesStoresItAgain) {
  // B is made first and listed first, so a list sorted by name would show up as A, B in the checks
  // below.
  const int b = Tag("B"), a = Tag("A");
  struct Case {
    int time;
    bool hasTime;
    QTime shown;
  };
  // Midnight is the value 0 and a real time, so it must not be taken for "no time". 23:59 is 1439,
  // the last minute of a day. 1440 lies outside the day: it is shown as no time and stored as
  // kNoTime after OK.
  for (const Case c : {Case{kNoTime, false, QTime()}, Case{0, true, QTime(0, 0)},
                       Case{23 * 60 + 59, true, QTime(23, 59)}, Case{1440, false, QTime()}}) {
    s.EntryList.clear();
    AddEntry(20240115, "Dentist", -3, {b, a}, c.time);
    Open(kEdit, 0, [&](QDialog& d) {
      EXPECT_EQ(Text(d, kEditSubject), "Dentist");
      EXPECT_EQ(Date(d, kEditDate), QDate(2024, 1, 15));
      EXPECT_EQ(Checked(d, kEditHasTime), c.hasTime) << c.time;
      EXPECT_EQ(Item(d, kEditTime)->isEnabled(), c.hasTime);
      // Without a time there is nothing to compare, as c.shown is then a null QTime.
      if (c.hasTime) {
        EXPECT_EQ(ItemAs<QTimeEdit>(d, kEditTime)->time(), c.shown);
      }
      EXPECT_EQ(Items(Tags(d)), (QStringList{"B", "A"}));
      return true;
    });
    ASSERT_EQ(s.EntryList.size(), 1u);
    const Entry e = s.EntryList.Get(0);
    EXPECT_EQ(e.time, c.hasTime ? c.time : kNoTime);
    EXPECT_EQ(e.subject, "Dentist");
    EXPECT_EQ(e.number, -3);
    EXPECT_EQ(e.tags, (std::vector<int>{b, a}));
    EXPECT_EQ(e.mark, kMarkSelect);
  }
}

TEST_F(EntryEditorTest, DatesAtTheEndsOfTheLogsRangeSurviveAnEdit) {
  // The keys stand for 0001-01-01, 0800-03-01 and 4000-12-31. A QDateEdit starts at 1752-09-14
  // unless its minimum is lowered, so the first two would be moved to that day if the dialog kept
  // the default.
  for (const int date : {10101, 8000301, 40001231}) {
    s.EntryList.clear();
    AddEntry(date, "old");
    Open(kEdit, 0, [](QDialog&) { return true; });
    EXPECT_EQ(s.EntryList.Get(0).date, date);
    EXPECT_EQ(s.EntryList.Get(0).day, DayNumberOfKey(date));
  }
}

TEST_F(EntryEditorTest, DupliAddsAnEqualEntryAndLeavesTheSourceAlone) {
  const int t = Tag("Car");
  AddEntry(20240115, "Oil", 30, {t}, 9 * 60);
  // The intervals are set to values other than 0 so that a copy that took them over would be
  // noticed. They belong to an entry's place among others and start at 0 in the new one.
  s.EntryList[0].tagInterval = 12;
  s.EntryList[0].viewInterval = 4;
  const Entry before = s.EntryList.Get(0);
  EXPECT_TRUE(Open(kDupli, 0, [](QDialog&) { return true; }));
  ASSERT_EQ(s.EntryList.size(), 2u);
  const Entry source = s.EntryList.Get(0);
  const Entry copy = s.EntryList.Get(1);
  // The source keeps its own mark, and the new entry is the one marked for selection.
  EXPECT_EQ(source.mark, before.mark);
  EXPECT_EQ(source.tagInterval, 12);
  for (const Entry* e : {&source, &copy}) testing::ExpectSameLine(*e, before);
  EXPECT_EQ(copy.mark, kMarkSelect);
  EXPECT_EQ(copy.tagInterval, 0);
  EXPECT_EQ(copy.viewInterval, 0);
}

TEST_F(EntryEditorTest, TagsListedTwiceAreStoredOnceAndNewNamesBecomeTags) {
  const int b = Tag("B"), a = Tag("A");
  // New names are appended to TagNames, so its size now is the index that "New" will get.
  const std::size_t namesBefore = s.TagNames.size();
  Open(kAdd, -1, [](QDialog& d) {
    auto* combo = ItemAs<QComboBox>(d, kEditTagCombo);
    // The tag list keeps the order of the clicks, B, A, New, while the combo's list below is
    // sorted by name.
    for (const char* name : {"B", "A", "New"}) {
      combo->setEditText(name);
      Click(d, kEditIns);
    }
    // "Ins" of a name already listed, in any letter case, adds nothing.
    combo->setEditText("new");
    Click(d, kEditIns);
    EXPECT_EQ(Items(Tags(d)), (QStringList{"B", "A", "New"}));
    // The new name joins the combo's list while the dialog is open.
    EXPECT_EQ(Items(combo), (QStringList{"A", "B", "New"}));
    // A second B the list box cannot refuse: it comes from the picker.
    Tags(d)->addItem("B");
    return true;
  });
  const int fresh = static_cast<int>(namesBefore);
  // B stays at its first place and the second one is dropped. The tags are stored as indices into
  // TagNames.
  EXPECT_EQ(s.EntryList.Get(0).tags, (std::vector<int>{b, a, fresh}));
  EXPECT_EQ(s.TagNames.at(fresh), "New");
  EXPECT_EQ(s.TagMap.at("New"), fresh);
}

TEST_F(EntryEditorTest, CancelAfterInsertingANewNameLeavesTheTagsAlone) {
  Tag("Car");
  // Copies taken before the dialog opens. "Boat" joins the lists on screen, but a name becomes a
  // tag only when a draft is stored.
  const auto names = s.TagNames;
  const auto map = s.TagMap;
  const bool stored = Open(kAdd, -1, [](QDialog& d) {
    ItemAs<QComboBox>(d, kEditTagCombo)->setEditText("Boat");
    Click(d, kEditIns);
    Type(d, kEditSubject, "x");
    return false;
  });
  EXPECT_FALSE(stored);
  EXPECT_TRUE(s.EntryList.empty());
  EXPECT_EQ(s.TagNames, names);
  EXPECT_EQ(s.TagMap, map);
}

TEST_F(EntryEditorTest, DelUpAndDnEditTheTagListAndDoNothingAtTheEnds) {
  const int x = Tag("X"), y = Tag("Y"), z = Tag("Z");
  AddEntry(20240101, "s", 0, {x, y, z});
  Open(kEdit, 0, [](QDialog& d) {
    QListWidget* list = Tags(d);
    list->setCurrentRow(0);
    Click(d, kEditUp);  // first item: nothing
    EXPECT_EQ(Items(list), (QStringList{"X", "Y", "Z"}));
    // X moves from row 0 to row 1 and the selection goes with it, so a further click would move
    // the same tag on.
    Click(d, kEditDn);
    EXPECT_EQ(Items(list), (QStringList{"Y", "X", "Z"}));
    EXPECT_EQ(ListSelection(list), 1);
    list->setCurrentRow(2);
    Click(d, kEditDn);  // last item: nothing
    EXPECT_EQ(Items(list), (QStringList{"Y", "X", "Z"}));
    // Z is still selected at row 2 and goes up to row 1, past X.
    Click(d, kEditUp);
    EXPECT_EQ(Items(list), (QStringList{"Y", "Z", "X"}));
    EXPECT_EQ(ListSelection(list), 1);
    // Removes Z and selects nothing in its place, so a second click cannot delete a neighbour by
    // mistake.
    Click(d, kEditDel);
    EXPECT_EQ(Items(list), (QStringList{"Y", "X"}));
    Click(d, kEditDel);  // nothing selected now
    EXPECT_EQ(Items(list), (QStringList{"Y", "X"}));
    return true;
  });
  EXPECT_EQ(s.EntryList.Get(0).tags, (std::vector<int>{y, x}));
}

TEST_F(EntryEditorTest, InsWithoutANameOpensTheTagPickerAndKeepsTheEditorsMode) {
  const int car = Tag("Car");
  Tag("Boat");
  AddEntry(20240101, "s", 1);
  // The scripts for one template are used up in the order they were given: the first "Ins" picks
  // Car, the second is cancelled. Both have to be set before Open, because the pickers open while
  // the editor's script runs.
  OnDialog(kTemplateTagList, [](QDialog& d) {
    auto* box = ItemAs<QListWidget>(d, kTagListBox);
    EXPECT_EQ(Items(box), (QStringList{"Boat", "Car"}));
    // The picker is sorted by name, so row 1 is Car although Car was made first.
    box->setCurrentRow(1);
    return true;
  });
  OnDialog(kTemplateTagList, [](QDialog&) { return false; });  // the second pick is cancelled
  Open(kEdit, 0, [](QDialog& d) {
    ItemAs<QComboBox>(d, kEditTagCombo)->setEditText("");
    Click(d, kEditIns);
    Click(d, kEditIns);
    EXPECT_EQ(Items(Tags(d)), QStringList{"Car"});
    return true;
  });
  EXPECT_EQ(dialogs, (std::vector<int>{kTemplateEntry, kTemplateTagList, kTemplateTagList}));
  // The picker's answer went into the editor's list, not into a view.
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_TRUE(s.ViewIndex.empty());
  // Still one entry: after the nested dialogs OK replaces the edited entry and does not add one.
  ASSERT_EQ(s.EntryList.size(), 1u);
  EXPECT_EQ(s.EntryList.Get(0).tags, std::vector<int>{car});
}

TEST_F(EntryEditorTest, TabsAndLineBreaksInTheSubjectAndTagNamesBecomeBlanks) {
  Open(kAdd, -1, [](QDialog& d) {
    Type(d, kEditSubject, "line one\nline\ttwo\n");
    ItemAs<QComboBox>(d, kEditTagCombo)->setEditText("a\tb");
    Click(d, kEditIns);
    return true;
  });
  const Entry e = s.EntryList.Get(0);
  // Each tab or line break turns into one blank, the last one too, so the text keeps its length.
  // In the log a tab would start a new field and a line break a new entry.
  EXPECT_EQ(e.subject, "line one line two ");
  ASSERT_EQ(e.tags.size(), 1u);
  EXPECT_EQ(s.TagNames[e.tags[0]], "a b");
}

TEST_F(EntryEditorTest, BytesThatAreNotUtf8SurviveAnUnchangedEdit) {
  // A lone byte e9 is not valid UTF-8, and neither is ef followed by "v". Qt shows a replacement
  // character for such bytes, and the bytes cannot be won back from the text on screen. A field
  // that was not changed therefore has to give its stored bytes.
  const int t = Tag("caf\xe9");
  AddEntry(20240101, "na\xefve", 1, {t});
  Open(kEdit, 0, [](QDialog&) { return true; });
  // The draft holds the stored bytes, not what the screen made of them.
  ASSERT_TRUE(draft.has_value());
  EXPECT_EQ(draft->subject, "na\xefve");
  EXPECT_EQ(draft->tags, std::vector<std::string>{"caf\xe9"});
  EXPECT_EQ(s.EntryList.Get(0).subject, "na\xefve");
  EXPECT_EQ(s.EntryList.Get(0).tags, std::vector<int>{t});
}

TEST_F(EntryEditorTest, ViewModeIsReadOnlyAndItsDateSpringsBack) {
  const int t = Tag("Car");
  AddEntry(20240115, "Oil", 30, {t}, 9 * 60);
  const Entry before = s.EntryList.Get(0);
  View(0, [](QDialog& d) {
    // The subject is read-only instead of disabled, unlike the controls in the loop below.
    EXPECT_TRUE(ItemAs<QPlainTextEdit>(d, kEditSubject)->isReadOnly());
    for (const int id : {kEditTagCombo, kEditIns, kEditDel, kEditUp, kEditDn, kEditHasTime, kEditMinusBox,
                         kEditNumber, kEditTime, kEditTagList})
      EXPECT_FALSE(Item(d, id)->isEnabled()) << id;
    EXPECT_TRUE(Item(d, kEditDate)->isEnabled());
    // The date field stays enabled, so it can take a change, but the dialog sets the entry's date
    // again at once. The next line checks that while the dialog is still open.
    SetDate(d, kEditDate, 2020, 2, 2);
    EXPECT_EQ(Date(d, kEditDate), QDate(2024, 1, 15));
    EXPECT_EQ(Text(d, kEditSubject), "Oil");
    EXPECT_EQ(Items(Tags(d)), QStringList{"Car"});
    return true;
  });
  EXPECT_EQ(dialogs, std::vector<int>{kTemplateEntry});
  ASSERT_EQ(s.EntryList.size(), 1u);
  EXPECT_EQ(s.EntryList[0].date, before.date);
  // Viewing stores nothing and does not mark the entry either.
  EXPECT_EQ(s.EntryList[0].mark, kMarkNone);
}

// The end row of a view of two rows, its last entry `average` days before 2024-07-04.
TEST_F(EntryEditorTest, EndRowShowsThePredictedDateAndTheViewsAverageNumber) {
  struct Case {
    long long sum;
    int count;
    int average;
    int editNext;
    const char* subject;
    const char* number;
    bool minus;
  };
  // The number is the sum over the count, cut toward zero: -7 / 2 gives 3 with the minus box
  // checked, 9 / 2 gives 4. A count of 0 has to give 0 and not a division by zero. With EditNext
  // on the subject shows the sum, -7; with it off the average interval, 5.
  for (const Case c : {Case{0, 0, 0, 1, "0", "0", true}, Case{-7, 2, 5, 1, "-7", "3", true},
                       Case{-7, 2, 5, 0, "5", "3", true}, Case{9, 2, 4, 0, "4", "4", false}}) {
    s = Session{};
    AddEntry(20240101, "first");
    // Placed so that its date plus the average is 2024-07-04 in each case: with an average of 5 it
    // is 06-29.
    AddEntry(DateKeyOfDayNumber(DayNumberOfKey(20240704) - c.average), "last");
    // The view is set by hand and not by a filter, so the sum and the count need not fit the two
    // entries. This has to be done before EndRowSummary, which works from the session.
    s.ViewMode = ViewKind::Filter;
    s.ViewIndex = {0, 1};
    s.ViewSum = c.sum;
    s.ViewCount = c.count;
    s.ViewAverage = c.average;
    s.options.EditNext = c.editNext;
    const std::optional<RowSummary> row = EndRowSummary(s);
    ASSERT_TRUE(row.has_value());
    View(*row, [&](QDialog& d) {
      EXPECT_EQ(Date(d, kEditDate), QDate(2024, 7, 4));
      EXPECT_EQ(Text(d, kEditSubject), c.subject) << c.sum << "/" << c.count;
      EXPECT_EQ(Text(d, kEditNumber), c.number);
      EXPECT_EQ(Checked(d, kEditMinusBox), c.minus);
      EXPECT_FALSE(Checked(d, kEditHasTime));
      EXPECT_EQ(Tags(d)->count(), 0);
      EXPECT_TRUE(ItemAs<QPlainTextEdit>(d, kEditSubject)->isReadOnly());
      return true;
    });
    EXPECT_EQ(s.EntryList.size(), 2u);
  }
}

TEST_F(EntryEditorTest, NextRowShowsItsDayAndTotalOrInterval) {
  s.ViewMode = ViewKind::Next;
  // The row under test is the second: an interval of 6 days, which leads from 06-19 to 06-25, and
  // a total of 45. EditNext chooses which of the two the subject shows, while the number field
  // holds 45 both times.
  s.NextList = {NextRow{0, 0, s.Today, -1, 0}, NextRow{1, 6, DayNumberOfKey(20240625), 3, 45}};
  for (const int editNext : {1, 0}) {
    s.options.EditNext = editNext;
    const std::optional<RowSummary> row = NextRowSummary(s, 1);
    ASSERT_TRUE(row.has_value());
    View(*row, [&](QDialog& d) {
      EXPECT_EQ(Date(d, kEditDate), QDate(2024, 6, 25));
      EXPECT_EQ(Text(d, kEditSubject), editNext ? "45" : "6");
      EXPECT_EQ(Text(d, kEditNumber), "45");
      EXPECT_FALSE(Checked(d, kEditMinusBox));
      SetDate(d, kEditDate, 2020, 2, 2);  // springs back here too
      EXPECT_EQ(Date(d, kEditDate), QDate(2024, 6, 25));
      return true;
    });
  }
  // The summary has what the dialog needs, so this works with no entries at all.
  EXPECT_TRUE(s.EntryList.empty());
}

TEST_F(EntryEditorTest, SubjectAndTagListAreWidenedToTheRightMargin) {
  OnDialog(kTemplateEntry, [](QDialog& d) {
    const QRect subject = Item(d, kEditSubject)->geometry();
    const int clientWidth = Item(d, kEditSubject)->parentWidget()->width();
    // The space to the right of the field must equal the space to its left. QRect::right() is the
    // last column inside the rectangle, hence + 1: in a parent 400 wide, a field at x = 10 that is
    // 380 wide has right() 389, which leaves 10.
    EXPECT_EQ(subject.x(), clientWidth - (subject.right() + 1));
    const QRect list = Item(d, kEditTagList)->geometry();
    EXPECT_EQ(list.right(), subject.right());
    EXPECT_GT(list.width(), 0);
    return false;
  });
  // Calls the dialog directly, as the script cancels it and there is no draft to store.
  EXPECT_FALSE(EntryDialog(nullptr, s).has_value());
}

}  // namespace
}  // namespace brivo::testing
