// SPDX-License-Identifier: MIT
// A log in a folder that a sync tool shares between devices. When two devices changed the
// log while apart, the tool keeps one version as the log and the other beside it as a
// conflict copy; this merges such a copy into the log, line by line, against the version
// both sides had (the merge base), which Brivo keeps in the state folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/log/mergebase.h"
#include "core/model/session.h"

namespace brivo {

// True iff `name` is the name a sync tool gives a conflict copy of the log named logName:
// Syncthing's "Brivo.sync-conflict-20270102-101500-ABCDEFG.txt", Nextcloud's
// "Brivo (conflicted copy 2027-01-02 101500).txt", Dropbox's
// "Brivo (Laptop's conflicted copy 2027-01-02).txt".
bool IsConflictCopyName(std::string_view logName, std::string_view name);

// The conflict copies of the log at path (links followed), in its folder, by name.
std::vector<std::string> FindConflictCopies(const std::string& path);

// What merging a copy does to the log: lines that leave it and lines that come in.
struct LineMerge {
  std::vector<std::string> removed;
  std::vector<std::string> added;
};

// The three-way merge of the lines of the log and of a conflict copy (as a save writes
// them, in any order) against the base, the sorted hashes of the lines of the version both
// had. Per line, with b, l and c its counts in the base, the log and the copy: when neither
// side has fewer than the base, max(l, c) (a line both added, or that one side's copy of
// the log had before the base knew it, comes once); when neither has more, min(l, c) (a
// deletion holds); else l + c - b (one side's deletion and the other's addition both hold).
// So no added line is lost, a line deleted on one side and unchanged on the other stays
// deleted only when the base shows it, and an edit on both sides keeps both new versions.
LineMerge MergeLines(const std::vector<std::uint64_t>& base, const std::vector<std::string_view>& log,
                     const std::vector<std::string_view>& copy);

struct MergedCopies {
  std::vector<std::string> copies;  // the names of the copies merged (or, dry, to merge)
  int added = 0;                    // entries that came in from them
  int removed = 0;                  // entries they took out of the log
  std::vector<LineChange> edits;    // what the merge did to the log: removals, then additions
  bool written = false;             // the merged log is on disk, s holds it, the copies moved away
  Result result;                    // why a copy was left where it is
};

// Merges every conflict copy of the log of s into it as one save: under the writers' lock,
// onto the file as it is now (with the changes s has not saved yet), in date order, with a
// backup; then each copy moves to the state folder. With dryRun only tells what it would
// do. A copy that is no log is left alone and reported; a log s may not write is not merged.
MergedCopies MergeConflictCopies(Session& s, bool dryRun = false);

// What the bar and brivo-cli say of a merge: "Merged 3 entries from a sync conflict copy of
// 'Brivo.txt'."
std::string MergeNotice(const MergedCopies& m, const std::string& path);

// Where the copies merged into the log at target are kept.
std::string MergedCopiesFolder(const std::string& target, int& error);

}  // namespace brivo
