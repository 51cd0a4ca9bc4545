// SPDX-License-Identifier: MIT
// A read of the log that takes long shows its progress; Cancel keeps the log in memory, and
// nothing else runs on the session meanwhile.
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/commands.h"
#include "app/listmodel.h"
#include "app/loadprogress.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/reminders.h"
#include "app/uitest.h"
#include "core/file/fileaccess.h"
#include "core/model/session.h"

namespace brivo::testing {
namespace {

class LoadProgressTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The read waits for the test: a disk slow as the test wants it.
    logReadFault = [this](const std::string&) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!go_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return 0;
    };
  }
  void TearDown() override {
    logReadFault = nullptr;
    UiTest::TearDown();
  }

  // Runs during the read, once its dialog shows: what the window's timers, the tray and
  // another instance would do, then the dialog's button (Cancel) when cancel, then lets the
  // read go on.
  void DuringTheRead(bool cancel) {
    Window().Reads().dialogDelayMs = 100;
    go_ = seen_ = false;
    QTimer::singleShot(0, [this, cancel] {
      auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      seen_ = dialog->isVisible() && dialog->objectName() == QStringLiteral("loadProgress");
      EXPECT_TRUE(Window().Reads().Running());
      Window().ReloadChangedLog();
      Window().OpenRequested((TempDir() / "third.txt").string());
      Window().ReminderService()->Check();
      Commands().Run(kCmdAdd);  // the tray's Add
      EXPECT_TRUE(dialogs.empty());
      if (cancel) dialog->findChild<QPushButton*>()->click();
      go_ = true;
    });
  }

  std::atomic<bool> go_{true};
  bool seen_ = false;
};

TEST_F(LoadProgressTest, CancelKeepsTheLogAndNothingRunsMeanwhile) {
  StartWith({"2024-06-01\tSwim\t4\tx", "2024-06-05\tBike\t5\ty"});
  const std::string old = s.CurrentFile;
  const auto other = TempDir() / "other.txt";
  WriteFile(other, "2024-01-01\tOther\t1\r\n");
  WriteFile(TempDir() / "third.txt", "2024-01-02\tThird\t1\r\n");
  // Another program changed the open log too: a reload would take it.
  WriteLog({"2024-06-01\tSwim\t4\tx", "2024-06-05\tBike\t5\ty", "2024-06-07\tRun\t3"});

  DuringTheRead(true);
  Commands().OpenLogFile(other.string());
  EXPECT_TRUE(seen_);
  EXPECT_FALSE(Window().Reads().Running());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(s.CurrentFile, old);
  EXPECT_EQ(s.EntryList.size(), 2u);  // neither opened, nor reloaded
  EXPECT_EQ(Model().rowCount(), 3);
  EXPECT_TRUE(messages.shown.empty());  // a cancelled read says nothing

  // Not cancelled, the read opens the file once it ends.
  DuringTheRead(false);
  Commands().OpenLogFile(other.string());
  EXPECT_TRUE(seen_);
  EXPECT_EQ(s.CurrentFile, other.string());
  EXPECT_EQ(s.EntryList.size(), 1u);
  EXPECT_EQ(Cell(0, 3), "Other");
}

TEST_F(LoadProgressTest, ACancelledReloadKeepsTheLogInMemory) {
  StartWith({"2024-06-01\tSwim\t4\tx"});
  WriteLog({"2024-06-01\tSwim\t4\tx", "2024-06-07\tRun\t3"});
  DuringTheRead(true);
  Window().ReloadChangedLog();
  EXPECT_TRUE(seen_);
  EXPECT_EQ(s.EntryList.size(), 1u);
  EXPECT_TRUE(messages.shown.empty());

  DuringTheRead(false);
  Window().ReloadChangedLog();
  EXPECT_EQ(s.EntryList.size(), 2u);
}

// A read that ends within the wait shows no dialog, and the window takes no event meanwhile:
// a timer due during the read fires after it.
TEST_F(LoadProgressTest, AReadWithinTheWaitShowsNoDialogAndTakesNoEvent) {
  StartWith({"2024-06-01\tSwim\t4\tx"});
  Window().Reads().dialogDelayMs = 5000;
  go_ = false;
  std::thread slowDisk([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    go_ = true;
  });
  bool fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  const auto other = TempDir() / "other.txt";
  WriteFile(other, "2024-01-01\tOther\t1\r\n");
  Commands().OpenLogFile(other.string());
  slowDisk.join();
  EXPECT_FALSE(fired);
  EXPECT_EQ(s.CurrentFile, other.string());
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_NE(w->objectName(), QStringLiteral("loadProgress"));
}

}  // namespace
}  // namespace brivo::testing
