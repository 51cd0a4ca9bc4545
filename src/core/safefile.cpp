/*
 * Replaces a file by filling a temporary file beside it and renaming that over the target, with
 * one implementation for Windows and one for POSIX systems. A save runs OpenSafeFile, then
 * WriteSafeFile as often as needed, then CommitSafeFile; the SafeFile passed along carries the
 * resolved target, the temporary name and the open handle or descriptor. The steps ask an optional
 * hook for a fault before they act and report to an optional trace hook once they are done. The
 * first error sticks in the SafeFile until the next open. DiscardSafeFile undoes an unfinished
 * save and is shared by the destructor, a new open and a failing commit.
 */
#include "core/safefile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>

#include "core/safefile_hooks.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brivo {

namespace fs = std::filesystem;

namespace {

// Without a hook the callers get a default SafeFileFault; for real saves to go through, it must
// carry no error and a writeLimit above zero.
SafeFileFault FaultAt(SafeFileStep step) { return safeFileFault ? safeFileFault(step) : SafeFileFault{}; }

void Trace(SafeFileStep step, const std::string& path, std::string_view bytes = {}) {
  if (safeFileTrace) safeFileTrace(SafeFileCall{step, path, bytes});
}

// Later failures, such as those met while cleaning up, do not hide the first cause. The result is
// always false, so that callers can return it directly.
bool Fail(SafeFile& f, int error) {
  if (f.error == 0) f.error = error;
  return false;
}

// The cut at 200 keeps the whole name at 1 + 200 + 1 + 12 + 4 = 218 characters at most. Long
// target names that agree in their first 200 characters share a prefix, so a matching name alone
// does not prove that a temporary file is dead.
std::string TempPrefix(const fs::path& target) { return "." + target.filename().string().substr(0, 200) + "."; }

// A hidden name beside the target, short enough for any file system's name limit.
std::string TempName(const fs::path& target) {
  // Seeded once per process and then advanced, so repeated calls give fresh names. The clock is
  // mixed in beside the random device.
  static std::mt19937_64 random(std::random_device{}() ^
                                static_cast<std::uint64_t>(
                                    std::chrono::steady_clock::now().time_since_epoch().count()));
  static const char kHex[] = "0123456789abcdef";
  std::string suffix(12, '0');
  std::uint64_t bits = random();
  // Each digit uses up the four lowest bits, so the twelve digits take 48 of the 64. Bits that end
  // in hex 2f give "f" first and then "2".
  for (char& c : suffix) {
    c = kHex[bits & 15];
    bits >>= 4;
  }
  return (target.parent_path() / (TempPrefix(target) + suffix + ".tmp")).string();
}

// True iff name is one that TempName gives for a target whose names start with prefix.
bool IsTempName(const std::string& name, const std::string& prefix) {
  constexpr std::size_t kSuffix = 12 + 4;
  // The length is tested first, which makes the comparisons and the iterator range below valid.
  // For the prefix ".log.txt." of 9 characters only names of 25 can match.
  if (name.size() != prefix.size() + kSuffix || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - 4, 4, ".tmp") != 0)
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end() - 4,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

#ifdef _WIN32

// Going through u8string makes the path read the bytes as UTF-8 and not in the system's code page.
std::wstring Wide(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// Removes the temporary files of target left by saves that died: a live save holds its
// file open without sharing, so deleting that one fails.
void RemoveDeadTemps(const std::string& target) {
  const fs::path t = PathOf(target);
  const std::string prefix = TempPrefix(t);
  // An error ends the walk quietly: the new file is already in place, so failing to tidy up must
  // not fail the save.
  std::error_code ec;
  for (fs::directory_iterator it(t.parent_path().empty() ? fs::path(".") : t.parent_path(), ec), end;
       !ec && it != end; it.increment(ec))
    if (IsTempName(it->path().filename().string(), prefix)) DeleteFileW(it->path().c_str());
}

#else

fs::path PathOf(const std::string& bytes) { return fs::path(bytes); }
std::string Utf8(const fs::path& p) { return p.string(); }

std::string FolderOf(const fs::path& target) {
  const fs::path folder = target.parent_path();
  // A bare file name has an empty parent path, which the system calls would reject; "." names the
  // same folder.
  return folder.empty() ? std::string(".") : folder.string();
}

// Root may write anything; a file or folder without any write bit still means "read-only".
bool RootMayWrite(mode_t mode) { return ::geteuid() != 0 || (mode & 0222) != 0; }

mode_t CurrentUmask() {
  // The mask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Removes the temporary files of target that no live save holds locked: those of saves
// that were killed or lost power, which would otherwise pile up beside the log.
void RemoveDeadTemps(const std::string& target) {
  const fs::path t = PathOf(target);
  const std::string prefix = TempPrefix(t);
  std::error_code ec;
  for (fs::directory_iterator it(FolderOf(t), ec), end; !ec && it != end; it.increment(ec)) {
    // Filtering by name first means that unrelated files in the folder are never opened or locked.
    if (!IsTempName(it->path().filename().string(), prefix)) continue;
    const std::string path = it->path().string();
    // Non-blocking, so that a pipe of such a name cannot hang the save.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    // Getting the lock shows that no live save holds the file. Unlinking goes by name, though, so
    // the device and inode are compared to make sure that the name still leads to the locked file.
    // Only regular files are removed.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::lstat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
      ::unlink(path.c_str());
    ::close(fd);
  }
}

#endif

// Follows symbolic links to the file they finally name (which need not exist yet).
bool ResolveLinks(SafeFile& f, const std::string& path) {
  fs::path p = PathOf(path);
  // The limit ends a chain of links that leads back to itself.
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    // A path that does not exist is no link either, so it is accepted as the target of a first
    // save.
    if (!fs::is_symlink(st)) {
      f.target = Utf8(p);
      return true;
    }
    fs::path next = fs::read_symlink(p, ec);
    if (ec) return Fail(f, ec.value());
    // A relative link counts from the folder that holds the link: "/a/log" pointing to "../b/log"
    // leads to "/a/../b/log".
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
#ifdef _WIN32
  return Fail(f, ERROR_CANT_RESOLVE_FILENAME);
#else
  return Fail(f, ELOOP);
#endif
}

}  // namespace

// After a successful commit both the handle and the temporary name are cleared, so nothing is left
// for this to do.
SafeFile::~SafeFile() { DiscardSafeFile(*this); }

#ifdef _WIN32

bool OpenSafeFile(SafeFile& f, const std::string& path) {
  // A SafeFile can be reused: an unfinished save is dropped before its fields are overwritten.
  DiscardSafeFile(f);
  f.error = 0;
  if (!ResolveLinks(f, path)) return false;
  const DWORD attributes = GetFileAttributesW(Wide(f.target).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return Fail(f, ERROR_ACCESS_DENIED);
  if (const SafeFileFault fault = FaultAt(SafeFileStep::Create); fault.error) return Fail(f, fault.error);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = TempName(PathOf(f.target));
    // CREATE_NEW refuses a name that is taken, so no existing file is overwritten. The share mode
    // of 0 is what makes RemoveDeadTemps in another process fail to delete this file.
    HANDLE h = CreateFileW(Wide(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      f.handle = h;
      f.temp = temp;
      Trace(SafeFileStep::Create, temp);
      return true;
    }
    const DWORD error = GetLastError();
    // Only a name collision is worth another random name; other errors would come back on each
    // attempt.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return Fail(f, static_cast<int>(error));
  }
  return Fail(f, ERROR_FILE_EXISTS);
}

bool WriteSafeFile(SafeFile& f, std::string_view bytes) {
  if (f.handle == nullptr) return Fail(f, ERROR_INVALID_HANDLE);
  while (!bytes.empty()) {
    const SafeFileFault fault = FaultAt(SafeFileStep::Write);
    if (fault.error) return Fail(f, fault.error);
    // The cap of 1 GiB makes the length fit a DWORD; the loop writes longer input in pieces.
    const DWORD n = static_cast<DWORD>(std::min({bytes.size(), fault.writeLimit, std::size_t{1} << 30}));
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(f.handle), bytes.data(), n, &written, nullptr))
      return Fail(f, static_cast<int>(GetLastError()));
    // Without progress the loop would never end.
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
  if (f.handle == nullptr) return fail(ERROR_INVALID_HANDLE);
  HANDLE h = static_cast<HANDLE>(f.handle);
  if (const SafeFileFault fault = FaultAt(SafeFileStep::Sync); fault.error) return fail(fault.error);
  if (!FlushFileBuffers(h)) return fail(static_cast<int>(GetLastError()));
  Trace(SafeFileStep::Sync, f.temp);
  // ReplaceFileW carries the old file's attributes and security over to the new one.
  if (const SafeFileFault fault = FaultAt(SafeFileStep::Permissions); fault.error) return fail(fault.error);
  if (const SafeFileFault fault = FaultAt(SafeFileStep::Close); fault.error) return fail(fault.error);
  // Cleared before closing, so that the discard after a failed close does not close the handle a
  // second time.
  f.handle = nullptr;
  if (!CloseHandle(h)) return fail(static_cast<int>(GetLastError()));
  Trace(SafeFileStep::Close, f.temp);
  if (const SafeFileFault fault = FaultAt(SafeFileStep::Rename); fault.error) return fail(fault.error);
  const std::wstring target = Wide(f.target);
  const std::wstring temp = Wide(f.temp);
  const bool exists = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
  // ReplaceFileW needs an existing target, so a first save moves the file into place instead.
  const bool moved = exists ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                            : MoveFileExW(temp.c_str(), target.c_str(),
                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!moved) return fail(static_cast<int>(GetLastError()));
  Trace(SafeFileStep::Rename, f.target, f.temp);
  // The temporary name no longer exists after the move; clearing it keeps a later discard from
  // deleting anything under that name.
  f.temp.clear();
  RemoveDeadTemps(f.target);
  // Uses Fail and not the local fail: the new contents are in place, so there is nothing to
  // discard.
  if (const SafeFileFault fault = FaultAt(SafeFileStep::SyncFolder); fault.error) return Fail(f, fault.error);
  return true;
}

void DiscardSafeFile(SafeFile& f) {
  // The handle must be closed first, as the file was opened without sharing and could not be
  // deleted while open.
  if (f.handle != nullptr) {
    CloseHandle(static_cast<HANDLE>(f.handle));
    f.handle = nullptr;
  }
  if (!f.temp.empty()) {
    DeleteFileW(Wide(f.temp).c_str());
    f.temp.clear();
  }
}

#else

bool OpenSafeFile(SafeFile& f, const std::string& path) {
  DiscardSafeFile(f);
  f.error = 0;
  if (!ResolveLinks(f, path)) return false;
  struct stat st;
  if (::stat(f.target.c_str(), &st) == 0) {
    // A rename needs write permission on the folder only, so without this check a read-only file
    // would be replaced all the same.
    if (::access(f.target.c_str(), W_OK) != 0) return Fail(f, errno);
    if (!RootMayWrite(st.st_mode)) return Fail(f, EACCES);
  } else if (errno != ENOENT) {
    return Fail(f, errno);
  }
  const std::string folder = FolderOf(PathOf(f.target));
  if (::stat(folder.c_str(), &st) != 0) return Fail(f, errno);
  if (!RootMayWrite(st.st_mode)) return Fail(f, EACCES);

  if (const SafeFileFault fault = FaultAt(SafeFileStep::Create); fault.error) return Fail(f, fault.error);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = TempName(PathOf(f.target));
    // O_EXCL makes open fail on an existing name. Mode 0600 keeps the contents private until
    // CommitSafeFile sets the final mode.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // The lock tells other saves that this file is in use; one of them may have taken
      // the file for a dead save's before the lock was held, and then it is gone.
      struct stat mine, named;
      // The lock is bound to the open file, not to its name, so the device and inode must show
      // that the name still leads to this file.
      const bool held = ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 &&
                        ::lstat(temp.c_str(), &named) == 0 && mine.st_ino == named.st_ino &&
                        mine.st_dev == named.st_dev;
      if (!held) {
        ::close(fd);
        continue;
      }
      f.fd = fd;
      f.temp = temp;
      Trace(SafeFileStep::Create, temp);
      return true;
    }
    // A taken name or an interrupted call gets another try with a new name.
    if (errno != EEXIST && errno != EINTR) return Fail(f, errno);
  }
  return Fail(f, EEXIST);
}

