#include "core/logfile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "core/calendar.h"
#include "core/session.h"
#include "core/services.h"
#include "core/logformat.h"
#include "core/safefile.h"

namespace brivo {

namespace lf = logformat;

namespace {

// White space as the C locale's isspace sees it.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads an optionally signed run of digits at p, as %d and atoi do, saturating at the
// 32-bit limits. Leading white space is the caller's business. Returns false when there
// is no digit.
inline bool ReadInt(const char*& p, const char* end, int& value) {
  const char* q = p;
  bool negative = false;
  if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
  if (q >= end || !IsDigit(*q)) return false;
  // Nine digits cannot overflow; only longer runs need the saturating loop.
  const char* fast = end - q > 9 ? q + 9 : end;
  std::uint32_t digits = 0;
  for (; q < fast && IsDigit(*q); ++q) digits = digits * 10 + static_cast<std::uint32_t>(*q - '0');
  std::int64_t v = digits;
  if (q < end && IsDigit(*q)) {
    constexpr std::int64_t kCap = std::int64_t{INT_MAX} + 1;
    for (; q < end && IsDigit(*q); ++q)
      if (v <= kCap) v = v * 10 + (*q - '0');
    v = std::min(v, kCap);
  }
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

// An unsigned run of digits at p.
bool ReadDigits(const char*& p, const char* end, int& value) {
  return p < end && IsDigit(*p) && ReadInt(p, end, value);
}

bool Skip(const char*& p, const char* end, char c) {
  if (p == end || *p != c) return false;
  ++p;
  return true;
}

// The forms the program writes itself, "y-m-d" (ending the text) and "y-m-dTh:m", read
// without trying the others first: sscanf takes exactly these values from them.
int Digits2(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

bool AllDigits(const char* p, std::initializer_list<int> at) {
  for (const int i : at)
    if (!IsDigit(p[i])) return false;
  return true;
}

bool ScanWrittenForm(const char* p, const char* end, int* const out[]) {
  // Nearly every field is yyyy-mm-dd or yyyy-mm-ddThh:mm exactly.
  const std::ptrdiff_t n = end - p;
  if ((n == 10 || (n == 16 && p[10] == lf::kTimeMark && p[13] == lf::kTimeSeparator &&
                   AllDigits(p, {11, 12, 14, 15}))) &&
      p[4] == lf::kDateMark && p[7] == lf::kDateMark && AllDigits(p, {0, 1, 2, 3, 5, 6, 8, 9})) {
    *out[0] = Digits2(p) * 100 + Digits2(p + 2);
    *out[1] = Digits2(p + 5);
    *out[2] = Digits2(p + 8);
    if (n == 16) {
      *out[3] = Digits2(p + 11);
      *out[4] = Digits2(p + 14);
    }
    return true;
  }
  if (!ReadDigits(p, end, *out[0]) || !Skip(p, end, lf::kDateMark) || !ReadDigits(p, end, *out[1]) ||
      !Skip(p, end, lf::kDateMark) || !ReadDigits(p, end, *out[2]))
    return false;
  if (p == end) return true;
  int hour = 0, minute = 0;
  if (!Skip(p, end, lf::kTimeMark) || !ReadDigits(p, end, hour) || !Skip(p, end, lf::kTimeSeparator) ||
      !ReadDigits(p, end, minute))
    return false;
  *out[3] = hour;
  *out[4] = minute;
  return true;
}

// ParseDateText over [p, end); a NUL ends the text as it would a C string.
bool ParseDate(const char* p, const char* end, int& date, int& time, int& day) {
  int year = 2001, month = 1, dayOfMonth = 1, hour = -1, minute = -1;
  int* const out[] = {&year, &month, &dayOfMonth, &hour, &minute};
  time = kNoTime;
  if (!ScanWrittenForm(p, end, out)) {
    year = 2001, month = 1, dayOfMonth = 1, hour = -1, minute = -1;
    if (const void* nul = std::memchr(p, '\0', static_cast<std::size_t>(end - p)))
      end = static_cast<const char*>(nul);
    bool taken = false;
    for (const lf::DateForm& form : lf::kDateForms) {
      if (ScanForm(form.format, p, end, out) == form.values) {
        taken = true;
        break;
      }
    }
    if (!taken) return false;
  }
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

// Lines of [p, end) that will become entries: those with more than TABs and a final CR.
std::size_t CountEntryLines(const char* p, const char* end) {
  std::size_t count = 0;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, lf::kLineFeed, static_cast<std::size_t>(end - p)));
    const char* stop = nl ? nl : end;
    if (stop > p && stop[-1] == lf::kCarriageReturn) --stop;
    while (p < stop && *p == lf::kSeparator) ++p;
    count += p < stop ? 1 : 0;
    if (!nl) break;
    p = nl + 1;
  }
  return count;
}

// Tag name to index for one load: open addressing over views of names stored elsewhere,
// hashed a word at a time; the names of a log are few and short and looked up per line.
struct TagTable {
  struct Slot {
    const char* data = nullptr;
    std::size_t size = 0;
    int index = -1;
  };
  std::vector<Slot> slots = std::vector<Slot>(256);
  std::size_t used = 0;

