// SPDX-License-Identifier: MIT
// The window's reminders on a real session bus: a dbus-daemon of the test's own with
// python3-dbusmock's notification server, whose log of calls the test reads. The tray's
// tests need a desktop with a tray (tests/app/tray_run starts one on Xvfb); elsewhere
// they are skipped.

#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/qt/services.h"
#include "app/reminders.h"
#include "app/uitest.h"
#include "core/model/session.h"

namespace brivo {
namespace {

using testing::UiTest;

// Today is 2024-06-19 (the fixture's clock).
const std::vector<std::string> kDueLog = {
    "2024-05-01\tFuel\t30\tfuel", "2024-05-15\tFuel\t30\tfuel",  // every 14 days: overdue by 6
    "2024-06-17\tTea\t0\ttea",    "2024-06-18\tTea\t0\ttea",     // every day: due today
    "2024-06-01\tSpa\t0\tspa",                                   // once: never due
};

class RemindersTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    bus_.setProgram(QStringLiteral("dbus-daemon"));
    bus_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                       QStringLiteral("--print-address=1")});
    bus_.start();
    ASSERT_TRUE(bus_.waitForStarted(10000)) << "dbus-daemon";
    ASSERT_TRUE(bus_.waitForReadyRead(10000));
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    ASSERT_FALSE(address_.isEmpty());
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8().constData(), 1);

    calls_ = (TempDir() / "notify-calls.log").string();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    server_.setProcessEnvironment(env);
    server_.setProgram(QStringLiteral("/usr/bin/python3"));
    server_.setArguments({QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                          QStringLiteral("notification_daemon"), QStringLiteral("-l"),
                          QString::fromStdString(calls_)});
    server_.start();
    ASSERT_TRUE(server_.waitForStarted(10000)) << "python3-dbusmock";
    QDBusConnection observer = Observer();
    ASSERT_TRUE(observer.isConnected());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return observer.interface()
              ->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"))
              .value();
        },
        15000));
  }

  void TearDown() override {
    UiTest::TearDown();  // the window and its connection first
    QDBusConnection::disconnectFromBus(QStringLiteral("reminders-test"));
    for (QProcess* p : {&server_, &bus_}) {
      p->terminate();
      if (!p->waitForFinished(5000)) p->kill();
      p->waitForFinished(5000);
    }
  }

  QDBusConnection Observer() {
    return QDBusConnection::connectToBus(address_, QStringLiteral("reminders-test"));
  }

  // The Notify calls the server had, each as its log line.
  std::vector<std::string> Notified() {
    std::vector<std::string> out;
    std::ifstream in(calls_);
    for (std::string line; std::getline(in, line);)
      if (line.find(" Notify ") != std::string::npos) out.push_back(line);
    return out;
  }

  // What the desktop sends when the user clicks notification id.
  void Click(uint id, const QString& action = QStringLiteral("default")) {
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
    request << QStringLiteral("org.freedesktop.Notifications") << QStringLiteral("ActionInvoked")
            << QStringLiteral("us")
            << QVariantList{QVariant::fromValue(QDBusVariant(id)), QVariant::fromValue(QDBusVariant(action))};
    const QDBusMessage reply = Observer().call(request);
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
  }

  // The tag of the focused Next row, by name.
  std::string FocusedTag() {
    const int row = Focused();
    if (!IsNextView(s.ViewMode) || row < 0 || static_cast<std::size_t>(row) >= s.NextList.size()) return {};
    return s.TagNames[static_cast<std::size_t>(s.NextList[static_cast<std::size_t>(row)].tag)];
  }

  QProcess bus_;
  QProcess server_;
  QString address_;
  std::string calls_;
};

TEST_F(RemindersTest, OneNotificationPerDueTagAndDayAndTheDefaultActionShowsIt) {
  StartWith(kDueLog);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Notified().size() == std::size_t{2}; }, 10000));
  const std::vector<std::string> calls = Notified();
  EXPECT_NE(
      calls[0].find("\"Brivo\" 0 \"brivo\" \"fuel is overdue by 21 days\" \"Due 2024-05-29, the last on "
                    "2024-05-15; every 14 days on average.\" [\"default\", \"Show\"]"),
      std::string::npos)
      << calls[0];
  EXPECT_NE(calls[1].find("\"tea is due today\""), std::string::npos) << calls[1];
  EXPECT_EQ(s.ViewMode, ViewKind::All);

  // The server numbers them from 1 in the order they came: tea is 2.
  QTest::qWait(200);  // the answers, with the numbers, reach the window
  Click(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.ViewMode == ViewKind::Next; }, 5000));
  EXPECT_EQ(FocusedTag(), "tea");
  // Another program's notification, or a button of ours that is not the default: nothing.
  Command(kCmdHome);
  Click(7);
  Click(1, QStringLiteral("close"));
  QTest::qWait(300);
  EXPECT_EQ(s.ViewMode, ViewKind::All);

  // The same day again, in a new run: the record in the state folder says it was told.
  Restart();
  QTest::qWait(1500);
  EXPECT_EQ(Notified().size(), 2u);
}

