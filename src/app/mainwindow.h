// SPDX-License-Identifier: MIT
// The main window "Brivo": the list above a bottom bar with the "View" and "File" buttons.
// Building it runs the whole start-up: settings, columns, font, the log file. Its parts,
// one job each: windowplace.cpp (size and place), windowclock.cpp (the minute refresh),
// logwatch.cpp (the file watcher, reload and sync merge), recentlogs.cpp (Open Recent),
// shortcuts.cpp (the keys); the icon is appicon.h.
#pragma once

#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QRect>

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/menus.h"
#include "app/windowhost.h"

class QAction;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace brivo {

struct Result;
struct Services;
struct Session;

class ListColumns;
class ListModel;
class ListRows;
class MainList;
class ProgressReads;
class Reminders;
class StatusLabel;
class UndoHistory;
class WindowCommands;

class MainWindow : public QMainWindow, public WindowHost {
  Q_OBJECT
 public:
  // The window over session s, on the hooks of services (which outlive it); defaultLogFile
  // is the log used when the settings name none.
  // With openFile (brivo FILE) the start opens that file as Open would, instead of the log of
  // the last run; should it fail, the reason is shown and that log opens.
  MainWindow(Session& s, Services& services, std::string defaultLogFile, const std::string& openFile = {},
             QWidget* parent = nullptr);
  ~MainWindow() override;

  Session& session() const { return session_; }
  MainList* List() const { return list_; }
  ListModel* Model() const { return model_; }
  Reminders* ReminderService() const { return reminders_; }
  WindowCommands& Commands() const { return *commands_; }
  ListRows& Rows() const { return *rows_; }
  ListColumns& Columns() const { return *columns_; }
  UndoHistory& Undo() const { return *undo_; }
  // The bar at the foot, its "File" popup of menu 101, and that menu's "Edit" submenu (also
  // the list's context menu).
  QToolBar* MenuBar() const { return menuBar_; }
  QMenu* FileMenu() const { return fileMenu_; }
  QMenu* EditMenu() const { return editMenu_; }

  QWidget* Window() override { return this; }
  Services& Hooks() override { return services_; }
  // DisplayScale, ListWidth and ListHeight from the screen and the client area.
  void Layout() override;
  // The list's font from its own font with the lfHeight and ClearType options.
  void RebuildFont() override;
  // Brings the window to the front (a later start of the program asked for it).
  void Raise() override;
  ProgressReads& Reads() override { return *reads_; }
  // Shows text in the bar for a few seconds: news that needs no answer.
  void ShowStatus(const QString& text) override;
  // Another program holds the log's lock: the change waits in memory, and is saved as soon
  // as the lock is free, without holding up the window; the bar says so, with Cancel.
  void WaitForLock() override;
  bool WaitingForLock() const;
  // Watches the log in use (after Open, Save As or a save by rename) for other writers.
  void WatchLog() override;
  // path (the log now in use) leads the recent logs of the settings (File, Open Recent).
  void RememberRecent(const std::string& path);
  // Fills menu with the recent logs but the one open.
  void FillRecentMenu(QMenu* menu);
  // Reloads the log when another program changed it: all entries, the focused one kept.
  void ReloadChangedLog();
  // Merges the sync tool's conflict copies of the log, one undo step, and says so in the
  // bar; else takes the version read as the one the other devices have too.
  void SyncWithOtherDevices() override;
  // A later start named path: opened as Open would, once no dialog or menu is open here.
  void OpenRequested(const std::string& path);
  // The list's colours from the desktop's palette and the stored ones (after a change of either).
  void FollowPalette();
  // Reads the clock again and repaints the rows in sight, so that relative times and the
  // colours of today stay true in a window left open (every minute, and on activation).
  void RefreshNow();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Undo and Redo with nothing to take back: their actions are off, the key still says so.
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool event(QEvent* event) override;
  // Exit tries a failed save again and asks before a change is lost.
  void closeEvent(QCloseEvent* event) override;

 private:
  // True when conflict copies were merged: the list shows the merged log.
  bool MergeSyncCopies();
  // The size and place of the last run (the value "WindowPlace" beside the settings), else
  // 480 x 640; always within the screen's free area.
  void PlaceWindow();
  void CreateMenuBar();
  void CreateMenus();
  void CreateBarButtons(QToolBar* bar);
  void CreateStatusText(QToolBar* bar);
  void CreateLockWait(QToolBar* bar);
  // The save that waits for the lock, tried again: saved, still waiting, or given up.
  void RetryLockedSave();
  void CreateList();
  void ConnectList();
  void OpenFirstLog(const std::string& openFile);
  QMenu* BuildMenu(const QString& title, std::span<const MenuItem> items, QWidget* parent);
  // The keys of command id, from the table of menu 101.
  static QList<QKeySequence> KeysOf(int id);
  void CreateShortcuts();
  void CreateWatcher();
  void CreateClock();
  // Remembers the window's place in the settings (at Exit).
  void SavePlace();
  // The "File" menu at its button, as a click opens it (Alt+F, F10).
  void ShowFileMenu();
  // The core step's message boxes, on the window's hooks.
  void ShowResult(const Result& result) const;
  Session& session_;
  Services& services_;
  std::string defaultLogFile_;
  MainList* list_ = nullptr;
  ListModel* model_ = nullptr;
  std::unique_ptr<ProgressReads> reads_;
  std::unique_ptr<UndoHistory> undo_;
  std::unique_ptr<ListColumns> columns_;
  std::unique_ptr<ListRows> rows_;
  std::unique_ptr<WindowCommands> commands_;
  QToolBar* menuBar_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  QAction* widthFixItem_ = nullptr;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* reloadTimer_ = nullptr;
  StatusLabel* status_ = nullptr;
  QToolButton* fileButton_ = nullptr;
  QTimer* statusTimer_ = nullptr;
  QTimer* lockTimer_ = nullptr;
  QToolButton* lockCancel_ = nullptr;
  QAction* lockCancelAction_ = nullptr;
  QTimer* minuteTimer_ = nullptr;
  Reminders* reminders_ = nullptr;
  QFont baseFont_;  // the list's font before the settings apply: the template of the one shown
};

// Where the window opens in a screen's free area: the saved place (else 480 x 640 at the
// area's corner), made small enough to fit with a window manager's frame, moved inside.
QRect FitWindowPlace(const std::optional<QRect>& saved, const QRect& screenRoom);

// <Documents>/Brivo.txt, the log used when the settings name none.
std::string DocumentsLogPath();

}  // namespace brivo
