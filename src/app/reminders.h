// SPDX-License-Identifier: MIT
// The window's reminders: a desktop notification for each tag that comes due (once a tag
// and day, as brivo-cli's), and the tray icon with the number of tags due.
#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

class QCloseEvent;
class QDBusPendingCallWatcher;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace brivo {

class MainList;
class WindowCommands;
class WindowHost;
struct Reminder;
struct Session;

class Reminders : public QObject {
  Q_OBJECT
 public:
  // Watches the window's list for changes; checks once the list is first painted, then
  // every minute and after every change.
  Reminders(WindowHost& host, Session& s, MainList& list, WindowCommands& commands);
  ~Reminders() override;

  // Tells of every tag due (by the Notify options) not yet told today, and updates the tray.
  void Check();
  // A close of the window by the user while it may stay in the tray: hides the window
  // instead and returns true. Closes by the program (Exit, the tray's Quit) go on.
  bool KeepInTray(QCloseEvent& event);
  // The window raised on the Next view with the tag named `name` focused.
  void ShowTag(const std::string& name);
  // The tray icon; nullptr where the desktop has no tray.
  QSystemTrayIcon* Tray() const { return tray_; }
  // Tags due as the tray counts them.
  int DueCount() const { return dueCount_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void OnActionInvoked(uint id, const QString& action);

 private:
  void CreateTray();
  void UpdateTray();
  void Send(const Reminder& r);
  // The tray's balloons, one after another: a new one would replace the one showing.
  void ShowInTray(const QString& summary, const QString& body, const std::string& name);
  void ShowNextBalloon();
  bool ConnectBus();
  void Quit();

  WindowHost& host_;
  QWidget* window_;
  Session& session_;
  WindowCommands& commands_;
  QTimer* minute_ = nullptr;
  QTimer* changed_ = nullptr;
  QTimer* first_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  std::unique_ptr<QMenu> trayMenu_;
  QString busName_;  // the private connection's; empty until connected
  bool busTried_ = false;
  std::map<uint, std::string> shown_;  // notification id -> tag name
  struct Balloon {
    QString summary, body;
    std::string name;
  };
  std::deque<Balloon> balloons_;  // waiting for the one showing
  QTimer* balloonTimer_ = nullptr;
  std::string lastTrayMessage_;  // the tag of the balloon showing
  int triedDay_ = 0;
  std::set<std::string> tried_;  // told today through nothing that worked: not again this run
  int dueCount_ = 0;
};

}  // namespace brivo
