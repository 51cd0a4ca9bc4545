// SPDX-License-Identifier: MIT
#include "app/loadprogress.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <future>

#include "core/log/logreader.h"
#include "core/model/session.h"

namespace brivo {

namespace {

// What the reading thread tells the window's thread.
struct ReadState {
  std::atomic<std::uint64_t> done{0}, total{0};
  std::atomic<bool> cancel{false};
};

// Stays open until the read has stopped: Cancel, Esc and the close button only ask for it.
class ReadDialog : public QProgressDialog {
 public:
  using QProgressDialog::QProgressDialog;
  void reject() override { emit canceled(); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    emit canceled();
  }
};

QString Megabytes(std::uint64_t bytes) { return QString::number(static_cast<double>(bytes) / 1e6, 'f', 1); }

// The dialog until the read ends; the window's thread runs only it meanwhile.
void ShowUntilRead(std::future<Result>& read, ReadState& state, const std::string& path, QWidget& window) {
  const QString name = QFileInfo(QString::fromStdString(path)).fileName();
  QWidget* parent = window.isVisible() ? &window : nullptr;
  ReadDialog dialog(QStringLiteral("Reading %1...").arg(name), QStringLiteral("Cancel"), 0, 1000, parent);
  dialog.setObjectName(QStringLiteral("loadProgress"));
  dialog.setWindowTitle(QStringLiteral("Opening the log - Brivo"));
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setMinimumDuration(0);
  dialog.setMinimumWidth(dialog.fontMetrics().averageCharWidth() * 48);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  QObject::disconnect(&dialog, &QProgressDialog::canceled, &dialog, &QProgressDialog::cancel);
  QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
    state.cancel = true;
    dialog.setLabelText(QStringLiteral("Stopping..."));
    if (auto* button = dialog.findChild<QPushButton*>()) button->setEnabled(false);
  });
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(50);
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (read.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      loop.quit();
      return;
    }
    const std::uint64_t total = state.total, done = state.done;
    if (total > 0 && !state.cancel) {
      dialog.setValue(static_cast<int>(done * 1000 / total));
      dialog.setLabelText(
          done < total
              ? QStringLiteral("Reading %1...\n%2 of %3 MB").arg(name, Megabytes(done), Megabytes(total))
              : QStringLiteral("Reading %1...\n%2 MB read, putting the lines in order")
                    .arg(name, Megabytes(total)));
    }
  });
  tick.start();
  dialog.show();
  loop.exec();
}

}  // namespace

Result ProgressReads::Read(Session& into, const std::string& path) {
  ReadState state;
  running_ = true;
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{running_};
  std::future<Result> read = std::async(std::launch::async, [&] {
    return LoadLogFile(into, path, [&state](std::uint64_t done, std::uint64_t total) {
      state.done = done;
      state.total = total;
      return !state.cancel;
    });
  });
  // Most reads end well within the wait, the window's thread taking no event meanwhile, as
  // for any short command.
  if (read.wait_for(std::chrono::milliseconds(dialogDelayMs)) != std::future_status::ready)
    ShowUntilRead(read, state, path, window_);
  // The loop also ends when the program quits: then the read stops too.
  if (read.wait_for(std::chrono::seconds(0)) != std::future_status::ready) state.cancel = true;
  Result result = read.get();
  // A read that ended just as Cancel was pressed is cancelled all the same.
  if (state.cancel && result) return Result::Cancelled(path);
  return result;
}

Result ProgressReads::Open(Session& s, const std::string& path) {
  Session read;
  read.file.lockWaitMs = s.file.lockWaitMs;
  Result result = Read(read, path);
  if (result) TakeReadLog(s, std::move(read));
  return result;
}

}  // namespace brivo