TEST_F(RemindersTest, AChangeThatMakesATagDueTellsOfIt) {
  StartWith({"2024-06-01\tRun\t0\tsport"});
  QTest::qWait(1500);
  EXPECT_TRUE(Notified().empty());
  // Every 9 days, the last 9 days ago: due today.
  services.clipboardText = [] { return std::optional<std::string>("2024-06-10\tRun\t0\tsport"); };
  Command(kCmdPaste);
  ASSERT_EQ(s.EntryList.size(), 2u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Notified().size() == std::size_t{1}; }, 10000));
  EXPECT_NE(Notified()[0].find("\"sport is due today\""), std::string::npos);
  // Options that look ahead tell of more, and nothing twice.
  s.options.NotifyWithin = 30;
  Window().ReminderService()->Check();
  QTest::qWait(300);
  EXPECT_EQ(Notified().size(), 1u);
}

TEST_F(RemindersTest, NotifyOffSendsNothing) {
  FillKey(LogPath().string());
  key.values["Notify"].number = 0;
  WriteLog(kDueLog);
  Start();
  QTest::qWait(1500);  // past the first look
  EXPECT_TRUE(Notified().empty());
}

// The tray, on a desktop that has one.
class TrayTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "no system tray here";
  }
  QSystemTrayIcon& Tray() {
    QSystemTrayIcon* tray = Window().ReminderService()->Tray();
    EXPECT_NE(tray, nullptr);
    return *tray;
  }
  // Closes the window as its title bar's close button does: through the window manager
  // (Alt+F4 in openbox), which asks the program to close it. Again while the window stays:
  // on a busy machine the key can come before the manager has made it the active one.
  static void CloseByWindowManager(QWidget& w) {
    for (int tries = 0; tries < 5; ++tries) {
      QProcess::execute(
          QStringLiteral("xdotool"),
          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(w.winId()),
           QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")});
      if (QTest::qWaitFor([&] { return !w.isVisible(); }, 2000)) return;
    }
  }
  QAction* TrayAction(const char* text) {
    for (QAction* a : Tray().contextMenu()->actions())
      if (a->text().remove(QLatin1Char('&')) == QLatin1String(text)) return a;
    ADD_FAILURE() << text;
    return nullptr;
  }
};

TEST_F(TrayTest, IconCountsTheDueTagsAndItsMenuWorks) {
  StartWith(kDueLog);
  ASSERT_TRUE(Tray().isVisible());
  // Counted once the window has shown the list.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Tray().toolTip() == QStringLiteral("Brivo: 2 tags due"); }, 5000));
  QStringList texts;
  for (QAction* a : Tray().contextMenu()->actions())
    if (!a->isSeparator()) texts << a->text().remove(QLatin1Char('&'));
  EXPECT_EQ(texts, (QStringList{"Show", "Next", "Add", "Quit"}));
  TrayAction("Next")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.ViewMode == ViewKind::Next; }, 5000));
  EXPECT_TRUE(Window().isVisible());
  // Add opens the entry editor, from the Next view too.
  bool editor = false;
  OnDialog(kTemplateEntry, [&editor](QDialog&) {
    editor = true;
    return false;
  });
  TrayAction("Add")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor; }, 5000));
}

TEST_F(TrayTest, ClosingKeepsBrivoInTheTrayOnlyWhenChosen) {
  StartWith(kDueLog);
  MainWindow& w = Window();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }, 5000));
  // The default: closing the window closes it, as before (and the close keeps its place).
  key.values.erase("WindowPlace");
  CloseByWindowManager(w);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 5000));
  EXPECT_EQ(key.values.count("WindowPlace"), 1u);
  w.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.windowHandle()->isExposed(); }, 5000));
  key.values.erase("WindowPlace");
  s.options.CloseToTray = 1;
  CloseByWindowManager(w);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 5000));
  EXPECT_EQ(key.values.count("WindowPlace"), 0u);  // hidden, not closed
  TrayAction("Show")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.isVisible(); }, 5000));
  // Exit closes whatever the option.
  Command(kCmdExit);
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace brivo
