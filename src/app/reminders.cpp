// SPDX-License-Identifier: MIT
#include "app/reminders.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include <vector>

#include "app/appicon.h"
#include "app/commands.h"
#include "app/loadprogress.h"
#include "app/mainlist.h"
#include "app/menus.h"
#include "app/viewcommands.h"
#include "app/windowhost.h"
#include "core/model/session.h"
#include "core/reminders.h"

namespace brivo {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The program's icon with the number of tags due in a red disc at its corner.
QIcon CountedIcon(int count) {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64}) {
    QPixmap pixmap = AppIcon().pixmap(size, size);
    if (count > 0) {
      QPainter p(&pixmap);
      p.setRenderHint(QPainter::Antialiasing);
      const int disc = size * 5 / 8;
      const QRect at(size - disc, size - disc, disc, disc);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(200, 30, 30));
      p.drawEllipse(at);
      QFont font = p.font();
      font.setBold(true);
      font.setPixelSize(std::max(6, disc * 3 / 4));
      p.setFont(font);
      p.setPen(Qt::white);
      p.drawText(at, Qt::AlignCenter, count > 9 ? QStringLiteral("9+") : QString::number(count));
    }
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

Reminders::Reminders(WindowHost& host, Session& s, MainList& list, WindowCommands& commands)
    : QObject(host.Window()), host_(host), window_(host.Window()), session_(s), commands_(commands) {
  minute_ = new QTimer(this);
  minute_->setInterval(60000);
  connect(minute_, &QTimer::timeout, this, &Reminders::Check);
  minute_->start();
  // A change of entries, a reload, an Open or new options all end by refilling the list:
  // one check once the list is quiet.
  changed_ = new QTimer(this);
  changed_->setSingleShot(true);
  changed_->setInterval(300);
  connect(changed_, &QTimer::timeout, this, &Reminders::Check);
  if (QAbstractItemModel* model = list.model())
    connect(model, &QAbstractItemModel::dataChanged, changed_, [this] { changed_->start(); });
  CreateTray();
  // The first look waits for the list's first paint (or a second, for a window not shown):
  // the user sees the log before anything is worked out for the reminders.
  first_ = new QTimer(this);
  first_->setSingleShot(true);
  connect(first_, &QTimer::timeout, this, &Reminders::Check);
  first_->start(1000);
  list.viewport()->installEventFilter(this);
}

// Long enough for the frames that follow the first to be drawn before the work.
constexpr int kAfterFirstPaintMs = 200;

bool Reminders::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && first_->isActive()) {
    watched->removeEventFilter(this);
    first_->start(kAfterFirstPaintMs);
  }
  return QObject::eventFilter(watched, event);
}

Reminders::~Reminders() {
  if (!busName_.isEmpty()) QDBusConnection::disconnectFromBus(busName_);
}

void Reminders::CreateTray() {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  tray_ = new QSystemTrayIcon(CountedIcon(0), this);
  tray_->setObjectName(QStringLiteral("trayIcon"));
  trayMenu_ = std::make_unique<QMenu>();
  auto raised = [this](int id) {
    return [this, id] {
      host_.Raise();
      // After the tray's menu has closed: a command may open a dialog.
      if (id)
        QTimer::singleShot(0, window_, [this, id] {
          // Add from the tray adds, whatever the window shows: the Next view takes none.
          if (id == kCmdAdd && IsNextView(session_.ViewMode)) commands_.Run(kCmdHome);
          commands_.Run(id);
        });
    };
  };
  trayMenu_->addAction(QStringLiteral("&Show"), this, raised(0));
  trayMenu_->addAction(QStringLiteral("&Next"), this, raised(kCmdNext));
  trayMenu_->addAction(QStringLiteral("&Add"), this, raised(kCmdAdd));
  trayMenu_->addSeparator();
  trayMenu_->addAction(QStringLiteral("&Quit"), this, [this] { Quit(); });
  tray_->setContextMenu(trayMenu_.get());
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why != QSystemTrayIcon::Trigger) return;
    if (window_->isVisible() && window_->isActiveWindow())
      window_->hide();
    else
      host_.Raise();
  });
  connect(tray_, &QSystemTrayIcon::messageClicked, this, [this] { ShowTag(lastTrayMessage_); });
  tray_->show();
}

void Reminders::UpdateTray() {
  if (!tray_) return;
  tray_->setIcon(CountedIcon(dueCount_));
  tray_->setToolTip(dueCount_ == 0   ? QStringLiteral("Brivo: nothing due")
                    : dueCount_ == 1 ? QStringLiteral("Brivo: 1 tag due")
                                     : QStringLiteral("Brivo: %1 tags due").arg(dueCount_));
}

