// SPDX-License-Identifier: MIT
// The file calls of the replacement on POSIX systems. Every call after the folder is opened
// names files relative to that descriptor, so a folder renamed or swapped for another (or for
// a link) during a save changes nothing: the save still writes, renames and cleans up where it
// began.
#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <utility>

#include "core/file/fileaccess_platform.h"
#include "core/file/safefile.h"
#include "core/file/safefile_hooks.h"
#include "core/file/safefile_platform.h"

namespace brivo {

namespace fs = std::filesystem;
using namespace safefile_internal;

namespace safefile_internal {

fs::path PathOf(const std::string& path) { return fs::path(path); }
std::string Utf8(const fs::path& p) { return p.string(); }

int TooManyLinks() { return ELOOP; }

int LinkRefused(const fs::path& link) {
  const fs::path parent = link.parent_path();
  const std::string folder = parent.empty() ? std::string(".") : parent.string();
  struct stat l, dir;
  if (::lstat(link.c_str(), &l) != 0 || ::stat(folder.c_str(), &dir) != 0) return errno;
  const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  return !shared || l.st_uid == ::geteuid() || l.st_uid == dir.st_uid ? 0 : EACCES;
}

}  // namespace safefile_internal

namespace {

std::string FolderOf(const fs::path& target) {
  const fs::path folder = target.parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

std::string NameOf(const std::string& path) { return PathOf(path).filename().string(); }

// Root may write anything; a file or folder without any write bit still means "read-only".
bool RootMayWrite(mode_t mode) { return ::geteuid() != 0 || (mode & 0222) != 0; }

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The error of a target that is there but is no regular file.
int NotRegular(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

int Sync(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens a file of folder for reading without following a link, without blocking on a pipe
// and without making a terminal ours; -1 with errno set on failure.
int OpenToRead(int folder, const std::string& name) {
  return ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Removes the temporary files of target that no live save holds locked: those of saves
// that were killed or lost power, which would otherwise pile up beside the log. Only regular
// files are opened at all, so a pipe or device of such a name is neither waited on nor woken.
void RemoveDeadTemps(int folder, const std::string& target) {
  const std::string prefix = TempPrefix(PathOf(target));
  // A descriptor of its own, so that reading the entries moves no offset of the save's.
  const int scan = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scan < 0) return;
  DIR* dir = ::fdopendir(scan);
  if (dir == nullptr) {
    ::close(scan);
    return;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    struct stat named;
    if (!IsTempName(name, prefix) || ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode))
      continue;
    Descriptor file;
    file.fd = OpenToRead(folder, name);
    if (file.fd < 0) continue;
    struct stat held;
    if (::flock(file.fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(file.fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named))
      ::unlinkat(folder, name.c_str(), 0);
  }
  ::closedir(dir);
}

// The bytes of one call that may need a bigger buffer between asking and reading; 0 or the
// error.
template <typename Call>
int ReadGrowing(std::string& out, Call call) {
  for (;;) {
    ssize_t n = call(nullptr, 0);
    if (n < 0) return errno;
    out.resize(static_cast<std::size_t>(n));
    n = call(out.data(), out.size());
    if (n >= 0) {
      out.resize(static_cast<std::size_t>(n));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
}

int ReadAttribute(int fd, const char* name, std::string& value) {
  return ReadGrowing(value,
                     [fd, name](char* buf, std::size_t size) { return ::fgetxattr(fd, name, buf, size); });
}

// Copies every extended attribute of from that to lacks or holds otherwise, except the
// ACL's own (CopyAcl). 0, or the error of the first that cannot be read or set; a file
// system without attributes has none to copy.
int CopyAttributes(int from, int to, const std::string& temp) {
  std::string names;
  if (const int e =
          ReadGrowing(names, [from](char* buf, std::size_t size) { return ::flistxattr(from, buf, size); }))
    return e == ENOTSUP ? 0 : e;
  for (std::size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    if (name.empty() || name.rfind("system.posix_acl_", 0) == 0) continue;
    std::string value, current;
    if (const int e = ReadAttribute(from, name.c_str(), value)) {
      if (e == ENODATA) continue;  // removed since the list was read
      return e;
    }
    // A security label the new file got by being created here is often one the process may
    // not set again, and need not.
    if (ReadAttribute(to, name.c_str(), current) == 0 && current == value) continue;
    if (const SafeFileFault fault = FaultAt(SafeFileStep::Attributes); fault.error) return fault.error;
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
    Trace(SafeFileStep::Attributes, temp, name);
  }
  return 0;
}

struct AclFree {
  void operator()(acl_t acl) const { ::acl_free(acl); }
};
using Acl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// 1 when acl has entries beyond the mode's, 0 when it has none, -1 with errno set when it
// could not be read (ENOTSUP: the file system has no ACLs).
int Extended(const Acl& acl) { return acl ? ::acl_equiv_mode(acl.get(), nullptr) : -1; }

// Gives to the ACL of from: its entries when it has more than the mode's, and none when only
// to has (one inherited from the folder's default ACL, which would widen access). 0 or the
// error.
int CopyAcl(int from, int to, const std::string& temp) {
  const Acl old(::acl_get_fd(from));
  const int oldExtended = Extended(old);
  if (oldExtended < 0) return errno == ENOTSUP ? 0 : errno;
  if (oldExtended == 0) {
    const Acl mine(::acl_get_fd(to));
    const int mineExtended = Extended(mine);
    if (mineExtended < 0) return errno == ENOTSUP ? 0 : errno;
    if (mineExtended == 0) return 0;
  }
  if (const SafeFileFault fault = FaultAt(SafeFileStep::Attributes); fault.error) return fault.error;
  if (::acl_set_fd(to, old.get()) != 0) return errno;
  Trace(SafeFileStep::Attributes, temp, "system.posix_acl_access");
  return 0;
}

// The same version: what a rename leaves of a file (it moves the change time).
bool SameVersion(const FileIdentity& a, const FileIdentity& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modifiedNs == b.modifiedNs && a.sample == b.sample;
}

// Whether name is, by what costs no read, the version e.
bool NamesVersion(int folder, const std::string& name, const FileIdentity& e) {
  struct stat st;
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         static_cast<std::uint64_t>(st.st_dev) == e.device &&
         static_cast<std::uint64_t>(st.st_ino) == e.inode &&
         static_cast<std::uint64_t>(st.st_size) == e.size &&
         static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec == e.modifiedNs;
}

// The name another program's version is kept under when the log cannot hold it: one no
// clean-up takes.
std::string KeptName(const SafeFile& f) {
  return NameOf(f.target) + ".replaced-" + NameOf(TempNameBeside(f.target)).substr(1);
}

// True when the file of name starts with every byte of the file part: a version built on
// part by adding to its end, as an editor appends a line.
bool StartsWith(int folder, const std::string& name, int part) {
  Descriptor whole;
  whole.fd = OpenToRead(folder, name);
  struct stat w, p;
  if (whole.fd < 0 || ::fstat(whole.fd, &w) != 0 || ::fstat(part, &p) != 0 || !S_ISREG(w.st_mode) ||
      p.st_size > w.st_size)
    return false;
  std::string a(std::size_t{1} << 16, '\0'), b(a.size(), '\0');
  for (off_t at = 0; at < p.st_size;) {
    const ssize_t n = ::pread(part, a.data(), a.size(), at);
    if (n <= 0 || ::pread(whole.fd, b.data(), static_cast<std::size_t>(n), at) != n ||
        a.compare(0, static_cast<std::size_t>(n), b, 0, static_cast<std::size_t>(n)) != 0)
      return false;
    at += n;
  }
  return true;
}

// Puts the temporary file in the target's place. With an expected version, by an exchange
// of the two names, so that no moment lies between looking at the target and replacing
// it: the version that came out is then under the temporary name, and when it is not the
// one expected it is swapped back and the commit gives up (EAGAIN). Where the system or the
// file system cannot exchange, a plain rename. mine: the new file open to read, or -1. 0 or
// the error.
int Exchange(SafeFile& f, const std::string& tempName, const std::string& name, int mine) {
  if (f.expected == nullptr || !f.expected->exists)
    return ::renameat(f.folder, tempName.c_str(), f.folder, name.c_str()) == 0 ? 0 : errno;
  if (::renameat2(f.folder, tempName.c_str(), f.folder, name.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno == ENOENT) {
      // Removed since it was looked at: nothing of anyone's is replaced.
      f.replacedMeanwhile = true;
      return EAGAIN;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    return ::renameat(f.folder, tempName.c_str(), f.folder, name.c_str()) == 0 ? 0 : errno;
  }
  // First what costs no read, to swap another program's version back at once: until then
  // a reader of the log sees the new file without that program's change.
  bool same = NamesVersion(f.folder, tempName, *f.expected);
  if (same) {
    Descriptor out;
    out.fd = OpenToRead(f.folder, tempName);
    same = out.fd >= 0 && SameVersion(fileaccess_internal::IdentityOfDescriptor(out.fd), *f.expected);
  }
  if (same) {
    ::unlinkat(f.folder, tempName.c_str(), 0);  // the old version; a backup is a name of its own
    return 0;
  }
  // Another program's version: back in its place, and the new file under the temporary
  // name again, which the failure removes. A program that takes no lock may have put a
  // version of its own in place of ours meanwhile: that one is the newest and stays, and no
  // version of another program's is removed unless the log holds all of it.
  f.replacedMeanwhile = true;
  struct stat ours;
  const bool known = ::fstat(f.fd, &ours) == 0;
  auto isOurs = [&](const std::string& n) {
    struct stat named;
    return known && ::fstatat(f.folder, n.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, ours);
  };
  const SafeFileFault fault = FaultAt(SafeFileStep::SwapBack);
  if (isOurs(name)) {
    if (fault.error ||
        ::renameat2(f.folder, tempName.c_str(), f.folder, name.c_str(), RENAME_EXCHANGE) != 0) {
      // Ours stays the log; theirs is kept beside it.
      f.replacedMeanwhile = false;
      ::renameat(f.folder, tempName.c_str(), f.folder, KeptName(f).c_str());
      return 0;
    }
    if (isOurs(tempName)) return EAGAIN;
  }
  Descriptor theirs;
  theirs.fd = OpenToRead(f.folder, tempName);
  if (theirs.fd >= 0 && StartsWith(f.folder, name, theirs.fd))
    ::unlinkat(f.folder, tempName.c_str(), 0);
  else
    ::renameat(f.folder, tempName.c_str(), f.folder, KeptName(f).c_str());
  f.temp.clear();  // not ours: the failure must not remove what is under the name
  // A log built on ours (read while ours was in place) holds the change already.
  if (mine >= 0 && StartsWith(f.folder, name, mine)) {
    f.replacedMeanwhile = false;
    return 0;
  }
  return EAGAIN;
}

}  // namespace

int WriteRefused(const std::string& path, std::string* target) {
  SafeFile f;
  if (!ResolveLinks(f, path)) return f.error;
  if (target) *target = f.target;
  struct stat st;
  if (::lstat(f.target.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
  if (!S_ISREG(st.st_mode)) return NotRegular(st.st_mode);
  // Through a link, only onto a file of our own: a link to another user's file would make
  // us write what is theirs (as root, anyone's).
  if (f.target != path && st.st_uid != ::geteuid()) return EACCES;
  return 0;
}

bool OpenSafeFile(SafeFile& f, const std::string& path) {
  DiscardSafeFile(f);
  f.error = 0;
  f.bytesWritten = 0;
  f.replacedMeanwhile = false;
  f.written = {};
  auto fail = [&f](int error) {
    Fail(f, error);
    DiscardSafeFile(f);
    return false;
  };
  if (!ResolveLinks(f, path)) return false;
  const std::string name = NameOf(f.target);
  if (name.empty() || name == "." || name == "..") return fail(EISDIR);
  f.folder = ::open(FolderOf(PathOf(f.target)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (f.folder < 0) return fail(errno);

  // The old file is only looked at, never opened, so that a pipe or a device stays untouched.
  struct stat st;
  if (::fstatat(f.folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode)) return fail(NotRegular(st.st_mode));
    if (::faccessat(f.folder, name.c_str(), W_OK, 0) != 0) return fail(errno);
    if (!RootMayWrite(st.st_mode)) return fail(EACCES);
  } else if (errno != ENOENT) {
    return fail(errno);
  }
  if (::fstat(f.folder, &st) != 0) return fail(errno);
  if (!RootMayWrite(st.st_mode)) return fail(EACCES);

  if (const SafeFileFault fault = FaultAt(SafeFileStep::Create); fault.error) return fail(fault.error);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = TempName(PathOf(f.target));
    const std::string tempName = NameOf(temp);
    const int fd =
        ::openat(f.folder, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // The lock tells other saves that this file is in use; one of them may have taken
      // the file for a dead save's before the lock was held, and then it is gone.
      struct stat mine, named;
      const bool held = ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 &&
                        ::fstatat(f.folder, tempName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                        SameFile(mine, named);
      if (!held) {
        ::close(fd);
        continue;
      }
      f.fd = fd;
      f.temp = temp;
      Trace(SafeFileStep::Create, temp);
      return true;
    }
    if (errno != EEXIST && errno != EINTR) return fail(errno);
  }
  return fail(EEXIST);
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
    // The disk starts on what is written while the rest is made, so that the flush at the
    // end waits for little more than the last part. A hint: its failure changes nothing.
    ::sync_file_range(f.fd, static_cast<off_t>(f.bytesWritten), written, SYNC_FILE_RANGE_WRITE);
    f.bytesWritten += static_cast<std::uint64_t>(written);
  }
  return true;
}

namespace {

// The file whose access the new one takes: the old file (it may have been swapped for
// something else since the start, and that is not replaced either), or with accessOf that
// file. old stays closed for a new file; error is an error number on failure.
struct AccessSource {
  Descriptor old;
  struct stat st {};
  int error = 0;
};

AccessSource ReadAccessSource(const SafeFile& f, const std::string& name) {
  AccessSource a;
  auto fail = [&a](int error) {
    a.error = error;
    return std::move(a);
  };
  if (::fstatat(f.folder, name.c_str(), &a.st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(a.st.st_mode)) return fail(NotRegular(a.st.st_mode));
    if (f.accessOf.empty()) {
      a.old.fd = OpenToRead(f.folder, name);
      if (a.old.fd < 0 || ::fstat(a.old.fd, &a.st) != 0) return fail(errno);
      if (!S_ISREG(a.st.st_mode)) return fail(NotRegular(a.st.st_mode));
    }
  } else if (errno != ENOENT) {
    return fail(errno);
  }
  if (!f.accessOf.empty()) {
    // Beside the target, or (a path) anywhere: a backup's log is in another folder.
    a.old.fd = f.accessOf.find('/') == std::string::npos ? OpenToRead(f.folder, f.accessOf)
                                                         : OpenToRead(AT_FDCWD, f.accessOf);
    if (a.old.fd < 0 || ::fstat(a.old.fd, &a.st) != 0) return fail(errno);
    if (!S_ISREG(a.st.st_mode)) return fail(NotRegular(a.st.st_mode));
  }
  return a;
}

// Gives the new file the owner, attributes, ACL and mode of a (a new file's: the umask's).
// Answers an error number, 0 on success.
int TakeAccess(const SafeFile& f, const AccessSource& a) {
  if (a.old.fd >= 0) {
    // Only root may give a file away; for anyone else the new file is simply theirs.
    if (::fchown(f.fd, a.st.st_uid, a.st.st_gid) != 0) {
    }
    if (const int e = CopyAttributes(a.old.fd, f.fd, f.temp)) return e;
    if (const int e = CopyAcl(a.old.fd, f.fd, f.temp)) return e;
  }
  // The mode after the ACL: setting an ACL may drop the set-group-ID bit, and with an ACL the
  // group bits are its mask, which the old mode holds as it was.
  const mode_t mode = a.old.fd >= 0 ? (a.st.st_mode & 07777) : (0666 & ~CurrentUmask());
  if (::fchmod(f.fd, mode) != 0) return errno;
  return 0;
}

// After the rename: closes the new file and makes the rename reach the disk. A failure is
// noted in f; the new file is in place either way.
void CloseRenamed(SafeFile& f) {
  // Closed only now: until the rename its lock kept other saves' clean-up away from it.
  const SafeFileFault closeFault = FaultAt(SafeFileStep::Close);
  const int fd = f.fd;
  f.fd = -1;
  // After EINTR the descriptor is gone on Linux; retrying could close someone else's.
  int closeError = ::close(fd) != 0 && errno != EINTR ? errno : 0;
  if (closeFault.error) closeError = closeFault.error;
  if (closeError == 0) {
    Trace(SafeFileStep::Close, f.target);
  } else {
    Fail(f, closeError);
  }
  RemoveDeadTemps(f.folder, f.target);

  // The rename itself must reach the disk, or a crash could bring the old file back.
  if (const SafeFileFault fault = FaultAt(SafeFileStep::SyncFolder); fault.error) {
    Fail(f, fault.error);
  } else if (const int e = Sync(f.folder); e != 0 && e != EINVAL) {  // EINVAL: folder sync unsupported
    Fail(f, e);
  } else {
    Trace(SafeFileStep::SyncFolder, FolderOf(PathOf(f.target)));
  }
}

}  // namespace

bool CommitSafeFile(SafeFile& f) {
  auto fail = [&f](int error) {
    Fail(f, error);
    DiscardSafeFile(f);
    return false;
  };
  if (f.error != 0) return fail(f.error);  // a failed write leaves a file that must not replace the old
  if (f.fd < 0 || f.folder < 0) return fail(EBADF);
  const std::string name = NameOf(f.target);

  const AccessSource access = ReadAccessSource(f, name);
  if (access.error != 0) return fail(access.error);

  if (const SafeFileFault fault = FaultAt(SafeFileStep::Permissions); fault.error) return fail(fault.error);
  if (const int e = TakeAccess(f, access)) return fail(e);
  Trace(SafeFileStep::Permissions, f.temp);

  if (const SafeFileFault fault = FaultAt(SafeFileStep::Sync); fault.error) return fail(fault.error);
  if (const int e = Sync(f.fd)) return fail(e);
  Trace(SafeFileStep::Sync, f.temp);

  // A version put there since the check is given back before the exchange could show the
  // new file in its place even for a moment (a reader of it would build on a log without
  // that version's change).
  if (f.expected != nullptr && f.expected->exists && !NamesVersion(f.folder, name, *f.expected)) {
    f.replacedMeanwhile = true;
    return fail(EAGAIN);
  }
  if (const SafeFileFault fault = FaultAt(SafeFileStep::Rename); fault.error) return fail(fault.error);
  const std::string tempName = NameOf(f.temp);
  // Read back through a descriptor of its own: what the session then knows it wrote.
  Descriptor mine;
  mine.fd = OpenToRead(f.folder, tempName);
  if (const int e = Exchange(f, tempName, name, mine.fd); e != 0) return fail(e);
  Trace(SafeFileStep::Rename, f.target, f.temp);
  f.temp.clear();
  if (mine.fd >= 0) f.written = fileaccess_internal::IdentityOfDescriptor(mine.fd);

  CloseRenamed(f);
  DiscardSafeFile(f);
  return f.error == 0;
}

void DiscardSafeFile(SafeFile& f) {
  if (f.fd >= 0) {
    ::close(f.fd);
    f.fd = -1;
  }
  if (!f.temp.empty()) {
    if (f.folder >= 0) ::unlinkat(f.folder, NameOf(f.temp).c_str(), 0);
    f.temp.clear();
  }
  if (f.folder >= 0) {
    ::close(f.folder);
    f.folder = -1;
  }
}

}  // namespace brivo
