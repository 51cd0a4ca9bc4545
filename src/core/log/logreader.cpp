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

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define BRIVO_READER_SSE2 1
#endif

#include "core/base/calendar.h"
#include "core/base/text.h"
#include "core/file/fileaccess.h"
#include "core/log/logdate.h"
#include "core/log/logformat.h"
#include "core/log/lognote.h"
#include "core/log/logwriter.h"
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

// The TABs and LFs of a text, found 64 bytes at a time: a line's fields and its end come
// from one pass over the bytes instead of a search for each.
class MarkScanner {
 public:
  MarkScanner(const char* text, std::size_t size) : text_(text), size_(size) {
    // The last chunk, when the text ends inside it, is read from a copy: the bytes past
    // the text are zero, which is no mark.
    if (size_ % kChunk != 0) {
      tailAt_ = size_ - size_ % kChunk;
      std::memcpy(tail_, text_ + tailAt_, size_ - tailAt_);
    }
    if (size_ > 0) Load();
  }

  // The next TAB or LF in the text, each once and in order; size when none is left.
  std::size_t Pop() {
    while (mask_ == 0) {
      if (size_ - base_ <= kChunk) return size_;
      base_ += kChunk;
      Load();
    }
    const std::size_t at = base_ + static_cast<std::size_t>(std::countr_zero(mask_));
    mask_ &= mask_ - 1;
    return at;
  }

 private:
  static constexpr std::size_t kChunk = 64;

  // The marks of the chunk at base_, which is inside the text.
  void Load() { mask_ = Marks(base_ == tailAt_ ? tail_ : text_ + base_); }

  // Bit k set iff p[k] is a TAB or a LF, for k < 64.
  static std::uint64_t Marks(const char* p) {
#if BRIVO_READER_SSE2
    const __m128i tab = _mm_set1_epi8(lf::kSeparator), feed = _mm_set1_epi8(lf::kLineFeed);
    std::uint64_t m = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, feed));
      m |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << (16 * k);
    }
    return m;
#else
    std::uint64_t m = 0;
    if constexpr (std::endian::native == std::endian::little) {
      constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full, kOnes = 0x0101010101010101ull;
      // The high bit of each zero byte, exactly: no borrow runs from one byte into the next.
      const auto zeros = [](std::uint64_t w) { return ~(((w & kLow7) + kLow7) | w | kLow7); };
      for (int k = 0; k < 8; ++k) {
        std::uint64_t w;
        std::memcpy(&w, p + 8 * k, 8);
        const std::uint64_t hit = zeros(w ^ (kOnes * lf::kSeparator)) | zeros(w ^ (kOnes * lf::kLineFeed));
        // Byte j's high bit to bit j: the products fall on distinct bits, with no carry.
        m |= (((hit >> 7) * 0x0102040810204080ull) >> 56) << (8 * k);
      }
    } else {
      for (std::size_t k = 0; k < kChunk; ++k)
        if (p[k] == lf::kSeparator || p[k] == lf::kLineFeed) m |= std::uint64_t{1} << k;
    }
    return m;
#endif
  }

  const char* text_;
  std::size_t size_;
  std::size_t base_ = 0;  // a multiple of kChunk
  std::uint64_t mask_ = 0;
  std::size_t tailAt_ = SIZE_MAX;
  char tail_[kChunk] = {};
};

// Tag name to index for one load: open addressing over views of names stored elsewhere.
// The names of a log are few and short and looked up per line: a name of up to 16 bytes
// is known by its length and two words of its bytes, compared without reading the name.
struct TagTable {
  // The first and last 8 bytes (4 under 8 bytes, each byte under 4); with the length,
  // the whole name up to 16 bytes.
  struct Key {
    std::uint64_t head = 0, tail = 0;
  };
  struct Slot {
    Key key;
    const char* data = nullptr;
    std::size_t size = 0;
    int index = -1;
  };
  std::vector<Slot> slots = std::vector<Slot>(256);
  std::size_t used = 0;

  static constexpr std::size_t kKeyed = 16;  // the longest name its key holds whole

