#include "storage/logfile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#ifdef _WIN32
#include <filesystem>
#endif

#include "model/calendar.h"
#include "model/store.h"
#include "platform/services.h"
#include "storage/logformat.h"
#include "storage/safefile.h"
#include "storage/settings.h"

namespace brivo {

namespace lf = logformat;

namespace {

// White space as the C locale's isspace sees it.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads an optionally signed run of digits at p, as %d and atoi do, saturating at the
// 32-bit limits. Leading white space is the caller's business. Returns false when there
// is no digit.
bool ReadInt(const char*& p, const char* end, int& value) {
  const char* q = p;
  bool negative = false;
  if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
  if (q >= end || !IsDigit(*q)) return false;
  constexpr std::int64_t kCap = std::int64_t{INT_MAX} + 1;
  std::int64_t v = 0;
  for (; q < end && IsDigit(*q); ++q)
    if (v < kCap) v = std::min(kCap, v * 10 + (*q - '0'));
  if (negative) v = -v;
  value = static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
  p = q;
  return true;
}

// sscanf of a format made of %d, blanks and literal bytes; returns the number of values
// stored (text that ends before the first conversion counts as none).
int ScanForm(std::string_view format, const char* p, const char* end, int* const out[]) {
  int stored = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char f = format[i];
    if (f == '%') {
      ++i;  // the 'd'
      while (p < end && IsSpace(*p)) ++p;
      if (!ReadInt(p, end, *out[stored])) return stored;
      ++stored;
    } else if (IsSpace(f)) {
      while (p < end && IsSpace(*p)) ++p;
    } else {
      if (p >= end || *p != f) return stored;
      ++p;
    }
  }
  return stored;
}

// ParseDateText over [p, end); a NUL ends the text as it would a C string.
bool ParseDate(const char* p, const char* end, int& date, int& time, int& day) {
  if (const void* nul = std::memchr(p, '\0', static_cast<std::size_t>(end - p)))
    end = static_cast<const char*>(nul);
  int year = 2001, month = 1, dayOfMonth = 1, hour = -1, minute = -1;
  int* const out[] = {&year, &month, &dayOfMonth, &hour, &minute};
  time = kNoTime;
  bool taken = false;
  for (const lf::DateForm& form : lf::kDateForms) {
    if (ScanForm(form.format, p, end, out) == form.values) {
      taken = true;
      break;
    }
  }
  if (!taken) return false;
  if (IsBadDate(year, month, dayOfMonth)) {
    date = lf::kFallbackDate;
    day = DayNumberOfKey(date);
    return false;
  }
  date = MakeDateKey(year, month, dayOfMonth);
  day = DayNumberOfKey(date);
  if (!IsBadTime(hour, minute)) time = hour * 60 + minute;
  return true;
}

// atoi: leading white space, an optional sign, digits; 0 when there are none.
int ParseNumber(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && IsSpace(*p)) ++p;
  int value = 0;
  return ReadInt(p, end, value) ? value : 0;
}

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// Reads as much as fits, retrying short reads; false on a read error.
bool ReadBlock(std::FILE* file, char* into, std::size_t room, std::size_t& got) {
  got = 0;
  while (got < room) {
    const std::size_t n = std::fread(into + got, 1, room - got, file);
    got += n;
    if (n == 0) return !std::ferror(file);
  }
  return true;
}

// Lines that will become entries (with content other than TABs), to reserve the list once.
// Blocks may split a CR from its LF; the count is then at most one high per block.
bool CountEntryLines(std::FILE* file, char* block, std::size_t& count) {
  count = 0;
  bool content = false;
  std::size_t got = 0;
  do {
    if (!ReadBlock(file, block, kBlockSize, got)) return false;
    const char* p = block;
    const char* end = block + got;
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, lf::kLineFeed, static_cast<std::size_t>(end - p)));
      const char* stop = lf ? lf : end;
      if (!content) {
        const char* q = p;
        while (q < stop && *q == lf::kSeparator) ++q;
        content = q < stop && !(lf && q + 1 == stop && *q == lf::kCarriageReturn);
      }
      if (!lf) break;
      count += content ? 1 : 0;
      content = false;
      p = lf + 1;
    }
  } while (got == kBlockSize);
  count += content ? 1 : 0;
  return true;
}

