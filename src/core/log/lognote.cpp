// SPDX-License-Identifier: MIT
#include "core/log/lognote.h"

#include <charconv>
#include <vector>

namespace brivo {

namespace {

// A note is this head line, at most one body line of a kind and its numbers, then the end line.
// ParseNote compares the head byte for byte, so a text with any other head reads as Kind::None.
constexpr std::string_view kHead = "brivo-log-note 1\n";
constexpr std::string_view kEnd = "end\n";

// The largest 64-bit value has 20 digits, so the buffer holds any v. The space after each number,
// the last included, is what Numbers insists on.
void Put(std::string& out, std::uint64_t v) {
  char buffer[24];
  out.append(buffer, static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, v).ptr - buffer));
  out += ' ';
}

// The numbers of one line of the note's body.
bool Numbers(std::string_view line, std::vector<std::uint64_t>& out) {
  while (!line.empty()) {
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
    // "12 34 " gives 12 and 34, but "12 34" fails: without its closing space a number may have
    // lost digits. A value beyond 64 bits fails too.
    if (ec != std::errc() || end == line.data() || end == line.data() + line.size() || *end != ' ')
      return false;
    out.push_back(v);
    line.remove_prefix(static_cast<std::size_t>(end - line.data()) + 1);
  }
  return true;
}

}  // namespace

// Kind::None gives just the head and end lines, which ParseNote reads back as None.
std::string NoteText(const LogNote& note) {
  std::string out(kHead);
  const FileIdentity& id = note.identity;
  if (note.kind == LogNote::Kind::Written) {
    out += "written ";
    // The signed times go through unsigned and are cast back in ParseNote, so one before the epoch
    // survives. The order here must match the indexes there.
    for (const std::uint64_t v : {id.device, id.inode, id.size, static_cast<std::uint64_t>(id.modifiedNs),
                                  static_cast<std::uint64_t>(id.changedNs), id.sample, note.entries})
      Put(out, v);
    out += '\n';
  } else if (note.kind == LogNote::Kind::Appending) {
    out += "appending ";
    for (const std::uint64_t v : {id.device, id.inode, id.size, note.appendEnd}) Put(out, v);
    out += '\n';
  }
  out += kEnd;
  return out;
}

LogNote ParseNote(std::string_view text) {
  LogNote note;
  if (text.substr(0, kHead.size()) != kHead) return note;
  text.remove_prefix(kHead.size());
  const std::size_t eol = text.find('\n');
  // A note is whole only up to its end line: a longer old one may follow it for a moment.
  if (eol == std::string_view::npos || text.substr(eol + 1, kEnd.size()) != kEnd) return note;
  const std::string_view line = text.substr(0, eol);
  const std::size_t space = line.find(' ');
  const std::string_view kind = line.substr(0, space);
  std::vector<std::uint64_t> v;
  if (space == std::string_view::npos || !Numbers(line.substr(space + 1), v)) return note;
  FileIdentity& id = note.identity;
  if (kind == "written" && v.size() == 7) {
    note.kind = LogNote::Kind::Written;
    id.exists = true;
    id.device = v[0];
    id.inode = v[1];
    id.size = v[2];
    id.modifiedNs = static_cast<std::int64_t>(v[3]);
    id.changedNs = static_cast<std::int64_t>(v[4]);
    id.sample = v[5];
    note.entries = v[6];
  } else if (kind == "appending" && v.size() == 4 && v[2] < v[3]) {
    // Reached only when the append makes the file longer: lengths 500 and 500 leave the note at
    // None.
    note.kind = LogNote::Kind::Appending;
    id.exists = true;
    id.device = v[0];
    id.inode = v[1];
    id.size = v[2];
    note.appendEnd = v[3];
  }
  return note;
}

LogNote ReadNote(const LogLock& lock) {
  std::string text;
  return ReadLockNote(lock, text) ? ParseNote(text) : LogNote{};
}

bool WriteNote(LogLock& lock, const LogNote& note) { return WriteLockNote(lock, NoteText(note)); }

namespace {

// The append of note left the file of identity `now` longer than before but not whole.
bool CutShort(const LogNote& note, const FileIdentity& now) {
  // The append itself changes size and times, so device and inode alone tell the file. With 1000
  // noted and an end of 1200, a size of 1100 is cut short; 1000 or 1200 is not.
  return note.kind == LogNote::Kind::Appending && now.exists && now.device == note.identity.device &&
         now.inode == note.identity.inode && now.size > note.identity.size && now.size < note.appendEnd;
}

}  // namespace

// Needs no LogLock and changes nothing: it only limits how far a reader goes.
std::uint64_t BeforeTornAppend(const std::string& path, const FileIdentity& opened) {
  std::string text;
  if (!PeekLockNote(path, text)) return opened.size;
  const LogNote note = ParseNote(text);
  return CutShort(note, opened) ? note.identity.size : opened.size;
}

int RepairTornAppend(LogLock& lock, const std::string& path) {
  const LogNote note = ReadNote(lock);
  if (note.kind != LogNote::Kind::Appending) return 0;
  int error = 0;
  const FileIdentity now = IdentityOf(path, &error);
  if (error != 0) return error;
  if (CutShort(note, now)) {
    // Another version since is no longer that file: nothing of it to cut.
    if (const int e = CutFileBack(path, note.identity, note.identity.size); e != 0 && e != kNotThatVersion)
      return e;
  }
  // Forgotten only after the cut: an error returned above keeps the note, so a later call can try
  // again.
  WriteNote(lock, LogNote{});
  return 0;
}

}  // namespace brivo
