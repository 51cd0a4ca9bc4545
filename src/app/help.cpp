// SPDX-License-Identifier: MIT
#include "app/help.h"

#include <QDialog>
#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/qt/hooks.h"

namespace brivo {

// Provides the texts and windows of the help and about commands. HelpText reads the README from
// the program's Qt resources and cuts it down to the user's part, and ShowHelp renders it as
// Markdown in a window that stays open beside its owner. AboutText builds its text from macros set
// at build time, and ShowAbout puts it in a message box.
QString HelpText() {
  QFile readme(QStringLiteral(":/help/README.md"));
  if (!readme.open(QIODevice::ReadOnly)) return QStringLiteral("# Brivo\n\nThe README is not in this build.");
  QString text = QString::fromUtf8(readme.readAll());
  // What a user needs; building and the code's layout are a developer's.
  const qsizetype end = text.indexOf(QStringLiteral("\n## Build and test"));
  // A README without that heading gives -1 and is kept whole.
  if (end >= 0) text.truncate(end);
  // The screenshots live beside the README, not in the program.
  text.remove(QRegularExpression(QStringLiteral("^!\\[[^\\n]*\\n"), QRegularExpression::MultilineOption));
  return text;
}

void ShowHelp(QWidget* owner) {
  // One help window for the window that owns it.
  QDialog* helpWindow =
      owner ? owner->findChild<QDialog*>(QStringLiteral("helpWindow"), Qt::FindDirectChildrenOnly) : nullptr;
  // Without an owner there is nothing to search, so each such call builds a new window.
  if (!helpWindow) {
    helpWindow = new QDialog(owner, Qt::Window);
    // The search above finds an open window by this name.
    helpWindow->setObjectName(QStringLiteral("helpWindow"));
    // Closing destroys the window, so the next call finds none and reads the text afresh.
    helpWindow->setAttribute(Qt::WA_DeleteOnClose);
    helpWindow->setWindowTitle(QStringLiteral("Brivo Help"));
    auto* layout = new QVBoxLayout(helpWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QTextBrowser(helpWindow);
    text->setAccessibleName(QStringLiteral("Help"));
    text->setOpenExternalLinks(true);
    text->setMarkdown(HelpText());
    layout->addWidget(text);
    helpWindow->resize(640, 560);
  }
  // Also runs for a window found open, which may lie behind others.
  helpWindow->show();
  helpWindow->raise();
  helpWindow->activateWindow();
}

QString AboutText() {
  QString text =
      QStringLiteral("Brivo %1\n\nA personal log of dated events.").arg(QStringLiteral(BRIVO_VERSION));
  const QString licence = QStringLiteral(BRIVO_LICENCE), address = QStringLiteral(BRIVO_HOMEPAGE);
  text += QStringLiteral("\n\nLicence: ") + (licence.isEmpty() ? QStringLiteral("not stated") : licence);
  // An empty address drops its line, whereas an empty licence is reported as not stated.
  if (!address.isEmpty()) text += QStringLiteral("\n") + address;
  return text;
}

void ShowAbout(const Services& services) {
  ShowMessage(services, AboutText().toStdString(), "About Brivo", MsgButtons::Ok, MsgIcon::Information);
}

}  // namespace brivo
