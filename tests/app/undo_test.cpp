// SPDX-License-Identifier: MIT
// Undo and Redo in the window: the menus name the change, the keys work from the list, an
// undo in a view returns to all entries with the entry selected, another file clears it.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <string>
#include <vector>

#include "app/askedboxes.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/rows.h"
#include "app/uitest.h"
#include "app/undo.h"
#include "core/model/session.h"
#include "core/rules/matching.h"

namespace brivo::testing {
namespace {

const std::vector<std::string> kLog = {"2024-06-01\tDentist\t4\tHealth", "2024-06-05\tSwim\t5\tsport",
                                       "2024-06-09\tRun\t6\tsport", "2024-06-12\tGym\t0\tsport"};

class UndoTest : public UiTest {
 protected:
  std::string Log() { return ReadFile(LogPath()); }
  std::vector<std::string> Texts(QMenu* menu) {
    std::vector<std::string> texts;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) break;
      texts.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (grey)"));
    }
    return texts;
  }
  void Key(int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(&List(), static_cast<Qt::Key>(key), modifiers);
  }
};

TEST_F(UndoTest, MenusNameTheChangeAndTheKeysWorkFromTheList) {
  StartWith(kLog);
  Window().activateWindow();
  QApplication::setActiveWindow(&Window());
  const std::string before = Log();
  EXPECT_EQ(Texts(Window().EditMenu()), (std::vector<std::string>{"Undo (grey)", "Redo (grey)"}));

  Focus(0);
  messages.answers = {MsgResult::Ok};
  Key(Qt::Key_Delete, Qt::NoModifier);
  const std::string deleted = Log();
  ASSERT_NE(deleted, before);
  EXPECT_EQ(Texts(Window().EditMenu()), (std::vector<std::string>{"Undo Delete 'Dentist'", "Redo (grey)"}));
  EXPECT_EQ(Texts(Window().FileMenu()), Texts(Window().EditMenu()));

  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Log(), before);
  EXPECT_EQ(Cell(Focused(), 3), "Dentist");  // the entry put back is selected
  EXPECT_EQ(Texts(Window().EditMenu()), (std::vector<std::string>{"Undo (grey)", "Redo Delete 'Dentist'"}));

  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Log(), deleted);
  Key(Qt::Key_Z, Qt::ControlModifier);
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Log(), deleted);
  EXPECT_EQ(Focused(), 3);  // the end row: the entry is gone again
}

TEST_F(UndoTest, UndoInAViewReturnsToAllEntriesWithTheEntrySelected) {
  StartWith(kLog);
  const std::string before = Log();
  FilterCriteria c;
  c.tag = s.TagMap.at("sport");
  BuildView(s, c, false);
  Rows().ShowRows(static_cast<int>(s.ViewIndex.size()));
  Focus(1);  // Run
  messages.answers = {MsgResult::Ok};
  Command(kCmdDel);
  ASSERT_NE(s.ViewMode, ViewKind::All);  // the view stays after the delete
  Undo().UndoLast();
  EXPECT_EQ(Log(), before);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(Model().rowCount(), 5);
  EXPECT_EQ(Cell(Focused(), 3), "Run");
}

TEST_F(UndoTest, AnAddIsUndoneAndTheHistoryEndsWithItsFile) {
  StartWith(kLog);
  const std::string before = Log();
  Command(kCmdPaste);  // nothing on the clipboard: no change, no step
  EXPECT_FALSE(Undo().UndoAction()->isEnabled());
  services.clipboardText = []() -> std::optional<std::string> { return "2024-06-07\tPasted\t3\tsport"; };
  Command(kCmdPaste);
  EXPECT_EQ(Undo().UndoAction()->text().toStdString(), "Undo Paste 'Pasted'");
  Undo().UndoLast();
  EXPECT_EQ(Log(), before);
  EXPECT_EQ(Focused(), 4);  // the end row: the entry undone is gone
  EXPECT_TRUE(Undo().RedoAction()->isEnabled());
  Undo().ClearHistory();
  EXPECT_FALSE(Undo().RedoAction()->isEnabled());
  EXPECT_EQ(Undo().RedoAction()->text().toStdString(), "Redo");
}

}  // namespace
}  // namespace brivo::testing
