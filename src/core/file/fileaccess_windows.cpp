// SPDX-License-Identifier: MIT
// The file layer's calls on Windows. Another writer is kept out by the lock file's share
// mode and LockFileEx, the same lock the POSIX half takes with flock.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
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

// CreateFileW takes UTF-16, so every path in UTF-8 passes through here before it is opened.
std::wstring Wide(const std::string& utf8) { return safefile_internal::PathOf(utf8).wstring(); }

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Fills exactly n bytes from offset at, or fails: reaching the end of the file early gives false.
// The offset travels in OVERLAPPED, split into its low and high 32 bits, and a call asks for at
// most 1 MiB, so the count fits a DWORD; 2.5 MiB takes at least three calls.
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

// Works from an open handle, so the fields describe one file even when its name is given to
// another meanwhile. When the first query fails, the identity goes back as constructed, without
// exists set.
FileIdentity IdentityOfHandle(HANDLE h) {
  FileIdentity id;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return id;
  id.exists = true;
  id.device = info.dwVolumeSerialNumber;
  // Widened before the shift, since a 32-bit value cannot be shifted by 32. High 1 and low 5 give
  // 4294967301.
  id.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  id.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  const std::uint64_t ticks =
      (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
  constexpr std::int64_t kTicksTo1970 = 116444736000000000;  // FILETIME counts from 1601
  // A tick is 100 ns. One second after 1970 is 116444736010000000 ticks; less the offset that
  // leaves 10000000, and times 100 it is 1000000000 ns.
  id.modifiedNs = (static_cast<std::int64_t>(ticks) - kTicksTo1970) * 100;
  FILE_BASIC_INFO basic;
  // The first query has no change time. When this one fails, changedNs keeps its initial value and
  // the rest of the identity still stands.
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

// A missing file is not an error here: the default identity comes back with *error 0, as it does
// for a handle that is not of disk type. Other failures to resolve or open set *error, so a caller
// that must tell missing from unreadable has to pass it.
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

// Ownership climbs from handle to descriptor to stream, and a failure closes only the topmost
// owner reached so far. On success in.file is the one thing left to close.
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
  // GetFileType reports a folder as a disk file too, so the directory attribute has to be tested
  // as well.
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(h);
    in.outcome = LogInput::Outcome::NotRegular;
    return;
  }
  // Taken from the handle that will be read, so identity and contents belong to the same file even
  // if the path is replaced right after.
  in.identity = IdentityOfHandle(h);
  // A read at an offset moves a synchronous handle's position too: back to the start.
  if (!SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
    in.error = static_cast<int>(GetLastError());
    CloseHandle(h);
    in.outcome = LogInput::Outcome::Failed;
    return;
  }
  // Binary mode leaves CR LF pairs and Ctrl-Z bytes as they are. Once this succeeds the descriptor
  // owns the handle: _close ends both, and a CloseHandle besides would close it twice.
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

// Drops a lock that this object already holds, then tries for the new one for about waitMs. On
// false, busy tells a lock held elsewhere from other failures, whose code is in error.
bool LockLog(LogLock& lock, const std::string& logPath, int waitMs) {
  UnlockLog(lock);
  lock.error = 0;
  lock.busy = false;
  std::string target;
  if (!ResolveLogPath(logPath, target, lock.error)) return false;
  lock.path = LockPathOf(target, lock.error);
  if (lock.path.empty()) return false;
  // All sharing is granted, so a second writer can open the file as well and learns from
  // LockFileEx whether it must wait.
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
    // Locks the single byte at offset 0, which works on an empty file too. Failing at once instead
    // of blocking is what lets the loop keep its deadline.
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) break;
    const DWORD e = GetLastError();
    // The deadline is checked after an attempt, so waitMs 0 still tries once. Only a lock
    // violation is worth retrying.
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

// Closing the handle releases the byte lock; the lock file itself stays for the next writer.
// Clearing the handle makes a second call harmless.
void UnlockLog(LogLock& lock) {
  if (lock.handle) CloseHandle(static_cast<HANDLE>(lock.handle));
  lock.handle = nullptr;
}

namespace {

// Bounds both directions: WriteLockNote refuses 4097 bytes, so a note it wrote fits ReadNote's
// buffer.
constexpr DWORD kMostNote = 4096;

// An empty file counts as no note. On failure the caller's string is left unchanged.
bool ReadNote(HANDLE h, std::string& note) {
  char buffer[kMostNote];
  OVERLAPPED o{};
  DWORD got = 0;
  if (!ReadFile(h, buffer, sizeof buffer, &got, &o) || got == 0) return false;
  note.assign(buffer, got);
  return true;
}

// True does not mean that everything was written: a call that writes nothing ends the loop without
// an error. Callers must compare put with n; after a failure put still counts the bytes that went
// out.
bool WriteAt(HANDLE h, const char* from, std::size_t n, std::uint64_t at, std::size_t& put) {
  put = 0;
  while (put < n) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(at + put);
    o.OffsetHigh = static_cast<DWORD>((at + put) >> 32);
    DWORD wrote = 0;
    if (!WriteFile(h, from + put, static_cast<DWORD>(std::min<std::size_t>(n - put, 1 << 20)), &wrote, &o))
      return false;
    if (wrote == 0) break;
    put += wrote;
  }
  return true;
}

// SetEndOfFile works at the file pointer, so that is moved first. A size past the end would
// lengthen the file.
bool CutAt(HANDLE h, std::uint64_t size) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
}

