// Brivo: one window, one instance per user.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "app/mainwindow.h"
#include "app/qt/filedialog.h"
#include "app/qt/hooks.h"
#include "app/qt/singleinstance.h"
#include "core/session.h"
#include "core/settings.h"

int main(int argc, char** argv) {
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
