// SPDX-License-Identifier: MIT
// The main window "Brivo": the list above a bottom bar with the "View" and "File" buttons.
// Building it runs the whole start-up: settings, columns, font, the log file.
#pragma once

#include <QFont>
#include <QIcon>
#include <QMainWindow>
#include <QRect>

#include <optional>
#include <string>

class QAction;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class QToolButton;

namespace brivo {

struct Session;

class MainList;
class ListModel;
class StatusLabel;
class Reminders;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The window over session s; defaultLogFile is the log used when the settings name none.
  // With openFile (brivo FILE) the start opens that file as Open would, instead of the log of
  // the last run; should it fail, the reason is shown and that log opens.
  MainWindow(Session& s, std::string defaultLogFile, const std::string& openFile = {},
             QWidget* parent = nullptr);
  ~MainWindow() override;

  Session& session() const { return session_; }
  MainList* List() const;
  ListModel* Model() const;
  Reminders* ReminderService() const { return reminders_; }

  // DisplayScale, ListWidth and ListHeight from the screen and the client area.
  void Layout();
  // ListFont from the list's own font with the lfHeight and ClearType options.
  void RebuildFont();
  // Brings the window to the front (a later start of the program asked for it).
  void Raise();
  // Shows text in the bar for a few seconds: news that needs no answer.
  void ShowStatus(const QString& text);
  // Another program holds the log's lock: the change waits in memory, and is saved as soon
  // as the lock is free, without holding up the window; the bar says so, with Cancel.
  void WaitForLock();
  bool WaitingForLock() const;
  // Watches the log in use (after Open, Save As or a save by rename) for other writers.
  void WatchLog();
  // path (the log now in use) leads the recent logs of the settings (File, Open Recent).
  void RememberRecent(const std::string& path);
  // Fills menu with the recent logs but the one open.
  void FillRecentMenu(QMenu* menu);
  // Reloads the log when another program changed it: all entries, the focused one kept.
  void ReloadChangedLog();
  // Merges the sync tool's conflict copies of the log, one undo step, and says so in the
  // bar; else takes the version read as the one the other devices have too.
  void SyncWithOtherDevices();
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
  void CreateShortcuts();
  void CreateWatcher();
  void CreateClock();
  // The "File" menu at its button, as a click opens it (Alt+F, F10).
  void ShowFileMenu();
  Session& session_;
  std::string defaultLogFile_;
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
  QFont baseFont_;  // the list's font before the settings apply: the template of ListFont
};

// Where the window opens in a screen's free area: the saved place (else 480 x 640 at the
// area's corner), made small enough to fit with a window manager's frame, moved inside.
QRect FitWindowPlace(const std::optional<QRect>& saved, const QRect& screenRoom);

// The program's icon, in every size it is drawn at.
QIcon AppIcon();

// <Documents>/Brivo.txt, the log used when the settings name none.
std::string DocumentsLogPath();

}  // namespace brivo
