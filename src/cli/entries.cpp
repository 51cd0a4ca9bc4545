// SPDX-License-Identifier: MIT
#include "cli/entries.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>

#include "cli/input.h"
#include "cli/output.h"
#include "cli/sink.h"
#include "cli/stats.h"
#include "core/base/calendar.h"
#include "core/base/text.h"
#include "core/log/logdate.h"
#include "core/model/session.h"

namespace brivo::cli {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kFields[] = {"date", "time", "subject", "number", "tags"};
enum Field { kDate, kTime, kSubject, kNumber, kTags, kFieldCount };

// "YYYY-MM-DD" at p; returns the end.
char* PutIsoDate(char* p, int key) {
  const SplitDate d = SplitDateKey(key);
  const int y = d.year;
  *p++ = static_cast<char>('0' + y / 1000 % 10);
  *p++ = static_cast<char>('0' + y / 100 % 10);
  *p++ = static_cast<char>('0' + y / 10 % 10);
  *p++ = static_cast<char>('0' + y % 10);
  *p++ = '-';
  *p++ = static_cast<char>('0' + d.month / 10);
  *p++ = static_cast<char>('0' + d.month % 10);
  *p++ = '-';
  *p++ = static_cast<char>('0' + d.day / 10);
  *p++ = static_cast<char>('0' + d.day % 10);
  return p;
}

char* PutTime(char* p, int time) {
  if (time < 0 || time >= kMinutesPerDay) return p;
  *p++ = static_cast<char>('0' + time / 600);
  *p++ = static_cast<char>('0' + time / 60 % 10);
  *p++ = ':';
  *p++ = static_cast<char>('0' + time % 60 / 10);
  *p++ = static_cast<char>('0' + time % 10);
  return p;
}

// The bytes a csv cell holds as they are: ASCII, but not a comma, a quote or a line end.
constexpr std::array<bool, 256> MakePlain() {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x80; ++c)
    t[static_cast<std::size_t>(c)] = c != ',' && c != '"' && c != '\r' && c != '\n';
  return t;
}
constexpr std::array<bool, 256> kPlain = MakePlain();

bool MarkStart(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\''; }

// The cell PutCsvText writes for text.
std::string CsvText(std::string_view text) {
  std::string cell = RepairedUtf8(text);
  if (CsvNeedsMark(cell)) cell.insert(cell.begin(), '\'');
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// A text cell of the csv as PutCsvField writes it (the mark, U+FFFD, the quotes).
void PutCsvText(Sink& sink, std::string_view text) {
  if (text.empty() || !MarkStart(text[0])) {
    // One pass: ASCII that needs no quotes, and UTF-8 that is valid, go as they are.
    bool plain = true;
    for (std::size_t i = 0; i < text.size() && plain;) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b < 0x80) {
        plain = kPlain[b];
        ++i;
        continue;
      }
      const Utf8Unit u = DecodeUtf8(text.substr(i));
      plain = u.valid;
      i += u.length;
    }
    if (plain) {
      sink.Put(text);
      return;
    }
  }
  sink.Put(CsvText(text));
}

Json TimeJson(int time) {
  char buf[8];
  char* end = PutTime(buf, time);
  return end == buf ? Json(nullptr) : Json(std::string(buf, end));
}

}  // namespace

std::string JoinTags(const std::vector<std::string_view>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ';';
    for (const char c : names[i]) {
      if (c == ';' || c == '\\') out += '\\';
      out += c;
    }
  }
  return out;
}

std::vector<std::string> SplitTags(std::string_view field) {
  std::vector<std::string> tags;
  std::string tag;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      tag += field[++i];
    } else if (field[i] == ';') {
      tags.push_back(std::move(tag));
      tag.clear();
    } else {
      tag += field[i];
    }
  }
  tags.push_back(std::move(tag));
  return tags;
}

