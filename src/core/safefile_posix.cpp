// The file calls of the replacement on POSIX systems.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "core/safefile.h"
#include "core/safefile_hooks.h"
#include "core/safefile_platform.h"

namespace brivo {

namespace fs = std::filesystem;
using namespace safefile_internal;

namespace safefile_internal {

fs::path PathOf(const std::string& bytes) { return fs::path(bytes); }
std::string Utf8(const fs::path& p) { return p.string(); }

int TooManyLinks() { return ELOOP; }

}  // namespace safefile_internal

namespace {

std::string FolderOf(const fs::path& target) {
  const fs::path folder = target.parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// Root may write anything; a file or folder without any write bit still means "read-only".
bool RootMayWrite(mode_t mode) { return ::geteuid() != 0 || (mode & 0222) != 0; }

mode_t CurrentUmask() {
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
    if (!IsTempName(it->path().filename().string(), prefix)) continue;
    const std::string path = it->path().string();
    // Non-blocking, so that a pipe of such a name cannot hang the save.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::lstat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
      ::unlink(path.c_str());
    ::close(fd);
  }
}

}  // namespace

bool OpenSafeFile(SafeFile& f, const std::string& path) {
  DiscardSafeFile(f);
  f.error = 0;
  if (!ResolveLinks(f, path)) return false;
  struct stat st;
  if (::stat(f.target.c_str(), &st) == 0) {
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
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // The lock tells other saves that this file is in use; one of them may have taken
      // the file for a dead save's before the lock was held, and then it is gone.
      struct stat mine, named;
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
  const bool existed = ::stat(f.target.c_str(), &old) == 0;
  if (const SafeFileFault fault = FaultAt(SafeFileStep::Permissions); fault.error) return fail(fault.error);
  if (existed) {
    // Only root may give a file away; for anyone else the new file is simply theirs.
    if (::fchown(f.fd, old.st_uid, old.st_gid) != 0) {
    }
  }
  const mode_t mode = existed ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
  if (::fchmod(f.fd, mode) != 0) return fail(errno);
  Trace(SafeFileStep::Permissions, f.temp);

  if (const SafeFileFault fault = FaultAt(SafeFileStep::Sync); fault.error) return fail(fault.error);
  int rc;
  do {
    rc = ::fsync(f.fd);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return fail(errno);
  Trace(SafeFileStep::Sync, f.temp);

  if (const SafeFileFault fault = FaultAt(SafeFileStep::Close); fault.error) return fail(fault.error);
  const int fd = f.fd;
  f.fd = -1;
  // After EINTR the descriptor is gone on Linux; retrying could close someone else's.
  if (::close(fd) != 0 && errno != EINTR) return fail(errno);
  Trace(SafeFileStep::Close, f.temp);

  if (const SafeFileFault fault = FaultAt(SafeFileStep::Rename); fault.error) return fail(fault.error);
  if (::rename(f.temp.c_str(), f.target.c_str()) != 0) return fail(errno);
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
  if (!f.temp.empty()) {
    ::unlink(f.temp.c_str());
    f.temp.clear();
  }
}

}  // namespace brivo
