// SPDX-License-Identifier: MIT
#include "core/log/logreader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/calendar.h"
#include "core/base/text.h"
#include "core/file/fileaccess.h"
#include "core/log/datememo.h"
#include "core/log/logdate.h"
#include "core/log/logformat.h"
#include "core/log/lognote.h"
#include "core/log/logwriter.h"
#include "core/log/markscanner.h"
#include "core/log/tagtable.h"
#include "core/model/ordering.h"
#include "core/model/session.h"

namespace brivo {

namespace lf = logformat;

namespace {

// True iff text is the plain integer the writer gives back for number: a sign and digits.
bool IsPlainNumber(std::string_view text, const NumberRead& read, int number) {
  return read.end == text.size() && text.front() != ' ' && (text.front() < '\t' || text.front() > '\r') &&
         read.value == number;
}

// True iff text is at most nine digits, as nearly every number field is: then value is
// what ReadNumber reads (0 for none), and the field is no loss.
bool ReadDigits(std::string_view text, int& value) {
  if (text.size() > 9) return false;
  int v = 0;
  for (const char c : text) {
    const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit > 9) return false;
    v = v * 10 + static_cast<int>(digit);
  }
  value = v;
  return true;
}

// True iff text is a minus and at most nine digits, the first not 0: as the writer gives
// back the number it reads as.
bool IsPlainNegative(std::string_view text) {
  if (text.size() < 2 || text.size() > 10 || text[0] != '-' || text[1] == '0') return false;
  for (std::size_t k = 1; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  return true;
}

// True iff text holds only white space from position from on.
bool BlankFrom(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i)
    if (text[i] != ' ' && (text[i] < '\t' || text[i] > '\r')) return false;
  return true;
}

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr std::size_t kMaxOrderedLines = 100000;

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

// How many lossy lines a load quotes, and how many characters of each.
constexpr std::size_t kQuotedLines = 3;
constexpr int kQuotedChars = 60;

// A line's bytes as a message can show them: TABs as two spaces, other control
// characters and ill-formed UTF-8 as U+FFFD, cut after kQuotedChars characters.
std::string QuotedText(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  int chars = 0;
  while (!bytes.empty() && chars < kQuotedChars) {
    const Utf8Unit u = NextUtf8Char(bytes);
    if (bytes[0] == lf::kSeparator)
      out += "  ";
    else if (!u.valid || u.code < 0x20 || u.code == 0x7F || (u.code >= 0x80 && u.code < 0xA0))
      out += kReplacement;
    else
      out.append(bytes.data(), u.length);
    bytes.remove_prefix(u.length);
    ++chars;
  }
  if (!bytes.empty()) out += "\xE2\x80\xA6";  // an ellipsis: the line goes on
  return out;
}

// Builds the new log apart from the store, so that a failed read changes nothing.
struct LogReader {
  EntryStore entries;
  std::vector<std::string> names;
  std::map<std::string, int, std::less<>> map;
  TagTable byName;  // views of map's keys, which never move
  struct TagSeen {
    std::size_t line = 0;  // the last line that attached it, 1-based
    int day = 0;           // the day of its latest line; 0 none yet
  };
  std::vector<TagSeen> seen;       // by tag index
  std::vector<int> lineTags;       // the tags of the line being read
  int lossy = 0;                   // lines read with a fallback date or a number cut to fit
  int noDate = 0;                  // lines whose first field has no date form at all
  std::size_t blankLines = 0;      // lines of nothing or TABs only, so far: a line's number counts them
  std::vector<QuotedLine> quotes;  // the first kQuotedLines lossy lines
  DateMemo lastDate;
  bool blank = false;  // a line of nothing or TABs only, which no save writes back
  FileForm form;
  bool inOrder = true;                // the lines so far are in date order
  std::int64_t lastWhen = INT64_MIN;  // the date and time of the line before, as one number

  LogReader() {
    names.emplace_back(kNoTagName);
    map.emplace(std::string(kNoTagName), 0);
    seen.emplace_back();
  }

  int TagIndex(std::string_view name) {
    if (const int found = byName.Find(name); found >= 0) return found;
    const int index = static_cast<int>(names.size());
    auto node = map.emplace(std::string(name), index).first;
    byName.Add(node->first, index);
    names.emplace_back(name);
    seen.emplace_back();
    return index;
  }

  // The first field of a line: its date, time and day, counted as lossy or undated when
  // it would not come back as it is. written: the field is surely as a save writes it.
  void ReadDate(std::string_view text, int& date, int& time, int& day, bool& written) {
    std::size_t taken = 0;
    written = false;
    if (lastDate.Repeat(text, date, time, day)) {
      // the date of a line before, read as then
      written = text[0] != '0' && (text.size() == 10 || time < kMinutesPerDay);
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
      written = lastDate.held && text[0] != '0' && (text.size() == 10 || time < kMinutesPerDay);
    }
  }