bool WriteEntries(std::FILE* out, const Session& s, const std::vector<int>& entries, Format format) {
  Sink sink(out);
  const bool csv = format == Format::Csv;
  const char sep = csv ? ',' : '\t';
  const std::string_view lineEnd = csv ? "\r\n" : "\n";
  const bool json = format == Format::Json || format == Format::Jsonl;
  if (!json) {
    for (int f = 0; f < kFieldCount; ++f) {
      if (f > 0) sink.Put(sep);
      sink.Put(kFields[f]);
    }
    sink.Put(lineEnd);
  }
  // Each tag's field text once: escaped, and as the whole cell of an entry with only it.
  std::vector<std::string> tagText(s.TagNames.size()), tagCell(s.TagNames.size());
  for (std::size_t t = 1; t < s.TagNames.size(); ++t) {
    tagText[t] = JoinTags({s.TagNames[t]});
    if (csv) {
      tagCell[t] = CsvText(tagText[t]);
    } else {
      tagCell[t] = tagText[t];
    }
  }
  int lastDate = -1;
  char dateText[16];
  if (format == Format::Json) sink.Put('[');
  std::string field;
  bool first = true;
  for (const int i : entries) {
    const EntryView e = s.EntryList.View(static_cast<std::size_t>(i));
    if (json) {
      Json j;
      char buf[16];
      j["date"] = std::string(buf, PutIsoDate(buf, e.date));
      j["time"] = TimeJson(e.time);
      j["subject"] = RepairedUtf8(e.subject);
      j["number"] = e.number;
      Json tags = Json::array();
      for (const int t : e.tags)
        if (t > 0 && static_cast<std::size_t>(t) < s.TagNames.size() && !s.TagNames[t].empty())
          tags.push_back(RepairedUtf8(s.TagNames[static_cast<std::size_t>(t)]));
      j["tags"] = std::move(tags);
      if (format == Format::Json) sink.Put(first ? "\n" : ",\n");
      sink.Put(j.dump(-1, ' ', false, Json::error_handler_t::replace));
      if (format == Format::Jsonl) sink.Put('\n');
      first = false;
      continue;
    }
    char* p = sink.Room(32);
    if (e.date != lastDate) {
      PutIsoDate(dateText, e.date);
      lastDate = e.date;
    }
    std::memcpy(p, dateText, 10);
    p += 10;
    *p++ = sep;
    p = PutTime(p, e.time);
    *p++ = sep;
    sink.Commit(p);
    if (csv)
      PutCsvText(sink, e.subject);
    else
      sink.Put(e.subject);
    p = sink.Room(16);
    *p++ = sep;
    p = std::to_chars(p, p + 12, e.number).ptr;
    *p++ = sep;
    sink.Commit(p);
    if (e.tags.size() == 1 && e.tags[0] > 0 && static_cast<std::size_t>(e.tags[0]) < tagCell.size()) {
      sink.Put(tagCell[static_cast<std::size_t>(e.tags[0])]);
      sink.Put(lineEnd);
      continue;
    }
    field.clear();
    bool firstTag = true;
    for (const int t : e.tags) {
      if (t <= 0 || static_cast<std::size_t>(t) >= tagText.size() || tagText[t].empty()) continue;
      if (!firstTag) field += ';';
      field += tagText[static_cast<std::size_t>(t)];
      firstTag = false;
    }
    if (csv)
      PutCsvText(sink, field);
    else
      sink.Put(field);
    sink.Put(lineEnd);
  }
  if (format == Format::Json) sink.Put(first ? "]\n" : "\n]\n");
  return sink.Finish();
}

// ---------------------------------------------------------------------------------------
// Import.

void ImportRows::Append(std::string_view line, int date, int time) {
  char* p = Room(line.size() + 2);
  std::memcpy(p, line.data(), line.size());
  p += line.size();
  *p++ = '\r';
  *p++ = '\n';
  Appended(p, date, time);
}

char* ImportRows::Room(std::size_t n) {
  // Grown by doubling, the room is written once over, in large steps, not line by line.
  if (bytes.size() - used_ < n) bytes.resize(std::max(bytes.size() * 2, used_ + n + (std::size_t{1} << 16)));
  return bytes.data() + used_;
}

