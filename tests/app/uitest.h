// SPDX-License-Identifier: MIT
// The fixture of the GUI tests: fresh core state, fake message boxes, clock and settings
// key (as CoreTest), dialogs that cancel and menus that are dismissed, and the main window built on a log
// file in a temporary folder. Dialogs and pop-up menus are answered through the runners, never exec().
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/apptest.h"
#include "app/dialog_fixture.h"
#include "app/qt/dialogrunner.h"

class QAction;
class QMenu;

namespace brivo {
class MainWindow;
class MainList;
class ListModel;
class ListRows;
class UndoHistory;
class WindowCommands;
}  // namespace brivo

namespace brivo::testing {

class UiTest : public AppTest, protected DialogDriver {
 protected:
  UiTest();
  ~UiTest() override;  // here MainWindow is complete
  void SetUp() override;
  void TearDown() override;

  // The log the window opens when the settings key names none: <temp>/Brivo.txt.
  std::filesystem::path LogPath();
  // Writes log lines (each gets a CR LF) to LogPath().
  void WriteLog(const std::vector<std::string>& lines);
  // Fills the settings key with every value (the defaults, widths unscaled times scale)
  // and "OpenFile" = openFile, so that start-up takes them from the key.
  void FillKey(const std::string& openFile, int scale = 2);

  // Builds and shows the main window (the start-up runs; LogPath() is opened unless the key
  // names another file). Replaces a window started before.
  MainWindow& Start();
  // Start() as `brivo file` does.
  MainWindow& StartOn(const std::string& file);
  // Start() as a new process would: the session (its options and file too) is fresh,
  // the settings key and the files stay.
  MainWindow& Restart();
  // Start() on a log of these lines.
  MainWindow& StartWith(const std::vector<std::string>& lines);

  MainWindow& Window();
  MainList& List();
  ListModel& Model();
  WindowCommands& Commands();
  ListRows& Rows();
  UndoHistory& Undo();

  // Runs a command as the menus do.
  void Command(int id);
  // The focused row of the list, -1 for none.
  int Focused();
  // Focuses and selects row, as a tap would.
  void Focus(int row);
  // The display text of a cell, and of a column header.
  std::string Cell(int row, int column);
  std::string Header(int column);
  // Every header of columns 1..4, joined by '|'.
  std::string Headers();
  // What the bar's status text says now.
  std::string Status();

  // Answers every pop-up menu: pick chooses an action of the menu (nullptr dismisses it);
  // the menus shown are recorded in `menus` by their titles.
  void OnMenu(std::function<QAction*(QMenu&)> pick);
  // The action of menu with this text (searched in submenus too), or nullptr.
  static QAction* FindAction(QMenu& menu, const std::string& text);

  std::vector<std::string> menus;

 private:
  std::unique_ptr<MainWindow> window_;
};

}  // namespace brivo::testing
