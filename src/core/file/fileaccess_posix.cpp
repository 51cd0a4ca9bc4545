// SPDX-License-Identifier: MIT
// The file layer's calls on POSIX systems.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/file/fileaccess.h"
#include "core/file/fileaccess_platform.h"
#include "core/file/localdirs.h"
#include "core/file/safefile.h"
#include "core/file/safefile_hooks.h"

namespace brivo {

namespace {

int OpenNoBlock(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool ReadAt(int fd, char* into, std::size_t n, off_t at) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, into, n, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    n -= static_cast<std::size_t>(got);
    at += got;
  }
  return true;
}

FileIdentity IdentityOfOpen(int fd, const struct stat& st) {
  FileIdentity id;
  id.exists = true;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::uint64_t>(st.st_size);
  id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  if (S_ISREG(st.st_mode))
    id.sample = fileaccess_internal::SampleOf(id.size, [fd](char* into, std::size_t n, std::uint64_t at) {
      return ReadAt(fd, into, n, static_cast<off_t>(at));
    });
  return id;
}

bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace

namespace fileaccess_internal {

FileIdentity IdentityOfDescriptor(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? IdentityOfOpen(fd, st) : FileIdentity{};
}

}  // namespace fileaccess_internal

FileIdentity IdentityOf(const std::string& path, int* error) {
  if (error) *error = 0;
  std::string target;
  int resolveError = 0;
  if (!ResolveLogPath(path, target, resolveError)) {
    if (error) *error = resolveError;
    return {};
  }
  const int fd = OpenNoBlock(target, O_RDONLY);
  if (fd < 0) {
    if (error && !IsMissing(errno)) *error = errno;
    return {};
  }
  struct stat st;
  FileIdentity id;
  if (::fstat(fd, &st) == 0) {
    id = IdentityOfOpen(fd, st);
  } else if (error) {
    *error = errno;
  }
  ::close(fd);
  return id;
}

void OpenLogInput(LogInput& in, const std::string& path) {
  in.Reset();
  std::string target;
  if (!ResolveLogPath(path, target, in.error)) {
    in.outcome = IsMissing(in.error) ? LogInput::Outcome::Missing : LogInput::Outcome::Failed;
    return;
  }
  const int fd = OpenNoBlock(target, O_RDONLY);
  if (fd < 0) {
    in.error = errno;
    in.outcome = IsMissing(in.error) ? LogInput::Outcome::Missing : LogInput::Outcome::Failed;
    // A socket, or a device without its driver, is there but cannot be opened at all.
    if (in.error == ENXIO) in.outcome = LogInput::Outcome::NotRegular;
    return;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    in.error = errno;
    ::close(fd);
    in.outcome = LogInput::Outcome::Failed;
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    in.outcome = LogInput::Outcome::NotRegular;
    return;
  }
  // Reading a regular file never waits anyway; the reads then block as usual.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  in.identity = IdentityOfOpen(fd, st);
  in.file = ::fdopen(fd, "rb");
  if (!in.file) {
    in.error = errno;
    ::close(fd);
    in.outcome = LogInput::Outcome::Failed;
    return;
  }
  in.outcome = LogInput::Outcome::Opened;
}

bool LogLock::held() const { return fd >= 0; }

bool LockLog(LogLock& lock, const std::string& logPath, int waitMs) {
  UnlockLog(lock);
  lock.error = 0;
  lock.busy = false;
  lock.notRegular = false;
  std::string target;
  if (!ResolveLogPath(logPath, target, lock.error)) return false;
  struct stat st;
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    lock.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    lock.notRegular = true;
    return false;
  }
  lock.path = LockPathOf(target, lock.error);
  if (lock.path.empty()) return false;
  // A lock needs no write access: a log shared read-write by a group still locks.
  int fd = OpenNoBlock(lock.path, O_RDWR | O_CREAT);
  if (fd < 0 && errno == EACCES) {
    fd = OpenNoBlock(lock.path, O_RDONLY);
    if (fd < 0 && errno == ENOENT) errno = EACCES;  // no lock there, and none may be made
  }
  if (fd < 0) {
    lock.error = errno;
    return false;
  }
  if (::fstat(fd, &st) != 0) {
    lock.error = errno;
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    lock.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;  // a pipe or a device named as the lock
    ::close(fd);
    return false;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    if (e == EINTR) continue;
    if (e != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) {
      lock.error = e;
      lock.busy = e == EWOULDBLOCK;
      ::close(fd);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  lock.fd = fd;
  return true;
}

void UnlockLog(LogLock& lock) {
  if (lock.fd >= 0) ::close(lock.fd);  // closing the only descriptor releases the lock
  lock.fd = -1;
}

namespace {

constexpr std::size_t kMostNote = 4096;

bool ReadNote(int fd, std::string& note) {
  char buffer[kMostNote];
  ssize_t got;
  do {
    got = ::pread(fd, buffer, sizeof buffer, 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  note.assign(buffer, static_cast<std::size_t>(got));
  return true;
}

int SyncFile(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

// The regular file of path, opened to read and write (its identity reads it) without
// following a link or blocking, when it is still the file expected names; -1 with errno
// set otherwise.
int OpenSame(const std::string& path, const FileIdentity& expected, struct stat& st) {
  std::string target;
  int error = 0;
  if (!ResolveLogPath(path, target, error)) {
    errno = error;
    return -1;
  }
  const int fd = OpenNoBlock(target, O_RDWR);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_dev) != expected.device ||
      static_cast<std::uint64_t>(st.st_ino) != expected.inode) {
    ::close(fd);
    errno = 0;  // another version
    return -1;
  }
  return fd;
}

}  // namespace

bool ReadLockNote(const LogLock& lock, std::string& note) { return lock.fd >= 0 && ReadNote(lock.fd, note); }

bool WriteLockNote(LogLock& lock, std::string_view note) {
  if (lock.fd < 0 || note.size() > kMostNote) return false;
  // Written before the old one is cut off: a reader that meets a torn note finds its end
  // missing, and a note without its end is no note.
  ssize_t put;
  do {
    put = ::pwrite(lock.fd, note.data(), note.size(), 0);
  } while (put < 0 && errno == EINTR);
  return put == static_cast<ssize_t>(note.size()) &&
         ::ftruncate(lock.fd, static_cast<off_t>(note.size())) == 0;
}

bool PeekLockNote(const std::string& logPath, std::string& note) {
  std::string target;
  int error = 0;
  if (!ResolveLogPath(logPath, target, error)) return false;
  const std::string lockPath = LockPathOf(target, error);
  if (lockPath.empty()) return false;
  const int fd = OpenNoBlock(lockPath, O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadNote(fd, note);
  ::close(fd);
  return read;
}

int AppendToFile(const std::string& path, const FileIdentity& expected, std::string_view bytes,
                 FileIdentity& after) {
  struct stat st;
  const int fd = OpenSame(path, expected, st);
  if (fd < 0) return errno != 0 ? errno : kNotThatVersion;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const auto size = static_cast<off_t>(expected.size);
  if (st.st_size != size) return kNotThatVersion;
  // One call: a process killed meanwhile leaves the whole line or, rarely, a part of it
  // that the note of the append lets the next writer cut off.
  const SafeFileFault fault = safeFileFault ? safeFileFault(SafeFileStep::Write) : SafeFileFault{};
  const std::size_t n = std::min(bytes.size(), fault.writeLimit);
  ssize_t put = -1;
  int error = fault.error;
  if (error == 0) {
    do {
      put = ::pwrite(fd, bytes.data(), n, size);
    } while (put < 0 && errno == EINTR);
    if (put < 0) error = errno;
  }
  if (put > 0 && safeFileTrace)
    safeFileTrace(SafeFileCall{SafeFileStep::Write, path, bytes.substr(0, static_cast<std::size_t>(put))});
  if (error == 0 && static_cast<std::size_t>(put) != bytes.size()) error = put >= 0 ? ENOSPC : EIO;
  if (error == 0) {
    const SafeFileFault syncFault = safeFileFault ? safeFileFault(SafeFileStep::Sync) : SafeFileFault{};
    error = syncFault.error != 0 ? syncFault.error : SyncFile(fd);
    if (error == 0 && safeFileTrace) safeFileTrace(SafeFileCall{SafeFileStep::Sync, path, {}});
  }
  if (error != 0) {
    // The old bytes were never touched: cutting the new ones off gives the old file back.
    if (::ftruncate(fd, size) == 0) SyncFile(fd);
    return error;
  }
  if (::fstat(fd, &st) != 0) return errno;
  after = IdentityOfOpen(fd, st);
  return 0;
}

int CutFileBack(const std::string& path, const FileIdentity& expected, std::uint64_t size) {
  struct stat st;
  const int fd = OpenSame(path, expected, st);
  if (fd < 0) return errno != 0 ? errno : kNotThatVersion;
  int error = 0;
  if (static_cast<std::uint64_t>(st.st_size) > size) {
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) error = errno;
    if (error == 0) error = SyncFile(fd);
  }
  ::close(fd);
  return error;
}

}  // namespace brivo
