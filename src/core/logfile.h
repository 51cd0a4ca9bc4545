// The log text file: one entry per line, TAB-separated fields (date[Ttime], subject,
// number, tags...), CR LF line ends, UTF-8 bytes kept as they are.
#pragma once

#include <string>

#include "core/result.h"

namespace brivo {

struct Session;

// Reads a date field the way the C library's sscanf reads the six accepted forms
// ("y/m/d h:m", "y-m-d h:m", "y-m-dTh:m", "y/m/d", "y-m-d", "y.m.d", tried in that order);
// numbers beyond the 32-bit range saturate. Returns true iff a form matched and it holds a
// valid date: then date is its DateKey, day its DayNumber and time its minutes of day, or
// 10000 when the form has no valid time of day. A matched but invalid date gives date
// 20010101 with its day, time 10000, and false. Text that matches no form sets time to
// 10000, leaves date and day alone, and gives false.
bool ParseDateText(const char* text, int& date, int& time, int& day);

// Replaces the log in memory (store entries and tags, with tagInterval computed in file
// order) with the file's entries and sets CurrentFile to path. Fails with CantOpen iff the
// file cannot be opened or read; then nothing changes.
Result LoadLogFile(Session& s, const std::string& path);

// Atomically replaces the file at path with the whole log (viewOnly false, an empty log
// gives an empty file) or, when viewOnly and a view is active, with the view's rows.
// Succeeds iff the file was replaced with every line written. Fails with FileSaveError,
// the file untouched, for an empty log in the view-only variant or an empty view; on a
// file error the old file stays as it was and it fails with CantCreate and the errno.
Result SaveLogFile(Session& s, const std::string& path, bool viewOnly);

}  // namespace brivo
