// SPDX-License-Identifier: MIT
// What the log layer needs of files besides replacing them (core/safefile.h): which
// version of a file is on disk, reading only regular files, and the writers' lock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace brivo {

// One version of a file: any save by anyone, by rename or in place, gives another.
struct FileIdentity {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;  // the file index on Windows
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;  // nanoseconds since the epoch
  // The change time (POSIX ctime; Windows ChangeTime), in nanoseconds: an edit in place whose
  // size stays and whose modification time is set back still moves it.
  std::int64_t changedNs = 0;
  // A hash of the whole file up to 1 MiB, else of its first and last 64 KiB: catches a
  // same-second rewrite.
  std::uint64_t sample = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path now; exists false when there is none. error (when
// given) is 0, or the errno of a file that is there but cannot be examined.
FileIdentity IdentityOf(const std::string& path, int* error = nullptr);

// A log opened for reading.
struct LogInput {
  enum class Outcome { Opened, Missing, NotRegular, Failed };
  Outcome outcome = Outcome::Failed;
  int error = 0;              // Failed: the errno
  std::FILE* file = nullptr;  // Opened: positioned at the start, closed by the destructor
  FileIdentity identity;      // Opened: of the file as opened

  LogInput() = default;
  LogInput(const LogInput&) = delete;
  LogInput& operator=(const LogInput&) = delete;
  ~LogInput();
  // Closes what an earlier open left and forgets it, as before any open.
  void Reset();
};

// Opens path (links followed as a save follows them) without blocking on a pipe or a
// device, and keeps it only when it is a regular file.
void OpenLogInput(LogInput& in, const std::string& path);

// The whole of a small file Brivo keeps or reads besides the log (settings, the user's
// folders), opened as OpenLogInput opens a log: nothing blocks on a pipe or a device, and
// only a regular file is read. 0 with bytes, or ENOENT (missing), EINVAL (there but not a
// regular file) or the error of the read; bytes is then empty.
int ReadRegularFile(const std::string& path, std::string& bytes);

// Called before a log is read, so tests can make the read fail with an error number (as a
// failing disk does); returns 0 to read. Empty in the program.
inline std::function<int(const std::string& path)> logReadFault;

// How long a writer waits for another one to finish before it gives up.
inline constexpr int kLogLockWaitMs = 10000;

// An exclusive advisory lock on a log's lock file, held until destroyed. Every
// read-modify-write of a log holds it, so two writers never interleave.
struct LogLock {
  std::string path;         // the lock file
  int error = 0;            // of the last failure
  bool busy = false;        // the last failure was another writer holding it past the wait
  bool notRegular = false;  // the last failure was a log that is no regular file: no lock made
#ifdef _WIN32
  void* handle = nullptr;
#else
  int fd = -1;
#endif

  LogLock() = default;
  LogLock(const LogLock&) = delete;
  LogLock& operator=(const LogLock&) = delete;
  ~LogLock();
  bool held() const;
};

// Takes the lock of the log at logPath (a file in the runtime folder named from the file
// its links name: core/file/localdirs.h), waiting up to waitMs for another writer.
// Returns false with error (and busy) set; for a log that is there but is no regular file
// (a device, a pipe) with notRegular, and without making a lock for it.
bool LockLog(LogLock& lock, const std::string& logPath, int waitMs = kLogLockWaitMs);
void UnlockLog(LogLock& lock);

// The lock file also carries a short note from one writer to the next (what the log's
// layer knows of the version it left). Read or replaced only while the lock is held;
// false when the lock file holds none or may not be written (a read-only lock file). A
// note is a cache: a lost one costs time, never data.
bool ReadLockNote(const LogLock& lock, std::string& note);
bool WriteLockNote(LogLock& lock, std::string_view note);
// The note of the lock file beside logPath as it is now, for a reader that takes no lock;
// false when there is no lock file or no note. Never creates the lock file.
bool PeekLockNote(const std::string& logPath, std::string& note);

// AppendToFile's answers other than an errno: the file is no longer the version expected,
// or it cannot be appended to in place. Nothing was written then.
inline constexpr int kNotThatVersion = -1;
inline constexpr int kNoAppend = -2;

// Writes bytes at the end of the regular file at path, which must be exactly `size` bytes
// long and the version `expected` names (device and inode), in one call, then flushes the
// file to disk. When the write fails or comes up short the file is cut back to size. 0
// with `after` the file's new identity, kNotThatVersion, kNoAppend, or the errno. Uses the replacement's
// fault hooks (Write, Sync) in tests.
int AppendToFile(const std::string& path, const FileIdentity& expected, std::string_view bytes,
                 FileIdentity& after);
// Cuts the file at path back to size when it is still the file `expected` names (device and
// inode) and longer than size, and flushes it: the undoing of an append a killed writer left
// half done. 0 or the errno.
int CutFileBack(const std::string& path, const FileIdentity& expected, std::uint64_t size);

}  // namespace brivo