  // The line of t that starts at i and ends at its LF or at n, the end of the scanner's
  // text; returns where the next line starts. A CR before the line's end is dropped.
  // Inlined into Lines, so that the scanner's state stays in registers across the lines.
  [[gnu::always_inline]] std::size_t Line(const char* t, MarkScanner& scan, std::size_t i, std::size_t n) {
    const std::size_t lineStart = i;
    std::size_t mark = scan.Pop();  // the end of the field at i
    for (; mark == i && i < n && t[i] == lf::kSeparator; mark = scan.Pop()) ++i;
    bool last = false;            // the field read ends the line
    bool plain = i == lineStart;  // so far surely as a save writes it
    // The field at i, and i past its TAB or LF.
    const auto field = [&] {
      last = mark == n || t[mark] == lf::kLineFeed;
      std::size_t stop = mark;
      if (last && mark > lineStart && t[mark - 1] == lf::kCarriageReturn) --stop;
      const std::string_view text(t + i, stop - i);
      i = mark + 1;
      if (!last) mark = scan.Pop();
      return text;
    };
    const std::string_view first = field();
    if (first.empty()) {
      blank = true;
      ++blankLines;
      return i;  // only TABs: the leading ones were skipped
    }
    const std::size_t line = entries.size() + 1;
    int date = 0, time = 0, day = 0, number = 0, tagInterval = -1;
    const int lossyBefore = lossy;
    bool written = false;
    ReadDate(first, date, time, day, written);
    plain = plain && written && !last;
    std::string_view subject;
    if (!last) subject = field();
    plain = plain && !last;
    if (!last) {
      const std::string_view text = field();
      plain = plain && !text.empty() && (text.size() == 1 || text[0] != '0');
      if (!ReadDigits(text, number)) {
        plain = plain && IsPlainNegative(text);
        const NumberRead read = ReadNumber(text);
        number = Saturate(read.value);
        // Counted once per line: a bad date already made it lossy.
        if (!IsPlainNumber(text, read, number) && lossy == lossyBefore) ++lossy;
      }
    }
    bool tagged = false;
    while (!last) {
      const std::string_view text = field();
      if (text.empty()) {
        plain = false;
        continue;
      }
      const int index = TagIndex(text);
      TagSeen& tag = seen[static_cast<std::size_t>(index)];
      if (tag.line != line) {
        tag.line = line;
        lineTags.push_back(index);
      } else {
        plain = false;
      }
      if (!tagged) {
        tagged = true;
        tagInterval = tag.day != 0 ? day - tag.day : -1;
      }
      tag.day = day;
    }
    EntryRecord fields;
    fields.date = date;
    fields.time = StoredTime(time);
    fields.day = day;
    fields.number = number;
    fields.tagInterval = tagInterval;
    entries.Append(fields, subject, lineTags);
    lineTags.clear();
    // As CompareDateTime orders: on one date no time of day first.
    const std::int64_t when = std::int64_t{date} << 12 | (fields.time < kMinutesPerDay ? fields.time + 1 : 0);
    if (when < lastWhen) inOrder = false;
    lastWhen = when;
    // The line's end: mark is its LF, or the end of the text for a last line without one.
    const bool feeds = mark < n;
    const bool cr = mark > lineStart && t[mark - 1] == lf::kCarriageReturn;
    const bool endFits = feeds ? cr != form.lineFeed : !cr;
    if (!feeds) form.lastLineEnd = false;
    const std::size_t stop = cr ? mark - 1 : mark;
    if (lossy != lossyBefore && quotes.size() < kQuotedLines) [[unlikely]]
      Quote(std::string_view(t + lineStart, stop - lineStart));
    if (plain && endFits) return i;
    // A line of a date alone has no subject field: its subject goes at the end.
    const std::size_t subjectAt = subject.data() ? static_cast<std::size_t>(subject.data() - t) : stop;
    Keep(std::string_view(t + lineStart, stop - lineStart),
         std::string_view(t + stop, (feeds ? mark + 1 : n) - stop), endFits, subjectAt - lineStart,
         subject.size());
    return i;
  }

  // Notes the lossy line just read, the last entry appended, for the warning to name.
  [[gnu::noinline]] void Quote(std::string_view bytes) {
    quotes.push_back({static_cast<int>(entries.size() + blankLines), QuotedText(bytes)});
  }

