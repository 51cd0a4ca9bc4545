// SPDX-License-Identifier: MIT
// The main window watches its log: a change by another program reloads it, a sync tool's
// conflict copy is merged.
#include "app/mainwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <string>
#include <vector>

#include "app/commands.h"
#include "app/loadprogress.h"
#include "app/qt/hooks.h"
#include "app/rows.h"
#include "app/undo.h"
#include "app/viewcommands.h"
#include "core/filecommands.h"
#include "core/log/logwriter.h"
#include "core/log/sharedsave.h"
#include "core/log/syncmerge.h"
#include "core/model/ordering.h"
#include "core/model/session.h"

namespace brivo {

void MainWindow::CreateWatcher() {
  watcher_ = new QFileSystemWatcher(this);
  reloadTimer_ = new QTimer(this);
  reloadTimer_->setSingleShot(true);
  reloadTimer_->setInterval(200);  // a save is several events: take them as one
  connect(reloadTimer_, &QTimer::timeout, this, [this] { ReloadChangedLog(); });
  auto later = [this] { reloadTimer_->start(); };
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, later);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, later);
  WatchLog();
}

void MainWindow::WatchLog() {
  RememberRecent(session_.CurrentFile);
  const QString file = QString::fromStdString(session_.CurrentFile);
  setWindowTitle(file.isEmpty() ? QStringLiteral("Brivo")
                                : QFileInfo(file).fileName() + QStringLiteral(" - Brivo"));
  if (!watcher_) return;
  if (file.isEmpty()) return;
  // A save by rename leaves the old file's watch behind; the folder sees the new one come.
  const QString folder = QFileInfo(file).absolutePath();
  const QStringList watched = watcher_->files() + watcher_->directories();
  for (const QString& path : watched)
    if (path != file && path != folder) watcher_->removePath(path);
  if (!watcher_->files().contains(file) && QFileInfo::exists(file)) watcher_->addPath(file);
  if (!watcher_->directories().contains(folder) && QFileInfo(folder).isDir()) watcher_->addPath(folder);
}

void MainWindow::ReloadChangedLog() {
  WatchLog();
  // A dialog open on an entry holds it: the reload waits until it is closed.
  if (QApplication::activeModalWidget()) {
    reloadTimer_->start(1000);
    return;
  }
  // A conflict copy comes with the sync tool's new version of the log: merged first,
  // against the version both devices had.
  if (MergeSyncCopies()) return;
  Session& s = session_;
  ViewCommands& views = commands_->Views();
  const std::string focusedLine = EntryLineOfRow(s, rows_->FocusedRow());
  const KeptView kept = views.KeepView(rows_->FocusedRow());
  Reloaded reload =
      ReloadIfChanged(s, [this](Session& into, const std::string& path) { return reads_->Read(into, path); });
  if (!reload.reloaded) {
    if (!reload.result.ok()) {
      const std::vector<MessageRequest> boxes = MessageBoxes(reload.result);
      if (!boxes.empty()) ShowStatus(QString::fromStdString(boxes.front().text));
    }
    return;
  }
  // The view stays, built on the new version by the same steps, and so does the focused entry
  // where the new version still holds it.
  ArrangeLoadedLog(s);
  const QString lostView = views.RestoreView(kept, focusedLine);
  commands_->RefreshChart();
  NoteVersionRead(s);
  ShowResult(reload.result);
  const int dropped = undo_->RefitHistory();
  QString said = QStringLiteral("Reloaded: another program changed the log");
  if (!lostView.isEmpty()) said += QStringLiteral("; ") + lostView;
  if (dropped == 1)
    said += QStringLiteral("; 1 undo step no longer applies");
  else if (dropped > 1)
    said += QStringLiteral("; %1 undo steps no longer apply").arg(dropped);
  ShowStatus(said + QLatin1Char('.'));
}

bool MainWindow::MergeSyncCopies() {
  Session& s = session_;
  MergedCopies m = MergeConflictCopies(s);
  if (!m.result.ok()) {
    const std::vector<MessageRequest> boxes = MessageBoxes(m.result);
    if (!boxes.empty()) ShowStatus(QString::fromStdString(boxes.front().text));
  }
  if (!m.written) return false;
  rows_->ResetView();
  ArrangeLoadedLog(s);
  rows_->ShowMarkedEntry();
  commands_->RefreshChart();
  undo_->RefitHistory();
  const QString notice = QString::fromStdString(MergeNotice(m, s.CurrentFile));
  if (!m.edits.empty()) undo_->RecordStep(MergeStep(std::move(m.edits), "Merge of a sync conflict copy"));
  ShowStatus(notice);
  return true;
}

void MainWindow::SyncWithOtherDevices() {
  if (!MergeSyncCopies()) NoteVersionRead(session_);
}

}  // namespace brivo