// The log at path opened to read and write, when it is still the file expected names
// (volume and file index); INVALID_HANDLE_VALUE with error 0 for another version, the
// system's error otherwise.
HANDLE OpenSame(const std::string& path, const FileIdentity& expected, std::uint64_t& size, int& error) {
  error = 0;
  std::string target;
  if (!ResolveLogPath(path, target, error)) return INVALID_HANDLE_VALUE;
  HANDLE h = CreateFileW(Wide(target).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    // A file that is gone counts as another version, not as a system error.
    error = IsMissing(e) ? 0 : static_cast<int>(e);
    return h;
  }
  BY_HANDLE_FILE_INFORMATION info;
  // Size is not compared here. It goes back to the caller, because an append needs it unchanged
  // while a cut expects it to have grown.
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      info.dwVolumeSerialNumber != expected.device ||
      ((std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow) != expected.inode) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return h;
}

}  // namespace

// Windows lets the locking handle read its own locked byte and refuses it to others, so the note
// is read through lock.handle.
bool ReadLockNote(const LogLock& lock, std::string& note) {
  return lock.handle != nullptr && ReadNote(static_cast<HANDLE>(lock.handle), note);
}

bool WriteLockNote(LogLock& lock, std::string_view note) {
  if (lock.handle == nullptr || note.size() > kMostNote) return false;
  HANDLE h = static_cast<HANDLE>(lock.handle);
  // Written before the old one is cut off: a note without its end is no note.
  std::size_t put = 0;
  return WriteAt(h, note.data(), note.size(), 0, put) && put == note.size() && CutAt(h, note.size());
}

// Takes no lock and creates no lock file. False covers a missing file, an empty note and a held
// lock alike.
bool PeekLockNote(const std::string& logPath, std::string& note) {
  std::string target;
  int error = 0;
  if (!ResolveLogPath(logPath, target, error)) return false;
  const std::string lockPath = LockPathOf(target, error);
  if (lockPath.empty()) return false;
  HANDLE h = CreateFileW(Wide(lockPath).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // While a writer holds the lock its byte cannot be read: no note then, the log is read.
  const bool read = GetFileType(h) == FILE_TYPE_DISK && ReadNote(h, note);
  CloseHandle(h);
  return read;
}

// Appends in place, with after set only when 0 is returned. The order is check, write, flush, then
// identity; any error after the check leads to the cut back to the old size.
int AppendToFile(const std::string& path, const FileIdentity& expected, std::string_view bytes,
                 FileIdentity& after) {
  std::uint64_t size = 0;
  int error = 0;
  HANDLE h = OpenSame(path, expected, size, error);
  // Another program that holds the log without sharing writes may still let it be
  // replaced: the whole write is tried then.
  if (h == INVALID_HANDLE_VALUE)
    return error == ERROR_SHARING_VIOLATION ? kNoAppend : error != 0 ? error : kNotThatVersion;
  // Same file, other length: with 100 bytes expected and 120 found, someone has written since, and
  // the caller's view of the log is out of date.
  if (size != expected.size) {
    CloseHandle(h);
    return kNotThatVersion;
  }
  const SafeFileFault fault = safefile_internal::FaultAt(SafeFileStep::Write);
  const std::size_t n = std::min(bytes.size(), fault.writeLimit);
  std::size_t put = 0;
  error = fault.error;
  if (error == 0 && !WriteAt(h, bytes.data(), n, size, put)) error = static_cast<int>(GetLastError());
  if (put > 0) safefile_internal::Trace(SafeFileStep::Write, path, bytes.substr(0, put));
  // A write that stopped short without a system error, or was held to writeLimit, still counts as
  // failed.
  if (error == 0 && put != bytes.size()) error = ERROR_DISK_FULL;
  if (error == 0) {
    const SafeFileFault syncFault = safefile_internal::FaultAt(SafeFileStep::Sync);
    error = syncFault.error;
    if (error == 0 && !FlushFileBuffers(h)) error = static_cast<int>(GetLastError());
    if (error == 0) safefile_internal::Trace(SafeFileStep::Sync, path);
  }
  // With 100 old bytes and 20 of 50 new ones written, the file goes back to 100. The first error
  // is already saved, so the clean-up calls cannot replace it.
  if (error != 0) {
    // The old bytes were never touched: cutting the new ones off gives the old file back.
    if (CutAt(h, size)) FlushFileBuffers(h);
    CloseHandle(h);
    return error;
  }
  after = IdentityOfHandle(h);
  CloseHandle(h);
  return 0;
}

// Only volume and file index must match expected; its size is not looked at.
int CutFileBack(const std::string& path, const FileIdentity& expected, std::uint64_t size) {
  std::uint64_t now = 0;
  int error = 0;
  HANDLE h = OpenSame(path, expected, now, error);
  if (h == INVALID_HANDLE_VALUE) return error != 0 ? error : kNotThatVersion;
  // Cuts only a longer file: at 80 bytes, a cut to 100 would add bytes instead.
  if (now > size && (!CutAt(h, size) || !FlushFileBuffers(h))) error = static_cast<int>(GetLastError());
  CloseHandle(h);
  return error;
}

}  // namespace brivo
