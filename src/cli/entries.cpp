#include "cli/entries.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>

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

bool PlainAscii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80 || c == ',' || c == '"' || c == '\r' || c == '\n') return false;
  return true;
}

// A text cell of the csv as PutCsvField writes it (the mark, U+FFFD, the quotes).
void PutCsvText(Sink& sink, std::string_view text) {
  if (PlainAscii(text) && !CsvNeedsMark(text)) {
    sink.Put(text);
    return;
  }
  std::string cell = IsValidUtf8(text) ? std::string(text) : ValidUtf8(text);
  if (CsvNeedsMark(cell)) cell.insert(cell.begin(), '\'');
  if (cell.find_first_of(",\"\r\n") == std::string::npos) {
    sink.Put(cell);
    return;
  }
  sink.Put('"');
  for (const char c : cell) {
    if (c == '"') sink.Put('"');
    sink.Put(c);
  }
  sink.Put('"');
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
  // Each tag's field text once: escaped, and for csv as it would be written alone.
  std::vector<std::string> tagText(s.TagNames.size());
  for (std::size_t t = 1; t < s.TagNames.size(); ++t) tagText[t] = JoinTags({s.TagNames[t]});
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
      j["subject"] = e.subject;
      j["number"] = e.number;
      Json tags = Json::array();
      for (const int t : e.tags)
        if (t > 0 && static_cast<std::size_t>(t) < s.TagNames.size() && !s.TagNames[t].empty())
          tags.push_back(s.TagNames[static_cast<std::size_t>(t)]);
      j["tags"] = std::move(tags);
      if (format == Format::Json) sink.Put(first ? "\n" : ",\n");
      sink.Put(j.dump(-1, ' ', false, Json::error_handler_t::replace));
      if (format == Format::Jsonl) sink.Put('\n');
      first = false;
      continue;
    }
    char* p = sink.Room(32);
    p = PutIsoDate(p, e.date);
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

namespace {

// One row of the input: its cells by column, and the line it starts on.
struct Record {
  int line = 0;
  std::vector<std::string> cells;
};

// RFC 4180, with LF or CR LF line ends; a quoted cell may hold them. A record that is one
// empty cell (a blank line) is left out.
std::vector<Record> ReadCsv(std::string_view text, std::string& error) {
  std::vector<Record> records;
  Record r;
  r.line = 1;
  std::string cell;
  int line = 1;
  bool quoted = false, inQuotes = false;
  auto endCell = [&] {
    r.cells.push_back(std::move(cell));
    cell.clear();
    quoted = false;
  };
  auto endRecord = [&] {
    endCell();
    if (!(r.cells.size() == 1 && r.cells[0].empty())) records.push_back(std::move(r));
    r = Record{};
    r.line = line;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inQuotes) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          inQuotes = false;
        }
      } else {
        if (c == '\n') ++line;
        cell += c;
      }
      continue;
    }
    if (c == '"' && cell.empty() && !quoted) {
      inQuotes = quoted = true;
    } else if (c == ',') {
      endCell();
    } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      if (c == '\r') ++i;
      ++line;
      endRecord();
    } else {
      cell += c;
    }
  }
  if (inQuotes) {
    error = "line " + std::to_string(r.line) + ": a quoted cell is not closed";
    return {};
  }
  if (!cell.empty() || !r.cells.empty() || quoted) endRecord();
  return records;
}

