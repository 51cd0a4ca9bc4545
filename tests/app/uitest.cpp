// SPDX-License-Identifier: MIT
#include "app/uitest.h"

#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>

#include "app/commands.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/mainwindow.h"
#include "app/rows.h"
#include "app/undo.h"
#include "core/model/session.h"
#include "core/settings.h"

namespace brivo::testing {

// Defined where MainWindow is complete, because destroying window_ needs the full type.
UiTest::UiTest() = default;
UiTest::~UiTest() = default;

void UiTest::SetUp() {
  AppTest::SetUp();
  // Reminders reach no desktop but a test's own bus, and their record stays in the test's folder.
  setenv("XDG_STATE_HOME", (TempDir() / "state").c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (TempDir() / "no-bus").string()).c_str(), 1);
  InstallDialogRunner();
  menus.clear();
  // Until a test sets its own pick, a menu that opens is recorded in menus and nothing in it is
  // chosen.
  OnMenu([](QMenu&) -> QAction* { return nullptr; });
}

void UiTest::TearDown() {
  // The window goes first, while the dialog and menu runners are still in place and before the
  // base class tears down.
  window_.reset();
  RemoveDialogRunner();
  menuRunner() = nullptr;
  AppTest::TearDown();
}

std::filesystem::path UiTest::LogPath() { return TempDir() / "Brivo.txt"; }

// Each line gets its own CRLF, so an empty list writes an empty file.
void UiTest::WriteLog(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  WriteFile(LogPath(), text);
}

// Fills the key with every entry of kSettings, taken from a default Session in which only the open
// file and the widths are changed.
void UiTest::FillKey(const std::string& openFile, int scale) {
  Session d;
  d.CurrentFile = openFile;
  key.exists = true;
  for (const Setting& v : kSettings) {
    if (v.type == SettingType::String) {
      key.SetString(std::string(v.name), StoredText(d, v));
      continue;
    }
    // Scaled in the local session before StoredNumber reads it: a width of 50 at scale 2 is read
    // as 100.
    if (v.group == SettingGroup::Widths) d.options.*v.number *= scale;
    key.SetNumber(std::string(v.name), StoredNumber(d, v));
  }
}

MainWindow& UiTest::Start() { return StartOn({}); }

MainWindow& UiTest::StartOn(const std::string& file) {
  // Assigning alone would build the new window while the old one still lived on the same session.
  window_.reset();
  window_ = std::make_unique<MainWindow>(s, services, LogPath().string(), file);
  window_->show();
  QApplication::processEvents();
  return *window_;
}

// The window is destroyed before the session it was built on is renewed; the key is left alone, so
// its values carry over.
MainWindow& UiTest::Restart() {
  window_.reset();
  FreshSession();
  return Start();
}

MainWindow& UiTest::StartWith(const std::vector<std::string>& lines) {
  WriteLog(lines);
  return Start();
}

// Valid only after a start; a restart leaves earlier references dangling.
MainWindow& UiTest::Window() { return *window_; }
MainList& UiTest::List() { return *window_->List(); }
ListModel& UiTest::Model() { return *window_->Model(); }

WindowCommands& UiTest::Commands() { return Window().Commands(); }
ListRows& UiTest::Rows() { return Window().Rows(); }
UndoHistory& UiTest::Undo() { return Window().Undo(); }

void UiTest::Command(int id) { Commands().Run(id); }

int UiTest::Focused() { return Rows().FocusedRow(); }

// Column 3 is Subj; column 0 is hidden.
void UiTest::Focus(int row) { List().setCurrentIndex(Model().index(row, 3)); }

std::string UiTest::Cell(int row, int column) {
  return Model().data(Model().index(row, column), Qt::DisplayRole).toString().toStdString();
}

std::string UiTest::Header(int column) {
  return Model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
}

std::string UiTest::Status() {
  // Whole in the tooltip; the bar may show it cut.
  return Window().findChild<QLabel*>(QStringLiteral("statusText"))->toolTip().toStdString();
}

std::string UiTest::Headers() { return Header(1) + "|" + Header(2) + "|" + Header(3) + "|" + Header(4); }

void UiTest::OnMenu(std::function<QAction*(QMenu&)> pick) {
  // pick is captured by value because the runner outlives this call.
  menuRunner() = [this, pick](QMenu& menu, const QPoint&) -> QAction* {
    menus.push_back(QString(menu.title()).remove(QLatin1Char('&')).toStdString());
    QAction* chosen = pick(menu);
    // Triggered here, so pick only has to return the action.
    if (chosen) chosen->trigger();
    return chosen;
  };
}

// Searches depth first and returns the first match, or null. "E&xit" matches "Exit"; an entry that
// opens a submenu is searched but never matched itself.
QAction* UiTest::FindAction(QMenu& menu, const std::string& text) {
  for (QAction* a : menu.actions()) {
    if (a->menu()) {
      if (QAction* found = FindAction(*a->menu(), text)) return found;
    } else if (QString(a->text()).remove(QLatin1Char('&')).toStdString() == text) {
      return a;
    }
  }
  return nullptr;
}

}  // namespace brivo::testing