bool WriteSafeFile(SafeFile& f, std::string_view bytes) {
  if (f.fd < 0) return Fail(f, EBADF);
  while (!bytes.empty()) {
    const SafeFileFault fault = FaultAt(SafeFileStep::Write);
    const std::size_t n = std::min({bytes.size(), fault.writeLimit, std::size_t{1} << 30});
    ssize_t written;
    if (fault.error) {
      // An injected error takes the same path as a real one, so an injected EINTR is retried too.
      errno = fault.error;
      written = -1;
    } else {
      written = ::write(f.fd, bytes.data(), n);
    }
    if (written < 0) {
      if (errno == EINTR) continue;
      return Fail(f, errno);
    }
    if (written == 0 && n > 0) return Fail(f, EIO);  // no progress: never spin
    Trace(SafeFileStep::Write, f.temp, bytes.substr(0, static_cast<std::size_t>(written)));
    // After a short write the loop goes on with the rest: if 4 of 10 bytes were written, the next
    // round offers 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool CommitSafeFile(SafeFile& f) {
  auto fail = [&f](int error) {
    Fail(f, error);
    DiscardSafeFile(f);
    return false;
  };
  if (f.fd < 0) return fail(EBADF);

  struct stat old;
  // Looked up again at commit, so that the owner and mode are those the target has now, not those
  // it had at open.
  const bool existed = ::stat(f.target.c_str(), &old) == 0;
  if (const SafeFileFault fault = FaultAt(SafeFileStep::Permissions); fault.error) return fail(fault.error);
  if (existed) {
    // Only root may give a file away; for anyone else the new file is simply theirs.
    if (::fchown(f.fd, old.st_uid, old.st_gid) != 0) {
    }
  }
  // Set after fchown, which may clear the set-user-ID and set-group-ID bits. A new file gets what
  // a plain create would give: with a umask of 022, 0666 becomes 0644.
  const mode_t mode = existed ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
  if (::fchmod(f.fd, mode) != 0) return fail(errno);
  Trace(SafeFileStep::Permissions, f.temp);

  if (const SafeFileFault fault = FaultAt(SafeFileStep::Sync); fault.error) return fail(fault.error);
  int rc;
  // The data has to be on disk before the rename, or a crash could leave the target's name on an
  // incomplete file. Coming after the owner and mode changes, the flush covers those too.
  do {
    rc = ::fsync(f.fd);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return fail(errno);
  Trace(SafeFileStep::Sync, f.temp);

  if (const SafeFileFault fault = FaultAt(SafeFileStep::Close); fault.error) return fail(fault.error);
  const int fd = f.fd;
  // Given up before closing, so that a discard after a failed close cannot close a number that has
  // since been reused.
  f.fd = -1;
  // After EINTR the descriptor is gone on Linux; retrying could close someone else's.
  if (::close(fd) != 0 && errno != EINTR) return fail(errno);
  Trace(SafeFileStep::Close, f.temp);

  if (const SafeFileFault fault = FaultAt(SafeFileStep::Rename); fault.error) return fail(fault.error);
  if (::rename(f.temp.c_str(), f.target.c_str()) != 0) return fail(errno);
  // For this step the trace gets the target as its path and the temporary name in place of the
  // bytes.
  Trace(SafeFileStep::Rename, f.target, f.temp);
  f.temp.clear();
  RemoveDeadTemps(f.target);

  // The rename itself must reach the disk, or a crash could bring the old file back.
  if (const SafeFileFault fault = FaultAt(SafeFileStep::SyncFolder); fault.error) return Fail(f, fault.error);
  const int dir = ::open(FolderOf(PathOf(f.target)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Fail(f, errno);
  do {
    rc = ::fsync(dir);
  } while (rc != 0 && errno == EINTR);
  // errno is saved here because the close below may change it.
  const int syncError = rc != 0 && errno != EINVAL ? errno : 0;  // EINVAL: folder sync unsupported
  ::close(dir);
  if (syncError == 0) Trace(SafeFileStep::SyncFolder, FolderOf(PathOf(f.target)));
  return syncError == 0 || Fail(f, syncError);
}

void DiscardSafeFile(SafeFile& f) {
  if (f.fd >= 0) {
    ::close(f.fd);
    f.fd = -1;
  }
  // f.error is left alone, so the caller can still read why the save failed. With both fields
  // reset, calling this again does nothing.
  if (!f.temp.empty()) {
    ::unlink(f.temp.c_str());
    f.temp.clear();
  }
}

#endif

}  // namespace brivo
