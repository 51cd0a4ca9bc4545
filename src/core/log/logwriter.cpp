// SPDX-License-Identifier: MIT
#include "core/log/logwriter.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <span>
#include <string_view>
#include <system_error>
#include <tuple>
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
      // Bytes of a line, not a C string: no terminator wanted.
      std::memcpy(p, names_[tag].data(), names_[tag].size());  // NOLINT(bugprone-not-null-terminated-result)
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
  if (s.ViewMode == ViewKind::All) return out;
  out.assign(s.EntryList.size(), 1);
  for (const int i : s.ViewIndex)
    if (i >= 0 && i < static_cast<int>(out.size())) out[i] = 0;
  // Any entry already marked goes with the view's rows, as the marks have always selected.
  for (std::size_t i = 0; i < out.size(); ++i)
    if (s.EntryList[i].mark != kMarkNone) out[i] = 0;
  return out;
}

constexpr std::size_t kNoKept = SIZE_MAX;
constexpr std::size_t kBlock = std::size_t{1} << 20;
// A whole write forms this many lines at a time, that many blocks ahead of its writes.
constexpr std::size_t kBlockEntries = std::size_t{1} << 14;
constexpr std::size_t kBlocksAhead = 3;

// Bytes of lines, grown without being filled first.
struct Block {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::size_t capacity = 0;
  char* End() { return data.get() + size; }
  void Reserve(std::size_t more) {
    if (capacity - size >= more) return;
    const std::size_t grown = std::max({capacity * 2, size + more, kBlock});
    std::unique_ptr<char[]> bigger(new char[grown]);
    if (size > 0) std::memcpy(bigger.get(), data.get(), size);
    data = std::move(bigger);
    capacity = grown;
  }
};