std::vector<Record> ReadTsv(std::string_view text) {
  std::vector<Record> records;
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
    Record r;
    r.line = line;
    std::size_t start = 0;
    while (true) {
      const std::size_t tab = l.find('\t', start);
      r.cells.emplace_back(l.substr(start, tab == std::string_view::npos ? l.npos : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    records.push_back(std::move(r));
  }
  return records;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The csv's mark of a text cell taken off again.
std::string Unmarked(std::string text) {
  if (text.size() > 1 && text[0] == '\'' && CsvNeedsMark(std::string_view(text).substr(1))) text.erase(0, 1);
  return text;
}

bool StrictInt(std::string_view s, int& value) {
  std::size_t i = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  for (std::size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  if (s[0] == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool Digits(std::string_view s, int& v) {
  if (s.empty() || s.size() > 4) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return true;
}

// A date of the given form; time is set when the cell holds one too (the log's forms).
bool ParseDate(std::string_view text, const std::string& form, int& key, int& time) {
  time = kNoTime;
  if (form.empty()) {
    int day = 0;
    std::size_t taken = 0;
    return ParseDateField(text, key, time, day, &taken) && taken == text.size();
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
  if (IsBadDate(year, month, day)) return false;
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

// The entry of one row as a line of the log's own form, or why it is refused.
struct RowValues {
  std::string date, time, subject, number;
  std::vector<std::string> tags;
  bool hasTime = false, hasNumber = false;
};

std::string LineOf(const RowValues& v, const std::string& dateForm, std::string& why) {
  int key = 0, time = kNoTime;
  if (!ParseDate(v.date, dateForm, key, time)) {
    why = "'" + v.date + "' is not a date" + (dateForm.empty() ? " YYYY-MM-DD" : " " + dateForm);
    return {};
  }
  if (v.hasTime && !v.time.empty()) {
    if (time != kNoTime) {
      why = "the date '" + v.date + "' has a time and the time column another";
      return {};
    }
    if (!ParseTime(v.time, time)) {
      why = "'" + v.time + "' is not a time of day HH:MM";
      return {};
    }
  }
  int number = 0;
  if (v.hasNumber && !v.number.empty() && !StrictInt(v.number, number)) {
    why = "the number '" + v.number + "' is not a whole number from -2147483648 to 2147483647";
    return {};
  }
  const SplitDate d = SplitDateKey(key);
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%d-%02d-%02d", d.year, d.month, d.day);
  std::string line(buf, static_cast<std::size_t>(n));
  if (time < kMinutesPerDay) {
    n = std::snprintf(buf, sizeof buf, "T%02d:%02d", time / 60, time % 60);
    line.append(buf, static_cast<std::size_t>(n));
  }
  line += '\t';
  line += FieldText(v.subject);
  line += '\t';
  line += std::to_string(number);
  std::vector<std::string> seen;
  for (const std::string& t : v.tags) {
    const std::string tag = FieldText(t);
    if (tag.empty() || std::find(seen.begin(), seen.end(), tag) != seen.end()) continue;
    seen.push_back(tag);
    line += '\t';
    line += tag;
  }
  return line;
}

// Which input column each field is: by --map, else by its own name.
bool MapColumns(const std::vector<std::string>& header, const ImportArgs& args, int (&column)[kFieldCount],
                std::string& error) {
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

}  // namespace

ImportRows ReadImport(std::string_view bytes, Format format, const ImportArgs& args) {
  ImportRows out;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  auto take = [&](int line, const RowValues& v) {
    std::string why;
    std::string l = LineOf(v, args.dateFormat, why);
    if (why.empty())
      out.lines.push_back(std::move(l));
    else
      out.refused.push_back({line, why});
  };
  if (format == Format::Csv || format == Format::Tsv) {
    const bool csv = format == Format::Csv;
    std::vector<Record> records = csv ? ReadCsv(bytes, out.error) : ReadTsv(bytes);
    if (!out.error.empty()) return out;
    if (records.empty()) return out;
    int column[kFieldCount];
    if (!MapColumns(records[0].cells, args, column, out.error)) return out;
    out.lines.reserve(records.size() - 1);
    RowValues v;
    v.hasTime = column[kTime] >= 0;
    v.hasNumber = column[kNumber] >= 0;
    for (std::size_t r = 1; r < records.size(); ++r) {
      std::vector<std::string>& cells = records[r].cells;
      auto cell = [&](Field f) -> std::string {
        const int c = column[f];
        if (c < 0 || static_cast<std::size_t>(c) >= cells.size()) return {};
        return csv && (f == kSubject || f == kTags) ? Unmarked(cells[static_cast<std::size_t>(c)])
                                                    : cells[static_cast<std::size_t>(c)];
      };
      if (cells.size() > records[0].cells.size()) {
        out.refused.push_back({records[r].line, "it has more cells than the header"});
        continue;
      }
      v.date = cell(kDate);
      v.time = cell(kTime);
      v.subject = cell(kSubject);
      v.number = cell(kNumber);
      v.tags.clear();
      if (column[kTags] >= 0) {
        const std::string tags = cell(kTags);
        // One tag a row when the column is another tracker's own (a habit's name).
        const bool own = Lower(records[0].cells[static_cast<std::size_t>(column[kTags])]) == "tags";
        if (own)
          v.tags = SplitTags(tags);
        else
          v.tags = {tags};
      }
      take(records[r].line, v);
    }
    return out;
  }
  // JSON: an array of objects, or an object a line.
  std::vector<std::pair<int, Json>> objects;
  if (format == Format::Json) {
    Json all = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (all.is_discarded() || !all.is_array()) {
      out.error = "the input is not a JSON array";
      return out;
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
    RowValues v;
    v.date = JsonText(o[key[kDate]]);
    v.subject = JsonText(o[key[kSubject]]);
    v.hasTime = o.contains(key[kTime]);
    if (v.hasTime) v.time = JsonText(o[key[kTime]]);
    v.hasNumber = o.contains(key[kNumber]);
    if (v.hasNumber) v.number = JsonText(o[key[kNumber]]);
    if (o.contains(key[kTags])) {
      const Json& t = o[key[kTags]];
      if (t.is_array()) {
        for (const Json& name : t) v.tags.push_back(JsonText(name));
      } else if (!t.is_null()) {
        v.tags.push_back(JsonText(t));
      }
    }
    take(line, v);
  }
  return out;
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
