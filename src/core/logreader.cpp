#include "core/logreader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/calendar.h"
#include "core/fileaccess.h"
#include "core/logdate.h"
#include "core/logformat.h"
#include "core/session.h"
#include "core/text.h"

namespace brivo {

namespace lf = logformat;

namespace {

// True iff text is the plain integer the writer gives back for number: a sign and digits.
bool IsPlainNumber(std::string_view text, const NumberRead& read, int number) {
  return read.end == text.size() && text.front() != ' ' && (text.front() < '\t' || text.front() > '\r') &&
         read.value == number;
}

// True iff text holds only white space from position from on.
bool BlankFrom(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i)
    if (text[i] != ' ' && (text[i] < '\t' || text[i] > '\r')) return false;
  return true;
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
    const char* nl =
        static_cast<const char*>(std::memchr(p, lf::kLineFeed, static_cast<std::size_t>(end - p)));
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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int Digits2(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// The last date field of the written form ("yyyy-mm-dd", maybe "Thh:mm") that held a
// valid date: a log in date order repeats each date on many lines in a row, and such a
// field reads as its first ten bytes say, whatever the lines between.
struct DateMemo {
  char text[10] = {};
  bool held = false;
  int date = 0;
  int day = 0;

  // The written form's shape: ParseDateField reads it without trying another form.
  static bool Written(std::string_view f) {
    const char* p = f.data();
    if (f.size() != 10 && f.size() != 16) return false;
    if (f.size() == 16 && (p[10] != lf::kTimeMark || p[13] != lf::kTimeSeparator || !IsDigit(p[11]) ||
                           !IsDigit(p[12]) || !IsDigit(p[14]) || !IsDigit(p[15])))
      return false;
    return p[4] == lf::kDateMark && p[7] == lf::kDateMark && IsDigit(p[0]) && IsDigit(p[1]) &&
           IsDigit(p[2]) && IsDigit(p[3]) && IsDigit(p[5]) && IsDigit(p[6]) && IsDigit(p[8]) && IsDigit(p[9]);
  }

  // ParseDateField of f into date, time and day when f repeats the held date; false when
  // it does not.
  bool Repeat(std::string_view f, int& dateOut, int& timeOut, int& dayOut) const {
    if (!held || (f.size() != 10 && f.size() != 16) || std::memcmp(f.data(), text, sizeof text) != 0 ||
        !Written(f))
      return false;
    dateOut = date;
    dayOut = day;
    timeOut = kNoTime;
    if (f.size() == 16) {
      const int hour = Digits2(f.data() + 11), minute = Digits2(f.data() + 14);
      if (!IsBadTime(hour, minute)) timeOut = hour * 60 + minute;
    }
    return true;
  }

  // After ParseDateField read f as a valid date.
  void Hold(std::string_view f, int heldDate, int heldDay) {
    held = Written(f);
    if (!held) return;
    std::memcpy(text, f.data(), sizeof text);
    date = heldDate;
    day = heldDay;
  }
};

// Builds the new log apart from the store, so that a failed read changes nothing.
struct LogReader {
  EntryStore entries;
  std::vector<std::string> names;
  std::map<std::string, int, std::less<>> map;
  TagTable byName;                     // views of map's keys, which never move
  std::vector<int> lastDayOfTag;       // tag index -> day of its latest line; 0 none yet
  std::vector<std::size_t> lineOfTag;  // tag index -> last line that attached it, 1-based
  std::vector<int> lineTags;           // the tags of the line being read
  int lossy = 0;                       // lines read with a fallback date or a number cut to fit
  int noDate = 0;                      // lines whose first field has no date form at all
  DateMemo lastDate;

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
    int date = 0, time = 0, day = 0, number = 0, tagInterval = -1;
    std::string_view subject;
    bool tagged = false;
    int field = 1;
    const int lossyBefore = lossy;
    for (;;) {
      const char* sep =
          static_cast<const char*>(std::memchr(p, lf::kSeparator, static_cast<std::size_t>(end - p)));
      const char* stop = sep ? sep : end;
      const std::string_view text(p, static_cast<std::size_t>(stop - p));
      if (field == 1) {
        std::size_t taken = 0;
        if (lastDate.Repeat(text, date, time, day)) {
          // the date of a line before, read as then
        } else if (!ParseDateField(text, date, time, day, &taken)) {
          ++lossy;
          if (day == 0) {
            ++noDate;
            date = lf::kFallbackDate;  // no accepted form at all: as an out-of-range date
            day = DayNumberOfKey(date);
          }
        } else if (taken < text.size() && !BlankFrom(text, taken)) {
          // A date followed by other text, as a CSV line starts: shown at its date, but
          // the rest would not come back, and the field is no date of a known form.
          ++lossy;
          ++noDate;
        } else {
          lastDate.Hold(text, date, day);
        }
        field = 2;
      } else if (field == 2) {
        subject = text;
        field = 3;
      } else if (field == 3) {
        if (!text.empty()) {
          const NumberRead read = ReadNumber(text);
          number = Saturate(read.value);
          // Counted once per line: a bad date already made it lossy.
          if (!IsPlainNumber(text, read, number) && lossy == lossyBefore) ++lossy;
        }
        field = 4;
      } else if (!text.empty()) {
        const int index = TagIndex(text);
        if (lineOfTag[index] != line) {
          lineOfTag[index] = line;
          lineTags.push_back(index);
        }
        if (!tagged) {
          tagged = true;
          tagInterval = lastDayOfTag[index] != 0 ? day - lastDayOfTag[index] : -1;
        }
        lastDayOfTag[index] = day;
      }
      if (!sep) break;
      p = sep + 1;
    }
    EntryRecord fields;
    fields.date = date;
    fields.time = StoredTime(time);
    fields.day = day;
    fields.number = number;
    fields.tagInterval = tagInterval;
    entries.Append(fields, subject, lineTags);
    lineTags.clear();
  }

  // Reads the lines of [p, end) that end in a LF and returns where the rest begins; with
  // last, the rest too, as a last line without a line break.
  const char* Lines(const char* p, const char* end, bool last) {
    while (p < end) {
      const char* nl =
          static_cast<const char*>(std::memchr(p, lf::kLineFeed, static_cast<std::size_t>(end - p)));
      if (!nl) break;
      const char* stop = nl > p && nl[-1] == lf::kCarriageReturn ? nl - 1 : nl;
      Line(p, stop);
      p = nl + 1;
    }
    if (!last) return p;
    // A CR ending the file goes with the missing LF.
    Line(p, end > p && end[-1] == lf::kCarriageReturn ? end - 1 : end);
    return end;
  }

  void MoveInto(Session& s) {
    s.EntryList = std::move(entries);
    s.TagNames = std::move(names);
    s.TagMap = std::move(map);
    s.file.lines = static_cast<int>(s.EntryList.size());
    s.file.lossyLines = lossy;
    s.file.undatedLines = noDate;
    // Most lines without a date of any form: a text of some other kind, not a log.
    s.file.notALog = noDate > 0 && 2 * static_cast<std::int64_t>(noDate) > s.file.lines;
  }
};

// Reserves the entry list once, from the lines of the first block scaled to the whole
// file with some room: untouched room costs address space, not memory, and a list that
// has to grow would briefly hold two copies of the log.
void ReserveEntries(LogReader& reader, const char* p, const char* end, bool whole, std::uintmax_t fileSize) {
  const std::size_t lines = CountEntryLines(p, end);
  const std::size_t bytes = static_cast<std::size_t>(end - p);
  if (bytes == 0) return;
  const double expected =
      whole ? static_cast<double>(lines)
            : 1.25 * static_cast<double>(lines) * static_cast<double>(fileSize) / bytes + 16;
  try {
    reader.entries.reserve(static_cast<std::size_t>(std::min(expected, 1e12)));
    // The subjects take less than the file.
    reader.entries.ReserveText(static_cast<std::size_t>(
        std::min(whole ? static_cast<double>(bytes) : static_cast<double>(fileSize) + bytes, 1e12)));
  } catch (const std::exception&) {
    // An odd first block: the list grows as it goes.
  }
}

// The start of the file's bytes in [p, end), its first block or all of it: skips a BOM,
// reserves the entries, and returns where the lines begin.
const char* Begin(LogReader& reader, const char* p, const char* end, bool whole, std::uintmax_t fileSize) {
  if (static_cast<std::size_t>(end - p) >= lf::kUtf8Bom.size() &&
      std::string_view(p, lf::kUtf8Bom.size()) == lf::kUtf8Bom)
    p += lf::kUtf8Bom.size();
  ReserveEntries(reader, p, end, whole, fileSize);
  return p;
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
      p = Begin(reader, p, end, atEnd, fileSize);
    }
    p = reader.Lines(p, end, atEnd);
    if (atEnd) return true;
    kept = static_cast<std::size_t>(end - p);
    std::memmove(buffer.data(), p, kept);
  }
}

}  // namespace

