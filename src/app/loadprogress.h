// SPDX-License-Identifier: MIT
// Reading a log off the window's thread: a read that takes more than a second shows its
// progress in a dialog whose Cancel leaves the log in memory as it was.
#pragma once

#include <string>

#include "core/base/result.h"

class QWidget;

namespace brivo {

struct Session;

// The window's reads of a log: it owns one.
class ProgressReads {
 public:
  // Dialogs lie over window once it shows.
  explicit ProgressReads(QWidget& window) : window_(window) {}

  // True while a read runs. The window then takes no command: the timers, the tray and the
  // other instance's "open this file" wait, as under any modal dialog.
  bool Running() const { return running_; }

  // LoadLogFile(into, path) on a worker thread, into being a session nothing else uses. The
  // window's thread waits for it up to dialogDelayMs, then shows a modal dialog with the
  // bytes read and Cancel, which stops the read: the result is then Cancelled.
  Result Read(Session& into, const std::string& path);

  // OpenCommand(s, path), its read done so: s is changed only by a read that succeeded.
  Result Open(Session& s, const std::string& path);

  // How long a read runs before its dialog shows.
  int dialogDelayMs = 1000;

 private:
  QWidget& window_;
  bool running_ = false;
};

}  // namespace brivo
