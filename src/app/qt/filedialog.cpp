// SPDX-License-Identifier: MIT
#include "app/qt/filedialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLibrary>
#include <QScreen>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/qt/dialogrunner.h"
#include "app/qt/fileprompt.h"

namespace brivo {

namespace {

// The libraries loaded through the hook, owned here until freed.
std::vector<std::unique_ptr<QLibrary>>& Libraries() {
  static std::vector<std::unique_ptr<QLibrary>> libraries;
  return libraries;
}

std::vector<std::unique_ptr<QLibrary>>::iterator FindLibrary(void* handle) {
  auto& libs = Libraries();
  return std::find_if(libs.begin(), libs.end(), [handle](const auto& l) { return l.get() == handle; });
}

void* LoadLibraryByPath(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  // Never a bare name: QLibrary would search the library path for it.
  if (!info.isAbsolute() || !info.isFile()) return nullptr;
  auto library = std::make_unique<QLibrary>(info.absoluteFilePath());
  if (!library->load()) return nullptr;
  QLibrary* handle = library.get();
  Libraries().push_back(std::move(library));
  return handle;
}

void* LibrarySymbol(void* handle, const char* name) {
  const auto it = FindLibrary(handle);
  if (it == Libraries().end()) return nullptr;
  return reinterpret_cast<void*>((*it)->resolve(name));
}

void FreeLibrary(void* handle) {
  const auto it = FindLibrary(handle);
  if (it == Libraries().end()) return;
  (*it)->unload();
  Libraries().erase(it);
}

}  // namespace

QStringList QtFilterStrings(const char16_t* filters) {
  QStringList out;
  if (!filters) return out;
  const char16_t* p = filters;
  while (*p) {
    QString description = QString::fromUtf16(p);
    p += description.size() + 1;
    const QString pattern = QString::fromUtf16(p);
    p += pattern.size() + 1;
    // The platform separates patterns with ';', Qt with blanks.
    QString patterns = QString(pattern).replace(QLatin1Char(';'), QLatin1Char(' '));
    if (patterns == QStringLiteral("*.*")) patterns = QLatin1String(kEveryFilePattern);
    // The description names its patterns already; Qt reads them from the parentheses.
    const QString named = QStringLiteral(" (") + pattern + QStringLiteral(")");
    if (description.endsWith(named)) description.chop(named.size());
    out << description + QStringLiteral(" (") + patterns + QStringLiteral(")");
    if (pattern.isEmpty()) break;
  }
  return out;
}

bool QtFileDialog(FileNameRecord& record, bool save) {
  if (!record.lpstrFile || record.nMaxFile == 0) return false;
  // Owned, like the message boxes, by the window in front.
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();

  QFileDialog dialog(owner, save ? QStringLiteral("Save As") : QStringLiteral("Open"));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // No must-exist test. Saving over a file that is there asks first (Qt's own question, No
  // the default), so the dialog never answers a file the user did not agree to replace.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  const QStringList filters = QtFilterStrings(record.lpstrFilter);
  // A name typed without an extension gets the chosen filter's, as it did on the platform.
  const auto useSuffixOf = [&dialog, &filters, &record, save](const QString& filter) {
    if (!save) return;
    const qsizetype index = filters.indexOf(filter);
    const std::u16string ext =
        index < 0 ? std::u16string()
                  : DefaultExtension(record.lpstrFilter, static_cast<std::uint32_t>(index + 1));
    dialog.setDefaultSuffix(QString::fromStdU16String(ext));
  };
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const qsizetype index =
        record.nFilterIndex >= 1 && record.nFilterIndex <= static_cast<std::uint32_t>(filters.size())
            ? static_cast<qsizetype>(record.nFilterIndex) - 1
            : 0;
    dialog.selectNameFilter(filters.at(index));
    useSuffixOf(filters.at(index));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, useSuffixOf);
  }
  const QString initial = QString::fromUtf16(record.lpstrFile);
  if (!initial.isEmpty()) {
    const QFileInfo info(initial);
    if (info.dir().exists()) dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  } else if (record.lpstrInitialDir) {
    const QString folder = QString::fromUtf16(record.lpstrInitialDir);
    if (QFileInfo(folder).isDir()) dialog.setDirectory(folder);
  }

  // Qt's own dialog opens too narrow for its columns: Size and Type would show cut.
  const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  const QSize room = screen ? screen->availableGeometry().size() - QSize(40, 80) : QSize(760, 500);
  dialog.resize(QSize(760, 500).boundedTo(room));
  if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }

  if (RunDialog(dialog, kFileDialogId) != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
  const QString path = QDir::toNativeSeparators(chosen.first());
  // As the platform: a path that does not fit the buffer is not delivered.
  if (static_cast<std::uint32_t>(path.size()) >= record.nMaxFile) return false;
  std::copy(path.utf16(), path.utf16() + path.size(), record.lpstrFile);
  record.lpstrFile[path.size()] = u'\0';
  const qsizetype filter = filters.indexOf(dialog.selectedNameFilter());
  record.nFilterIndex = static_cast<std::uint32_t>(filter < 0 ? 1 : filter + 1);
  return true;
}

void InstallFileDialogHooks(Services& services) {
  services.fileDialog = QtFileDialog;
  services.loadLibrary = LoadLibraryByPath;
  services.librarySymbol = LibrarySymbol;
  services.freeLibrary = FreeLibrary;
  services.programFolder = [] { return QCoreApplication::applicationDirPath().toStdString(); };
}

}  // namespace brivo