  static Key KeyOf(std::string_view s) {
    Key k;
    const char* p = s.data();
    const std::size_t n = s.size();
    if (n >= 8) {
      std::memcpy(&k.head, p, 8);
      std::memcpy(&k.tail, p + n - 8, 8);
    } else if (n >= 4) {
      std::uint32_t head, tail;
      std::memcpy(&head, p, 4);
      std::memcpy(&tail, p + n - 4, 4);
      k.head = head;
      k.tail = tail;
    } else {
      for (std::size_t i = 0; i < n; ++i)
        k.head |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    return k;
  }

  // Its top bits pick the slot.
  static std::uint64_t Hash(std::string_view s, const Key& k) {
    std::uint64_t h = k.head ^ std::rotl(k.tail, 29) ^ s.size();
    if (s.size() > kKeyed) {
      // Long names may share their ends: all their bytes count.
      const char* p = s.data();
      for (std::size_t n = s.size(); n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
      }
    }
    return h * 0x9E3779B97F4A7C15ull;
  }

  Slot& SlotOf(std::string_view s) {
    const Key k = KeyOf(s);
    const std::size_t mask = slots.size() - 1;
    const int shift = std::countl_zero(static_cast<std::uint64_t>(mask));
    for (auto i = static_cast<std::size_t>(Hash(s, k) >> shift);; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (slot.index < 0) return slot;
      if (slot.size == s.size() && slot.key.head == k.head && slot.key.tail == k.tail &&
          (s.size() <= kKeyed || std::memcmp(slot.data, s.data(), s.size()) == 0))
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
    SlotOf(name) = Slot{KeyOf(name), name.data(), name.size(), index};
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
    // The held text has the written form's date: bytes equal to it have it too.
    const char* p = f.data();
    if (!held ||
        (f.size() != 10 && (f.size() != 16 || p[10] != lf::kTimeMark || p[13] != lf::kTimeSeparator ||
                            !IsDigit(p[11]) || !IsDigit(p[12]) || !IsDigit(p[14]) || !IsDigit(p[15]))))
      return false;
    std::uint64_t head, heldHead;
    std::memcpy(&head, p, 8);
    std::memcpy(&heldHead, text, 8);
    if (head != heldHead || p[8] != text[8] || p[9] != text[9]) return false;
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
  std::vector<std::size_t> keptEntry;  // per kept line, its entry
  bool inOrder = true;                 // the lines so far are in date order
  std::int64_t lastWhen = INT64_MIN;   // the date and time of the line before, as one number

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
    Keep(std::string_view(t + lineStart, stop - lineStart),
         std::string_view(t + stop, (feeds ? mark + 1 : n) - stop), endFits);
    return i;
  }

  // Notes the lossy line just read, the last entry appended, for the warning to name.
  [[gnu::noinline]] void Quote(std::string_view bytes) {
    quotes.push_back({static_cast<int>(entries.size() + blankLines), QuotedText(bytes)});
  }

  // Keeps the line (its bytes and its line end) as it was read when it is not what a save
  // would write for its entry, the last one appended; endFits: its line end is the file's.
  // Out of line: rare, and Line stays small enough to be inlined into the loop over lines.
  [[gnu::noinline]] void Keep(std::string_view bytes, std::string_view end, bool endFits) {
    const std::string saved = LineOf(entries.View(entries.size() - 1), names);
    if (endFits && saved == bytes) return;
    FileForm::Kept kept;
    kept.key = KeyOfEntry(entries.View(entries.size() - 1));
    kept.at = form.keptBytes.size();
    kept.size = static_cast<std::uint32_t>(bytes.size() + end.size());
    kept.end = static_cast<std::uint8_t>(end.size());
    form.keptBytes.append(bytes);
    form.keptBytes.append(end);
    form.kept.push_back(kept);
    keptEntry.push_back(entries.size() - 1);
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
    if (!form.kept.empty()) {
      // Which of the lines of its key each kept line is: entries alike take them by that.
      std::vector<LineKey> keys(s.EntryList.size());
      for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = KeyOfEntry(s.EntryList.View(i));
      std::vector<std::size_t> byKey(keys.size());
      for (std::size_t i = 0; i < byKey.size(); ++i) byKey[i] = i;
      std::stable_sort(byKey.begin(), byKey.end(),
                       [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
      std::vector<std::uint32_t> occurrence(keys.size(), 0);
      for (std::size_t j = 1; j < byKey.size(); ++j)
        if (keys[byKey[j]] == keys[byKey[j - 1]]) occurrence[byKey[j]] = occurrence[byKey[j - 1]] + 1;
      for (std::size_t k = 0; k < form.kept.size(); ++k) form.kept[k].occurrence = occurrence[keptEntry[k]];
    }
    std::stable_sort(form.kept.begin(), form.kept.end(),
                     [](const FileForm::Kept& a, const FileForm::Kept& b) { return a.key < b.key; });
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

enum class ReadOutcome { Read, Failed, LineTooLong };

// Reads the file's first `limit` bytes (all of them when it is shorter).
ReadOutcome ReadLog(std::FILE* file, std::uintmax_t fileSize, std::uintmax_t limit, LogReader& reader) {
  std::vector<char> buffer(kBlockSize);
  bool first = true;
  std::size_t kept = 0;  // bytes of an unfinished line at the start of buffer
  for (;;) {
    if (kept == buffer.size()) {
      // A line longer than the buffer: it grows up to the limit, never with the file.
      if (kept >= kMaxLineBytes) return ReadOutcome::LineTooLong;
      buffer.resize(buffer.size() * 2);
    }
    std::size_t got = 0;
    const auto room = static_cast<std::size_t>(std::min<std::uintmax_t>(buffer.size() - kept, limit));
    if (!ReadBlock(file, buffer.data() + kept, room, got)) return ReadOutcome::Failed;
    limit -= got;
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

Result LoadLogFile(Session& s, const std::string& path) {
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
  switch (ReadLog(in.file, size, size, reader)) {
    case ReadOutcome::Read: break;
    case ReadOutcome::Failed: return Result::CantOpen(path, errno != 0 ? errno : EIO);
    case ReadOutcome::LineTooLong: return Result::LineTooLong(path, static_cast<int>(kMaxLineBytes >> 20));
  }
  s.CurrentFile = path;
  const int lockWaitMs = s.file.lockWaitMs;  // the caller's, not the file's
  s.file = LogFileState{};
  s.file.lockWaitMs = lockWaitMs;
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
