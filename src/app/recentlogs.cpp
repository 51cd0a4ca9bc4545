// SPDX-License-Identifier: MIT
// The recent logs of the settings, for File, Open Recent.
#include "app/mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStringList>

#include <string>

#include "app/commands.h"
#include "app/qt/fileprompt.h"
#include "core/base/platform.h"
#include "core/model/session.h"
#include "core/settings.h"

namespace brivo {

namespace {

// Keeps the recently opened logs in one settings string, their paths joined by newlines with the
// newest first, and turns them into menu entries. The string is read afresh for each remembered
// path and each filling of the menu, so no second list has to be kept in step.
constexpr int kRecentCount = 6;

QStringList SavedRecentFiles(const Platform* p) {
  if (!p) return {};
  const RegValue v = LoadWindowValue(*p, kRecentFiles);
  if (v.kind != RegValue::Kind::String) return {};
  return QString::fromStdString(v.text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

void MainWindow::RememberRecent(const std::string& path) {
  if (path.empty()) return;
  QStringList files = SavedRecentFiles(session_.platform);
  const QString file = QString::fromStdString(path);
  if (!files.isEmpty() && files.front() == file) return;  // written already
  // Taking the path out before putting it in front moves a known log instead of listing it twice:
  // A, B, C with C opened becomes C, A, B.
  files.removeAll(file);
  files.prepend(file);
  while (files.size() > kRecentCount) files.removeLast();
  if (!session_.platform) return;
  SaveWindowValues(
      *session_.platform,
      {{kRecentFiles, {RegValue::Kind::String, 0, files.join(QLatin1Char('\n')).toStdString()}}});
}

void MainWindow::FillRecentMenu(QMenu* menu) {
  menu->clear();
  int n = 0;
  for (const QString& file : SavedRecentFiles(session_.platform)) {
    // Skipped before n counts, so the numbers in the menu stay 1, 2, 3 without a gap.
    if (SameFile(file.toStdString(), session_.CurrentFile)) continue;  // the one open
    const QFileInfo info(file);
    QAction* action =
        menu->addAction(QStringLiteral("&%1 %2  (%3)")
                            .arg(++n)
                            .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath())));
    action->setData(file);
    const std::string path = file.toStdString();
    connect(action, &QAction::triggered, this, [this, path] { commands_->OpenLogFile(path); });
  }
  if (n == 0) menu->addAction(QStringLiteral("No other log yet"))->setEnabled(false);
}

}  // namespace brivo
