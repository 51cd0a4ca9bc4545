// SPDX-License-Identifier: MIT
#include "core/log/backups.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/file/fileaccess.h"
#include "core/file/localdirs.h"
#include "core/file/safefile.h"
#include "core/file/safefile_platform.h"
#include "core/log/logfile.h"
#include "core/log/sharedsave.h"
#include "core/log/syncmerge.h"
#include "core/model/session.h"

namespace brivo {

namespace fs = std::filesystem;
using safefile_internal::PathOf;
using safefile_internal::Utf8;

namespace {

// A backup's name: 20270102-101500-123.txt, the time it was made (UTC).
bool IsBackupName(const std::string& name) {
  // The length test comes first, so the fixed positions below exist: 8 + 1 + 6 + 1 + 3 characters
  // make 19, and ".txt" makes 23.
  if (name.size() != 23 || name.compare(19, 4, ".txt") != 0 || name[8] != '-' || name[15] != '-')
    return false;
  for (std::size_t i = 0; i < 19; ++i)
    if (i != 8 && i != 15 && (name[i] < '0' || name[i] > '9')) return false;
  return true;
}

// Files with other names are skipped, so pruning never removes them. A folder that cannot be read
// gives an empty list.
std::vector<fs::path> BackupsIn(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (IsBackupName(Utf8(it->path().filename()))) out.push_back(it->path());
  // The fields run from year to millisecond at fixed widths, so descending name order is newest
  // first.
  std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) { return b < a; });
  return out;
}

}  // namespace

std::string BackupFolderOf(const std::string& target, int& error) {
  return BrivoFolder(LocalFolder::State, Utf8(PathOf("backups") / PathOf(LogKey(target))), error);
}

std::string NewBackupPath(const std::string& folder) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto day = floor<days>(now);
  const year_month_day ymd{day};
  const hh_mm_ss<milliseconds> t{floor<milliseconds>(now - day)};
  char name[32];
  // Each pass adds one to the millisecond field until the name is free: if -123 is taken, -124 is
  // tried.
  for (int later = 0;; ++later) {
    // Two backups in one millisecond take the next free one.
    const long long ms = t.subseconds().count() + later;
    std::snprintf(name, sizeof name, "%04d%02u%02u-%02d%02d%02d-%03lld.txt", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(t.hours().count()), static_cast<int>(t.minutes().count()),
                  static_cast<int>(t.seconds().count()), ms % 1000);
    std::error_code ec;
    const fs::path p = PathOf(folder) / name;
    if (!fs::exists(p, ec) || later >= 999) return Utf8(p);
  }
}

void PruneBackups(const std::string& folder) {
  const std::vector<fs::path> all = BackupsIn(PathOf(folder));
  std::error_code ec;
  // The list is newest first, so with 7 backups indices 5 and 6 go. A failed removal is ignored
  // and the loop goes on.
  for (std::size_t i = kBackupsKept; i < all.size(); ++i) fs::remove(all[i], ec);
}

std::vector<Backup> ListBackups(const std::string& path) {
  std::vector<Backup> out;
  std::string target;
  int error = 0;
  if (!ResolveLogPath(path, target, error)) return out;
  const std::string folder = BackupFolderOf(target, error);
  if (folder.empty()) return out;
  for (const fs::path& p : BackupsIn(PathOf(folder))) {
    const std::string n = Utf8(p.filename());
    Backup b;
    b.path = Utf8(p);
    // Cuts the name at its fixed positions: 20270102-101500-123.txt gives "2027-01-02 10:15:00",
    // without the milliseconds.
    b.when = n.substr(0, 4) + "-" + n.substr(4, 2) + "-" + n.substr(6, 2) + " " + n.substr(9, 2) + ":" +
             n.substr(11, 2) + ":" + n.substr(13, 2);
    std::error_code ec;
    b.size = fs::file_size(p, ec);
    out.push_back(std::move(b));
  }
  return out;
}

Result RestoreBackup(Session& s, std::size_t n) {
  const std::string& path = s.CurrentFile;
  const std::vector<Backup> all = ListBackups(path);
  // n counts from 1, so 0 is refused before all[n - 1] could wrap around.
  if (n < 1 || n > all.size()) return Result::Missing(path + " backup " + std::to_string(n));
  LogLock local;
  // A session with its own lock object uses that one, and it stays held afterwards; otherwise the
  // local lock lasts until this function returns. A lock already held is not taken again.
  LogLock& lock = s.file.lock ? *s.file.lock : local;
  if (!lock.held() && !LockLog(lock, path, s.file.lockWaitMs))
    return lock.busy ? Result::Busy(path) : Result::CantCreate(path, lock.error);
  // Read before KeepBackup, which drops the oldest backups and could remove the very one being
  // restored.
  std::ifstream in(PathOf(all[n - 1].path), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) return Result::CantOpen(all[n - 1].path);
  if (IdentityOf(path).exists) {
    if (Result kept = KeepBackup(path); !kept) return kept;
  }
  SafeFile f;
  if (!OpenSafeFile(f, path) || !WriteSafeFile(f, bytes) || !CommitSafeFile(f))
    return Result::CantCreate(path, f.error);
  // This second owner keeps the lock object alive while LoadLogFile works on the session, and the
  // pointer is put back whether or not the load succeeds. Without it, a load that resets
  // s.file.lock would release the lock too early.
  std::shared_ptr<LogLock> held = s.file.lock;
  Result loaded = LoadLogFile(s, path);
  s.file.lock = held;
  if (loaded) NoteOwnWrite(s);
  return loaded;
}

}  // namespace brivo