  static std::uint64_t Hash(std::string_view s) {
    std::uint64_t h = s.size() * 0x9E3779B97F4A7C15ull;
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      h = (h ^ w) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    std::uint64_t w = 0;
    if (s.size() >= 8) {
      std::memcpy(&w, s.data() + s.size() - 8, 8);  // the tail, overlapping what came before
    } else {
      for (; n > 0; --n, ++p) w = (w << 8) | static_cast<unsigned char>(*p);
    }
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
  }

  Slot& SlotOf(std::string_view s) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = Hash(s) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (slot.index < 0 || (slot.size == s.size() && std::memcmp(slot.data, s.data(), s.size()) == 0))
        return slot;
    }
  }

  // -1 when the name is not in the table.
  int Find(std::string_view s) { return SlotOf(s).index; }

  // name must outlive the table and not be in it yet.
  void Add(std::string_view name, int index) {
    if (2 * (used + 1) > slots.size()) {
      std::vector<Slot> old(slots.size() * 2);
      old.swap(slots);
      for (const Slot& slot : old)
        if (slot.index >= 0) SlotOf(std::string_view(slot.data, slot.size)) = slot;
    }
    SlotOf(name) = Slot{name.data(), name.size(), index};
    ++used;
  }
};

// Builds the new log apart from the store, so that a failed read changes nothing.
struct LogReader {
  std::vector<Entry> entries;
  std::vector<std::string> names;
  std::map<std::string, int, std::less<>> map;
  TagTable byName;  // views of map's keys, which never move
  std::vector<int> lastDayOfTag;  // tag index -> day of its latest line; 0 none yet
  std::vector<std::size_t> lineOfTag;  // tag index -> last line that attached it, 1-based
  std::vector<int> lineTags;           // the tags of the line being read

  LogReader() {
    names.emplace_back(kNoTagName);
    map.emplace(std::string(kNoTagName), 0);
    lastDayOfTag.push_back(0);
    lineOfTag.push_back(0);
  }