// Builds the new log apart from the store, so that a failed read changes nothing.
struct LogReader {
  std::vector<Entry> entries;
  std::vector<std::string> names;
  std::map<std::string, int, std::less<>> map;
  // Views into map's keys, which never move: one hash lookup per tag field.
  std::unordered_map<std::string_view, int> byName;
  std::vector<int> lastDayOfTag;  // tag index -> day of its latest line; 0 none yet
  std::vector<std::size_t> lineOfTag;  // tag index -> last line that attached it, 1-based

  LogReader() {
    names.emplace_back(kNoTagName);
    map.emplace(std::string(kNoTagName), 0);
    lastDayOfTag.push_back(0);
    lineOfTag.push_back(0);
  }

  int TagIndex(std::string_view name) {
    if (auto it = byName.find(name); it != byName.end()) return it->second;
    const int index = static_cast<int>(names.size());
    auto node = map.emplace(std::string(name), index).first;
    byName.emplace(std::string_view(node->first), index);
    names.emplace_back(name);
    lastDayOfTag.push_back(0);
    lineOfTag.push_back(0);
    return index;
  }

  // One line without its LF; a CR before the LF already dropped.
  void Line(const char* p, const char* end) {
    while (p < end && *p == lf::kSeparator) ++p;
    if (p == end) return;
    const std::size_t line = entries.size() + 1;
    Entry& e = entries.emplace_back();
    bool tagged = false;
    int field = 1;
    for (;;) {
      const char* sep = static_cast<const char*>(std::memchr(p, lf::kSeparator, static_cast<std::size_t>(end - p)));
      const char* stop = sep ? sep : end;
      const std::string_view text(p, static_cast<std::size_t>(stop - p));
      if (field == 1) {
        if (!ParseDate(text.data(), stop, e.date, e.time, e.day) && e.day == 0) {
          e.date = lf::kFallbackDate;  // no accepted form at all: as an out-of-range date
          e.day = DayNumberOfKey(e.date);
        }
        field = 2;
        if (sep) ReserveTags(e, sep + 1, end);
      } else if (field == 2) {
        if (!text.empty()) e.subject.assign(text);
        field = 3;
      } else if (field == 3) {
        if (!text.empty()) e.number = ParseNumber(text);
        field = 4;
      } else if (!text.empty()) {
        const int index = TagIndex(text);
        if (lineOfTag[index] != line) {
          lineOfTag[index] = line;
          e.tags.push_back(index);
        }
        if (!tagged) {
          tagged = true;
          e.tagInterval = lastDayOfTag[index] != 0 ? e.day - lastDayOfTag[index] : -1;
        }
        lastDayOfTag[index] = e.day;
      }
      if (!sep) break;
      p = sep + 1;
    }
    if (!tagged) e.tagInterval = -1;
  }

  // One allocation for the tags of an ordinary line: fields after the number are tags.
  static void ReserveTags(Entry& e, const char* p, const char* end) {
    std::size_t fields = 1;
    for (; p < end; ++p) fields += *p == lf::kSeparator ? 1 : 0;
    if (fields > 2 && fields - 2 <= 64) e.tags.reserve(fields - 2);
  }
};

