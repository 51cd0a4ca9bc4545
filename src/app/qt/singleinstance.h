// SPDX-License-Identifier: MIT
// One running Brivo per user: the first start listens on a per-user local socket guarded by
// a lock file; a later start asks it to come to the front and exits once it has answered.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace brivo {

// Shown (and printed on stderr) by a start whose running instance did not answer.
inline constexpr char kInstanceNoAnswer[] = "Another Brivo window does not answer; this one runs on its own.";

// The folder that holds the socket and its lock, the first of these that is a real folder
// (no link) owned by the user with mode 0700: $XDG_RUNTIME_DIR, <temp>/brivo-<uid>,
// <cache>/brivo-<uid> (the last two created when missing). Empty when none is.
QString InstanceFolder();

struct SingleInstance {
  std::unique_ptr<QLockFile> lock;
  std::unique_ptr<QLocalServer> server;
  std::function<void()> onActivate;  // called when a later start asks to be brought forward
  // Called, after the answer went out, with the file a later start named (brivo FILE).
  std::function<void(const QString& path)> onOpen;
};

// Returns true iff this process is the first instance; it then listens for later starts
// (a stale socket or lock of a killed instance is taken over) and answers each request
// after onActivate has run.
bool ClaimInstance(SingleInstance& instance);

// Asks the running instance to come to the front, and to open openPath when given; true iff
// it answered that it did within timeoutMs in all (a stopped or hung instance does not).
bool NotifyRunningInstance(int timeoutMs = 2500, const QString& openPath = {});

// Says on stderr and in a window-modal box over window that the running instance did not
// answer.
void ReportNoAnswer(QWidget* window);

}  // namespace brivo
