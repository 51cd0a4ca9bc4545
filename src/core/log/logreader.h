// SPDX-License-Identifier: MIT
// Reading the log text file: its bytes become a session's entries and tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace brivo {

struct Entry;
struct Session;

// Replaces the log in memory (store entries and tags, with tagInterval computed in file
// order) with the entries of bytes, the whole content of a log file. CurrentFile stays.
void LoadLogBytes(Session& s, std::string_view bytes);

// Told before each block a read takes and once all is read: the bytes read so far and the
// file's size. False stops the read. Called on the reading thread.
using ReadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// LoadLogBytes of the file's bytes, read a block at a time; sets CurrentFile to path and
// `file` to what the load saw (its identity, lines, lossy lines, whether it is a log, which
// decides whether it may be written). Fails, changing nothing, with Missing when there is
// no such file, NotRegular for a pipe, device, socket or folder (never waited on), and
// CantOpen when it cannot be opened or read, and LineTooLong for a line longer than
// kMaxLineBytes (so that no file takes more memory than about its size to be read), and
// Cancelled when progress stopped it.
Result LoadLogFile(Session& s, const std::string& path, const ReadProgress& progress = {});

// How a caller has a log file read into a session of its own (one that nothing else uses,
// so that the read may run on another thread): LoadLogFile itself when empty.
using LogFileRead = std::function<Result(Session& into, const std::string& path)>;

// What LoadLogFile(s, path) does to s, when the file was read into `read` instead: a
// session that started empty but for s's file.lockWaitMs.
void TakeReadLog(Session& s, Session&& read);

// The longest line a log file may have.
inline constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

// The entry a saved line (without its line end) reads as, its tag names registered in s.
Entry ReadLogLine(Session& s, std::string_view line);

}  // namespace brivo