void ImportRows::Appended(const char* end, int date, int time) {
  // A date sort puts a day's entries without a time first, then the timed ones by time.
  const std::int64_t key = std::int64_t{date} * 2048 + (time < kMinutesPerDay ? 1 + time : 0);
  if (key < last_) sorted = false;
  last_ = key;
  ++lines_;
  if (!out) starts.push_back(used_);
  used_ = static_cast<std::size_t>(end - bytes.data());
  if (constexpr std::size_t kBlock = std::size_t{1} << 20; out && used_ >= kBlock) Flush();
}

bool ImportRows::Flush() {
  if (!out || out->error != 0) return false;
  const bool written = WriteSafeFile(*out, std::string_view(bytes).substr(0, used_));
  used_ = 0;
  return written;
}

bool ImportRows::TakeBack() {
  if (!out) return true;
  std::string written, why;
  const bool read = out->error == 0 && ReadInput(out->temp, written, why);
  DiscardSafeFile(*out);
  out.reset();
  if (!read) return false;
  bytes.resize(used_);
  bytes.insert(0, written);
  used_ = bytes.size();
  // The lines hold no CR or LF of their own.
  starts.clear();
  starts.reserve(lines_);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) return false;
    starts.push_back(at);
    at = end + 2;
  }
  return starts.size() == lines_;
}

namespace {

// The first byte from i on that is x, y or z, else text's size; eight bytes at a time, as
// the cells and fields searched are mostly short.
std::size_t FindByte(std::string_view text, std::size_t i, char x, char y, char z) {
  const std::size_t n = text.size();
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    // The high bit of each byte equal to c; the lowest one is always right.
    const auto equal = [](std::uint64_t w, char c) {
      const std::uint64_t v = w ^ (kOnes * static_cast<unsigned char>(c));
      return (v - kOnes) & ~v & kHigh;
    };
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w = 0;
      std::memcpy(&w, text.data() + i, 8);
      const std::uint64_t m = equal(w, x) | equal(w, y) | equal(w, z);
      if (m != 0) return i + static_cast<std::size_t>(std::countr_zero(m) >> 3);
    }
  }
  while (i < n && text[i] != x && text[i] != y && text[i] != z) ++i;
  return i;
}

// The end of an unquoted csv cell from i.
std::size_t UnquotedCellEnd(std::string_view text, std::size_t i) {
  return FindByte(text, i, ',', '\n', '\r');
}

// Calls row(line, cells) for each record of an RFC 4180 text (LF or CR LF line ends; a quoted
// cell may hold them); the cells are views that hold during the call. A blank line is no
// record. False, with error, when a quoted cell is not closed.
template <class Row>
bool ForEachCsvRecord(std::string_view text, std::string& error, Row&& row) {
  constexpr std::size_t kInScratch = std::size_t{1} << 63;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::vector<std::string_view> cells;
  std::string scratch;
  const std::size_t n = text.size();
  std::size_t i = 0;
  int line = 1;
  // Ends the cell before i: true when the record goes on.
  const auto nextCell = [&] {
    if (i >= n) return false;
    if (text[i] == ',') {
      ++i;
      return true;
    }
    if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    ++i;
    ++line;
    return false;
  };
  while (i < n) {
    const int first = line;
    const std::size_t start = i;
    // Most records quote nothing: their cells are views of text itself.
    cells.clear();
    bool quoted = false;
    do {
      if (i < n && text[i] == '"') {
        quoted = true;
        break;
      }
      const std::size_t end = UnquotedCellEnd(text, i);
      cells.push_back(text.substr(i, end - i));
      i = end;
    } while (nextCell());
    if (quoted) {
      i = start;
      spans.clear();
      scratch.clear();
      do {
        if (i < n && text[i] == '"') {
          const std::size_t from = scratch.size();
          ++i;
          while (true) {
            const std::size_t q = text.find('"', i);
            if (q == std::string_view::npos) {
              error = "line " + std::to_string(first) + ": a quoted cell is not closed";
              return false;
            }
            const std::string_view part = text.substr(i, q - i);
            line += static_cast<int>(std::count(part.begin(), part.end(), '\n'));
            scratch.append(part);
            if (q + 1 < n && text[q + 1] == '"') {
              scratch += '"';
              i = q + 2;
              continue;
            }
            i = q + 1;
            break;
          }
          const std::size_t end = UnquotedCellEnd(text, i);
          scratch.append(text.substr(i, end - i));  // what follows the closing quote, as it is
          i = end;
          spans.emplace_back(from | kInScratch, scratch.size() - from);
        } else {
          const std::size_t end = UnquotedCellEnd(text, i);
          spans.emplace_back(i, end - i);
          i = end;
        }
      } while (nextCell());
      cells.clear();
      for (const auto& [at, size] : spans)
        cells.push_back((at & kInScratch) != 0 ? std::string_view(scratch).substr(at & ~kInScratch, size)
                                               : text.substr(at, size));
    }
    if (cells.size() == 1 && cells[0].empty()) continue;
    row(first, cells);
  }
  return true;
}

