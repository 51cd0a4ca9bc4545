// SPDX-License-Identifier: MIT
// The dialogs as a desktop user drives them, with keys and the mouse on shown widgets: the
// tab order through OK and Cancel, Ctrl+Return, Return in the subject, a tag typed but not
// inserted, a double-click in a tag list, digits typed into a date or time, the number's limit.
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <climits>
#include <optional>

#include "app/dialog_fixture.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/entryeditor.h"
#include "app/dialogs/filter.h"
#include "app/dialogs/taglist.h"
#include "app/mainlist.h"
#include "core/model/entries.h"

namespace brivo::testing {
namespace {

class DialogHabits : public DialogTest {
 protected:
  // Shows the dialog as the active window, so that keys reach it as on a desktop.
  static void Show(QDialog& d) {
    d.show();
    d.activateWindow();
    QApplication::setActiveWindow(&d);
  }
  static QPushButton* BarButton(QDialog& d, const QString& text) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text() == text && !static_cast<DialogFrame&>(d).Client()->isAncestorOf(b)) return b;
    return nullptr;
  }
  static void Press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(w, static_cast<Qt::Key>(key), modifiers);
  }
  // The entry editor in Add (over owner's window, if any); the draft OK leaves, if any.
  std::optional<EntryDraft> Add(Script script, QWidget* owner = nullptr) {
    OnDialog(kTemplateEntry, std::move(script));
    return EntryDialog(owner, s);
  }
};

TEST_F(DialogHabits, TabReachesOkAndCancelAndReturnPressesTheFocusedOne) {
  for (const bool ok : {true, false}) {
    OnDialog(kTemplateFilter, [ok](QDialog& d) {
      Show(d);
      Type(d, kFilterText, "Swim");
      Item(d, kFilterNoZero)->setFocus(Qt::TabFocusReason);
      Press(d.focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(d.focusWidget(), BarButton(d, "OK"));
      Press(d.focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(d.focusWidget(), BarButton(d, "Cancel"));
      Press(d.focusWidget(), Qt::Key_Tab);
      EXPECT_TRUE(Item(d, kFilterText)->isAncestorOf(d.focusWidget()) ||
                  d.focusWidget() == Item(d, kFilterText));
      BarButton(d, ok ? "OK" : "Cancel")->setFocus(Qt::TabFocusReason);
      Press(d.focusWidget(), Qt::Key_Return);
      EXPECT_FALSE(d.isVisible());
      return !ok;  // closed already: the opposite answer does nothing
    });
    EXPECT_EQ(FilterDialog(nullptr, s).has_value(), ok) << ok;
  }
}

// Each control's own keys come first, yet none keeps Ctrl+Return from the dialog.
TEST_F(DialogHabits, CtrlReturnIsOkFromEveryControl) {
  for (const int id : {kEditSubject, kEditDate, kEditTime, kEditMinusBox, kEditNumber, kEditTagCombo,
                       kEditTagList, kEditIns}) {
    const std::optional<EntryDraft> draft = Add([id](QDialog& d) {
      Show(d);
      Type(d, kEditSubject, "Swim");
      Item(d, id)->setEnabled(true);
      Item(d, id)->setFocus(Qt::TabFocusReason);
      Press(d.focusWidget(), Qt::Key_Return, Qt::ControlModifier);
      return false;
    });
    ASSERT_TRUE(draft.has_value()) << id;
    EXPECT_EQ(draft->subject, "Swim") << id;
  }
}

// The subject is one field of a log line: Return there stores the entry, with the subject
// as typed and no line break.
TEST_F(DialogHabits, ReturnInTheSubjectIsOk) {
  const std::optional<EntryDraft> draft = Add([](QDialog& d) {
    Show(d);
    auto* subject = ItemAs<QPlainTextEdit>(d, kEditSubject);
    subject->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(subject, "Swim");
    for (const Qt::KeyboardModifiers m : {Qt::ShiftModifier, Qt::NoModifier})
      Press(subject, Qt::Key_Return, m);
    EXPECT_FALSE(d.isVisible());
    return false;
  });
  ASSERT_TRUE(draft.has_value());
  EXPECT_EQ(draft->subject, "Swim");
}

TEST_F(DialogHabits, ATagTypedButNotInsertedIsStoredOnOk) {
  Tag("Car");
  std::optional<EntryDraft> draft = Add([](QDialog& d) {
    Type(d, kEditTagCombo, "Car");
    Click(d, kEditIns);
    Type(d, kEditTagCombo, "pool");  // typed, Ins not pressed
    return true;
  });
  ASSERT_TRUE(draft.has_value());
  EXPECT_EQ(draft->tags, (std::vector<std::string>{"Car", "pool"}));

  // A name the list holds already, in any letter case, is not listed twice.
  draft = Add([](QDialog& d) {
    Type(d, kEditTagCombo, "Car");
    Click(d, kEditIns);
    Type(d, kEditTagCombo, "CAR");
    return true;
  });
  ASSERT_TRUE(draft.has_value());
  EXPECT_EQ(draft->tags, std::vector<std::string>{"Car"});

  // Cancel stores nothing, typed or not.
  EXPECT_FALSE(Add([](QDialog& d) {
                 Type(d, kEditTagCombo, "pool");
                 return false;
               }).has_value());
}

// A double-click in either tag list is OK on the tag clicked; in the picker the editor
// opens, the tag lands in the entry's list.
TEST_F(DialogHabits, DoubleClickInATagListPicksThatTag) {
  // The lists lie over the main list of a 480 x 640 window.
  ListOwner owner({.ListWidth = 480, .ListHeight = 600});
  Tag("Bike");
  const int car = Tag("Car");
  Tag("Swim");
  AddEntry(20240610, "Trip", 0, {car});
  auto doubleClick = [](const QString& name) {
    return [name](QDialog& d) {
      Show(d);
      QApplication::processEvents();  // the list lays out its items
      auto* box = ItemAs<QListWidget>(d, kTagListBox);
      const auto found = box->findItems(name, Qt::MatchExactly);
      EXPECT_EQ(found.size(), 1);
      const QPoint at = box->visualItemRect(found.value(0)).center();
      // The platform's order: a click, then the second press as a double-click.
      QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      QTest::mouseDClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      EXPECT_FALSE(d.isVisible());
      return false;  // closed already by the double-click
    };
  };
  OnDialog(kTemplateTagList, doubleClick("Swim"));
  std::optional<TagChoice> choice = TagListDialog(&owner, s);
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->name, "Swim");

  OnDialog(kTemplateEntryTags, doubleClick("Car"));
  choice = TagListDialog(&owner, s, s.EntryList.Get(0));
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->tag, car);

  OnDialog(kTemplateTagList, doubleClick("Bike"));
  const std::optional<EntryDraft> draft = Add(
      [](QDialog& d) {
        Click(d, kEditIns);
        return true;
      },
      &owner);
  ASSERT_TRUE(draft.has_value());
  EXPECT_EQ(draft->tags, std::vector<std::string>{"Bike"});
}

