// SPDX-License-Identifier: MIT
// What a screen reader finds: a name on every control of the window and of each dialog, a
// tooltip on each dialog control, the rows read as sentences, letters to reach the menu items.
// tests/app/atspi_test.py walks the same over AT-SPI on a virtual display.
#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QSet>

#include <string>
#include <vector>

#include "app/dialogs/entryeditor.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/uitest.h"
#include "core/base/calendar.h"
#include "core/model/session.h"

namespace brivo::testing {
namespace {

QString NameOf(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

// "QCheckBox 1010" and the like: which control failed.
std::string Which(const QWidget* w) {
  return std::string(w->metaObject()->className()) + " " + std::to_string(w->property("dialogId").toInt());
}

// Every control the keyboard can reach in window.
std::vector<QWidget*> Focusable(QWidget& window) {
  std::vector<QWidget*> out;
  for (QWidget* w : window.findChildren<QWidget*>())
    if (w->isVisibleTo(&window) && w->focusPolicy() != Qt::NoFocus && !w->focusProxy() &&
        !qobject_cast<QMenu*>(w))
      out.push_back(w);
  return out;
}

class AccessibilityTest : public UiTest {};

TEST_F(AccessibilityTest, EveryDialogControlHasANameAndATooltip) {
  StartWith({"2024-06-01\tHaircut\t25\thealth\thome", "2024-06-03\tRun\t5\tsport"});
  Focus(0);
  std::vector<int> seen;
  OnDialog([&](QDialog& d, int id) {
    seen.push_back(id);
    d.show();
    EXPECT_GE(Focusable(d).size(), 3u);  // a control or more, OK and Cancel
    for (QWidget* w : Focusable(d)) {
      SCOPED_TRACE(std::to_string(id) + ": " + Which(w));
      EXPECT_FALSE(NameOf(w).trimmed().isEmpty());
      EXPECT_FALSE(w->toolTip().isEmpty());
    }
    d.reject();
    return static_cast<int>(QDialog::Rejected);
  });
  for (const int command :
       {kCmdAdd, kCmdEdit, kCmdView, kCmdFilter, kCmdOption, kCmdTagIns, kCmdTagList, kCmdTag})
    Command(command), Focus(0);
  EXPECT_EQ(seen.size(), 8u);

  // The sign box says what it is, not "-".
  OnDialog(kTemplateEntry, [](QDialog& d) {
    EXPECT_EQ(NameOf(Item(d, kEditMinusBox)).toStdString(), "negative number");
    EXPECT_EQ(NameOf(Item(d, kEditSubject)).toStdString(), "Subject");
    return false;
  });
  Command(kCmdAdd);
}

TEST_F(AccessibilityTest, TheWindowsControlsAreNamedAndRowsReadAsSentences) {
  const std::string three = [this] {
    const SplitDate d = SplitDateKey(DateKeyOfDayNumber(s.Today - 3));
    return std::to_string(d.year) + "-" + std::to_string(100 + d.month).substr(1) + "-" +
           std::to_string(100 + d.day).substr(1);
  }();
  StartWith({three + "\tHaircut\t25\thealth\thome", three + "T08:05\tRun\t-5"});
  for (QWidget* w : Focusable(Window())) {
    SCOPED_TRACE(Which(w));
    EXPECT_FALSE(NameOf(w).trimmed().isEmpty());
  }
  EXPECT_EQ(NameOf(&List()).toStdString(), "Entries");
  auto spoken = [this](int row) {
    return Model().data(Model().index(row, kColSubj), Qt::AccessibleTextRole).toString().toStdString();
  };
  EXPECT_EQ(spoken(0), "3 days ago, Haircut, 25, tags health and home");
  EXPECT_EQ(spoken(1), "3 days ago at 08:05, Run, -5, no tags");
  EXPECT_EQ(spoken(2), "-Next-");
  // The column no one sees reads the row too, rather than an empty cell.
  EXPECT_EQ(Model().data(Model().index(0, kColHidden), Qt::AccessibleTextRole).toString().toStdString(),
            spoken(0));
}

TEST_F(AccessibilityTest, MenuItemsHaveTheirOwnUnderlinedLetters) {
  StartWith({});
  for (QMenu* menu : {Window().FileMenu(), Window().EditMenu()}) {
    SCOPED_TRACE(menu->title().toStdString());
    QSet<QChar> letters;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator() || !a->isEnabled() || a->text().startsWith(QLatin1String("Undo")) ||
          a->text().startsWith(QLatin1String("Redo")))
        continue;
      SCOPED_TRACE(a->text().toStdString());
      const qsizetype at = a->text().indexOf(QLatin1Char('&'));
      ASSERT_GE(at, 0);
      const QChar letter = a->text().at(at + 1).toLower();
      EXPECT_FALSE(letters.contains(letter));
      letters.insert(letter);
    }
  }
}

}  // namespace
}  // namespace brivo::testing