template <class Row>
void ForEachTsvRecord(std::string_view text, Row&& row) {
  std::vector<std::string_view> cells;
  int line = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(pos, end - pos);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    ++line;
    pos = end + 1;
    if (l.empty()) continue;
    cells.clear();
    std::size_t start = 0;
    while (true) {
      const std::size_t tab = l.find('\t', start);
      cells.push_back(l.substr(start, tab == std::string_view::npos ? l.npos : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    row(line, cells);
  }
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The csv's mark of a text cell taken off again.
std::string_view Unmarked(std::string_view text) {
  if (text.size() > 1 && text[0] == '\'' && CsvNeedsMark(text.substr(1))) text.remove_prefix(1);
  return text;
}

bool StrictInt(std::string_view s, int& value) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  const std::size_t digits = !s.empty() && s[0] == '-' ? 1 : 0;
  if (digits == s.size()) return false;
  for (std::size_t k = digits; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool Digits(std::string_view s, int& v) {
  if (s.empty() || s.size() > 4) return false;
  v = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

// A date of the given form; time is set when the cell holds one too (the log's forms).
bool ParseDate(std::string_view text, const std::string& form, int& key, int& time) {
  time = kNoTime;
  if (form.empty()) {
    int y = 0, m = 0, d = 0;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-' && Digits(text.substr(0, 4), y) &&
        Digits(text.substr(5, 2), m) && Digits(text.substr(8, 2), d)) {
      if (!IsValidDate(y, m, d)) return false;
      key = MakeDateKey(y, m, d);
      return true;
    }
    int day = 0;
    std::size_t taken = 0;
    return ParseDateField(text, key, time, day, &taken) && taken == text.size() && key != 0 &&
           (text.find_first_of("T ") == std::string_view::npos || time < kMinutesPerDay);
  }
  const char sep = form == "DD.MM.YYYY" ? '.' : '/';
  const auto a = text.find(sep);
  const auto b = a == std::string_view::npos ? a : text.find(sep, a + 1);
  int first = 0, second = 0, year = 0;
  if (b == std::string_view::npos || !Digits(text.substr(0, a), first) ||
      !Digits(text.substr(a + 1, b - a - 1), second) || !Digits(text.substr(b + 1), year) ||
      b + 5 != text.size())
    return false;
  const int day = sep == '.' ? first : second, month = sep == '.' ? second : first;
  if (!IsValidDate(year, month, day)) return false;
  key = MakeDateKey(year, month, day);
  return true;
}

bool ParseTime(std::string_view text, int& time) {
  int h = 0, m = 0;
  if (text.size() != 5 || text[2] != ':' || !Digits(text.substr(0, 2), h) || !Digits(text.substr(3), m) ||
      IsBadTime(h, m))
    return false;
  time = h * 60 + m;
  return true;
}

// The fields of one row as the input gives them.
struct RowValues {
  std::string_view date, time, subject, number;
  std::vector<std::string_view> tags;
  bool hasTime = false, hasNumber = false;
};

// True when s is a whole number as the log writes it (no sign but '-', no leading zero,
// not "-0") that surely fits an int: it can be written as it is.
bool PlainInt(std::string_view s) {
  const std::size_t sign = !s.empty() && s[0] == '-' ? 1 : 0;
  const std::size_t digits = s.size() - sign;
  if (digits == 0 || digits > 9 || (s[sign] == '0' && (digits > 1 || sign == 1))) return false;
  for (std::size_t k = sign; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  return true;
}

char* PutTwo(char* p, int v) {
  *p++ = static_cast<char>('0' + v / 10);
  *p++ = static_cast<char>('0' + v % 10);
  return p;
}

// Copies text to p: most fields are short, and a call to memcpy would cost more than they.
void CopyShort(char* p, std::string_view text) {
  const char* from = text.data();
  const std::size_t n = text.size();
  if (n >= 8 && n <= 16) {
    std::uint64_t a = 0, b = 0;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(p, &a, 8);
    std::memcpy(p + n - 8, &b, 8);
  } else if (n < 8) {
    for (std::size_t i = 0; i < n; ++i) p[i] = from[i];
  } else {
    std::memcpy(p, from, n);
  }
}

// The room a line is written in goes on this far past it: BlankLineBreaks reads whole words.
constexpr std::size_t kFieldSlack = 8;

// Blanks each TAB, CR and LF of the n bytes at p, eight at a time; p has kFieldSlack bytes of
// room after them, read but not changed.
void BlankLineBreaks(char* p, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    // The high bit of each byte equal to c, and of no other.
    const auto equal = [](std::uint64_t w, char c) {
      const std::uint64_t v = w ^ (kOnes * static_cast<unsigned char>(c));
      return ~(((v & kLow7) + kLow7) | v | kLow7);
    };
    for (std::size_t i = 0; i < n; i += 8) {
      std::uint64_t w = 0;
      std::memcpy(&w, p + i, 8);
      std::uint64_t m = equal(w, '\t') | equal(w, '\r') | equal(w, '\n');
      if (n - i < 8) m &= (std::uint64_t{1} << (8 * (n - i))) - 1;
      for (; m != 0; m &= m - 1) p[i + static_cast<std::size_t>(std::countr_zero(m) >> 3)] = ' ';
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] == '\t' || p[i] == '\r' || p[i] == '\n') p[i] = ' ';
}

// Turns rows into lines of the log's own form; a date the row before had is not read again.
class LineMaker {
 public:
  explicit LineMaker(const std::string& dateForm) : form_(dateForm) {}

  // The row's line into rows, or its refusal.
  void Take(int lineNumber, const RowValues& v, ImportRows& rows) {
    std::string why;
    if (!Make(v, rows, why)) rows.refused.push_back({lineNumber, why});
  }

 private:
  // Appends the row's line and its line end to rows; false, with why, for a row refused.
  bool Make(const RowValues& v, ImportRows& rows, std::string& why) {
    if (!haveDate_ || !SameDate(v.date)) {
      int key = 0, time = kNoTime;
      haveDate_ = false;
      if (!ParseDate(v.date, form_, key, time)) {
        why = "'" + std::string(v.date) + "' is not a date" + (form_.empty() ? " YYYY-MM-DD" : " " + form_);
        return false;
      }
      haveDate_ = true;
      dateCopy_.assign(v.date);
      key_ = key;
      dateTime_ = time;
      const SplitDate d = SplitDateKey(key);
      char buf[16];
      char* p = std::to_chars(buf, buf + 8, d.year).ptr;
      *p++ = '-';
      p = PutTwo(p, d.month);
      *p++ = '-';
      p = PutTwo(p, d.day);
      dateText_.assign(buf, p);
    }
    int time = dateTime_;
    if (v.hasTime && !v.time.empty()) {
      if (dateTime_ != kNoTime) {
        why = "the date '" + std::string(v.date) + "' has a time and the time column another";
        return false;
      }
      if (!ParseTime(v.time, time)) {
        why = "'" + std::string(v.time) + "' is not a time of day HH:MM";
        return false;
      }
    }
    int number = 0;
    const bool plain = v.hasNumber && PlainInt(v.number);
    if (!plain && v.hasNumber && !v.number.empty() && !StrictInt(v.number, number)) {
      why = "the number '" + std::string(v.number) + "' is not a whole number from -2147483648 to 2147483647";
      return false;
    }
    // Room for the longest line the row can give, written in place and cut to what it took.
    std::size_t room = dateText_.size() + 6 + 1 + v.subject.size() + 1 + 11 + 2 + kFieldSlack;
    for (const std::string_view t : v.tags) room += 1 + t.size();
    char* const begin = rows.Room(room);
    char* p = begin;
    const auto put = [&p](std::string_view text) {
      CopyShort(p, text);
      p += text.size();
    };
    // A field of the log: a TAB, CR or LF in it becomes a blank.
    const auto putField = [&p](std::string_view text) {
      CopyShort(p, text);
      BlankLineBreaks(p, text.size());
      p += text.size();
    };
    put(dateText_);
    if (time < kMinutesPerDay) {
      *p++ = 'T';
      p = PutTwo(p, time / 60);
      *p++ = ':';
      p = PutTwo(p, time % 60);
    }
    lineTime_ = time;
    *p++ = '\t';
    putField(v.subject);
    *p++ = '\t';
    if (plain)
      put(v.number);
    else
      p = std::to_chars(p, p + 11, number).ptr;
    // Each tag once, as the log keeps them.
    seen_.clear();
    for (const std::string_view t : v.tags) {
      char* const from = p + 1;
      *p++ = '\t';
      putField(t);
      const std::string_view tag(from, static_cast<std::size_t>(p - from));
      bool again = tag.empty();
      for (const auto& [at, size] : seen_) again = again || std::string_view(begin + at, size) == tag;
      if (again) {
        p = from - 1;
        continue;
      }
      seen_.emplace_back(static_cast<std::size_t>(from - begin), tag.size());
    }
    *p++ = '\r';
    *p++ = '\n';
    rows.Appended(p, key_, lineTime_);
    return true;
  }

  // The date text of the row before, compared without a call for the usual ten bytes.
  bool SameDate(std::string_view date) const {
    if (date.size() != dateCopy_.size()) return false;
    if (date.size() != 10) return date == dateCopy_;
    std::uint64_t a = 0, b = 0;
    std::uint16_t c = 0, d = 0;
    std::memcpy(&a, date.data(), 8);
    std::memcpy(&b, dateCopy_.data(), 8);
    std::memcpy(&c, date.data() + 8, 2);
    std::memcpy(&d, dateCopy_.data() + 8, 2);
    return a == b && c == d;
  }

  const std::string& form_;
  bool haveDate_ = false;
  std::string dateCopy_, dateText_;
  int key_ = 0, dateTime_ = kNoTime, lineTime_ = kNoTime;
  std::vector<std::pair<std::size_t, std::size_t>> seen_;
};

// Which input column each field is: by --map, else by its own name.
bool MapColumns(const std::vector<std::string_view>& header, const ImportArgs& args,
                int (&column)[kFieldCount], std::string& error) {
  for (int& c : column) c = -1;
  for (int f = 0; f < kFieldCount; ++f) {
    std::string name(kFields[f]);
    for (const auto& [field, col] : args.map)
      if (Lower(field) == kFields[f]) name = col;
    for (std::size_t c = 0; c < header.size(); ++c)
      if (Lower(header[c]) == Lower(name)) {
        column[f] = static_cast<int>(c);
        break;
      }
  }
  for (const auto& [field, col] : args.map) {
    const int f = static_cast<int>(std::find(std::begin(kFields), std::end(kFields), Lower(field)) - kFields);
    if (f < kFieldCount && column[f] < 0) {
      error = "there is no column named '" + col + "'";
      return false;
    }
  }
  for (const Field f : {kDate, kSubject})
    if (column[f] < 0) {
      error = "there is no column named '" + std::string(kFields[f]) + "' (--map " + std::string(kFields[f]) +
              "=COLUMN names another)";
      return false;
    }
  return true;
}

std::string JsonText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_null()) return {};
  return v.dump();
}

void ReadRows(std::string_view bytes, Format format, const ImportArgs& args, ImportRows& out) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  LineMaker maker(args.dateFormat);
  if (format == Format::Csv || format == Format::Tsv) {
    const bool csv = format == Format::Csv;
    bool header = true;
    int column[kFieldCount];
    std::size_t columns = 0;
    bool ownTags = false;
    RowValues v;
    std::vector<std::string> split;
    auto row = [&](int line, const std::vector<std::string_view>& cells) {
      if (!out.error.empty()) return;
      if (header) {
        header = false;
        if (!MapColumns(cells, args, column, out.error)) return;
        columns = cells.size();
        v.hasTime = column[kTime] >= 0;
        v.hasNumber = column[kNumber] >= 0;
        // The tags column of entries holds a list; another tracker's column (a habit's
        // name, mapped with --map) one tag of its text.
        ownTags = column[kTags] >= 0 && Lower(cells[static_cast<std::size_t>(column[kTags])]) == "tags";
        // Written a block at a time, or all held: room for them at once (reserved, so
        // that only what is written is ever filled in).
        if (out.out)
          out.Room(std::size_t{2} << 20);
        else
          out.bytes.reserve(bytes.size() + bytes.size() / 8);
        return;
      }
      if (cells.size() > columns) {
        out.refused.push_back({line, "it has more cells than the header"});
        return;
      }
      auto cell = [&](Field f) -> std::string_view {
        const int c = column[f];
        if (c < 0 || static_cast<std::size_t>(c) >= cells.size()) return {};
        const std::string_view text = cells[static_cast<std::size_t>(c)];
        return csv && (f == kSubject || f == kTags) ? Unmarked(text) : text;
      };
      v.date = cell(kDate);
      v.time = cell(kTime);
      v.subject = cell(kSubject);
      v.number = cell(kNumber);
      v.tags.clear();
      if (column[kTags] >= 0) {
        const std::string_view tags = cell(kTags);
        if (!ownTags) {
          v.tags.push_back(tags);
        } else {
          // Split at each ';' until a '\\', which only SplitTags reads.
          bool escaped = false;
          for (std::size_t pos = 0; pos <= tags.size() && !escaped;) {
            const std::size_t semi = FindByte(tags, pos, ';', '\\', ';');
            escaped = semi < tags.size() && tags[semi] == '\\';
            v.tags.push_back(tags.substr(pos, semi - pos));
            pos = semi + 1;
          }
          if (escaped) {
            v.tags.clear();
            split = SplitTags(tags);
            for (const std::string& t : split) v.tags.push_back(t);
          }
        }
      }
      maker.Take(line, v, out);
    };
    if (csv) {
      ForEachCsvRecord(bytes, out.error, row);
    } else {
      ForEachTsvRecord(bytes, row);
    }
    return;
  }
  // JSON: an array of objects, or an object a line.
  std::vector<std::pair<int, Json>> objects;
  if (format == Format::Json) {
    Json all = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (all.is_discarded() || !all.is_array()) {
      out.error = "the input is not a JSON array";
      return;
    }
    int k = 0;
    for (auto& o : all) objects.emplace_back(++k, std::move(o));
  } else {
    int line = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      std::size_t end = bytes.find('\n', pos);
      if (end == std::string_view::npos) end = bytes.size();
      const std::string_view l = bytes.substr(pos, end - pos);
      ++line;
      pos = end + 1;
      if (l.find_first_not_of(" \t\r") == std::string_view::npos) continue;
      Json o = Json::parse(l.begin(), l.end(), nullptr, false);
      if (o.is_discarded()) {
        out.refused.push_back({line, "it is not JSON"});
        continue;
      }
      objects.emplace_back(line, std::move(o));
    }
  }
  std::string key[kFieldCount];
  for (int f = 0; f < kFieldCount; ++f) {
    key[f] = kFields[f];
    for (const auto& [field, col] : args.map)
      if (Lower(field) == kFields[f]) key[f] = col;
  }
  for (auto& [line, o] : objects) {
    if (!o.is_object() || !o.contains(key[kDate]) || !o.contains(key[kSubject])) {
      out.refused.push_back({line, "it is not an object with a " + key[kDate] + " and a " + key[kSubject]});
      continue;
    }
    std::string text[kFieldCount];
    std::vector<std::string> tags;
    RowValues v;
    text[kDate] = JsonText(o[key[kDate]]);
    text[kSubject] = JsonText(o[key[kSubject]]);
    v.hasTime = o.contains(key[kTime]);
    if (v.hasTime) text[kTime] = JsonText(o[key[kTime]]);
    v.hasNumber = o.contains(key[kNumber]);
    if (v.hasNumber) text[kNumber] = JsonText(o[key[kNumber]]);
    if (o.contains(key[kTags])) {
      const Json& t = o[key[kTags]];
      if (t.is_array()) {
        for (const Json& name : t) tags.push_back(JsonText(name));
      } else if (!t.is_null()) {
        tags.push_back(JsonText(t));
      }
    }
    v.date = text[kDate];
    v.time = text[kTime];
    v.subject = text[kSubject];
    v.number = text[kNumber];
    for (const std::string& t : tags) v.tags.push_back(t);
    maker.Take(line, v, out);
  }
  return;
}

}  // namespace

