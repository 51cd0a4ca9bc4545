// SPDX-License-Identifier: MIT
// What the window's commands ask of the window they run in; the main window answers it.
#pragma once

class QString;
class QWidget;

namespace brivo {

class ProgressReads;
struct Services;

class WindowHost {
 public:
  // The window itself: the owner of dialogs and of the chart window.
  virtual QWidget* Window() = 0;
  // The window's hooks to the platform (message boxes, clipboard, file dialogs).
  virtual Services& Hooks() = 0;
  // News that needs no answer, for a few seconds in the bar.
  virtual void ShowStatus(const QString& text) = 0;
  // Another program holds the log's lock: the change is saved once it is free.
  virtual void WaitForLock() = 0;
  // Watches the log now in use for other writers (after Open, Save As, a save by rename).
  virtual void WatchLog() = 0;
  // Merges the sync tool's conflict copies of the log, else notes the version read.
  virtual void SyncWithOtherDevices() = 0;
  // The list's room from the screen and the client area.
  virtual void Layout() = 0;
  // The list's font from the options.
  virtual void RebuildFont() = 0;
  // The window to the front.
  virtual void Raise() = 0;
  // The reads of a log, with their progress; while one runs no command may.
  virtual ProgressReads& Reads() = 0;

 protected:
  ~WindowHost() = default;
};

}  // namespace brivo
