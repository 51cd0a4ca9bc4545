// One running Brivo per user: the first start listens on a per-user local socket guarded by
// a lock file; a later start asks it to come to the front and exits.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

namespace brivo {

// The folder that holds the socket and its lock, the first of these that is a real folder
// (no link) owned by the user with mode 0700: $XDG_RUNTIME_DIR, <temp>/brivo-<uid>,
// <cache>/brivo-<uid> (the last two created when missing). Empty when none is.
QString InstanceFolder();

struct SingleInstance {
  std::unique_ptr<QLockFile> lock;
  std::unique_ptr<QLocalServer> server;
  std::function<void()> onActivate;  // called when a later start asks to be brought forward
};

// Returns true iff this process is the first instance; it then listens for later starts
// (a stale socket or lock of a killed instance is taken over).
bool ClaimInstance(SingleInstance& instance);

// Asks the running instance to come to the front; true iff the message was delivered.
bool NotifyRunningInstance(int timeoutMs = 2000);

}  // namespace brivo
