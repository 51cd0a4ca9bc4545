// SPDX-License-Identifier: MIT
#include "core/log/sharedsave.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/file/fileaccess.h"
#include "core/file/safefile.h"
#include "core/file/safefile_platform.h"
#include "core/log/backups.h"
#include "core/log/logfile.h"
#include "core/log/logformat.h"
#include "core/log/lognote.h"
#include "core/log/mergebase.h"
#include "core/model/changes.h"
#include "core/model/ordering.h"

namespace brivo {

namespace fs = std::filesystem;
using safefile_internal::PathOf;
using safefile_internal::Utf8;

namespace {

std::uint64_t LineHash(std::string_view line) { return std::hash<std::string_view>{}(line); }

// Keeps edit, made, as edits[done++]: the edits made stay, in order, for another copy.
void Done(std::vector<LineChange>& edits, std::size_t& done, LineChange& edit) {
  if (&edits[done] != &edit) edits[done] = std::move(edit);  // a string moved onto itself is emptied
  ++done;
}

// How often a save makes its change again on a version another program put there meanwhile.
constexpr int kSaveAttempts = 50;

void Keep(std::vector<LineChange>& into, std::vector<LineChange> more) {
  into.insert(into.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

void TakeLoadedLog(Session& s, Session&& from) {
  s.EntryList = std::move(from.EntryList);
  s.TagNames = std::move(from.TagNames);
  s.TagMap = std::move(from.TagMap);
  s.ViewIndex.clear();
  s.file.identity = from.file.identity;
  s.file.lines = from.file.lines;
  s.file.lossyLines = from.file.lossyLines;
  s.file.undatedLines = from.file.undatedLines;
  s.file.lossyQuotes = std::move(from.file.lossyQuotes);
  s.file.form = std::move(from.file.form);
  s.file.notALog = from.file.notALog;
  s.file.writable = from.file.writable;
  s.file.writtenForm = from.file.writtenForm;
  s.file.dateOrdered = from.file.dateOrdered;
  s.file.writtenEntries = from.file.writtenEntries;
  s.file.writtenRevision = from.file.writtenRevision;
  s.RecomputeTagIntervals = true;
}

namespace {

// True iff saving s to its file, which is now the version `now`, only adds lines at its
// end: the file holds the writer's lines of the entries it was last read or written with,
// those entries are still the list's first ones, unchanged and in order, and entries came
// after them.
bool OnlyAppends(const Session& s, const FileIdentity& now) {
  const LogFileState& f = s.file;
  return f.writtenForm && f.form.Plain() && now.exists && now == f.identity && f.unsaved.empty() &&
         s.EntryList.Revision() == f.writtenRevision && s.EntryList.size() > f.writtenEntries;
}

// After the file was written whole, or appended to: what it now holds, for the next save
// and the next writer. allWriterLines: every line is the writer's line of its entry.
void NoteWritten(Session& s, LogLock& lock, bool allWriterLines, bool ordered) {
  LogFileState& f = s.file;
  f.writtenForm = allWriterLines;
  f.dateOrdered = allWriterLines && ordered;
  f.writtenEntries = s.EntryList.size();
  f.writtenRevision = s.EntryList.Revision();
  LogNote note;
  if (f.dateOrdered && f.identity.exists) {
    note.kind = LogNote::Kind::Written;
    note.identity = f.identity;
    note.entries = f.writtenEntries;
  }
  WriteNote(lock, note);
}

enum class Appended { Yes, No, Failed };

// Appends the lines of the entries after those the file holds, in one write, flushed,
// under the held lock. The note says an append is under way until it is done, so that the
// next writer or reader cuts off what a writer killed during it left. No: the system
// cannot append here (nothing written; the caller writes the file whole). Failed: the
// file is as it was, error says why.
Appended AppendEntries(Session& s, LogLock& lock, const FileIdentity& now, int& error) {
  const EntryStore& list = s.EntryList;
  const std::size_t first = s.file.writtenEntries;
  const std::string bytes = LogBytesFrom(s, first);
  LogNote pending;
  pending.kind = LogNote::Kind::Appending;
  pending.identity = now;
  pending.appendEnd = now.size + bytes.size();
  if (!WriteNote(lock, pending)) return Appended::No;
  FileIdentity after;
  error = AppendToFile(s.CurrentFile, now, bytes, after);
  if (error == kNoAppend || error == kNotThatVersion) {
    WriteNote(lock, LogNote{});
    return Appended::No;
  }
  if (error != 0) {
    WriteNote(lock, LogNote{});
    return Appended::Failed;
  }
  bool ordered = s.file.dateOrdered;
  for (std::size_t i = std::max<std::size_t>(first, 1); i < list.size() && ordered; ++i)
    ordered = !DateBefore(list[i], list[i - 1]);
  s.file.identity = after;
  NoteWritten(s, lock, true, ordered);
  NoteOwnWrite(s);  // the version on disk is Brivo's own: not one another device wrote
  return Appended::Yes;
}

// The file's current version, read into a session of its own with s's options.
Result LoadFresh(const Session& s, Session& fresh, const LogFileRead& read = {}) {
  fresh.options = s.options;
  fresh.platform = s.platform;
  fresh.Now = s.Now;
  fresh.Today = s.Today;
  return read ? read(fresh, s.CurrentFile) : LoadLogFile(fresh, s.CurrentFile);
}

// LoadFresh, refusing a version that is no log (s is then no longer written).
Result LoadNewVersion(Session& s, Session& fresh) {
  if (Result loaded = LoadFresh(s, fresh); !loaded) return loaded;
  if (!fresh.file.notALog) return {};
  s.file.writable = false;
  return Result::NotALog(s.CurrentFile, fresh.file.undatedLines, fresh.file.lines, fresh.file.lossyQuotes);
}

// Makes pending and then edits on fresh, the file's new version, which s then holds.
// Answers what to tell: lossy lines the new version brought, and the changes whose entries
// it no longer has.
Result TakeNewVersion(Session& s, Session fresh, std::vector<LineChange>& pending,
                      std::vector<LineChange>& edits, bool markPuts) {
  Result told;
  const int skipped = ApplyLineChanges(fresh, pending, false) + ApplyLineChanges(fresh, edits, markPuts);
  const int lossyBefore = s.file.lossyLines;
  TakeLoadedLog(s, std::move(fresh));
  if (s.file.lossyLines > lossyBefore) told.Then(LoadNotices(s));
  SortByDate(s);  // the lines another program put out of order stay where they are
  if (skipped > 0) told.Then(Result::NotFound(s.CurrentFile, skipped));
  return told;
}

// The backup of the file before its first whole write. One that cannot be kept (another
// user's file of its name in a shared folder, a folder there) never stops the change
// itself: it is told (unless told already), and tried again next time.
Result BackUpOnce(Session& s, bool toldAlready) {
  const Result kept = KeepBackup(s.CurrentFile);
  if (kept) {
    s.file.backedUp = true;
    return {};
  }
  if (toldAlready) return {};
  return Result::NoBackup(kept.problems[0].path, kept.problems[0].error);
}

// editsOf: the line edits of what was just done to s, read off s only when needed (a
// merge, or a save that fails): a tag change over the whole log is a line per entry. A
// failed save keeps them in s.file.unsaved when keep, and drops them otherwise (the caller
// takes the change back).
SavedChange SaveEdits(Session& s, const EditsOf& editsOf, bool markPuts, bool keep) {
  SavedChange out;
  const std::string& path = s.CurrentFile;
  std::vector<LineChange> edits;
  std::vector<LineChange> pending;
  bool read = false;
  auto readEdits = [&] {
    if (!read && editsOf) edits = editsOf();
    read = true;
  };
  auto keepUnsaved = [&](const Result& why) {
    if (keep) readEdits();
    Keep(s.file.unsaved, std::move(pending));
    if (keep) Keep(s.file.unsaved, std::move(edits));
    out.result.Then(why);
    return out;
  };
  if (!s.file.writable) return keepUnsaved(Result::NotWritable(path));

  LogLock local;
  LogLock& lock = s.file.lock ? *s.file.lock : local;
  if (!lock.held() && !LockLog(lock, path, s.file.lockWaitMs))
    return keepUnsaved(lock.busy ? Result::Busy(path) : Result::CantCreate(path, lock.error));

  if (const int error = RepairTornAppend(lock, path); error != 0)
    return keepUnsaved(Result::CantCreate(path, error));
  bool tookPending = false;
  // A program that takes no lock may replace the file between the look at it and the save:
  // the save then leaves that version in place, and the change is made on it in turn.
  for (int attempt = 0;; ++attempt) {
    int error = 0;
    const FileIdentity now = IdentityOf(path, &error);
    if (error != 0) return keepUnsaved(Result::CantCreate(path, error));
    // An append leaves every byte of the file where it was, so it needs no backup: the first
    // save that writes the file whole keeps one.
    if (OnlyAppends(s, now)) {
      switch (AppendEntries(s, lock, now, error)) {
        case Appended::Yes: out.written = true; return out;
        case Appended::Failed: return keepUnsaved(Result::CantCreate(path, error));
        case Appended::No: break;
      }
    }
    if (now.exists && now != s.file.identity) {
      // Someone else wrote the file: make every change the file lacks on its new version.
      Session fresh;
      if (const Result loaded = LoadNewVersion(s, fresh); !loaded) return keepUnsaved(loaded);
      readEdits();
      if (!tookPending) {
        pending = std::move(s.file.unsaved);
        s.file.unsaved.clear();
        tookPending = true;
      }
      out.result.Then(TakeNewVersion(s, std::move(fresh), pending, edits, markPuts));
      out.merged = true;
    }
    if (!s.file.backedUp && now.exists)
      out.result.Then(BackUpOnce(s, out.result.Has(Problem::Kind::NoBackup)));
    SaveGuard guard;
    guard.expected = &now;
    const Result saved = SaveLogFile(s, path, false, &guard);
    if (guard.replacedMeanwhile && attempt < kSaveAttempts) continue;
    if (guard.replacedMeanwhile) return keepUnsaved(Result::Busy(path));
    if (!saved) return keepUnsaved(saved);
    s.file.identity = guard.written.exists ? guard.written : IdentityOf(path);
    s.file.unsaved.clear();
    NoteOwnWrite(s);
    NoteWritten(s, lock, s.file.form.Plain(), InDateOrder(s.EntryList));
    out.written = true;
    return out;
  }
}

}  // namespace

std::vector<LineChange> LineChangesOf(const Session& s, const Change& change) {
  std::vector<LineChange> edits;
  const EntryChange& e = change.entry;
  switch (change.kind) {
    case ChangeKind::Add:
    case ChangeKind::Duplicate:
    case ChangeKind::Import: edits.push_back({{}, SavedLine(s, e.after)}); break;
    case ChangeKind::Edit: edits.push_back({SavedLine(s, e.before), SavedLine(s, e.after)}); break;
    case ChangeKind::Delete: edits.push_back({SavedLine(s, e.before), {}}); break;
    case ChangeKind::Tag: {
      std::vector<TouchedEntry> touched = TouchedBefore(s, change.tag);
      edits.reserve(touched.size());
      for (TouchedEntry& t : touched) {
        EntryView before = s.View(static_cast<std::size_t>(t.index));
        const std::string after = SavedLine(s, before);
        before.tags = t.before;
        edits.push_back({SavedLine(s, before), after});
      }
      break;
    }
  }
  return edits;
}

int ApplyLineChanges(Session& s, std::vector<LineChange>& edits, bool markPuts) {
  EntryStore& list = s.EntryList;
  std::unordered_multimap<std::uint64_t, std::size_t> byLine;
  bool indexed = false;
  std::vector<char> erased(list.size(), 0);
  std::size_t done = 0;
  for (LineChange& edit : edits) {
    std::size_t at = list.size();
    if (!edit.oldLine.empty()) {
      if (!indexed) {
        byLine.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) byLine.emplace(LineHash(SavedLine(s, list.View(i))), i);
        indexed = true;
      }
      const auto [first, last] = byLine.equal_range(LineHash(edit.oldLine));
      for (auto it = first; it != last && at == list.size(); ++it)
        if (!erased[it->second] && SavedLine(s, list.View(it->second)) == edit.oldLine) at = it->second;
      if (at == list.size()) continue;
    }
    if (edit.newLine.empty()) {
      if (at == list.size()) continue;  // neither finds nor puts a line
      erased[at] = 1;
      Done(edits, done, edit);
      continue;
    }
    Entry entry = ReadLogLine(s, edit.newLine);
    if (markPuts) entry.mark = kMarkSelect;
    if (at == list.size()) {
      list.push_back(entry);
      erased.push_back(0);
    } else {
      list.Set(at, entry);
    }
    if (indexed) byLine.emplace(LineHash(edit.newLine), at);
    Done(edits, done, edit);
  }
  const int skipped = static_cast<int>(edits.size() - done);
  edits.resize(done);
  list.EraseWhere(erased);
  s.RecomputeTagIntervals = true;
  return skipped;
}

SavedChange SaveChange(Session& s, const Change& change) {
  return SaveEdits(
      s, [&] { return LineChangesOf(s, change); }, true, true);
}

SavedChange SaveUnsaved(Session& s) { return SaveEdits(s, {}, false, true); }

SavedChange SaveTakenBack(Session& s, const EditsOf& editsOf) { return SaveEdits(s, editsOf, true, false); }

namespace {

// Reads the bytes [at, at + n) of the file.
bool ReadPart(std::FILE* file, std::uint64_t at, std::size_t n, std::string& out) {
  out.resize(n);
  return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 && std::fread(out.data(), 1, n, file) == n;
}

// Field `index` (0 the date) of a line of the writer's form.
std::string_view FieldOf(std::string_view line, int index) {
  for (; index > 0; --index) {
    const std::size_t tab = line.find(logformat::kSeparator);
    if (tab == std::string_view::npos) return {};
    line.remove_prefix(tab + 1);
  }
  return line.substr(0, line.find(logformat::kSeparator));
}

enum class Walk { Stopped, AtStart, Failed };

// Walks the lines of a file of the writer's form from its last one back: visit(line), its
// CR LF cut off, until it answers true (Stopped) or the first line was visited (AtStart).
// Failed: a read failed, or a line was too long to be worth the walk.
template <typename Visit>
Walk LinesBackward(std::FILE* file, std::uint64_t size, Visit visit) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::string block, carry;  // carry: the start of the line the block before ends
  std::uint64_t end = size;
  while (end > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(end, kBlock));
    if (!ReadPart(file, end - n, n, block)) return Walk::Failed;
    end -= n;
    block += carry;
    std::size_t stop = block.size();  // just past the LF of the line to visit next
    for (;;) {
      const std::size_t lf = stop >= 2 ? block.rfind(logformat::kLineFeed, stop - 2) : std::string::npos;
      if (lf == std::string::npos) break;
      if (stop >= lf + 3 && visit(std::string_view(block).substr(lf + 1, stop - lf - 3)))
        return Walk::Stopped;
      stop = lf + 1;
    }
    if (end == 0) {
      if (stop >= 2 && visit(std::string_view(block).substr(0, stop - 2))) return Walk::Stopped;
      return Walk::AtStart;
    }
    if (stop > 4 * kBlock) return Walk::Failed;
    carry = block.substr(0, stop);
  }
  return Walk::AtStart;
}

}  // namespace

QuickAdd AppendIfLast(Session& s, LogLock& lock, const std::string& path, const Entry& entry) {
  QuickAdd out;
  if (RepairTornAppend(lock, path) != 0) return out;
  const LogNote note = ReadNote(lock);
  if (note.kind != LogNote::Kind::Written || note.entries == 0) return out;
  LogInput in;
  OpenLogInput(in, path);
  if (in.outcome != LogInput::Outcome::Opened || in.identity != note.identity) return out;

  // The last line: the entry must not sort before it, or the log's order would change.
  // Then, back from there, the last entry with the entry's first tag, for its interval.
  bool last = true, sorted = false;
  const std::string firstTag =
      entry.tags.empty() ? std::string() : s.TagNames[static_cast<std::size_t>(entry.tags[0])];
  Session scratch;
  const Walk walk = LinesBackward(in.file, in.identity.size, [&](std::string_view line) {
    if (last) {
      last = false;
      const Entry before = ReadLogLine(scratch, line);
      sorted = CompareDateTime(before.date, before.time, entry.date, entry.time) <= 0;
      if (!sorted || firstTag.empty()) return true;
    }
    if (FieldOf(line, 3) != firstTag) return false;
    out.previousDay = ReadLogLine(scratch, line).day;
    return true;
  });
  if (walk == Walk::Failed || !sorted) return out;
  in.Reset();

  const std::string bytes = SavedLine(s, entry) + std::string(logformat::kLineEnd);
  LogNote pending;
  pending.kind = LogNote::Kind::Appending;
  pending.identity = note.identity;
  pending.appendEnd = note.identity.size + bytes.size();
  if (!WriteNote(lock, pending)) return out;
  FileIdentity after;
  const int error = AppendToFile(path, note.identity, bytes, after);
  if (error != 0) {
    WriteNote(lock, LogNote{});
    if (error != kNoAppend && error != kNotThatVersion) out.result = Result::CantCreate(path, error);
    return out;
  }
  LogNote written;
  written.kind = LogNote::Kind::Written;
  written.identity = after;
  written.entries = note.entries + 1;
  WriteNote(lock, written);
  s.file.identity = after;
  NoteOwnWrite(s);
  out.appended = true;
  out.entries = written.entries;
  return out;
}

Result LoadNotices(const Session& s) {
  if (s.file.notALog)
    return Result::NotALog(s.CurrentFile, s.file.undatedLines, s.file.lines, s.file.lossyQuotes);
  if (s.file.lossyLines > 0)
    return Result::LossyLines(s.CurrentFile, s.file.lossyLines, s.file.lines, s.file.lossyQuotes);
  return {};
}

void KeepUnreadFile(Session& s, const std::string& path) {
  StartNewFile(s, path);
  s.file.writable = false;
}

void StartNewFile(Session& s, const std::string& path) {
  s.ClearLog();
  s.CurrentFile = path;
  const int lockWaitMs = s.file.lockWaitMs;
  s.file = LogFileState{};
  s.file.lockWaitMs = lockWaitMs;
}

Reloaded ReloadIfChanged(Session& s, const LogFileRead& read) {
  Reloaded out;
  if (s.CurrentFile.empty()) return out;
  const FileIdentity now = IdentityOf(s.CurrentFile);
  if (!now.exists || now == s.file.identity) return out;
  Session fresh;
  if (Result loaded = LoadFresh(s, fresh, read); !loaded) {
    out.result = std::move(loaded);
    return out;
  }
  std::vector<LineChange> pending = std::move(s.file.unsaved);
  s.file.unsaved.clear();
  // Those that found their entries still wait for a save; the rest are reported.
  const int skipped = ApplyLineChanges(fresh, pending, false);
  const int lossyBefore = s.file.lossyLines;
  TakeLoadedLog(s, std::move(fresh));
  if (skipped > 0) out.result = Result::NotFound(s.CurrentFile, skipped);
  // Lines the new version brought that do not read as written: told as at Open.
  if (s.file.lossyLines > lossyBefore) out.result.Then(LoadNotices(s));
  s.file.unsaved = std::move(pending);
  out.reloaded = true;
  return out;
}

}  // namespace brivo
