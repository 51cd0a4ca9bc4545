// SPDX-License-Identifier: MIT
#include "app/qt/dialogrunner.h"

#include <QDialog>
#include <QMenu>

namespace brivo {

// Keeps one runner for dialogs and one for menus as function-local statics handed out by
// reference; RunDialog and RunMenu fall back to exec() while theirs is empty.
DialogRunner& dialogRunner() {
  static DialogRunner runner;
  return runner;
}

int RunDialog(QDialog& dialog, int templateId) {
  if (auto& r = dialogRunner()) return r(dialog, templateId);
  return dialog.exec();
}

MenuRunner& menuRunner() {
  static MenuRunner runner;
  return runner;
}

QAction* RunMenu(QMenu& menu, const QPoint& globalPos) {
  if (auto& r = menuRunner()) return r(menu, globalPos);
  return menu.exec(globalPos);
}

}  // namespace brivo
