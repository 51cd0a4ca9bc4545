#include "core/log/logwriter.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "core/base/calendar.h"
#include "core/file/safefile.h"
#include "core/log/logdate.h"
#include "core/log/logformat.h"
#include "core/model/session.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace brivo {

namespace lf = logformat;

namespace {

// The TABs and LFs in [p, p + n) (a block of many lines).
struct Breaks {
  std::size_t tabs = 0;
  std::size_t feeds = 0;
  bool operator==(const Breaks&) const = default;
};
Breaks CountBreaks(const char* p, std::size_t n) {
  Breaks b;
  std::size_t at = 0;
#if defined(__SSE2__) || defined(_M_X64)
  // Byte counters, summed up before any of them can pass 255.
  const __m128i tab = _mm_set1_epi8(lf::kSeparator), feed = _mm_set1_epi8(lf::kLineFeed);
  const __m128i zero = _mm_setzero_si128();
  const auto sum = [&zero](__m128i counts) {
    const __m128i halves = _mm_sad_epu8(counts, zero);
    return static_cast<std::size_t>(_mm_cvtsi128_si32(halves)) +
           static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
  };
  while (at + 16 <= n) {
    __m128i tabs = zero, feeds = zero;
    for (int k = 0; k < 255 && at + 16 <= n; ++k, at += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      tabs = _mm_sub_epi8(tabs, _mm_cmpeq_epi8(v, tab));
      feeds = _mm_sub_epi8(feeds, _mm_cmpeq_epi8(v, feed));
    }
    b.tabs += sum(tabs);
    b.feeds += sum(feeds);
  }
#endif
  for (; at < n; ++at) {
    b.tabs += p[at] == lf::kSeparator;
    b.feeds += p[at] == lf::kLineFeed;
  }
  return b;
}

// A TAB or LF inside a text would split its line when read back; CR survives the reader.
char* PutCleanText(char* p, std::string_view text) {
  for (const char c : text) *p++ = c == lf::kSeparator || c == lf::kLineFeed ? ' ' : c;
  return p;
}

// The most bytes the line of e can take: its texts plus room for six numbers of any size.
std::size_t MaxLineSize(const EntryView& e, const std::vector<std::string>& names) {
  std::size_t n = 128 + e.subject.size();
  for (const int tag : e.tags)
    if (tag > 0 && tag < static_cast<int>(names.size())) n += 1 + names[tag].size();
  return n;
}

// Writes the line of e at p, which has MaxLineSize bytes of room; returns its end.
char* PutLine(char* p, const EntryView& e, const std::vector<std::string>& names) {
  p = PutDateField(p, e.date, e.time);
  *p++ = lf::kSeparator;
  p = PutCleanText(p, e.subject);
  *p++ = lf::kSeparator;
  p = std::to_chars(p, p + 11, e.number).ptr;
  for (const int tag : e.tags) {
    if (tag <= 0 || tag >= static_cast<int>(names.size()) || names[tag].empty()) continue;
    *p++ = lf::kSeparator;
    p = PutCleanText(p, names[tag]);
  }
  std::memcpy(p, lf::kLineEnd.data(), lf::kLineEnd.size());
  return p + lf::kLineEnd.size();
}

// Writes the lines of entries one after the other. A log in date order repeats each date
// on many lines in a row: its text is made once.
class LineWriter {
 public:
  explicit LineWriter(const Session& s) : list_(s.EntryList), names_(s.TagNames) {
    for (const std::string& name : names_) longestName_ = std::max(longestName_, name.size());
  }

  // The most bytes the line of an entry of this subject and tags can take.
  std::size_t Room(std::string_view subject, std::span<const int> tags) const {
    return 128 + subject.size() + tags.size() * (longestName_ + 1);
  }
  std::size_t Room(std::size_t i) const { return Room(list_.Subject(i), list_.Tags(i)); }

  // Writes the line of entry i, of that subject and tags, at p, which has Room bytes;
  // returns its end.
  char* Put(char* p, std::size_t i, std::string_view subject, std::span<const int> tags) {
    const EntryRecord& r = list_[i];
    p = PutDate(p, r.date, r.time);
    *p++ = lf::kSeparator;
    std::memcpy(p, subject.data(), subject.size());
    p += subject.size();
    *p++ = lf::kSeparator;
    p = std::to_chars(p, p + 11, r.number).ptr;
    int separators = 2;
    for (const int tag : tags) {
      // Index 0 means no tag; its reserved name is never written.
      if (tag <= 0 || tag >= static_cast<int>(names_.size()) || names_[tag].empty()) continue;
      *p++ = lf::kSeparator;
      std::memcpy(p, names_[tag].data(), names_[tag].size());
      p += names_[tag].size();
      ++separators;
    }
    std::memcpy(p, lf::kLineEnd.data(), lf::kLineEnd.size());
    put_.tabs += static_cast<std::size_t>(separators);
    ++put_.feeds;
    return p + lf::kLineEnd.size();
  }