bool ReadLog(std::FILE* file, LogReader& reader) {
  std::vector<char> buffer(kBlockSize);
  std::size_t expected = 0;
  if (!CountEntryLines(file, buffer.data(), expected)) return false;
  reader.entries.reserve(expected);
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;

  bool first = true;
  std::size_t kept = 0;  // bytes of an unfinished line at the start of buffer
  for (;;) {
    if (kept == buffer.size()) buffer.resize(buffer.size() * 2);  // a line longer than the buffer
    std::size_t got = 0;
    if (!ReadBlock(file, buffer.data() + kept, buffer.size() - kept, got)) return false;
    const bool atEnd = kept + got < buffer.size();
    const char* p = buffer.data();
    const char* end = p + kept + got;
    if (first) {
      first = false;
      if (static_cast<std::size_t>(end - p) >= lf::kUtf8Bom.size() &&
          std::string_view(p, lf::kUtf8Bom.size()) == lf::kUtf8Bom)
        p += lf::kUtf8Bom.size();
    }
    while (const char* nl = static_cast<const char*>(std::memchr(p, lf::kLineFeed, static_cast<std::size_t>(end - p)))) {
      const char* stop = nl > p && nl[-1] == lf::kCarriageReturn ? nl - 1 : nl;
      reader.Line(p, stop);
      p = nl + 1;
    }
    if (atEnd) {
      // A last line without a line break; a CR ending the file goes with the missing LF.
      const char* stop = end > p && end[-1] == lf::kCarriageReturn ? end - 1 : end;
      reader.Line(p, stop);
      return true;
    }
    kept = static_cast<std::size_t>(end - p);
    std::memmove(buffer.data(), p, kept);
  }
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::FILE* OpenForReading(const std::string& path) {
#ifdef _WIN32
  const std::u8string u8(path.begin(), path.end());
  return _wfopen(std::filesystem::path(u8).c_str(), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

void AppendInt(std::string& out, int v) {
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, v);
  out.append(digits, r.ptr);
}

// "%02d"
void AppendInt2(std::string& out, int v) {
  if (v >= 0 && v < 10) {
    out.push_back('0');
    out.push_back(static_cast<char>('0' + v));
  } else {
    AppendInt(out, v);
  }
}

// A TAB or LF inside a text would split its line when read back; CR survives the reader.
void AppendText(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.append(text);
  for (std::size_t i = start; i < out.size(); ++i)
    if (out[i] == lf::kSeparator || out[i] == lf::kLineFeed) out[i] = ' ';
}

void AppendLine(std::string& out, const Entry& e, const std::vector<std::string>& names) {
  const SplitDate d = SplitDateKey(e.date);
  AppendInt(out, d.year);
  out.push_back(lf::kDateMark);
  AppendInt2(out, d.month);
  out.push_back(lf::kDateMark);
  AppendInt2(out, d.day);
  if (e.time < 1440) {
    out.push_back(lf::kTimeMark);
    AppendInt2(out, e.time / 60);
    out.push_back(lf::kTimeSeparator);
    AppendInt2(out, e.time % 60);
  }
  out.push_back(lf::kSeparator);
  AppendText(out, e.subject);
  out.push_back(lf::kSeparator);
  AppendInt(out, e.number);
  for (const int tag : e.tags) {
    // Index 0 means no tag; its reserved name is not a name to store.
    if (tag <= 0 || tag >= static_cast<int>(names.size()) || names[tag].empty()) continue;
    out.push_back(lf::kSeparator);
    AppendText(out, names[tag]);
  }
  out.append(lf::kLineEnd);
}

bool SaveFailed(const std::string& path, int error) {
  char code[16];
  const auto r = std::to_chars(code, code + sizeof code, error);
  ShowMessage("Can't create " + path + " .(" + std::string(code, r.ptr) + ")", "error");
  return false;
}

}  // namespace

bool ParseDateText(const char* text, int& date, int& time, int& day) {
  return ParseDate(text, text + std::strlen(text), date, time, day);
}

bool LoadLogFile(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(OpenForReading(path));
  LogReader reader;
  // A folder opens on some systems but cannot be read: that is a file that cannot be opened.
  if (!file || !ReadLog(file.get(), reader)) {
    ShowMessage("Can't open '" + path + "'", "error");
    return false;
  }
  file.reset();
  CurrentFile = path;
  store.EntryList = std::move(reader.entries);
  store.TagNames = std::move(reader.names);
  store.TagMap = std::move(reader.map);
  return true;
}

bool SaveLogFile(const std::string& path, bool viewOnly) {
  std::vector<Entry>& entries = store.EntryList;
  if (viewOnly && entries.empty()) return false;
  std::vector<char> inView;
  if (viewOnly && store.ViewMode != kViewAll) {
    if (store.ViewIndex.empty()) return false;
    inView.assign(entries.size(), 0);
    for (const int i : store.ViewIndex)
      if (i >= 0 && i < static_cast<int>(entries.size())) inView[i] = 1;
  }

  SafeFile file;
  if (!OpenSafeFile(file, path)) return SaveFailed(path, file.error);
  constexpr std::size_t kFlushAt = std::size_t{1} << 20;
  std::string out;
  out.reserve(kFlushAt + 4096);
  bool ok = true;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    // The view's rows plus any entry already marked, as the marks have always selected.
    if (!inView.empty() && !inView[i] && e.mark == 0) continue;
    if (e.mark == 2) e.mark = 0;
    if (!ok) continue;
    AppendLine(out, e, store.TagNames);
    if (out.size() >= kFlushAt) {
      ok = WriteSafeFile(file, out);
      out.clear();
    }
  }
  if (ok && !out.empty()) ok = WriteSafeFile(file, out);
  if (!ok || !CommitSafeFile(file)) return SaveFailed(path, file.error);
  return true;
}

}  // namespace brivo