std::uint64_t Finish(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// The line kept as it was read, without its line end, its subject being the entry's.
void AppendKeptLine(std::string& out, const FileForm::Kept& line, const std::string& keptBytes,
                    std::string_view subject) {
  const std::string_view bytes(keptBytes.data() + line.at, line.size - line.end);
  out += bytes.substr(0, line.subjectAt);
  out += subject;
  out += bytes.substr(line.subjectAt);
}

// A save of a file with a form of its own: which kept line each written entry takes, and
// the order the lines go out in.
struct FormedSave {
  const Session& s;
  const FileForm& form;
  std::vector<std::size_t> rows;   // the entries written, in list order
  std::vector<std::size_t> kept;   // per row: the kept line written for it, or kNoKept
  std::vector<std::size_t> order;  // rows' positions in the order written

  FormedSave(const Session& session, std::vector<std::size_t> written)
      : s(session), form(session.file.form), rows(std::move(written)) {
    std::vector<LineKey> keys(rows.size());
    kept.assign(rows.size(), kNoKept);
    // Per key with kept lines (by the index of its first one): the entries of it met so far.
    std::vector<std::uint32_t> met(form.kept.size(), 0);
    const auto byKey = [](const FileForm::Kept& k, const LineKey& key) { return k.key < key; };
    for (std::size_t r = 0; r < rows.size(); ++r) {
      keys[r] = KeyOfEntry(s.View(rows[r]));
      if (form.kept.empty()) continue;
      const auto first = std::lower_bound(form.kept.begin(), form.kept.end(), keys[r], byKey);
      if (first == form.kept.end() || first->key != keys[r]) continue;
      // The k-th entry of a key in the list is its k-th line in the file: kept or not.
      const std::uint32_t k = met[static_cast<std::size_t>(first - form.kept.begin())]++;
      for (auto it = first; it != form.kept.end() && it->key == keys[r]; ++it)
        if (it->occurrence == k) {
          kept[r] = static_cast<std::size_t>(it - form.kept.begin());
          break;
        }
    }
    Order(keys);
  }

  // The file's order for the lines it had (the k-th entry of a key in list order is its k-th
  // line in the file); any other entry right before the line of the next entry in the list
  // that has one, or at the end.
  void Order(const std::vector<LineKey>& keys) {
    const std::size_t n = rows.size();
    order.resize(n);
    for (std::size_t r = 0; r < n; ++r) order[r] = r;
    if (form.order.empty()) return;
    std::vector<std::pair<LineKey, std::size_t>> lines(form.order.size()), entries(n);
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = {form.order[i], i};
    for (std::size_t r = 0; r < n; ++r) entries[r] = {keys[r], r};
    std::sort(lines.begin(), lines.end());
    std::sort(entries.begin(), entries.end());
    std::vector<std::int64_t> at(n, -1);
    for (std::size_t i = 0, j = 0; i < lines.size() && j < n;) {
      if (lines[i].first < entries[j].first) {
        ++i;
      } else if (entries[j].first < lines[i].first) {
        ++j;
      } else {
        at[entries[j].second] = static_cast<std::int64_t>(lines[i].second);
        ++i;
        ++j;
      }
    }
    std::vector<std::tuple<std::int64_t, int, std::size_t>> place(n);
    std::int64_t next = INT64_MAX;  // the line in the file of the next row in the list that has one
    for (std::size_t r = n; r-- > 0;) {
      if (at[r] >= 0) next = at[r];
      place[r] = {next, at[r] >= 0 ? 1 : 0, r};
    }
    std::sort(place.begin(), place.end());
    for (std::size_t k = 0; k < n; ++k) order[k] = std::get<2>(place[k]);
  }

  // Calls put with the bytes, a block at a time; false as soon as put fails.
  template <typename Put>
  bool Write(Put put) const {
    const std::string_view style = form.lineFeed ? std::string_view("\n") : lf::kLineEnd;
    std::string out;
    out.reserve(kBlock + 4096);
    if (form.bom) out += lf::kUtf8Bom;
    for (std::size_t k = 0; k < order.size(); ++k) {
      const std::size_t r = order[k];
      const bool bare = k + 1 == order.size() && !form.lastLineEnd;  // the last line, as it was: no line end
      if (kept[r] != kNoKept) {
        const FileForm::Kept& line = form.kept[kept[r]];
        const std::string_view bytes(form.keptBytes.data() + line.at, line.size);
        const std::string_view end = bytes.substr(bytes.size() - line.end);
        const std::size_t at = out.size();
        AppendKeptLine(out, line, form.keptBytes, s.View(rows[r]).subject);
        // A line that starts with a BOM's bytes, first in the file now (the empty lines
        // before it are gone), would lose them to the reader: a BOM before it keeps them.
        if (k == 0 && !form.bom && std::string_view(out).substr(at, lf::kUtf8Bom.size()) == lf::kUtf8Bom)
          out.insert(at, lf::kUtf8Bom);
        const bool feeds = !end.empty() && end.back() == lf::kLineFeed;
        if (bare) {
          if (!feeds) out += end;  // a CR the last line ended with
        } else {
          out += feeds ? end : style;
        }
      } else {
        out += SavedLine(s, s.View(rows[r]));
        if (!bare) out += style;
      }
      if (out.size() >= kBlock) {
        if (!put(std::string_view(out))) return false;
        out.clear();
      }
    }
    return out.empty() || put(std::string_view(out));
  }
};

std::vector<std::size_t> AllRows(const Session& s) {
  std::vector<std::size_t> rows(s.EntryList.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
  return rows;
}

}  // namespace

std::string LineOf(const EntryView& e, const std::vector<std::string>& names) {
  std::string line(MaxLineSize(e, names), '\0');
  line.resize(static_cast<std::size_t>(PutLine(line.data(), e, names) - line.data()) - lf::kLineEnd.size());
  return line;
}

LineKey KeyOfEntry(const EntryView& e) {
  std::uint64_t a = 0x9E3779B97F4A7C15ull, b = 0xD6E8FEB86659FD93ull;
  const auto mix = [&a, &b](std::uint64_t w) {
    a = std::rotl((a ^ w) * 0x87C37B91114253D5ull, 31);
    b = std::rotl((b + w) * 0x4CF5AD432745937Full, 27) ^ a;
  };
  mix(static_cast<std::uint32_t>(e.date) | std::uint64_t{static_cast<std::uint16_t>(StoredTime(e.time))}
                                               << 32);
  mix(static_cast<std::uint32_t>(e.number) | std::uint64_t{e.tags.size()} << 32);
  for (const int tag : e.tags) mix(static_cast<std::uint32_t>(tag));
  const char* p = e.subject.data();
  std::size_t n = e.subject.size();
  mix(n);
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    mix(w);
  }
  std::uint64_t w = 0;
  std::memcpy(&w, p, n);
  mix(w);
  return LineKey{Finish(a), Finish(b + 0x2545F4914F6CDD1Dull)};
}

