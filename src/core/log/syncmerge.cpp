// SPDX-License-Identifier: MIT
#include "core/log/syncmerge.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <system_error>
#include <unordered_map>

#include "core/file/fileaccess.h"
#include "core/file/localdirs.h"
#include "core/file/safefile.h"
#include "core/file/safefile_platform.h"
#include "core/log/backups.h"
#include "core/log/logfile.h"
#include "core/log/sharedsave.h"
#include "core/model/ordering.h"

namespace brivo {

namespace fs = std::filesystem;
using safefile_internal::PathOf;
using safefile_internal::Utf8;

namespace {

bool WriteAtomically(const std::string& path, std::string_view bytes) {
  SafeFile f;
  return OpenSafeFile(f, path) && WriteSafeFile(f, bytes) && CommitSafeFile(f);
}

// The multiset of hashes that both line lists hold.
std::vector<std::uint64_t> CommonHashes(const std::vector<std::string_view>& a,
                                        const std::vector<std::string_view>& b) {
  std::vector<std::uint64_t> ha, hb, out;
  ha.reserve(a.size());
  hb.reserve(b.size());
  for (const std::string_view l : a) ha.push_back(MergeLineHash(l));
  for (const std::string_view l : b) hb.push_back(MergeLineHash(l));
  std::sort(ha.begin(), ha.end());
  std::sort(hb.begin(), hb.end());
  std::set_intersection(ha.begin(), ha.end(), hb.begin(), hb.end(), std::back_inserter(out));
  return out;
}

// The lines of s as its save writes them (each entry's, kept as read or in Brivo's form).
std::vector<std::string> LinesOf(const Session& s) {
  std::vector<std::string> out;
  out.reserve(s.EntryList.size());
  for (std::size_t i = 0; i < s.EntryList.size(); ++i) out.push_back(SavedLine(s, s.View(i)));
  return out;
}

std::vector<std::string_view> Views(const std::vector<std::string>& lines) {
  return std::vector<std::string_view>(lines.begin(), lines.end());
}

// Moves a merged copy out of the synced folder, so that the sync tool removes it on every
// device. A rename where the state folder is on the same file system, else a copy first.
Result MoveAway(const std::string& copy, const std::string& folder) {
  const fs::path from = PathOf(copy);
  fs::path to = PathOf(folder) / from.filename();
  std::error_code ec;
  for (int n = 2; fs::exists(to, ec); ++n)
    to = PathOf(folder) / PathOf(Utf8(from.filename()) + "." + std::to_string(n));
  fs::rename(from, to, ec);
  if (!ec) return {};
  const std::string bytes = ReadWholeFile(copy);
  if (!WriteAtomically(Utf8(to), bytes)) return Result::CantCreate(Utf8(to), EIO);
  fs::remove(from, ec);
  if (ec) return Result::CantCreate(copy, ec.value());
  return {};
}

}  // namespace

bool IsConflictCopyName(std::string_view logName, std::string_view name) {
  std::string_view stem = logName, ext;
  if (const std::size_t dot = logName.rfind('.'); dot != std::string_view::npos && dot > 0) {
    stem = logName.substr(0, dot);
    ext = logName.substr(dot);
  }
  if (name.size() <= logName.size() || name.substr(0, stem.size()) != stem ||
      name.substr(name.size() - ext.size()) != ext)
    return false;
  const std::string middle(name.substr(stem.size(), name.size() - stem.size() - ext.size()));
  // Syncthing: the date, the time and the first seven characters of the device's ID.
  static const std::regex kSyncthing(R"(\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7})");
  // Nextcloud (with the time) and Dropbox (with whose copy, and a number when there are more).
  static const std::regex kCopy(R"( \(([^()]*'s )?conflicted copy \d{4}-\d{2}-\d{2}( \d{6})?( \(\d+\))?\))");
  return std::regex_match(middle, kSyncthing) || std::regex_match(middle, kCopy);
}

std::vector<std::string> FindConflictCopies(const std::string& path) {
  std::vector<std::string> out;
  const std::string target = LogTarget(path);
  if (target.empty()) return out;
  const fs::path t = PathOf(target);
  const std::string logName = Utf8(t.filename());
  std::error_code ec;
  for (fs::directory_iterator it(t.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = Utf8(it->path().filename());
    if (IsConflictCopyName(logName, name) && it->is_regular_file(ec)) out.push_back(Utf8(it->path()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

LineMerge MergeLines(const std::vector<std::uint64_t>& base, const std::vector<std::string_view>& log,
                     const std::vector<std::string_view>& copy) {
  struct Counts {
    int inLog = 0, inCopy = 0;
  };
  std::unordered_map<std::string_view, Counts> lines;
  lines.reserve(log.size() + copy.size());
  for (const std::string_view l : log) ++lines[l].inLog;
  for (const std::string_view l : copy) ++lines[l].inCopy;
  LineMerge out;
  for (const auto& [line, n] : lines) {
    const auto [first, last] = std::equal_range(base.begin(), base.end(), MergeLineHash(line));
    const int b = static_cast<int>(last - first), l = n.inLog, c = n.inCopy;
    int keep;
    if (l >= b && c >= b)
      keep = std::max(l, c);
    else if (l <= b && c <= b)
      keep = std::min(l, c);
    else
      keep = l + c - b;
    for (int i = keep; i < l; ++i) out.removed.emplace_back(line);
    for (int i = l; i < keep; ++i) out.added.emplace_back(line);
  }
  // In the order of the lines themselves: the same merge on every device.
  std::sort(out.removed.begin(), out.removed.end());
  std::sort(out.added.begin(), out.added.end());
  return out;
}

std::string MergeNotice(const MergedCopies& m, const std::string& path) {
  const std::string name = Utf8(PathOf(path).filename());
  std::string text = "Merged " + std::to_string(m.added) + (m.added == 1 ? " entry" : " entries") + " from " +
                     (m.copies.size() == 1 ? std::string("a sync conflict copy")
                                           : std::to_string(m.copies.size()) + " sync conflict copies") +
                     " of '" + name + "'";
  if (m.removed > 0) text += "; " + std::to_string(m.removed) + " deleted on one side stayed deleted";
  return text + ".";
}

std::string MergedCopiesFolder(const std::string& target, int& error) {
  return BrivoFolder(LocalFolder::State, Utf8(PathOf("conflicts") / PathOf(LogKey(target))), error);
}

namespace {

// The copies merged into the log one after the other, and what that took.
struct TakenCopies {
  std::vector<std::uint64_t> common;  // the lines every copy had with the log
  std::vector<std::string> paths;     // the copies merged
};

// Merges each copy in turn into merged (the log as on disk); a copy that is not a log is
// told in out.result and left alone. The edits and counts go into out.
TakenCopies MergeCopiesInto(const Session& s, const std::vector<std::string>& copies, Session& merged,
                            MergedCopies& out) {
  const std::vector<std::uint64_t> base = LoadMergeBase(s);
  std::vector<std::string> logText = LinesOf(merged);
  TakenCopies taken;
  bool first = true;
  for (const std::string& copyPath : copies) {
    Session copy;
    copy.options = s.options;
    const Result read = LoadLogFile(copy, copyPath);
    if (!read || copy.file.notALog) {
      out.result.Then(
          read ? Result::NotALog(copyPath, copy.file.undatedLines, copy.file.lines, copy.file.lossyQuotes)
               : read);
      continue;
    }
    const std::vector<std::string> copyText = LinesOf(copy);
    const std::vector<std::string_view> logLines = Views(logText), copyLines = Views(copyText);
    // The lines both had: all the next merge may take for the version both sides have.
    std::vector<std::uint64_t> both = CommonHashes(logLines, copyLines);
    if (first) {
      taken.common = std::move(both);
    } else {
      std::vector<std::uint64_t> narrower;
      std::set_intersection(taken.common.begin(), taken.common.end(), both.begin(), both.end(),
                            std::back_inserter(narrower));
      taken.common = std::move(narrower);
    }
    first = false;
    LineMerge m = MergeLines(base, logLines, copyLines);
    std::vector<LineChange> edits;
    for (std::string& line : m.removed) edits.push_back({std::move(line), {}});
    for (std::string& line : m.added) edits.push_back({{}, std::move(line)});
    out.removed += static_cast<int>(m.removed.size());
    out.added += static_cast<int>(m.added.size());
    ApplyLineChanges(merged, edits, true);
    out.edits.insert(out.edits.end(), std::make_move_iterator(edits.begin()),
                     std::make_move_iterator(edits.end()));
    logText = LinesOf(merged);
    taken.paths.push_back(copyPath);
    out.copies.push_back(Utf8(PathOf(copyPath).filename()));
  }
  return taken;
}

// Saves merged over the log (when it changed) and only then moves the copies taken out of
// the folder; s takes the merged log. What fails is told in out.result.
void WriteMerge(Session& s, Session& merged, TakenCopies taken, bool changed, MergedCopies& out) {
  const std::string& path = s.CurrentFile;
  const std::string target = LogTarget(path);
  int error = 0;
  const std::string keep = MergedCopiesFolder(target, error);
  if (keep.empty()) {
    out.result.Then(Result::CantCreate(path, error));
    return;
  }
  if (changed) {
    SortByDate(merged);
    if (IdentityOf(path).exists) {
      if (Result kept = KeepBackup(path); !kept) {
        out.result.Then(kept);
        return;
      }
    }
    if (Result saved = SaveLogFile(merged, path, false); !saved) {
      out.result.Then(saved);
      return;
    }
    merged.file.identity = IdentityOf(path);
  }
  // Only now that the merged log is on disk do the copies leave the folder.
  for (const std::string& copyPath : taken.paths)
    if (Result moved = MoveAway(copyPath, keep); !moved) out.result.Then(moved);
  SaveMergeBase(target, merged.file.identity, std::move(taken.common));
  SaveOwnWrite(target, merged.file.identity);
  TakeLoadedLog(s, std::move(merged));
  s.file.unsaved.clear();
  out.written = true;
}

}  // namespace

MergedCopies MergeConflictCopies(Session& s, bool dryRun) {
  MergedCopies out;
  const std::string& path = s.CurrentFile;
  if (path.empty() || !s.file.writable) return out;
  const std::vector<std::string> copies = FindConflictCopies(path);
  if (copies.empty()) return out;

  LogLock local;
  LogLock& lock = s.file.lock ? *s.file.lock : local;
  if (!dryRun && !lock.held() && !LockLog(lock, path, s.file.lockWaitMs)) {
    out.result = lock.busy ? Result::Busy(path) : Result::CantCreate(path, lock.error);
    return out;
  }
  Session merged;
  merged.options = s.options;
  merged.platform = s.platform;
  merged.Now = s.Now;
  merged.Today = s.Today;
  if (Result loaded = LoadLogFile(merged, path); !loaded) {
    // No log beside a copy: the sync tool is between its two renames. Its next version
    // comes in a moment, and the merge then.
    if (!loaded.Has(Problem::Kind::Missing)) out.result = std::move(loaded);
    return out;
  }
  if (merged.file.notALog) return out;
  // The changes s could not save yet come first, as at any save.
  std::vector<LineChange> pending = s.file.unsaved;
  ApplyLineChanges(merged, pending, false);

  TakenCopies taken = MergeCopiesInto(s, copies, merged, out);
  if (dryRun || taken.paths.empty()) return out;
  const bool changed = !out.edits.empty() || !pending.empty();
  WriteMerge(s, merged, std::move(taken), changed, out);
  return out;
}

}  // namespace brivo
