// Reading the log text file: its bytes become a session's entries and tags.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace brivo {

struct Session;

// Replaces the log in memory (store entries and tags, with tagInterval computed in file
// order) with the entries of bytes, the whole content of a log file. CurrentFile stays.
void LoadLogBytes(Session& s, std::string_view bytes);

// LoadLogBytes of the file's bytes, read a block at a time, and sets CurrentFile to path.
// Fails with CantOpen iff the file cannot be opened or read; then nothing changes.
Result LoadLogFile(Session& s, const std::string& path);

}  // namespace brivo