ImportRows ReadImport(std::string_view bytes, Format format, const ImportArgs& args,
                      std::shared_ptr<SafeFile> out) {
  ImportRows rows;
  rows.out = std::move(out);
  ReadRows(bytes, format, args, rows);
  if (!rows.out) {
    rows.Finish();
    return rows;
  }
  // Lines out of date order go the general way, which needs them held; when the file
  // cannot be written or read back, the input is read again into memory.
  const bool flushed = rows.Flush();
  rows.Finish();
  if (flushed && (rows.sorted || rows.TakeBack())) return rows;
  if (rows.out) DiscardSafeFile(*rows.out);
  return ReadImport(bytes, format, args);
}

// ---------------------------------------------------------------------------------------
// Report.

std::vector<std::vector<std::string>> ReportRows(const Session& s, int tag, Period by) {
  // The first day of the period that holds day: a week from Monday (ISO 8601).
  auto periodOf = [by](int day) {
    const SplitDate d = SplitDateKey(DateKeyOfDayNumber(day));
    if (by == Period::Year) return DayNumberOfKey(MakeDateKey(d.year, 1, 1));
    if (by == Period::Month) return DayNumberOfKey(MakeDateKey(d.year, d.month, 1));
    return day - (WeekdayOf(day) + 6) % 7;
  };
  auto periodText = [by](int first) {
    const SplitDate d = SplitDateKey(DateKeyOfDayNumber(first));
    char buf[32];
    if (by == Period::Year)
      std::snprintf(buf, sizeof buf, "%04d", d.year);
    else if (by == Period::Month)
      std::snprintf(buf, sizeof buf, "%04d-%02d", d.year, d.month);
    else
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return std::string(buf);
  };
  struct Sum {
    long long count = 0, total = 0;
  };
  std::map<std::pair<int, std::string>, Sum> sums;  // (period, tag name)
  for (std::size_t i = 0; i < s.EntryList.size(); ++i) {
    const EntryView e = s.EntryList.View(i);
    const int period = periodOf(e.day);
    for (const int t : e.tags) {
      if (t <= 0 || (tag > 0 && t != tag)) continue;
      Sum& sum = sums[{period, s.TagNames[static_cast<std::size_t>(t)]}];
      ++sum.count;
      sum.total += e.number;
    }
  }
  std::vector<std::vector<std::string>> rows = {{"Period", "Tag", "Count", "Sum", "Mean"}};
  for (const auto& [key, sum] : sums) {
    rows.push_back({periodText(key.first), key.second, std::to_string(sum.count), std::to_string(sum.total),
                    OneDecimal(static_cast<double>(sum.total) / static_cast<double>(sum.count))});
  }
  return rows;
}

}  // namespace brivo::cli