  // The texts are copied as they are; a block of lines is checked once, as nearly no text
  // holds a TAB or a LF. True iff the block [p, end) holds only the separators and line
  // ends the lines put since the last check wrote; counts again from here.
  bool Clean(const char* p, const char* end) {
    const Breaks put = put_;
    put_ = {};
    return CountBreaks(p, static_cast<std::size_t>(end - p)) == put;
  }
  char* Put(char* p, std::size_t i) { return Put(p, i, list_.Subject(i), list_.Tags(i)); }

 private:
  const EntryStore& list_;
  const std::vector<std::string>& names_;
  std::size_t longestName_ = 0;
  Breaks put_;
  int heldDate_ = -1;
  char held_[kDateFieldMaxSize] = {};
  std::size_t heldSize_ = 0;

  char* PutDate(char* p, int date, int time) {
    if (date != heldDate_) {
      heldDate_ = date;
      heldSize_ = static_cast<std::size_t>(PutDateField(held_, date, kNoTime) - held_);
    }
    std::memcpy(p, held_, heldSize_);
    p += heldSize_;
    if (time < kMinutesPerDay) {
      const int hour = time / 60, minute = time % 60;
      p[0] = lf::kTimeMark;
      p[1] = static_cast<char>('0' + hour / 10);
      p[2] = static_cast<char>('0' + hour % 10);
      p[3] = lf::kTimeSeparator;
      p[4] = static_cast<char>('0' + minute / 10);
      p[5] = static_cast<char>('0' + minute % 10);
      p += 6;
    }
    return p;
  }
};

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
  LineWriter writer(s);
  for (std::size_t i = first; i < s.EntryList.size(); ++i) {
    const std::size_t used = bytes.size();
    bytes.resize(used + writer.Room(i));
    bytes.resize(static_cast<std::size_t>(writer.Put(bytes.data() + used, i) - bytes.data()));
  }
  if (!writer.Clean(bytes.data(), bytes.data() + bytes.size())) {
    bytes.clear();
    for (std::size_t i = first; i < s.EntryList.size(); ++i) {
      const EntryView e = s.View(i);
      const std::size_t used = bytes.size();
      bytes.resize(used + MaxLineSize(e, s.TagNames));
      bytes.resize(static_cast<std::size_t>(PutLine(bytes.data() + used, e, s.TagNames) - bytes.data()));
    }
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
  std::size_t from = 0;  // the first entry in the buffer
  bool ok = true;
  LineWriter writer(s);
  // Writes the buffer, the lines of entries [from, to); lines of texts with a TAB or LF
  // are written again, cleaned (as long as they were).
  const auto flush = [&](std::size_t to) {
    if (!writer.Clean(buffer.data(), buffer.data() + used)) {
      char* p = buffer.data();
      for (std::size_t i = from; i < to; ++i)
        if (leftOut.empty() || !leftOut[i]) p = PutLine(p, entries.View(i), s.TagNames);
    }
    ok = WriteSafeFile(file, std::string_view(buffer.data(), used));
    used = 0;
    from = to;
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!leftOut.empty() && leftOut[i]) continue;
    if (entries[i].mark == kMarkInView) entries[i].mark = kMarkNone;
    if (!ok) continue;
    const std::string_view subject = entries.Subject(i);
    const std::span<const int> tags = entries.Tags(i);
    const std::size_t room = writer.Room(subject, tags);
    if (buffer.size() - used < room) {
      flush(i);
      if (buffer.size() < room) buffer.resize(room);
      if (!ok) continue;
    }
    used = static_cast<std::size_t>(writer.Put(buffer.data() + used, i, subject, tags) - buffer.data());
  }
  if (ok && used > 0) flush(entries.size());
  if (!ok || !CommitSafeFile(file)) return Result::CantCreate(path, file.error);
  return {};
}

std::size_t ViewOnlyLineCount(const Session& s) {
  if (s.ViewMode != kViewAll && s.ViewIndex.empty()) return 0;
  const std::vector<char> leftOut = LeftOut(s);
  return s.EntryList.size() - static_cast<std::size_t>(std::count(leftOut.begin(), leftOut.end(), 1));
}

}  // namespace brivo