// Digits go in from the first section however the field got the focus: by Tab, by a
// back-tab, or by a click at its end.
TEST_F(DialogHabits, DigitsTypedIntoADateOrTimeFillItFromItsFirstSection) {
  enum How { kTab, kBacktab, kClick };
  for (const How how : {kTab, kBacktab, kClick}) {
    const std::optional<EntryDraft> draft = Add([how](QDialog& d) {
      Show(d);
      Check(d, kEditHasTime, true);
      for (const int id : {kEditDate, kEditTime}) {
        auto* picker = ItemAs<QDateTimeEdit>(d, id);
        Item(d, kEditSubject)->setFocus(Qt::TabFocusReason);
        if (how == kClick) {
          auto* edit = picker->findChild<QLineEdit*>();
          QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier,
                            QPoint(edit->width() - 4, edit->height() / 2));
        } else {
          picker->setFocus(how == kTab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        }
        EXPECT_TRUE(picker->hasFocus()) << how;
        QTest::keyClicks(picker, id == kEditDate ? "20261222" : "0745");
      }
      return true;
    });
    ASSERT_TRUE(draft.has_value()) << how;
    EXPECT_EQ(draft->date, 20261222) << how;
    EXPECT_EQ(draft->time, 7 * 60 + 45) << how;
  }
}

// The number takes what a signed 32-bit value holds and refuses more, typed or pasted.
TEST_F(DialogHabits, TheNumberRefusesMoreThanA32BitValueHolds) {
  s.options.EditMinus = 0;
  const std::optional<EntryDraft> draft = Add([](QDialog& d) {
    Show(d);
    auto* number = ItemAs<QLineEdit>(d, kEditNumber);
    number->clear();
    number->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(number, "21474836470");  // the last digit would overflow
    EXPECT_EQ(number->text(), "2147483647");
    number->clear();
    QTest::keyClicks(number, "2147483648");
    EXPECT_EQ(number->text(), "214748364");
    number->clear();
    QApplication::clipboard()->setText("99999999999");
    number->paste();
    EXPECT_EQ(number->text(), "");
    QTest::keyClicks(number, "-12a3");
    EXPECT_EQ(number->text(), "123");
    number->setText("2147483647");
    return true;
  });
  ASSERT_TRUE(draft.has_value());
  EXPECT_EQ(draft->number, INT_MAX);
}

}  // namespace
}  // namespace brivo::testing