std::string LogBytes(const Session& s) {
  if (!s.file.form.Plain()) {
    std::string bytes;
    FormedSave(s, AllRows(s)).Write([&bytes](std::string_view b) {
      bytes += b;
      return true;
    });
    return bytes;
  }
  return LogBytesFrom(s, 0);
}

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

std::string SavedLine(const Session& s, const EntryView& e) { return LineOf(e, s.TagNames); }

namespace {

// The lines of a file of another form, the view's marks cleared as their lines go.
bool WriteFormedLog(Session& s, SafeFile& file, const std::vector<char>& leftOut) {
  EntryStore& entries = s.EntryList;
  std::vector<std::size_t> rows;
  rows.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!leftOut.empty() && leftOut[i]) continue;
    if (entries[i].mark == kMarkInView) entries[i].mark = kMarkNone;
    rows.push_back(i);
  }
  return FormedSave(s, std::move(rows)).Write([&file](std::string_view b) { return WriteSafeFile(file, b); });
}

// The lines of block b (kBlockEntries entries) of the writer's form.
Block FormBlock(Session& s, const std::vector<char>& leftOut, std::size_t b) {
  EntryStore& entries = s.EntryList;
  const std::size_t first = b * kBlockEntries, last = std::min(entries.size(), first + kBlockEntries);
  LineWriter writer(s);
  Block out;
  for (std::size_t i = first; i < last; ++i) {
    if (!leftOut.empty() && leftOut[i]) continue;
    if (entries[i].mark == kMarkInView) entries[i].mark = kMarkNone;
    const std::string_view subject = entries.Subject(i);
    const std::span<const int> tags = entries.Tags(i);
    out.Reserve(writer.Room(subject, tags));
    out.size = static_cast<std::size_t>(writer.Put(out.End(), i, subject, tags) - out.data.get());
  }
  // Lines of texts with a TAB or LF are written again, cleaned (as long as they were).
  if (!writer.Clean(out.data.get(), out.End())) {
    char* p = out.data.get();
    for (std::size_t i = first; i < last; ++i)
      if (leftOut.empty() || !leftOut[i]) p = PutLine(p, entries.View(i), s.TagNames);
  }
  return out;
}

// Blocks of lines are formed side by side, a few ahead of the one being written, and
// written in order: forming the lines costs more than the system's copy of them.
bool WritePlainLog(Session& s, SafeFile& file, const std::vector<char>& leftOut) {
  EntryStore& entries = s.EntryList;
  const std::size_t blocks = (entries.size() + kBlockEntries - 1) / kBlockEntries;
  const auto form = [&s, &leftOut](std::size_t b) { return FormBlock(s, leftOut, b); };
  std::deque<std::future<Block>> forming;
  std::size_t next = 0;  // the first block not asked for
  const auto start = [&] {
    try {
      forming.push_back(std::async(std::launch::async, form, next));
    } catch (const std::system_error&) {
      forming.push_back(std::async(std::launch::deferred, form, next));  // no thread: formed here
    }
    ++next;
  };
  while (next < blocks && forming.size() < kBlocksAhead) start();
  bool ok = true;
  while (!forming.empty()) {
    const Block block = forming.front().get();
    forming.pop_front();
    ok = ok && WriteSafeFile(file, std::string_view(block.data.get(), block.size));
    if (ok && next < blocks) start();
  }
  // The marks of a view go as if every line was written.
  for (std::size_t i = next * kBlockEntries; i < entries.size(); ++i)
    if (entries[i].mark == kMarkInView) entries[i].mark = kMarkNone;
  return ok;
}

}  // namespace

