// SPDX-License-Identifier: MIT
// The file calls of the replacement on Windows.
#include <algorithm>
#include <filesystem>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "core/file/safefile.h"
#include "core/file/safefile_hooks.h"
#include "core/file/safefile_platform.h"

namespace brivo {

namespace fs = std::filesystem;
using namespace safefile_internal;

namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\", kLongUncPrefix = L"\\\\?\\UNC\\";

std::wstring Wide(const std::string& utf8) { return PathOf(utf8).wstring(); }

}  // namespace

namespace safefile_internal {

// Without its \\?\ prefix: the path as the user wrote it, or made absolute when it was long.
std::string Utf8(const fs::path& p) {
  std::wstring w = p.wstring();
  if (w.starts_with(kLongUncPrefix))
    w.replace(0, kLongUncPrefix.size(), L"\\\\");
  else if (w.starts_with(kLongPrefix))
    w.erase(0, kLongPrefix.size());
  const std::u8string s = fs::path(w).u8string();
  return std::string(s.begin(), s.end());
}

// The system calls take a path past MAX_PATH only in the \\?\ form, which they take as it
// stands: absolute, with backslashes, no "." or "..". Shorter paths stay as they are.
fs::path PathOf(const std::string& utf8) {
  fs::path p(std::u8string(utf8.begin(), utf8.end()));
  const std::wstring& w = p.native();
  if (w.starts_with(kLongPrefix)) return p;
  // CreateDirectoryW's limit, the lowest: room for an 8.3 name below the folder.
  constexpr std::size_t kShort = MAX_PATH - 12;
  if (w.size() < kShort && p.is_absolute()) return p;
  std::wstring full(std::max<std::size_t>(w.size() + 1, MAX_PATH), L'\0');
  DWORD n = GetFullPathNameW(w.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n >= full.size()) {
    full.resize(n);
    n = GetFullPathNameW(w.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (n == 0 || n >= full.size()) return p;
  full.resize(n);
  if (full.size() < kShort) return p;
  if (full.starts_with(L"\\\\")) return fs::path(std::wstring(kLongUncPrefix) + full.substr(2));
  return fs::path(std::wstring(kLongPrefix) + full);
}

int TooManyLinks() { return ERROR_CANT_RESOLVE_FILENAME; }

// Windows has no sticky folders: every link is followed.
int LinkRefused(const fs::path&) { return 0; }

}  // namespace safefile_internal

namespace {

// True iff the file was written within the last minute: a live save's, though it may be
// closed for the moment before ReplaceFileW takes it.
bool RecentlyWritten(const fs::path& p) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &data)) return false;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  const unsigned long long written = ticks(data.ftLastWriteTime), at = ticks(now);
  return written >= at || at - written < 60ull * 10000000ull;  // 100 ns ticks
}

