// Brivo: one window, one instance per user.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <string_view>

#include "app/mainwindow.h"
#include "app/qt/filedialog.h"
#include "app/qt/hooks.h"
#include "app/qt/singleinstance.h"
#include "core/session.h"
#include "core/settings.h"

namespace {

constexpr const char* kUsage =
    "Usage: brivo [--help] [--version]\n"
    "A personal log of dated events, in one window (the log of the last run, else\n"
    "<Documents>/Brivo.txt). brivo-cli reads the same log in a terminal.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before any display is needed: they work in a terminal without one.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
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

  brivo::SingleInstance instance;
  bool unanswered = false;
  if (!brivo::ClaimInstance(instance)) {
    if (brivo::NotifyRunningInstance()) return 0;
    // The first may have just ended; otherwise it hangs, and this start runs unguarded.
    unanswered = !brivo::ClaimInstance(instance);
  }

  brivo::InstallQtHooks();
  brivo::InstallFileDialogHooks();
  const std::string defaultLogFile = brivo::DocumentsLogPath();
  // A log can only be saved into a folder that exists.
  QDir().mkpath(QFileInfo(QString::fromStdString(defaultLogFile)).absolutePath());

  brivo::Session session;
  brivo::MainWindow window(session, defaultLogFile);
  instance.onActivate = [&window] { window.Raise(); };
  window.show();
  window.Raise();
  if (unanswered) brivo::ReportNoAnswer(&window);
  return app.exec();
}
