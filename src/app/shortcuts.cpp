// SPDX-License-Identifier: MIT
// The main window's keys: each command's, and the bar's as a menu bar's.
#include "app/mainwindow.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

#include <functional>

#include "app/commands.h"
#include "app/menus.h"
#include "app/qt/dialogrunner.h"
#include "app/rows.h"

namespace brivo {

// Gives the main window its keyboard handling. Each entry of the shortcut table becomes a hidden
// action that runs its command by id, and a few extra keys stand in for the bar's buttons. Undo
// and Redo that reach the window itself only get a status text.
QList<QKeySequence> MainWindow::KeysOf(int id) {
  QList<QKeySequence> keys;
  for (const CommandKeys& k : CommandShortcuts())
    if (k.id == id)
      for (const char* key : k.keys)
        if (key) keys.append(QKeySequence(QString::fromLatin1(key), QKeySequence::PortableText));
  return keys;
}

void MainWindow::CreateShortcuts() {
  struct Key {
    int id;
    QList<QKeySequence> keys;
  };
  // The actions sit on the window and in no menu; addAction is what makes their keys work.
  // WindowShortcut lets them fire whichever child has the focus.
  for (const CommandKeys& k : CommandShortcuts()) {
    auto* action = new QAction(this);
    action->setShortcuts(KeysOf(k.id));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setData(k.id);
    // Copied out of the loop's entry, since the lambda runs long after the loop has ended.
    const int id = k.id;
    connect(action, &QAction::triggered, this, [this, id] { commands_->Run(id); });
    addAction(action);
  }
  // The bar's buttons, as a menu bar's: Alt+V presses View, Alt+F and F10 open File.
  const struct {
    QKeySequence key;
    std::function<void()> run;
  } barKeys[] = {
      {QKeySequence(Qt::ALT | Qt::Key_V), [this] { commands_->Run(kCmdView); }},
      {QKeySequence(Qt::ALT | Qt::Key_F), [this] { ShowFileMenu(); }},
      {QKeySequence(Qt::Key_F10), [this] { ShowFileMenu(); }},
  };
  for (const auto& k : barKeys) {
    auto* action = new QAction(this);
    action->setShortcut(k.key);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, k.run);
    addAction(action);
  }
}

void MainWindow::ShowFileMenu() {
  if (!fileMenu_ || !fileButton_) return;
  // Where the button itself opens it: under the bar, or above it at the screen's foot.
  const QPoint below = fileButton_->mapToGlobal(QPoint(0, fileButton_->height()));
  const QScreen* on = fileButton_->screen();
  // The menu is not shown yet, so its size hint stands for its height. With a screen bottom of
  // 1040, a bar ending at 900 and a menu 200 high, 1100 is past the foot and the menu opens above.
  const int height = fileMenu_->sizeHint().height();
  QPoint at = below;
  if (on && below.y() + height > on->availableGeometry().bottom())
    at = fileButton_->mapToGlobal(QPoint(0, -height));
  fileButton_->setDown(true);
  RunMenu(*fileMenu_, at);
  fileButton_->setDown(false);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  const bool undo = event->matches(QKeySequence::Undo);
  // Ctrl+Y is tested by itself because the platform's Redo keys do not include it everywhere.
  if (undo || event->matches(QKeySequence::Redo) ||
      (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_Y)) {
    rows_->NothingDone(undo ? QStringLiteral("Undo: nothing to undo.")
                            : QStringLiteral("Redo: nothing to redo."));
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace brivo