  int TagIndex(std::string_view name) {
    if (const int found = byName.Find(name); found >= 0) return found;
    const int index = static_cast<int>(names.size());
    auto node = map.emplace(std::string(name), index).first;
    byName.Add(node->first, index);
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
      } else if (field == 2) {
        // Built at its exact size: assigning would round the first heap block up to twice
        // the inline capacity, and most subjects just pass it.
        if (!text.empty()) e.subject = std::string(text);
        field = 3;
      } else if (field == 3) {
        if (!text.empty()) e.number = ParseNumber(text);
        field = 4;
      } else if (!text.empty()) {
        const int index = TagIndex(text);
        if (lineOfTag[index] != line) {
          lineOfTag[index] = line;
          lineTags.push_back(index);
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
    if (!lineTags.empty()) {
      e.tags.assign(lineTags.begin(), lineTags.end());  // one allocation of the exact size
      lineTags.clear();
    }
  }
};

// Reserves the entry list once, from the lines of the first block scaled to the whole
// file with some room: untouched room costs address space, not memory, and a list that
// has to grow would briefly hold two copies of the log.
void ReserveEntries(LogReader& reader, const char* p, const char* end, bool whole, std::uintmax_t fileSize) {
  const std::size_t lines = CountEntryLines(p, end);
  const std::size_t bytes = static_cast<std::size_t>(end - p);
  if (bytes == 0) return;
  const double expected = whole ? static_cast<double>(lines)
                                : 1.25 * static_cast<double>(lines) * static_cast<double>(fileSize) / bytes + 16;
  try {
    reader.entries.reserve(static_cast<std::size_t>(std::min(expected, 1e12)));
  } catch (const std::exception&) {
    // An odd first block: the list grows as it goes.
  }
}

bool ReadLog(std::FILE* file, std::uintmax_t fileSize, LogReader& reader) {
  std::vector<char> buffer(kBlockSize);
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
      ReserveEntries(reader, p, end, atEnd, fileSize);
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

std::filesystem::path PathOf(const std::string& path) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
  return std::filesystem::path(path);
#endif
}

std::FILE* OpenForReading(const std::string& path) {
#ifdef _WIN32
  return _wfopen(PathOf(path).c_str(), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

// The most bytes a line can take: its texts plus room for six numbers of any size.
std::size_t MaxLineSize(const Entry& e, const std::vector<std::string>& names) {
  std::size_t n = 128 + e.subject.size();
  for (const int tag : e.tags)
    if (tag > 0 && tag < static_cast<int>(names.size())) n += 1 + names[tag].size();
  return n;
}

char* PutInt(char* p, int v) { return std::to_chars(p, p + 11, v).ptr; }

// "%02d"
char* PutInt2(char* p, int v) {
  if (v < 0 || v >= 10) return PutInt(p, v);
  p[0] = '0';
  p[1] = static_cast<char>('0' + v);
  return p + 2;
}

// A TAB or LF inside a text would split its line when read back; CR survives the reader.
char* PutText(char* p, std::string_view text) {
  for (const char c : text) *p++ = c == lf::kSeparator || c == lf::kLineFeed ? ' ' : c;
  return p;
}

// Writes the line of e at p, which has MaxLineSize bytes of room; returns its end.
char* PutLine(char* p, const Entry& e, const std::vector<std::string>& names) {
  const SplitDate d = SplitDateKey(e.date);
  p = PutInt(p, d.year);
  *p++ = lf::kDateMark;
  p = PutInt2(p, d.month);
  *p++ = lf::kDateMark;
  p = PutInt2(p, d.day);
  if (e.time < 1440) {
    *p++ = lf::kTimeMark;
    p = PutInt2(p, e.time / 60);
    *p++ = lf::kTimeSeparator;
    p = PutInt2(p, e.time % 60);
  }
  *p++ = lf::kSeparator;
  p = PutText(p, e.subject);
  *p++ = lf::kSeparator;
  p = PutInt(p, e.number);
  for (const int tag : e.tags) {
    // Index 0 means no tag; its reserved name is not a name to s.
    if (tag <= 0 || tag >= static_cast<int>(names.size()) || names[tag].empty()) continue;
    *p++ = lf::kSeparator;
    p = PutText(p, names[tag]);
  }
  std::memcpy(p, lf::kLineEnd.data(), lf::kLineEnd.size());
  return p + lf::kLineEnd.size();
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

bool LoadLogFile(Session& s, const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(OpenForReading(path));
  LogReader reader;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(PathOf(path), ec);
  // A folder opens on some systems but cannot be read: that is a file that cannot be opened.
  if (!file || !ReadLog(file.get(), ec ? 0 : size, reader)) {
    ShowMessage("Can't open '" + path + "'", "error");
    return false;
  }
  file.reset();
  s.CurrentFile = path;
  s.EntryList = std::move(reader.entries);
  s.TagNames = std::move(reader.names);
  s.TagMap = std::move(reader.map);
  return true;
}

bool SaveLogFile(Session& s, const std::string& path, bool viewOnly) {
  std::vector<Entry>& entries = s.EntryList;
  if (viewOnly && entries.empty()) return false;
  std::vector<char> inView;
  if (viewOnly && s.ViewMode != kViewAll) {
    if (s.ViewIndex.empty()) return false;
    inView.assign(entries.size(), 0);
    for (const int i : s.ViewIndex)
      if (i >= 0 && i < static_cast<int>(entries.size())) inView[i] = 1;
  }

  SafeFile file;
  if (!OpenSafeFile(file, path)) return SaveFailed(path, file.error);
  std::vector<char> buffer(std::size_t{1} << 20);
  std::size_t used = 0;
  bool ok = true;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    // The view's rows plus any entry already marked, as the marks have always selected.
    if (!inView.empty() && !inView[i] && e.mark == 0) continue;
    if (e.mark == 2) e.mark = 0;
    if (!ok) continue;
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
  if (!ok || !CommitSafeFile(file)) return SaveFailed(path, file.error);
  return true;
}

}  // namespace brivo
