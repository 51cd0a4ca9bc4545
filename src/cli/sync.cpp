// SPDX-License-Identifier: MIT
#include "cli/sync.h"

#include <cstdio>
#include <string>

#include "cli/commandtable.h"
#include "cli/failure.h"
#include "core/base/result.h"
#include "core/log/backups.h"
#include "core/log/syncmerge.h"
#include "core/model/session.h"

namespace brivo::cli {

// Runs the commands that deal with other versions of the log: merging sync conflict copies into
// it, listing its backups and restoring one. They all work on the session's CurrentFile; notices
// from the merge ahead of a write go to stderr, which keeps stdout for a command's own output. The
// backup numbers link two commands, since RunRestore takes the position that RunBackups prints,
// counted from 1 over the same ListBackups order.
void MergeBeforeWrite(Session& s) {
  const MergedCopies m = MergeConflictCopies(s);
  if (m.written) std::fprintf(stderr, "%s\n", MergeNotice(m, s.CurrentFile).c_str());
  Report(m.result);
}

int RunBackups(Session& s, const CliOptions&) {
  const std::vector<Backup> all = ListBackups(s.CurrentFile);
  if (all.empty()) {
    std::printf("No backup of '%s' yet: one is kept at the first save of each session.\n",
                s.CurrentFile.c_str());
    return kDone;
  }
  for (std::size_t i = 0; i < all.size(); ++i)
    std::printf("%zu\t%s UTC\t%llu bytes\t%s\n", i + 1, all[i].when.c_str(),
                static_cast<unsigned long long>(all[i].size), all[i].path.c_str());
  return kDone;
}

int RunRestore(Session& s, const CliOptions& o) {
  int n = 0;
  const std::vector<Backup> all = ListBackups(s.CurrentFile);
  // Testing n < 1 before the cast matters: a negative number would turn into a huge index.
  if (!ParseInt(o.backupText, n) || n < 1 || static_cast<std::size_t>(n) > all.size())
    return Fail("there is no backup " + o.backupText + " of '" + s.CurrentFile +
                "' (brivo-cli backups lists " + std::to_string(all.size()) + ")");
  // Copied before the restore, which makes the replaced version backup 1, so the number may no
  // longer point to the same backup afterwards.
  const std::string when = all[static_cast<std::size_t>(n) - 1].when;
  if (const Result restored = RestoreBackup(s, static_cast<std::size_t>(n)); !restored) {
    Report(restored);
    return Fail("the backup was not restored");
  }
  std::printf("Restored the backup of %s UTC to '%s'; the version it replaced is backup 1.\n", when.c_str(),
              s.CurrentFile.c_str());
  return kDone;
}

int RunSyncMerge(Session& s, const CliOptions& o) {
  const MergedCopies m = MergeConflictCopies(s, o.dryRun);
  Report(m.result);
  if (m.copies.empty()) {
    // An empty list along with a failed result does not prove that there are no copies, so it ends
    // as bad input without the message below.
    if (!m.result.ok()) return kBadInput;
    if (!o.dryRun) NoteVersionRead(s);
    std::printf("No sync conflict copy of '%s'.\n", s.CurrentFile.c_str());
    return kDone;
  }
  for (const std::string& copy : m.copies)
    std::printf("%s %s\n", o.dryRun ? "would merge" : "merged", copy.c_str());
  // A line with no new text was removed and is shown by its old text; any other edit shows only
  // the new text.
  for (const LineChange& e : m.edits)
    std::printf("%c %s\n", e.newLine.empty() ? '-' : '+',
                (e.newLine.empty() ? e.oldLine : e.newLine).c_str());
  // A dry run returns before m.written is looked at, so it is judged by the result alone.
  if (o.dryRun) return m.result.ok() ? kDone : kBadInput;
  if (!m.written) return Fail("the conflict copies were not merged");
  std::printf("%s\n", MergeNotice(m, s.CurrentFile).c_str());
  // The merge can have been written and still carry a failed result, which then decides the exit
  // status.
  return m.result.ok() ? kDone : kBadInput;
}

}  // namespace brivo::cli
