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
#include "core/log/logfile.h"
#include "core/log/sharedsave.h"
#include "core/model/ordering.h"

namespace brivo {

namespace fs = std::filesystem;
using safefile_internal::PathOf;
using safefile_internal::Utf8;

namespace {

// The state file of the log at target with the given ending; empty when there is no
// state folder.
std::string StateFileOf(const std::string& target, const char* ending) {
  int error = 0;
  const std::string folder = BrivoFolder(LocalFolder::State, "merge", error);
  if (folder.empty()) return {};
  return Utf8(PathOf(folder) / PathOf(LogKey(target) + ending));
}

std::string Target(const std::string& path) {
  std::string target;
  int error = 0;
  return ResolveLogPath(path, target, error) ? target : std::string();
}

// The base file: a line of text naming it, the identity of the version it came from, the
// number of hashes, then the hashes, all as 64-bit little-endian words.
constexpr std::string_view kBaseMagic = "brivo merge base 1\n";
constexpr std::size_t kIdentityWords = 6;
constexpr std::string_view kOwnMagic = "brivo own write 1\n";

void PutWord(std::string& out, std::uint64_t w) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((w >> (8 * i)) & 0xFF);
}

bool TakeWord(std::string_view& in, std::uint64_t& w) {
  if (in.size() < 8) return false;
  w = 0;
  for (int i = 7; i >= 0; --i) w = (w << 8) | static_cast<unsigned char>(in[static_cast<std::size_t>(i)]);
  in.remove_prefix(8);
  return true;
}

void PutIdentity(std::string& out, const FileIdentity& id) {
  PutWord(out, id.device);
  PutWord(out, id.inode);
  PutWord(out, id.size);
  PutWord(out, static_cast<std::uint64_t>(id.modifiedNs));
  PutWord(out, static_cast<std::uint64_t>(id.changedNs));
  PutWord(out, id.sample);
}

bool TakeIdentity(std::string_view& in, FileIdentity& id) {
  std::uint64_t ns = 0, changed = 0;
  id.exists = true;
  if (!TakeWord(in, id.device) || !TakeWord(in, id.inode) || !TakeWord(in, id.size) || !TakeWord(in, ns) ||
      !TakeWord(in, changed) || !TakeWord(in, id.sample))
    return false;
  id.modifiedNs = static_cast<std::int64_t>(ns);
  id.changedNs = static_cast<std::int64_t>(changed);
  return true;
}

std::string ReadWhole(const std::string& path, std::size_t limit = std::string::npos) {
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) return {};
  std::string bytes;
  if (limit == std::string::npos) {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    bytes.resize(limit);
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
  }
  return bytes;
}

bool WriteAtomically(const std::string& path, std::string_view bytes) {
  SafeFile f;
  return OpenSafeFile(f, path) && WriteSafeFile(f, bytes) && CommitSafeFile(f);
}

// The identity stored after magic at the start of the state file at path; exists false
// when there is none.
FileIdentity StoredIdentity(const std::string& path, std::string_view magic) {
  FileIdentity id;
  const std::string head = ReadWhole(path, magic.size() + kIdentityWords * 8);
  std::string_view in(head);
  if (in.substr(0, magic.size()) != magic) return {};
  in.remove_prefix(magic.size());
  if (!TakeIdentity(in, id)) return {};
  return id;
}

void SaveBase(const std::string& target, const FileIdentity& source, std::vector<std::uint64_t> hashes) {
  const std::string path = StateFileOf(target, ".base");
  if (path.empty()) return;
  std::sort(hashes.begin(), hashes.end());
  std::string out(kBaseMagic);
  PutIdentity(out, source);
  PutWord(out, hashes.size());
  // Written in chunks: the hashes of a large log are not held twice. A base that is not
  // written only makes deleted lines come back.
  constexpr std::size_t kChunk = 64 * 1024;
  SafeFile f;
  if (!OpenSafeFile(f, path)) return;
  for (const std::uint64_t h : hashes) {
    PutWord(out, h);
    if (out.size() >= kChunk) {
      if (!WriteSafeFile(f, out)) return;
      out.clear();
    }
  }
  if (WriteSafeFile(f, out)) CommitSafeFile(f);
}

void SaveOwn(const std::string& target, const FileIdentity& id) {
  const std::string path = StateFileOf(target, ".own");
  if (path.empty()) return;
  std::string out(kOwnMagic);
  PutIdentity(out, id);
  // Written on every save, so without the flushes of a safe replace: losing it costs no line.
  const std::string temp = TempNameBeside(path);
  {
    std::ofstream f(PathOf(temp), std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!f) {
      std::error_code ec;
      fs::remove(PathOf(temp), ec);
      return;
    }
  }
  std::error_code ec;
  fs::rename(PathOf(temp), PathOf(path), ec);
  if (ec) fs::remove(PathOf(temp), ec);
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
  const std::string bytes = ReadWhole(copy);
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
  const std::string target = Target(path);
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

std::uint64_t MergeLineHash(std::string_view line) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ line.size();
  const char* p = line.data();
  std::size_t n = line.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  for (; n > 0; --n, ++p) h = (h ^ static_cast<unsigned char>(*p)) * 0x100000001B3ull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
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

std::vector<std::uint64_t> LoadMergeBase(const Session& s) {
  std::vector<std::uint64_t> out;
  const std::string target = Target(s.CurrentFile);
  if (target.empty()) return out;
  const std::string path = StateFileOf(target, ".base");
  if (path.empty()) return out;
  const std::string bytes = ReadWhole(path);
  std::string_view in(bytes);
  if (in.substr(0, kBaseMagic.size()) != kBaseMagic) return out;
  in.remove_prefix(kBaseMagic.size());
  FileIdentity source;
  std::uint64_t n = 0;
  if (!TakeIdentity(in, source) || !TakeWord(in, n) || in.size() != n * 8) return out;
  out.resize(static_cast<std::size_t>(n));
  for (std::uint64_t& h : out) TakeWord(in, h);
  if (!std::is_sorted(out.begin(), out.end())) out.clear();
  return out;
}

void NoteVersionRead(const Session& s) {
  const FileIdentity& read = s.file.identity;
  if (!read.exists || !s.file.writable || !s.file.unsaved.empty()) return;
  const std::string target = Target(s.CurrentFile);
  if (target.empty()) return;
  const std::string own = StateFileOf(target, ".own"), base = StateFileOf(target, ".base");
  if (own.empty() || StoredIdentity(base, kBaseMagic) == read) return;
  // Brivo's own version, or that file changed in place since (an editor appending on this
  // machine): sync tools replace the file, so neither is a version from another device.
  const FileIdentity mine = StoredIdentity(own, kOwnMagic);
  if (mine.exists && mine.device == read.device && mine.inode == read.inode) return;
  // A line at a time: a large log is not held twice as text.
  std::vector<std::uint64_t> hashes;
  hashes.reserve(s.EntryList.size());
  for (std::size_t i = 0; i < s.EntryList.size(); ++i)
    hashes.push_back(MergeLineHash(SavedLine(s, s.View(i))));
  SaveBase(target, read, std::move(hashes));
}

void NoteOwnWrite(const Session& s) {
  if (!s.file.identity.exists) return;
  const std::string target = Target(s.CurrentFile);
  if (!target.empty()) SaveOwn(target, s.file.identity);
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
  const std::string target = Target(path);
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
  SaveBase(target, merged.file.identity, std::move(taken.common));
  SaveOwn(target, merged.file.identity);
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