Result SaveLogFile(Session& s, const std::string& path, bool viewOnly, SaveGuard* guard) {
  const EntryStore& entries = s.EntryList;
  if (viewOnly && entries.empty()) return Result::FileSaveError();
  if (viewOnly && s.ViewMode != ViewKind::All && s.ViewIndex.empty()) return Result::FileSaveError();
  const std::vector<char> leftOut = viewOnly ? LeftOut(s) : std::vector<char>{};

  SafeFile file;
  if (!OpenSafeFile(file, path)) return Result::CantCreate(path, file.error);
  if (guard) file.expected = guard->expected;
  const bool ok = s.file.form.Plain() ? WritePlainLog(s, file, leftOut) : WriteFormedLog(s, file, leftOut);
  if (!ok) return Result::CantCreate(path, file.error);
  const bool committed = CommitSafeFile(file);
  if (guard) {
    guard->replacedMeanwhile = file.replacedMeanwhile;
    guard->written = file.written;
  }
  if (!committed) return Result::CantCreate(path, file.error);
  return {};
}

namespace {

// The TAB-separated fields of a line, its leading TABs skipped as the reader skips them.
std::vector<std::string_view> FieldsOf(std::string_view line) {
  while (!line.empty() && line.front() == lf::kSeparator) line.remove_prefix(1);
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find(lf::kSeparator);
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

}  // namespace

std::string KeptLineNote(const Session& s, const EntryView& e) {
  const FileForm& form = s.file.form;
  const LineKey key = KeyOfEntry(e);
  const auto it = std::lower_bound(form.kept.begin(), form.kept.end(), key,
                                   [](const FileForm::Kept& k, const LineKey& x) { return k.key < x; });
  if (it == form.kept.end() || it->key != key) return {};
  std::string line;
  AppendKeptLine(line, *it, form.keptBytes, e.subject);
  std::string_view raw = line;
  if (!raw.empty() && raw.back() == lf::kCarriageReturn) raw.remove_suffix(1);
  const std::string saved = SavedLine(s, e);
  const std::vector<std::string_view> was = FieldsOf(raw), is = FieldsOf(saved);
  std::string note;
  const auto add = [&note](const std::string& sentence) { note += (note.empty() ? "" : " ") + sentence; };
  if (was[0] != is[0]) {
    if (e.date == lf::kFallbackDate) return "The line '" + std::string(raw) + "' is replaced by this entry.";
    add("The date " + std::string(was[0]) + " is stored as " + std::string(is[0]) + ".");
  }
  if (was.size() < 3 || was[2] != is[2])
    add("The number " + (was.size() < 3 ? std::string("(none)") : std::string(was[2])) + " is stored as " +
        std::string(is[2]) + ".");
  if (note.empty()) add("The line '" + std::string(raw) + "' is stored in Brivo's form.");
  return note;
}

std::size_t ViewOnlyLineCount(const Session& s) {
  if (s.ViewMode != ViewKind::All && s.ViewIndex.empty()) return 0;
  const std::vector<char> leftOut = LeftOut(s);
  return s.EntryList.size() - static_cast<std::size_t>(std::count(leftOut.begin(), leftOut.end(), 1));
}

}  // namespace brivo
