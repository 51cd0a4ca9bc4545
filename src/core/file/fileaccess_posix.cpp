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

}  // namespace brivo
