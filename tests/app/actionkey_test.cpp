// SPDX-License-Identifier: MIT
// The action key (Return) on the list, its long press, and the context menu.
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include "app/askedboxes.h"
#include "app/commands.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/uitest.h"
#include "core/model/session.h"
#include "core/settings.h"

namespace brivo::testing {
namespace {

class ActionKeyTest : public UiTest {
 protected:
  void SendReturn(QEvent::Type type, bool autoRepeat = false) {
    QKeyEvent e(type, Qt::Key_Return, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(List().viewport(), &e);
  }
  // A press and release of the action key on the focused row.
  void Action() {
    SendReturn(QEvent::KeyPress);
    SendReturn(QEvent::KeyRelease);
  }
  // The key held: the press, its auto-repeats, then the release.
  void HoldAction() {
    SendReturn(QEvent::KeyPress);
    SendReturn(QEvent::KeyRelease, true);
    SendReturn(QEvent::KeyPress, true);
    SendReturn(QEvent::KeyRelease, true);
    SendReturn(QEvent::KeyPress, true);
    SendReturn(QEvent::KeyRelease);
  }
  int FocusedEntry() { return s.EntryOfRow(Focused()); }
};

const std::vector<std::string> kLog = {"2024-06-01\tA\t1\tx", "2024-06-02\tB\t2\tx\ty\tz",
                                       "2024-06-03\tC\t3\ty", "2024-06-04\tD\t4\tz", "2024-06-05\tE\t5"};

TEST_F(ActionKeyTest, StepsThroughTheEntrysTagsThenBack) {
  StartWith(kLog);
  Focus(1);  // B: x, y, z
  const std::string walk[] = {"[x]:2", "[y]:2", "[z]:2", "Subj:5"};
  for (const std::string& header : walk) {
    Action();
    EXPECT_EQ(Header(3), header);
    EXPECT_EQ(s.EntryList.Get(FocusedEntry()).subject, "B") << header;
  }
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(Commands().ActionKey(), ActionKeyState::Up);
}

TEST_F(ActionKeyTest, ActionTagLimitsTheWalk) {
  s.options.ActionTag = 1;
  FillKey(LogPath().string());
  key.SetNumber("ActionTag", 1);
  StartWith(kLog);
  Focus(1);
  Action();
  EXPECT_EQ(Header(3), "[x]:2");
  Action();
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  // An entry without tags stays in the full list, selected.
  Focus(4);
  Action();
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(Focused(), 4);
}

TEST_F(ActionKeyTest, EndRowOpensTheNextViewAndTagRowsOpenTheirEntries) {
  StartWith(kLog);
  Focus(5);  // the end row
  Action();
  ASSERT_EQ(s.ViewMode, ViewKind::Next);
  EXPECT_EQ(Header(4), "Total");
  EXPECT_EQ(s.NextList[Focused()].tag, 0);  // the today row
  int tagRow = 0;
  while (s.NextList[tagRow].tag == 0) ++tagRow;
  Focus(tagRow);
  Action();
  EXPECT_EQ(s.ViewMode, ViewKind::NextTag);
  EXPECT_EQ(Focused(), static_cast<int>(s.ViewIndex.size()));  // the view's end row
  // From the end row of that tag view, the Next view on that tag's row.
  const int tag = s.ViewTag;
  Action();
  ASSERT_EQ(s.ViewMode, ViewKind::Next);
  EXPECT_EQ(s.NextList[Focused()].tag, tag);
  // The today row returns to the full list with the end row selected.
  int today = 0;
  while (s.NextList[today].tag != 0) ++today;
  Focus(today);
  Action();
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(Focused(), 5);
}

TEST_F(ActionKeyTest, HoldingTheKeyGoesHomeWithTheActionOption) {
  StartWith(kLog);
  Focus(1);
  Action();
  ASSERT_EQ(s.ViewMode, ViewKind::ActionTag);
  HoldAction();
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(Focused(), 5);  // the end row; the release did nothing
  EXPECT_TRUE(menus.empty());
  EXPECT_EQ(Commands().ActionKey(), ActionKeyState::Up);
}

TEST_F(ActionKeyTest, HoldingTheKeyOpensTheEditMenuWithoutTheOption) {
  FillKey(LogPath().string());
  key.SetNumber("Action", 0);
  StartWith(kLog);
  Focus(1);
  ActionKeyState stateInMenu = ActionKeyState::Up;
  OnMenu([this, &stateInMenu](QMenu&) -> QAction* {
    stateInMenu = Commands().ActionKey();
    return nullptr;
  });
  HoldAction();
  EXPECT_EQ(menus, std::vector<std::string>{"Edit"});
  EXPECT_EQ(stateInMenu, ActionKeyState::MenuTracked);
  EXPECT_EQ(s.ViewMode, ViewKind::All);  // the release did not act
  EXPECT_EQ(Focused(), 1);
}

TEST_F(ActionKeyTest, ContextMenuRunsTheChosenCommand) {
  StartWith(kLog);
  Focus(2);
  OnMenu([](QMenu& menu) { return FindAction(menu, "Del"); });
  messages.answers = {MsgResult::Cancel};
  const QPoint at = List().viewport()->rect().center();
  QContextMenuEvent e(QContextMenuEvent::Mouse, at, List().viewport()->mapToGlobal(at));
  QApplication::sendEvent(List().viewport(), &e);
  EXPECT_EQ(menus, std::vector<std::string>{"Edit"});
  ExpectAsked(messages, {QuestionBox("Delete 'C' of 06/03?")});
  // The Edit menu holds Undo and Redo, then its commands in order.
  std::vector<std::string> items;
  for (QAction* a : Window().EditMenu()->actions())
    items.push_back(QString(a->text()).remove(QLatin1Char('&')).toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"Undo", "Redo", "", "Dupli", "Edit", "Add", "Del", "Copy",
                                             "Paste", "Out", "Tag", "Chart"}));
  // No context menu in the Next view.
  Command(kCmdNext);
  QApplication::sendEvent(List().viewport(), &e);
  EXPECT_EQ(menus.size(), 1u);
}

}  // namespace
}  // namespace brivo::testing
