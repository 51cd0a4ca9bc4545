// SPDX-License-Identifier: MIT
// The file layer's calls on Windows. Another writer is kept out by the lock file's share
// mode and LockFileEx, the same lock the POSIX half takes with flock.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "core/file/fileaccess.h"
#include "core/file/fileaccess_platform.h"
#include "core/file/localdirs.h"
#include "core/file/safefile.h"
#include "core/file/safefile_platform.h"

namespace brivo {

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& utf8) { return safefile_internal::PathOf(utf8).wstring(); }

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool ReadAt(HANDLE h, char* into, std::size_t n, std::uint64_t at) {
  while (n > 0) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(at);
    o.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    if (!ReadFile(h, into, static_cast<DWORD>(std::min<std::size_t>(n, 1 << 20)), &got, &o) || got == 0)
      return false;
    into += got;
    n -= got;
    at += got;
  }
  return true;
}

FileIdentity IdentityOfHandle(HANDLE h) {
  FileIdentity id;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return id;
  id.exists = true;
  id.device = info.dwVolumeSerialNumber;
  id.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  id.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  const std::uint64_t ticks =
      (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
  constexpr std::int64_t kTicksTo1970 = 116444736000000000;  // FILETIME counts from 1601
  id.modifiedNs = (static_cast<std::int64_t>(ticks) - kTicksTo1970) * 100;
  FILE_BASIC_INFO basic;
  if (GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
    id.changedNs = (static_cast<std::int64_t>(basic.ChangeTime.QuadPart) - kTicksTo1970) * 100;
  id.sample = fileaccess_internal::SampleOf(
      id.size, [h](char* into, std::size_t n, std::uint64_t at) { return ReadAt(h, into, n, at); });
  return id;
}

HANDLE OpenToRead(const std::string& target) {
  // Backup semantics: a folder opens too, and is then refused as no regular file.
  return CreateFileW(Wide(target).c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

FileIdentity IdentityOf(const std::string& path, int* error) {
  if (error) *error = 0;
  std::string target;
  int resolveError = 0;
  if (!ResolveLogPath(path, target, resolveError)) {
    if (error) *error = resolveError;
    return {};
  }
  HANDLE h = OpenToRead(target);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (error && !IsMissing(e)) *error = static_cast<int>(e);
    return {};
  }
  FileIdentity id = GetFileType(h) == FILE_TYPE_DISK ? IdentityOfHandle(h) : FileIdentity{};
  CloseHandle(h);
  return id;
}

void OpenLogInput(LogInput& in, const std::string& path) {
  in.Reset();
  std::string target;
  if (!ResolveLogPath(path, target, in.error)) {
    in.outcome = LogInput::Outcome::Failed;
    return;
  }
  HANDLE h = OpenToRead(target);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    in.error = static_cast<int>(e);
    in.outcome = IsMissing(e) ? LogInput::Outcome::Missing : LogInput::Outcome::Failed;
    return;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(h);
    in.outcome = LogInput::Outcome::NotRegular;
    return;
  }
  in.identity = IdentityOfHandle(h);
  // A read at an offset moves a synchronous handle's position too: back to the start.
  if (!SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
    in.error = static_cast<int>(GetLastError());
    CloseHandle(h);
    in.outcome = LogInput::Outcome::Failed;
    return;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    in.outcome = LogInput::Outcome::Failed;
    return;
  }
  in.file = _fdopen(fd, "rb");
  if (!in.file) {
    _close(fd);
    in.outcome = LogInput::Outcome::Failed;
    return;
  }
  in.outcome = LogInput::Outcome::Opened;
}

bool LogLock::held() const { return handle != nullptr; }

bool LockLog(LogLock& lock, const std::string& logPath, int waitMs) {
  UnlockLog(lock);
  lock.error = 0;
  lock.busy = false;
  std::string target;
  if (!ResolveLogPath(logPath, target, lock.error)) return false;
  lock.path = LockPathOf(target, lock.error);
  if (lock.path.empty()) return false;
  HANDLE h = CreateFileW(Wide(lock.path).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    lock.error = static_cast<int>(GetLastError());
    return false;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    OVERLAPPED o{};
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) break;
    const DWORD e = GetLastError();
    if (e != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= until) {
      lock.error = static_cast<int>(e);
      lock.busy = e == ERROR_LOCK_VIOLATION;
      CloseHandle(h);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  lock.handle = h;
  return true;
}

void UnlockLog(LogLock& lock) {
  if (lock.handle) CloseHandle(static_cast<HANDLE>(lock.handle));
  lock.handle = nullptr;
}

}  // namespace brivo
