// SPDX-License-Identifier: MIT
// The dialog frame: templates, the unit mapping, the bottom bar, keys, tab order and the
// platform behaviour of sorted boxes.
#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <climits>
#include <optional>

#include "app/dialog_fixture.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/entryeditor.h"
#include "app/dialogs/filter.h"
#include "app/dialogs/options.h"
#include "app/templates.h"
#include "core/base/text.h"
#include "core/model/entries.h"

namespace brivo::testing {
namespace {

class DialogFrameTest : public DialogTest {
 protected:
  // The entry editor in Add; the draft OK leaves is stored as the Add command stores it.
  bool Add() {
    const std::optional<EntryDraft> draft = EntryDialog(nullptr, s);
    if (draft) brivo::AddEntry(s, *draft);
    return draft.has_value();
  }
};

TEST_F(DialogFrameTest, EveryTemplateIsThereWithItsSizeAndControls) {
  struct Case {
    int id, width, height, pointSize;
    std::size_t controls;
  };
  for (const Case c : {Case{kTemplateEntry, 192, 217, 8, 12}, Case{kTemplateFilter, 148, 81, 9, 14},
                       Case{kTemplateOptions, 115, 160, 9, 24}, Case{kTemplateTagIns, 148, 81, 9, 6},
                       Case{kTemplateTagList, 148, 81, 9, 1}, Case{kTemplateEntryTags, 148, 81, 9, 1}}) {
    const DialogTemplate* t = FindDialogTemplate(c.id);
    ASSERT_NE(t, nullptr) << c.id;
    EXPECT_EQ(t->width, c.width) << c.id;
    EXPECT_EQ(t->height, c.height) << c.id;
    EXPECT_EQ(t->pointSize, c.pointSize) << c.id;
    EXPECT_EQ(t->controls.size(), c.controls) << c.id;
  }
  EXPECT_EQ(FindDialogTemplate(107), nullptr);
  EXPECT_TRUE(FindDialogTemplate(kTemplateTagList)->controls[0].style & kSorted);
  EXPECT_FALSE(FindDialogTemplate(kTemplateEntryTags)->controls[0].style & kSorted);
}

TEST_F(DialogFrameTest, CoversTheOwnerAndMapsDialogUnitsFromTheFontsMeanLetter) {
  QMainWindow owner;
  owner.setGeometry(100, 50, 480, 640);
  DialogFrame d(&owner, kTemplateEntry, hooks);
  EXPECT_EQ(d.geometry(), owner.geometry());

  const QFontMetrics fm(d.font());
  EXPECT_EQ(d.font().pointSize(), 8);
  // The platform's base unit: the mean width of the 52 Latin letters.
  const int bx = (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") + 26) / 52;
  const int by = fm.height();
  // The subject: 2, 2, 115 x 21 dialog units (widened only when the dialog opens).
  const QRect r = DialogItem(&d, kEditSubject)->geometry();
  EXPECT_EQ(r, QRect((2 * bx + 2) / 4, (2 * by + 4) / 8, (115 * bx + 2) / 4, (21 * by + 4) / 8));
  // Controls sit in the client area above the bottom bar, which holds OK and Cancel.
  const auto buttons = d.findChildren<QPushButton*>();
  QStringList texts;
  for (QPushButton* b : buttons)
    if (!d.Client()->isAncestorOf(b)) texts << b->text();
  EXPECT_EQ(texts, (QStringList{"OK", "Cancel"}));
  EXPECT_LT(d.Client()->height(), d.height());
}

// The desktop's fonts are wider than the handheld's; a date must still be readable whole.
TEST_F(DialogFrameTest, EveryDatePickerShowsItsWholeDate) {
  QMainWindow owner;
  owner.setGeometry(0, 0, 480, 640);
  for (const int id : {kTemplateEntry, kTemplateFilter}) {
    DialogFrame d(&owner, id, hooks);
    const auto pickers = d.Client()->findChildren<QDateEdit*>();
    ASSERT_FALSE(pickers.empty()) << id;
    for (const QDateEdit* p : pickers) EXPECT_LE(p->sizeHint().width(), p->width()) << id;
  }
}

TEST_F(DialogFrameTest, SpinBoxAnswersToItsOwnIdAndToItsBuddyEdit) {
  DialogFrame d(nullptr, kTemplateOptions, hooks);
  QWidget* edit = DialogItem(&d, kOptFont);
  ASSERT_NE(qobject_cast<QSpinBox*>(edit), nullptr);
  EXPECT_EQ(DialogItem(&d, kOptFontSpin), edit);
  EXPECT_NE(DialogItem(&d, kOptActTag), edit);
  EXPECT_EQ(DialogItem(&d, kOptActTagSpin), DialogItem(&d, kOptActTag));
  EXPECT_NE(qobject_cast<QLabel*>(DialogItem(&d, 1006)), nullptr);
  EXPECT_EQ(DialogItem(&d, 4711), nullptr);
}

TEST_F(DialogFrameTest, TabOrderFollowsTheTemplate) {
  DialogFrame d(nullptr, kTemplateFilter, hooks);
  QWidget* w = DialogItem(&d, kFilterText);
  std::vector<int> ids;
  for (int i = 0; i < 14; ++i) {
    ids.push_back(w->property("dialogId").toInt());
    w = w->nextInFocusChain();
    while (!w->property("dialogId").isValid() || w->focusPolicy() == Qt::NoFocus ||
           !d.Client()->isAncestorOf(w))
      w = w->nextInFocusChain();
  }
  EXPECT_EQ(ids, (std::vector<int>{kFilterText, kFilterSubj, kFilterOr, kFilterNot, kFilterIgnore,
                                   kFilterUseFrom, kFilterFrom, kFilterUseTo, kFilterTo, kFilterUseMin,
                                   kFilterMin, kFilterUseMax, kFilterMax, kFilterNoZero}));
}

TEST_F(DialogFrameTest, SortedBoxesIgnoreLetterCaseInOrderAndInFindExact) {
  DialogFrame d(nullptr, kTemplateEntry, hooks);
  auto* combo = DialogItemAs<QComboBox>(&d, kEditTagCombo);
  combo->setProperty("sorted", true);
  for (const char* name : {"beta", "Alpha", "alpha", "Gamma", "BETA"}) AddString(combo, name);
  EXPECT_EQ(Items(combo), (QStringList{"Alpha", "alpha", "beta", "BETA", "Gamma"}));
  EXPECT_EQ(FindStringExact(combo, "GAMMA"), 4);
  EXPECT_EQ(FindStringExact(combo, "gam"), -1);

  auto* list = DialogItemAs<QListWidget>(&d, kEditTagList);  // unsorted: keeps the order given
  for (const char* name : {"b", "A"}) AddString(list, name);
  EXPECT_EQ(Items(list), (QStringList{"b", "A"}));
  EXPECT_EQ(FindStringExact(list, "a"), 1);
}

// The log's tag names fill a box at once; they must land as adding them one by one would
// leave them: sorted ignoring case, equal names in the log's order, each with its bytes.
TEST_F(DialogFrameTest, TagNamesFillABoxAsAddingThemOneByOneWould) {
  for (const char* name : {"beta", "Alpha", "alpha", "Gamma", "BETA", "caf\xe9", "_tmp1", "Zed"}) Tag(name);
  auto oneByOne = [this](auto* box) {
    bool first = true;
    for (const auto& [name, index] : s.TagMap) {
      if (!first && !name.empty()) AddTagName(box, name);
      first = false;
    }
  };
  DialogFrame d(nullptr, kTemplateEntry, hooks);
  for (const bool sorted : {true, false}) {
    auto* combo = DialogItemAs<QComboBox>(&d, kEditTagCombo);
    auto* list = DialogItemAs<QListWidget>(&d, kEditTagList);
    QComboBox comboRef;
    QListWidget listRef;
    for (QWidget* w : std::initializer_list<QWidget*>{combo, list, &comboRef, &listRef})
      w->setProperty("sorted", sorted);
    combo->clear();
    list->clear();
    combo->setEditText("typed");
    comboRef.setEditable(true);
    comboRef.setEditText("typed");
    AddTagNames(combo, s);
    AddTagNames(list, s);
    oneByOne(&comboRef);
    oneByOne(&listRef);
    ASSERT_EQ(Items(combo), Items(&comboRef)) << sorted;
    ASSERT_EQ(Items(list), Items(&listRef)) << sorted;
    for (int i = 0; i < combo->count(); ++i) {
      EXPECT_EQ(StoredName(combo, combo->itemText(i)), StoredName(&comboRef, combo->itemText(i)));
      EXPECT_EQ(StoredName(list, i), StoredName(&listRef, i));
    }
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->currentText(), "typed");
  }
  // Into a box that already holds names, each finds its place among them.
  auto* combo = DialogItemAs<QComboBox>(&d, kEditTagCombo);
  combo->clear();
  combo->setProperty("sorted", true);
  AddString(combo, "delta");
  AddTagNames(combo, s);
  EXPECT_EQ(Items(combo).indexOf("delta"), Items(combo).indexOf("caf\uFFFD") + 1);
}

TEST_F(DialogFrameTest, LeadingNumberReadsLikeTheCLibraryAndSaturates) {
  struct Case {
    const char* text;
    int value;
  };
  for (const Case c :
       {Case{"", 0}, Case{"abc", 0}, Case{"42", 42}, Case{"  -17x", -17}, Case{"+8", 8}, Case{"12 34", 12},
        Case{"2147483647", INT_MAX}, Case{"2147483648", INT_MAX}, Case{"99999999999999999999", INT_MAX},
        Case{"-2147483648", INT_MIN}, Case{"-99999999999", INT_MIN}})
    EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

TEST_F(DialogFrameTest, FieldTextTurnsTabsAndLineBreaksIntoBlanks) {
  EXPECT_EQ(FieldText(QString("a\tb\r\nc\nd")), "a b  c d");
  EXPECT_EQ(FieldText(QString::fromUtf8("Zürich")), "Zürich");
}

// Return and Escape close a dialog as OK and Cancel; a line break pasted into the subject
// is stored as a blank.
TEST_F(DialogFrameTest, ReturnIsOkAndEscapeIsCancel) {
  OnDialog(kTemplateEntry, [](QDialog& d) {
    Type(d, kEditSubject, "one\ntwo");
    QTest::keyClick(ItemAs<QLineEdit>(d, kEditNumber), Qt::Key_Return);
    return false;  // already closed by Return: this Cancel does nothing
  });
  EXPECT_TRUE(Add());
  ASSERT_EQ(s.EntryList.size(), 1u);
  EXPECT_EQ(s.EntryList.Get(0).subject, "one two");

  OnDialog(kTemplateEntry, [](QDialog& d) {
    Type(d, kEditSubject, "not stored");
    QTest::keyClick(ItemAs<QLineEdit>(d, kEditNumber), Qt::Key_Escape);
    return true;  // already closed by Escape
  });
  EXPECT_FALSE(Add());
  EXPECT_EQ(s.EntryList.size(), 1u);
}

TEST_F(DialogFrameTest, ReturnOnAFocusedButtonPressesThatButton) {
  Tag("Car");
  OnDialog(kTemplateEntry, [](QDialog& d) {
    Type(d, kEditTagCombo, "Car");
    d.show();
    auto* ins = ItemAs<QPushButton>(d, kEditIns);
    ins->setFocus();
    QTest::keyClick(ins, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Items(ItemAs<QListWidget>(d, kEditTagList)), QStringList{"Car"});
    return true;
  });
  EXPECT_TRUE(Add());
  EXPECT_EQ(s.EntryList.Get(0).tags, std::vector<int>{1});
}

// The bar's buttons and a runner that only answers, without closing the dialog, act as OK
// and Cancel too.
TEST_F(DialogFrameTest, BarButtonsAndBareRunnerAnswersAreOkAndCancel) {
  OnDialog(kTemplateEntry, [](QDialog& d) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
    return false;
  });
  EXPECT_TRUE(Add());
  EXPECT_EQ(s.EntryList.size(), 1u);

  OnDialog([](QDialog&, int) { return static_cast<int>(QDialog::Accepted); });
  EXPECT_TRUE(Add());
  EXPECT_EQ(s.EntryList.size(), 2u);

  OnDialog([](QDialog&, int) { return static_cast<int>(QDialog::Rejected); });
  EXPECT_FALSE(Add());
  EXPECT_EQ(s.EntryList.size(), 2u);
}

}  // namespace
}  // namespace brivo::testing
