// SPDX-License-Identifier: MIT
// Brivo: one window, one instance per user.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <string_view>

#include "app/appicon.h"
#include "app/mainwindow.h"
#include "app/qt/filedialog.h"
#include "app/qt/hooks.h"
#include "app/qt/singleinstance.h"
#include "core/model/session.h"
#include "core/settings.h"

namespace {

constexpr const char* kUsage =
    "Usage: brivo [--help] [--version] [FILE]\n"
    "A personal log of dated events, in one window: FILE, as File, Open opens it (and the\n"
    "next start opens it again), else the log of the last run, else <Documents>/Brivo.txt.\n"
    "With a window already open, that window comes to the front and opens FILE.\n"
    "brivo-cli reads the same log in a terminal.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n";

// The one FILE of the command line (Qt's own options already taken out), made absolute: a
// running window elsewhere opens it. Empty for none; nullopt after an error, said on stderr.
std::optional<QString> FileArgument(const QStringList& args) {
  QStringList files;
  bool options = true;
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (options && arg == QLatin1String("--")) {
      options = false;
    } else if (options && arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) {
      std::fprintf(stderr, "brivo: unknown option '%s'\n%s", arg.toLocal8Bit().constData(), kUsage);
      return std::nullopt;
    } else {
      files.append(arg);
    }
  }
  if (files.size() > 1) {
    std::fprintf(stderr, "brivo: one FILE at most\n%s", kUsage);
    return std::nullopt;
  }
  return files.isEmpty() ? QString() : QFileInfo(files.first()).absoluteFilePath();
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before any display is needed: they work in a terminal without one.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts("brivo " BRIVO_VERSION);
      return 0;
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Brivo"));
  QApplication::setOrganizationName(QStringLiteral("ovanta"));
  QApplication::setDesktopFileName(QStringLiteral("brivo"));
  QApplication::setWindowIcon(brivo::AppIcon());
  const std::optional<QString> file = FileArgument(QApplication::arguments());
  if (!file) return 2;

  brivo::SingleInstance instance;
  bool unanswered = false;
  if (!brivo::ClaimInstance(instance)) {
    if (brivo::NotifyRunningInstance(2500, *file)) return 0;
    // The first may have just ended; otherwise it hangs, and this start runs unguarded.
    unanswered = !brivo::ClaimInstance(instance);
  }

  // The window's hooks to the platform: made here, outliving the window.
  brivo::Services services;
  brivo::InstallQtHooks(services);
  brivo::InstallFileDialogHooks(services);
  const std::string defaultLogFile = brivo::DocumentsLogPath();
  // A log can only be saved into a folder that exists.
  QDir().mkpath(QFileInfo(QString::fromStdString(defaultLogFile)).absolutePath());

  // A later start may name a file while the start-up still shows a message.
  QStringList early;
  instance.onOpen = [&early](const QString& path) { early.append(path); };
  brivo::Session session;
  session.platform = &services;
  brivo::MainWindow window(session, services, defaultLogFile, file->toStdString());
  instance.onActivate = [&window] { window.Raise(); };
  instance.onOpen = [&window](const QString& path) { window.OpenRequested(path.toStdString()); };
  window.show();
  window.Raise();
  if (!early.isEmpty()) window.OpenRequested(early.last().toStdString());
  if (unanswered) brivo::ReportNoAnswer(&window);
  return app.exec();
}
