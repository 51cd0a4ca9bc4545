/*
 * Keeps one runner for the whole process and hands it each dialog, falling back to exec().
 */
#include "platform/qt/dialogrunner.h"

#include <QDialog>

namespace brivo {

DialogRunner& dialogRunner() {
  static DialogRunner runner;
  return runner;
}

int RunDialog(QDialog& dialog, int templateId) {
  if (auto& r = dialogRunner()) return r(dialog, templateId);
  return dialog.exec();
}

}  // namespace brivo