  // Keeps the line (its bytes and its line end) as it was read when it is not what a save
  // would write for its entry, the last one appended; endFits: its line end is the file's.
  // Its subject, at subjectAt, is not kept: the entry holds the same bytes.
  // Out of line: rare, and Line stays small enough to be inlined into the loop over lines.
  [[gnu::noinline]] void Keep(std::string_view bytes, std::string_view end, bool endFits,
                              std::size_t subjectAt, std::size_t subjectSize) {
    const std::string saved = LineOf(entries.View(entries.size() - 1), names);
    if (endFits && saved == bytes) return;
    FileForm::Kept kept;
    kept.key = KeyOfEntry(entries.View(entries.size() - 1));
    kept.at = form.keptBytes.size();
    kept.size = static_cast<std::uint32_t>(bytes.size() - subjectSize + end.size());
    kept.end = static_cast<std::uint8_t>(end.size());
    kept.subjectAt = static_cast<std::uint32_t>(subjectAt);
    kept.occurrence = static_cast<std::uint32_t>(entries.size() - 1);  // its entry, until MoveInto
    form.keptBytes.append(bytes.substr(0, subjectAt));
    form.keptBytes.append(bytes.substr(subjectAt + subjectSize));
    form.keptBytes.append(end);
    form.kept.push_back(kept);
  }

  // Reads the lines of [p, end) that end in a LF and returns where the rest begins; with
  // last, the rest too, as a last line without a line break.
  const char* Lines(const char* p, const char* end, bool last) {
    const char* stop = end;
    if (!last)
      while (stop > p && stop[-1] != lf::kLineFeed) --stop;
    const auto n = static_cast<std::size_t>(stop - p);
    MarkScanner scan(p, n);
    for (std::size_t i = 0; i < n;) i = Line(p, scan, i, n);
    return stop;
  }

  // Which of the lines of its key each kept line is (entries alike take them by that), and
  // the kept lines by key, in file order within a key, as the writer looks them up. Until
  // now each kept line's occurrence held its entry; kept lines are in file order.
  void Occurrences(const EntryStore& list) {
    std::vector<FileForm::Kept>& kept = form.kept;
    const std::size_t k = kept.size();
    std::vector<std::uint64_t> isKept((list.size() + 63) / 64);  // a bit per entry
    for (std::size_t r = 0; r < k; ++r) {
      isKept[kept[r].occurrence / 64] |= std::uint64_t{1} << (kept[r].occurrence % 64);
      kept[r].occurrence = static_cast<std::uint32_t>(r);  // its rank in the file
    }
    std::sort(kept.begin(), kept.end(), [](const FileForm::Kept& a, const FileForm::Kept& b) {
      return a.key != b.key ? a.key < b.key : a.occurrence < b.occurrence;
    });
    std::vector<std::uint32_t> at(k), group(k);  // by rank: where it is now; by place: its key's first
    for (std::size_t p = 0; p < k; ++p) {
      at[kept[p].occurrence] = static_cast<std::uint32_t>(p);
      group[p] = p > 0 && kept[p - 1].key == kept[p].key ? group[p - 1] : static_cast<std::uint32_t>(p);
    }
    // Most other entries have no kept line's key: a bit per key's hash tells most of them.
    const std::size_t bits = std::bit_ceil(16 * k);
    std::vector<std::uint64_t> filter(std::max<std::size_t>(bits / 64, 1));
    for (const FileForm::Kept& line : kept)
      filter[(line.key.a & (bits - 1)) / 64] |= 1ull << (line.key.a % 64);
    std::vector<std::uint32_t> met(k, 0);  // by its key's first: the entries of the key so far
    const auto byKey = [](const FileForm::Kept& line, const LineKey& key) { return line.key < key; };
    for (std::size_t i = 0, r = 0; i < list.size(); ++i) {
      if (isKept[i / 64] >> (i % 64) & 1) {
        const std::uint32_t p = at[r++];
        kept[p].occurrence = met[group[p]]++;
        continue;
      }
      const LineKey key = KeyOfEntry(list.View(i));
      if ((filter[(key.a & (bits - 1)) / 64] >> (key.a % 64) & 1) == 0) continue;
      const auto first = std::lower_bound(kept.begin(), kept.end(), key, byKey);
      if (first != kept.end() && first->key == key) ++met[static_cast<std::size_t>(first - kept.begin())];
    }
  }

