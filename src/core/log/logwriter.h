// Writing the log text file: the bytes of a log, and the save that replaces a file with them.
#pragma once

#include <cstddef>
#include <string>

#include "core/base/result.h"

namespace brivo {

struct EntryView;
struct Session;

// The bytes of the whole log as SaveLogFile writes them, one CR LF line per entry in list
// order; the marks stay as they are.
std::string LogBytes(const Session& s);

// The part of LogBytes that the entries from index first on give: what appending them to a
// file of the lines of the entries before them writes.
std::string LogBytesFrom(const Session& s, std::size_t first);

// The line SaveLogFile writes for e, without its line end: how an entry is found again in
// another copy of the file.
std::string SavedLine(const Session& s, const EntryView& e);

// Atomically replaces the file at path with the whole log (viewOnly false, an empty log
// gives an empty file) or, when viewOnly and a view is active, with the view's rows.
// Succeeds iff the file was replaced with every line written. Fails with FileSaveError,
// the file untouched, for an empty log in the view-only variant or an empty view; on a
// file error the old file stays as it was and it fails with CantCreate and the errno.
Result SaveLogFile(Session& s, const std::string& path, bool viewOnly);

// The number of lines SaveLogFile(s, path, true) writes; 0 when it writes no file.
std::size_t ViewOnlyLineCount(const Session& s);

}  // namespace brivo
