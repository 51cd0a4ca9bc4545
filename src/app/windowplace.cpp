// SPDX-License-Identifier: MIT
// The main window's size and place: from the last run, kept within the screen.
#include "app/mainwindow.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <utility>

#include "core/base/platform.h"
#include "core/model/session.h"
#include "core/settings.h"

namespace brivo {

namespace {

constexpr QSize kDefaultSize(480, 640);
constexpr QSize kFrameAllowance(8, 40);  // a window manager's borders and title bar

std::optional<QRect> SavedWindowPlace(const Platform* p) {
  if (!p) return std::nullopt;
  const RegValue v = LoadWindowValue(*p, kWindowPlace);
  if (v.kind != RegValue::Kind::String) return std::nullopt;
  const QStringList parts = QString::fromStdString(v.text).split(QLatin1Char(' '));
  if (parts.size() != 4) return std::nullopt;
  int n[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    n[i] = parts[i].toInt(&ok);
    if (!ok) return std::nullopt;
  }
  if (n[2] <= 0 || n[3] <= 0) return std::nullopt;
  return QRect(n[0], n[1], n[2], n[3]);
}

bool SavedMaximized(const Platform* p) {
  if (!p) return false;
  const RegValue v = LoadWindowValue(*p, kWindowMaximized);
  return v.kind == RegValue::Kind::Number && v.number == 1;
}

void SaveWindowPlace(const Platform* p, const QRect& place, bool maximized) {
  if (!p) return;
  RegValue flag{RegValue::Kind::Number, maximized ? 1u : 0u, {}};
  RegValue text{RegValue::Kind::String, 0,
                QStringLiteral("%1 %2 %3 %4")
                    .arg(place.x())
                    .arg(place.y())
                    .arg(place.width())
                    .arg(place.height())
                    .toStdString()};
  SaveWindowValues(*p, {{kWindowMaximized, std::move(flag)}, {kWindowPlace, std::move(text)}});
}

}  // namespace

QRect FitWindowPlace(const std::optional<QRect>& saved, const QRect& screenRoom) {
  // Room for the frame the window manager adds: the bar with every command must stay
  // reachable, at any scale.
  const QRect room = screenRoom.adjusted(0, 0, -kFrameAllowance.width(), -kFrameAllowance.height());
  const QSize size = (saved ? saved->size() : kDefaultSize).boundedTo(room.size()).expandedTo(QSize(1, 1));
  if (!saved) return QRect(room.topLeft(), size);
  QPoint at = saved->topLeft();
  at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
  at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
  return QRect(at, size);
}

void MainWindow::PlaceWindow() {
  std::optional<QRect> saved = SavedWindowPlace(session_.platform);
  // The screen the window was on; a place on no screen any more is forgotten.
  QScreen* on = saved ? QGuiApplication::screenAt(saved->center()) : nullptr;
  if (!on) {
    if (saved) saved->moveTopLeft(QPoint(INT_MIN / 2, INT_MIN / 2));
    on = screen() ? screen() : QGuiApplication::primaryScreen();
  }
  if (!on) {
    resize(saved ? saved->size() : kDefaultSize);
    return;
  }
  const QRect place = FitWindowPlace(saved, on->availableGeometry());
  resize(place.size());
  if (saved) move(place.topLeft());  // else the window manager places it
  if (saved && SavedMaximized(session_.platform)) setWindowState(windowState() | Qt::WindowMaximized);
}

// Maximised: the place it returns to, and that it was maximised.
void MainWindow::SavePlace() {
  const bool maximized = windowState() & Qt::WindowMaximized;
  if (windowState() == Qt::WindowNoState)
    SaveWindowPlace(session_.platform, QRect(pos(), size()), false);
  else if (maximized && windowState() == Qt::WindowMaximized)
    SaveWindowPlace(session_.platform, normalGeometry(), true);
}

}  // namespace brivo