  void MoveInto(Session& s) {
    s.EntryList = std::move(entries);
    s.TagNames = std::move(names);
    s.TagMap = std::move(map);
    s.file.lines = static_cast<int>(s.EntryList.size());
    s.file.lossyLines = lossy;
    s.file.undatedLines = noDate;
    s.file.lossyQuotes = std::move(quotes);
    // Most lines without a date of any form: a text of some other kind, not a log.
    s.file.notALog = noDate > 0 && 2 * static_cast<std::int64_t>(noDate) > s.file.lines;
    if (!form.kept.empty()) Occurrences(s.EntryList);
    // The order of a file not in date order costs 16 bytes a line: kept for a file of up to
    // kMaxOrderedLines lines, a longer one is saved in date order.
    if (!inOrder && s.EntryList.size() <= kMaxOrderedLines) {
      form.order.resize(s.EntryList.size());
      for (std::size_t i = 0; i < form.order.size(); ++i) form.order[i] = KeyOfEntry(s.EntryList.View(i));
    }
    s.file.form = std::move(form);
    // Every line as the writer puts it, in date order: the lines of entries added at the end
    // are all a save needs to write.
    s.file.writtenForm = s.file.form.Plain() && !blank;
    s.file.dateOrdered = s.file.writtenForm;
    s.file.writtenEntries = s.EntryList.size();
    s.file.writtenRevision = s.EntryList.Revision();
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
      std::string_view(p, lf::kUtf8Bom.size()) == lf::kUtf8Bom) {
    p += lf::kUtf8Bom.size();
    reader.form.bom = true;
  }
  // The file's line end is its first line's.
  if (const void* nl = std::memchr(p, lf::kLineFeed, static_cast<std::size_t>(end - p)))
    reader.form.lineFeed = nl == p || static_cast<const char*>(nl)[-1] != lf::kCarriageReturn;
  ReserveEntries(reader, p, end, whole, fileSize);
  return p;
}

enum class ReadOutcome { Read, Failed, LineTooLong, Cancelled };

// Reads the file's first `limit` bytes (all of them when it is shorter).
ReadOutcome ReadLog(std::FILE* file, std::uintmax_t fileSize, std::uintmax_t limit, LogReader& reader,
                    const ReadProgress& progress) {
  std::vector<char> buffer(kBlockSize);
  bool first = true;
  std::size_t kept = 0;  // bytes of an unfinished line at the start of buffer
  const std::uint64_t total = limit;
  std::uint64_t done = 0;
  for (;;) {
    // Once a block: the lines between cost nothing for it.
    if (progress && !progress(done, total)) return ReadOutcome::Cancelled;
    if (kept == buffer.size()) {
      // A line longer than the buffer: it grows up to the limit, never with the file.
      if (kept >= kMaxLineBytes) return ReadOutcome::LineTooLong;
      buffer.resize(buffer.size() * 2);
    }
    std::size_t got = 0;
    const auto room = static_cast<std::size_t>(std::min<std::uintmax_t>(buffer.size() - kept, limit));
    if (!ReadBlock(file, buffer.data() + kept, room, got)) return ReadOutcome::Failed;
    limit -= got;
    done += got;
    const bool atEnd = got < room || limit == 0;
    const char* p = buffer.data();
    const char* end = p + kept + got;
    if (first) {
      first = false;
      p = Begin(reader, p, end, atEnd, fileSize);
    }
    p = reader.Lines(p, end, atEnd);
    if (atEnd) return ReadOutcome::Read;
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

Result LoadLogFile(Session& s, const std::string& path, const ReadProgress& progress) {
  LogInput in;
  OpenLogInput(in, path);
  switch (in.outcome) {
    case LogInput::Outcome::Opened: break;
    case LogInput::Outcome::Missing: return Result::Missing(path);
    case LogInput::Outcome::NotRegular: return Result::NotRegular(path);
    case LogInput::Outcome::Failed: return Result::CantOpen(path, in.error);
  }
  if (const int fault = logReadFault ? logReadFault(path) : 0) return Result::CantOpen(path, fault);
  LogReader reader;
  errno = 0;
  // A writer killed during an append may have left part of a line: the file before it
  // ends where its note says the append began.
  const std::uintmax_t size = BeforeTornAppend(path, in.identity);
  switch (ReadLog(in.file, size, size, reader, progress)) {
    case ReadOutcome::Read: break;
    case ReadOutcome::Cancelled: return Result::Cancelled(path);
    case ReadOutcome::Failed: return Result::CantOpen(path, errno != 0 ? errno : EIO);
    case ReadOutcome::LineTooLong: return Result::LineTooLong(path, static_cast<int>(kMaxLineBytes >> 20));
  }
  // All read: what is left is putting the kept lines in order.
  if (progress && !progress(size, size)) return Result::Cancelled(path);
  s.CurrentFile = path;
  const int lockWaitMs = s.file.lockWaitMs;  // the caller's, not the file's
  s.file = LogFileState{};
  s.file.lockWaitMs = lockWaitMs;
  s.file.identity = in.identity;
  reader.MoveInto(s);
  s.file.writable = !s.file.notALog;
  return {};
}

void TakeReadLog(Session& s, Session&& read) {
  s.CurrentFile = std::move(read.CurrentFile);
  s.file = std::move(read.file);
  s.EntryList = std::move(read.EntryList);
  s.TagNames = std::move(read.TagNames);
  s.TagMap = std::move(read.TagMap);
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
