// SPDX-License-Identifier: MIT
// The main window's clock: the rows in sight follow the time of day.
#include "app/mainwindow.h"

#include <QEvent>
#include <QTime>
#include <QTimer>

#include "app/mainlist.h"
#include "core/model/session.h"

namespace brivo {

void MainWindow::CreateClock() {
  minuteTimer_ = new QTimer(this);
  minuteTimer_->setObjectName(QStringLiteral("minuteTimer"));
  minuteTimer_->setSingleShot(true);
  // Qt rounds a coarse timer of a minute to the nearest second: the refresh could come
  // half a second early, or leave "[39m]" showing half a second too long.
  minuteTimer_->setTimerType(Qt::PreciseTimer);
  connect(minuteTimer_, &QTimer::timeout, this, [this] { RefreshNow(); });
  RefreshNow();
}

void MainWindow::RefreshNow() {
  session_.RefreshToday();
  list_->viewport()->update();
  // Just after the next full minute, when "[39m]" becomes "[40m]".
  const int intoMinute = QTime::currentTime().msecsSinceStartOfDay() % 60000;
  minuteTimer_->start(60000 - intoMinute + 100);
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && minuteTimer_) RefreshNow();
  return QMainWindow::event(event);
}

}  // namespace brivo