void Reminders::Check() {
  if (host_.Reads().Running()) return;  // the list that follows the read asks again
  first_->stop();
  Session& s = session_;
  s.RefreshToday();
  const Options& o = s.options;
  const std::vector<Reminder> due = DueReminders(s, o.NotifyWithin);
  dueCount_ = 0;
  for (const Reminder& r : due)
    if (r.daysLate >= 0) ++dueCount_;
  UpdateTray();
  if (o.Notify == 0 || due.empty()) return;
  if (triedDay_ != s.Today) {
    triedDay_ = s.Today;
    tried_.clear();
  }
  std::vector<std::string> candidates;
  for (const Reminder& r : due)
    if (!tried_.count(r.name)) candidates.push_back(r.name);
  if (candidates.empty()) return;
  // Claimed under the record's lock: brivo-cli's timer looking at the same moment tells
  // none of them again.
  const Claimed claimed = ClaimReminders(NotifiedRecordPath(), s.Today, candidates);
  tried_.insert(candidates.begin(), candidates.end());
  const std::set<std::string> mine(claimed.names.begin(), claimed.names.end());
  std::vector<Reminder> untold;
  for (const Reminder& r : due)
    if (mine.count(r.name)) untold.push_back(r);
  for (const Reminder& n : NotificationsOf(s, std::move(untold))) Send(n);
}

bool Reminders::ConnectBus() {
  if (!busName_.isEmpty()) return true;
  if (busTried_) return false;
  busTried_ = true;
  // A connection of its own, going with the window, to the session bus the environment
  // names now: the library's own session bus keeps the first address it read.
  // Named by this object: the destructor gives the name back.
  const QString name = QStringLiteral("brivo-reminders-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  QDBusConnection bus = address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)
                                          : QDBusConnection::connectToBus(address, name);
  if (!bus.isConnected()) {
    QDBusConnection::disconnectFromBus(name);
    return false;
  }
  busName_ = name;
  bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
              SLOT(OnActionInvoked(uint, QString)));
  return true;
}

void Reminders::Send(const Reminder& r) {
  const QString summary = QString::fromStdString(r.summary);
  const QString body = QString::fromStdString(r.body);
  const std::string name = r.name;
  auto fallBack = [this, summary, body, name] { ShowInTray(summary, body, name); };
  if (!ConnectBus()) return fallBack();
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("brivo"));
  call << QStringLiteral("Brivo") << uint(0) << QStringLiteral("brivo") << summary << body
       << QStringList{QStringLiteral("default"), QStringLiteral("Show")} << hints << -1;
  // Never waiting on the desktop in the window's thread: the answer comes as an event.
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection(busName_).asyncCall(call, 10000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, name, fallBack] {
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError())
      fallBack();
    else
      shown_[reply.value()] = name;
  });
}

constexpr int kBalloonMs = 8000;

void Reminders::ShowInTray(const QString& summary, const QString& body, const std::string& name) {
  if (!tray_) return;
  balloons_.push_back({summary, body, name});
  if (!balloonTimer_) {
    balloonTimer_ = new QTimer(this);
    balloonTimer_->setSingleShot(true);
    connect(balloonTimer_, &QTimer::timeout, this, &Reminders::ShowNextBalloon);
  }
  if (!balloonTimer_->isActive()) ShowNextBalloon();
}

void Reminders::ShowNextBalloon() {
  if (balloons_.empty()) return;
  const Balloon b = balloons_.front();
  balloons_.pop_front();
  lastTrayMessage_ = b.name;
  tray_->showMessage(b.summary, b.body, QSystemTrayIcon::Information, kBalloonMs);
  balloonTimer_->start(kBalloonMs + 500);
}

void Reminders::OnActionInvoked(uint id, const QString& action) {
  const auto it = shown_.find(id);
  if (it == shown_.end()) return;  // another program's notification
  if (action == QLatin1String("default") || action.isEmpty()) ShowTag(it->second);
}

void Reminders::ShowTag(const std::string& name) {
  host_.Raise();
  // A dialog or menu open holds the view: the window comes up as it is.
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
  const Session& s = session_;
  const auto it = s.TagMap.find(name);
  commands_.Views().OpenNextView(it == s.TagMap.end() ? 0 : it->second);
}

bool Reminders::KeepInTray(QCloseEvent& event) {
  if (!event.spontaneous() || !tray_ || !tray_->isVisible() || session_.options.CloseToTray == 0)
    return false;
  event.ignore();
  window_->hide();
  return true;
}

void Reminders::Quit() {
  if (host_.Reads().Running()) return;
  // Exit's own path: a failed save is tried again and a lost change asked about.
  if (window_->close()) QCoreApplication::quit();
}

}  // namespace brivo
