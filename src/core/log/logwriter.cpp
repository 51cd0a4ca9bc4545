#include "core/log/logwriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/file/safefile.h"
#include "core/log/logdate.h"
#include "core/log/logformat.h"
#include "core/model/session.h"

namespace brivo {

namespace lf = logformat;

namespace {

// The most bytes a line can take: its texts plus room for six numbers of any size.
std::size_t MaxLineSize(const EntryView& e, const std::vector<std::string>& names) {
  std::size_t n = 128 + e.subject.size();
  for (const int tag : e.tags)
    if (tag > 0 && tag < static_cast<int>(names.size())) n += 1 + names[tag].size();
  return n;
}

// A TAB or LF inside a text would split its line when read back; CR survives the reader.
char* PutText(char* p, std::string_view text) {
  for (const char c : text) *p++ = c == lf::kSeparator || c == lf::kLineFeed ? ' ' : c;
  return p;
}

// Writes the line of e at p, which has MaxLineSize bytes of room; returns its end.
char* PutLine(char* p, const EntryView& e, const std::vector<std::string>& names) {
  p = PutDateField(p, e.date, e.time);
  *p++ = lf::kSeparator;
  p = PutText(p, e.subject);
  *p++ = lf::kSeparator;
  p = std::to_chars(p, p + 11, e.number).ptr;
  for (const int tag : e.tags) {
    // Index 0 means no tag; its reserved name is never written.
    if (tag <= 0 || tag >= static_cast<int>(names.size()) || names[tag].empty()) continue;
    *p++ = lf::kSeparator;
    p = PutText(p, names[tag]);
  }
  std::memcpy(p, lf::kLineEnd.data(), lf::kLineEnd.size());
  return p + lf::kLineEnd.size();
}

// Per entry, whether the view-only save leaves it out; empty when it writes every entry.
std::vector<char> LeftOut(const Session& s) {
  std::vector<char> out;
  if (s.ViewMode == kViewAll) return out;
  out.assign(s.EntryList.size(), 1);
  for (const int i : s.ViewIndex)
    if (i >= 0 && i < static_cast<int>(out.size())) out[i] = 0;
  // Any entry already marked goes with the view's rows, as the marks have always selected.
  for (std::size_t i = 0; i < out.size(); ++i)
    if (s.EntryList[i].mark != kMarkNone) out[i] = 0;
  return out;
}

}  // namespace

std::string LogBytes(const Session& s) { return LogBytesFrom(s, 0); }

std::string LogBytesFrom(const Session& s, std::size_t first) {
  std::string bytes;
  for (std::size_t i = first; i < s.EntryList.size(); ++i) {
    const EntryView e = s.View(i);
    const std::size_t used = bytes.size();
    bytes.resize(used + MaxLineSize(e, s.TagNames));
    bytes.resize(static_cast<std::size_t>(PutLine(bytes.data() + used, e, s.TagNames) - bytes.data()));
  }
  return bytes;
}

std::string SavedLine(const Session& s, const EntryView& e) {
  std::string line(MaxLineSize(e, s.TagNames), '\0');
  line.resize(static_cast<std::size_t>(PutLine(line.data(), e, s.TagNames) - line.data()) -
              lf::kLineEnd.size());
  return line;
}

Result SaveLogFile(Session& s, const std::string& path, bool viewOnly) {
  EntryStore& entries = s.EntryList;
  if (viewOnly && entries.empty()) return Result::FileSaveError();
  if (viewOnly && s.ViewMode != kViewAll && s.ViewIndex.empty()) return Result::FileSaveError();
  const std::vector<char> leftOut = viewOnly ? LeftOut(s) : std::vector<char>{};

  SafeFile file;
  if (!OpenSafeFile(file, path)) return Result::CantCreate(path, file.error);
  std::vector<char> buffer(std::size_t{1} << 20);
  std::size_t used = 0;
  bool ok = true;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!leftOut.empty() && leftOut[i]) continue;
    if (entries[i].mark == kMarkInView) entries[i].mark = kMarkNone;
    if (!ok) continue;
    const EntryView e = entries.View(i);
    const std::size_t room = MaxLineSize(e, s.TagNames);
    if (buffer.size() - used < room) {
      ok = WriteSafeFile(file, std::string_view(buffer.data(), used));
      used = 0;
      if (buffer.size() < room) buffer.resize(room);
      if (!ok) continue;
    }
    used = static_cast<std::size_t>(PutLine(buffer.data() + used, e, s.TagNames) - buffer.data());
  }
  if (ok && used > 0) ok = WriteSafeFile(file, std::string_view(buffer.data(), used));
  if (!ok || !CommitSafeFile(file)) return Result::CantCreate(path, file.error);
  return {};
}

std::size_t ViewOnlyLineCount(const Session& s) {
  if (s.ViewMode != kViewAll && s.ViewIndex.empty()) return 0;
  const std::vector<char> leftOut = LeftOut(s);
  return s.EntryList.size() - static_cast<std::size_t>(std::count(leftOut.begin(), leftOut.end(), 1));
}

}  // namespace brivo