void LoadLogBytes(Session& s, std::string_view bytes) {
  LogReader reader;
  const char* end = bytes.data() + bytes.size();
  reader.Lines(Begin(reader, bytes.data(), end, true, bytes.size()), end, true);
  reader.MoveInto(s);
}

Result LoadLogFile(Session& s, const std::string& path) {
  LogInput in;
  OpenLogInput(in, path);
  switch (in.outcome) {
    case LogInput::Outcome::Opened: break;
    case LogInput::Outcome::Missing: return Result::Missing(path);
    case LogInput::Outcome::NotRegular: return Result::NotRegular(path);
    case LogInput::Outcome::Failed: return Result::CantOpen(path);
  }
  if (logReadFault && logReadFault(path) != 0) return Result::CantOpen(path);
  LogReader reader;
  if (!ReadLog(in.file, in.identity.size, reader)) return Result::CantOpen(path);
  s.CurrentFile = path;
  s.file = LogFileState{};
  s.file.identity = in.identity;
  reader.MoveInto(s);
  s.file.writable = !s.file.notALog;
  return {};
}

Entry ReadLogLine(Session& s, std::string_view line) {
  Entry e;
  std::size_t field = 0;
  while (!line.empty() || field == 0) {
    const std::size_t sep = line.find(lf::kSeparator);
    const std::string_view text = line.substr(0, sep);
    if (field == 0) {
      if (!ParseDateField(text, e.date, e.time, e.day) && e.day == 0) {
        e.date = lf::kFallbackDate;
        e.day = DayNumberOfKey(e.date);
      }
    } else if (field == 1) {
      e.subject = std::string(text);
    } else if (field == 2) {
      e.number = LeadingNumber(text);
    } else if (!text.empty()) {
      const int tag = s.FindOrAddTag(text);
      if (std::find(e.tags.begin(), e.tags.end(), tag) == e.tags.end()) e.tags.push_back(tag);
    }
    ++field;
    if (sep == std::string_view::npos) break;
    line.remove_prefix(sep + 1);
  }
  return e;
}

}  // namespace brivo
