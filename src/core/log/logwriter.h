// SPDX-License-Identifier: MIT
// Writing the log text file: the bytes of a log, and the save that replaces a file with them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/file/fileaccess.h"

namespace brivo {

struct EntryView;
struct LineKey;
struct Session;

// The bytes of the whole log as SaveLogFile writes them, one CR LF line per entry in list
// order (in the file's own form where it had one, s.file.form); the marks stay as they are.
std::string LogBytes(const Session& s);

// The line of e as a save writes it, without its line end, its tags named by names.
std::string LineOf(const EntryView& e, const std::vector<std::string>& names);

// The key a line kept as read is found by: of its entry's fields, so equal for two entries
// iff their saved lines are equal (tags by index, one name each).
LineKey KeyOfEntry(const EntryView& e);

// The line SaveLogFile writes for e, without its line end: how an entry is found again in
// another copy of the file.
std::string SavedLine(const Session& s, const EntryView& e);

// Atomically replaces the file at path with the whole log (viewOnly false, an empty log
// gives an empty file) or, when viewOnly and a view is active, with the view's rows. Each
// line the file had and its entry still reads as is written back as it was read, in the
// file's own order and line ends (s.file.form); every other line in Brivo's form.
// Succeeds iff the file was replaced with every line written. Fails with FileSaveError,
// the file untouched, for an empty log in the view-only variant or an empty view; on a
// file error the old file stays as it was and it fails with CantCreate and the errno.
// With a guard whose expected version exists, only that version is replaced: when another
// program replaced the file since, nothing is written over it and replacedMeanwhile is set.
// written is then the version the save put there (exists false: unknown).
struct SaveGuard {
  const FileIdentity* expected = nullptr;
  bool replacedMeanwhile = false;
  FileIdentity written;
};
Result SaveLogFile(Session& s, const std::string& path, bool viewOnly, SaveGuard* guard = nullptr);

// What an edit of e replaces when its line in the file is kept as it was read because a save
// would not write it the same ("The number 42.75 is stored as 42."); empty when nothing.
std::string KeptLineNote(const Session& s, const EntryView& e);

// The number of lines SaveLogFile(s, path, true) writes; 0 when it writes no file.
std::size_t ViewOnlyLineCount(const Session& s);

}  // namespace brivo