// Removes the temporary files of target left by saves that died: a live save holds its
// file open without sharing, so deleting that one fails, and one just closed for its
// rename was written moments ago. FindFirstFileW rather than a directory_iterator, whose
// runtime takes no folder past MAX_PATH.
void RemoveDeadTemps(const std::string& target) {
  const fs::path t = PathOf(target);
  const std::string prefix = TempPrefix(t);
  const fs::path folder = t.parent_path().empty() ? fs::path(L".") : t.parent_path();
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((folder / L".*.tmp").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const fs::path name = found.cFileName;
    if (IsTempName(Utf8(name), prefix) && !RecentlyWritten(folder / name))
      DeleteFileW((folder / name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// 0 when path names a regular file or nothing, else the error of a save or load of it. It
// is opened without access, which no device waits for.
int NotRegular(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return ERROR_DIRECTORY;
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  const DWORD type = GetFileType(h);
  CloseHandle(h);
  return type == FILE_TYPE_DISK ? 0 : ERROR_INVALID_PARAMETER;
}

// The attributes ReplaceFileW carries over to the new file, set on it beforehand as well:
// not every implementation of the call keeps them (wine's does not).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

int WriteRefused(const std::string& path, std::string* target) {
  SafeFile f;
  if (!ResolveLinks(f, path)) return f.error;
  if (target) *target = f.target;
  return NotRegular(Wide(f.target));
}

bool OpenSafeFile(SafeFile& f, const std::string& path) {
  DiscardSafeFile(f);
  f.error = 0;
  if (!ResolveLinks(f, path)) return false;
  // Only regular files are replaced; a device is never opened.
  const std::wstring target = Wide(f.target);
  if (const int error = NotRegular(target)) return Fail(f, error);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return Fail(f, ERROR_ACCESS_DENIED);
  if (const SafeFileFault fault = FaultAt(SafeFileStep::Create); fault.error) return Fail(f, fault.error);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = TempName(PathOf(f.target));
    HANDLE h = CreateFileW(Wide(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      f.handle = h;
      f.temp = temp;
      Trace(SafeFileStep::Create, temp);
      return true;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return Fail(f, static_cast<int>(error));
  }
  return Fail(f, ERROR_FILE_EXISTS);
}

bool WriteSafeFile(SafeFile& f, std::string_view bytes) {
  if (f.handle == nullptr) return Fail(f, ERROR_INVALID_HANDLE);
  while (!bytes.empty()) {
    const SafeFileFault fault = FaultAt(SafeFileStep::Write);
    if (fault.error) return Fail(f, fault.error);
    const DWORD n = static_cast<DWORD>(std::min({bytes.size(), fault.writeLimit, std::size_t{1} << 30}));
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(f.handle), bytes.data(), n, &written, nullptr))
      return Fail(f, static_cast<int>(GetLastError()));
    if (written == 0 && n > 0) return Fail(f, ERROR_WRITE_FAULT);
    Trace(SafeFileStep::Write, f.temp, bytes.substr(0, written));
    bytes.remove_prefix(written);
  }
  return true;
}

bool CommitSafeFile(SafeFile& f) {
  auto fail = [&f](int error) {
    Fail(f, error);
    DiscardSafeFile(f);
    return false;
  };
  if (f.error != 0) return fail(f.error);
  if (f.handle == nullptr) return fail(ERROR_INVALID_HANDLE);
  HANDLE h = static_cast<HANDLE>(f.handle);
  // ReplaceFileW carries the old file's attributes and security over to the new one.
  if (const SafeFileFault fault = FaultAt(SafeFileStep::Permissions); fault.error) return fail(fault.error);
  if (const SafeFileFault fault = FaultAt(SafeFileStep::Sync); fault.error) return fail(fault.error);
  if (!FlushFileBuffers(h)) return fail(static_cast<int>(GetLastError()));
  Trace(SafeFileStep::Sync, f.temp);
  if (const SafeFileFault fault = FaultAt(SafeFileStep::Close); fault.error) return fail(fault.error);
  f.handle = nullptr;
  if (!CloseHandle(h)) return fail(static_cast<int>(GetLastError()));
  Trace(SafeFileStep::Close, f.temp);
  if (const SafeFileFault fault = FaultAt(SafeFileStep::Rename); fault.error) return fail(fault.error);
  const std::wstring target = Wide(f.target);
  const std::wstring temp = Wide(f.temp);
  if (const int error = NotRegular(target)) return fail(error);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & kKeptAttributes) != 0 &&
      !SetFileAttributesW(temp.c_str(), attributes & kKeptAttributes))
    return fail(static_cast<int>(GetLastError()));
  const bool moved =
      exists ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                            nullptr)
             : MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!moved) return fail(static_cast<int>(GetLastError()));
  Trace(SafeFileStep::Rename, f.target, f.temp);
  f.temp.clear();
  RemoveDeadTemps(f.target);
  if (const SafeFileFault fault = FaultAt(SafeFileStep::SyncFolder); fault.error) return Fail(f, fault.error);
  return true;
}

void DiscardSafeFile(SafeFile& f) {
  if (f.handle != nullptr) {
    CloseHandle(static_cast<HANDLE>(f.handle));
    f.handle = nullptr;
  }
  if (!f.temp.empty()) {
    DeleteFileW(Wide(f.temp).c_str());
    f.temp.clear();
  }
}

}  // namespace brivo
