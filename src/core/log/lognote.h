// SPDX-License-Identifier: MIT
// What one writer of a log leaves the next in the lock file (core/file/fileaccess.h): the
// version it wrote when every line of it is the writer's, in date order, or an append
// under way. A cache: no note, or one that names another version, means "read the file".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/file/fileaccess.h"

namespace brivo {

struct LogNote {
  enum class Kind { None, Written, Appending };
  Kind kind = Kind::None;
  // Written: the version. Appending: the file's device and inode, and in size the length
  // it had before the append.
  FileIdentity identity;
  std::uint64_t entries = 0;    // Written: its lines
  std::uint64_t appendEnd = 0;  // Appending: the length the append gives it
};

std::string NoteText(const LogNote& note);
// The note of text; Kind::None for anything but a whole note of this form.
LogNote ParseNote(std::string_view text);

// The note of the held lock; Kind::None when there is none.
LogNote ReadNote(const LogLock& lock);
bool WriteNote(LogLock& lock, const LogNote& note);

// The length the file opened (of identity `opened`) had before an append that a killed
// writer left half done, as the note beside path says: the file to read. opened.size when
// no append was cut short.
std::uint64_t BeforeTornAppend(const std::string& path, const FileIdentity& opened);

// Under the held lock: cuts such a half-done append off the file and forgets the note.
// 0 or the errno of the cut.
int RepairTornAppend(LogLock& lock, const std::string& path);

}  // namespace brivo
