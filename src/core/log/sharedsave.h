// SPDX-License-Identifier: MIT
// The log on disk, shared with other writers. Every save of a change holds the writers'
// lock; when the file is no longer the version the session loaded or last saved, the
// change is made again on a fresh copy of it, so nothing another writer put there is lost.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/log/logreader.h"
#include "core/model/session.h"

namespace brivo {

struct Change;

// The line edits of change, read off s right after the change was applied (before any
// sort): an add puts its line, a delete finds one, an edit or a tag change finds each
// entry's old line and puts its new one.
std::vector<LineChange> LineChangesOf(const Session& s, const Change& change);

// Makes edits, in order, on the log of s: a put without a find comes in at the end; a find
// takes the first entry whose saved line it is (an entry put by an earlier edit too) and
// replaces it by the put, or erases it. An edit whose find is not there is skipped, never
// guessed, and taken out of edits. Entries put are marked kMarkSelect when markPuts.
// Returns the number of edits skipped.
int ApplyLineChanges(Session& s, std::vector<LineChange>& edits, bool markPuts);

struct SavedChange {
  Result result;         // success, or why the change is not in the file (it stays in memory)
  bool merged = false;   // the file had changed: s now holds the fresh file with the change made
  bool written = false;  // the file holds the log of s
};

// The line edits of what was just done to a session, made only when a save needs them.
using EditsOf = std::function<std::vector<LineChange>()>;

// Saves a change of entries, just applied to s, to CurrentFile: under the writers' lock;
// onto a fresh copy when the file changed on disk (the changes of failed saves first);
// keeping the old file as a backup at the session's first save. A log that was not read
// (or is no log) is not written: NotWritable. When the save fails the change is kept in
// s.file.unsaved for the next one. The caller's refresh sorts and recomputes after.
SavedChange SaveChange(Session& s, const Change& change);

// SaveChange for an undo or a redo, whose edits editsOf gives: a save that fails keeps
// nothing for the next one, as the caller takes the step back in memory.
SavedChange SaveTakenBack(Session& s, const EditsOf& editsOf);

// Writes the whole log to CurrentFile as SaveChange does, with no change of its own to make
// again (the changes of failed saves are): the retry of Exit.
SavedChange SaveUnsaved(Session& s);

// An add without a load, for a program that adds one entry and ends (brivo-cli add), under
// the held lock: when the lock's note says the file at path is, as it is now, the writer's
// lines in date order, and entry does not sort before its last line, appends entry's line,
// which is what loading, sorting and saving the log would write. s holds entry's tag names
// (and nothing of the file). appended false with an empty result: nothing was written, load
// and save as usual; with a result: the append failed, the file is as it was.
struct QuickAdd {
  bool appended = false;
  Result result;
  std::uint64_t entries = 0;  // the log's entries after the add
  int previousDay = 0;        // the day of the last entry before with the same first tag; 0: none
};
QuickAdd AppendIfLast(Session& s, LogLock& lock, const std::string& path, const Entry& entry);

// What to tell after a load: that the file is not a log, or how many lines lost something.
Result LoadNotices(const Session& s);

// Start-up without a log read: an empty log on path. A file that exists but could not be
// read stays unwritten (a change asks for Save As); a missing one is created by the first
// change.
void KeepUnreadFile(Session& s, const std::string& path);
void StartNewFile(Session& s, const std::string& path);

// Reloads CurrentFile when another program changed it since this session read or wrote it,
// making the session's unsaved changes on it again; false when there was nothing to do or
// the new version could not be read (then the log in memory stays). read: how the new
// version is read.
struct Reloaded {
  bool reloaded = false;
  Result result;  // a failed read, or NotFound for unsaved changes that no longer fit
};
Reloaded ReloadIfChanged(Session& s, const LogFileRead& read = {});

// The log of `from` (just loaded) becomes the log of s; the session's own knowledge of the
// file (backup, lock, unsaved changes) stays.
void TakeLoadedLog(Session& s, Session&& from);

}  // namespace brivo
