// SPDX-License-Identifier: MIT
#include "cli/output.h"

#include "cli/sink.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "core/base/calendar.h"
#include "core/base/text.h"
#include "core/base/unicode.h"
#include "core/rules/celltext.h"
#include "core/rules/rowcolours.h"

namespace brivo::cli {

namespace {

// Decodes the character at s[i] and advances i past it. A unit complete by its lead byte
// counts as the code its bits spell even when it is ill-formed, so that an overlong control
// character is still hidden; any other byte clears valid and is skipped alone.
char32_t Decode(std::string_view s, std::size_t& i, bool& valid) {
  const Utf8Unit u = DecodeUtf8(s.substr(i));
  valid = u.complete;
  i += valid ? u.length : 1;
  return u.code;
}

// The text with C0, DEL and C1 control characters replaced by '?', so that a stray CR or an
// escape sequence in a subject cannot move the cursor or reprogram the terminal.
std::string Printable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    bool valid = true;
    const char32_t c = Decode(s, i, valid);
    if (valid && (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)))
      out.push_back('?');
    else
      out.append(s.substr(start, i - start));
  }
  return out;
}

void PutColour(Sink& sink, const char* kind, ColorRef c) {
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "\x1b[%s;2;%u;%u;%um", kind, c & 0xFFu, (c >> 8) & 0xFFu,
                              (c >> 16) & 0xFFu);
  sink.Put(std::string_view(buf, static_cast<std::size_t>(n)));
}

using Cells = std::array<std::string, 4>;
constexpr bool kRightAligned[4] = {true, false, false, true};
constexpr std::string_view kGap = "  ";

// One row of aligned cells; without colours nothing trails the last text.
std::string Line(const Cells& cells, const std::array<int, 4>& widths, bool keepPadding) {
  std::string line;
  bool first = true;
  for (int c = 0; c < 4; ++c) {
    if (widths[c] < 0) continue;  // a column left out to fit
    const int pad = std::max(0, widths[c] - DisplayWidth(cells[c]));
    if (!first) line.append(kGap);
    first = false;
    if (kRightAligned[c]) line.append(static_cast<std::size_t>(pad), ' ');
    line.append(cells[c]);
    if (!kRightAligned[c] && c < 3) line.append(static_cast<std::size_t>(pad), ' ');
  }
  if (!keepPadding) line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// RFC 4180: quoted only when it must be, so that plain cells read as they do in the tsv.
constexpr std::string_view kCsvSpecial = ",\"\r\n";

void PutQuoted(Sink& sink, std::string_view field) {
  if (field.find_first_of(kCsvSpecial) == std::string_view::npos) {
    sink.Put(field);
    return;
  }
  sink.Put('"');
  for (const char c : field) {
    if (c == '"') sink.Put('"');
    sink.Put(c);
  }
  sink.Put('"');
}

void PutCsvField(Sink& sink, std::string_view field) {
  std::string repaired;
  if (!IsValidUtf8(field)) {
    repaired = ValidUtf8(field);
    field = repaired;
  }
  if (CsvNeedsMark(field) && !IsNumberCell(field)) {
    std::string marked = "'" + std::string(field);
    PutQuoted(sink, marked);
    return;
  }
  PutQuoted(sink, field);
}

using Json = nlohmann::ordered_json;

Json DateJson(int dateKey) {
  const SplitDate d = SplitDateKey(dateKey);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

Json DayJson(int day) { return DateJson(DateKeyOfDayNumber(day)); }

Json TimeJson(int time) {
  if (time < 0 || time >= kMinutesPerDay) return nullptr;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", time / 60, time % 60);
  return text;
}

const std::string& TagName(const Session& s, int tag) {
  static const std::string kNone;
  return tag > 0 && static_cast<std::size_t>(tag) < s.TagNames.size()
             ? s.TagNames[static_cast<std::size_t>(tag)]
             : kNone;
}

// The typed fields of a row, in the order of its cells; the cells are added by the caller.
Json RowJson(const Session& s, int row) {
  Json j;
  if (IsNextView(s.ViewMode)) {
    const NextRow& r = s.NextList[static_cast<std::size_t>(row)];
    if (r.tag == 0) {
      j["kind"] = "today";
      j["date"] = DayJson(r.day);
      return j;
    }
    // A tag used once has no interval: its row shows that day, and predicts nothing.
    j["kind"] = "tag";
    j["date"] = DayJson(r.day);
    j["interval"] = r.count > 0 ? Json(r.interval) : Json(nullptr);
    j["tag"] = TagName(s, r.tag);
    j["count"] = std::int64_t{r.count} + 1;
    j["total"] = r.numberSum;
    return j;
  }
  const int n = s.ViewRowCount();
  if (row < n) {
    const EntryView e = s.View(static_cast<std::size_t>(s.EntryOfRow(row)));
    const int interval = s.ViewMode == ViewKind::All ? e.tagInterval : e.viewInterval;
    j["kind"] = "entry";
    j["date"] = DateJson(e.date);
    j["time"] = TimeJson(e.time);
    j["interval"] = s.IntervalsShown == 0 || interval < 0 ? Json(nullptr) : Json(interval);
    j["subject"] = e.subject;
    j["number"] = e.number;
    Json tags = Json::array();
    for (const int t : e.tags)
      if (!TagName(s, t).empty()) tags.push_back(TagName(s, t));
    j["tags"] = std::move(tags);
    return j;
  }
  // The end row: a view's predicted day, mean interval and mean number; nothing for all.
  j["kind"] = "end";
  j["date"] = nullptr;
  j["interval"] = nullptr;
  j["number"] = nullptr;
  if (s.ViewMode == ViewKind::All) return j;
  const std::size_t members = s.ViewIndex.size();
  if (members >= 2 && s.IntervalsShown == 1) {
    j["date"] = DayJson(s.EntryList[static_cast<std::size_t>(s.ViewIndex.back())].day + s.ViewAverage);
    j["interval"] = s.ViewAverage;
  }
  j["number"] = s.ViewCount == 0 ? std::int64_t{0} : s.ViewSum / s.ViewCount;
  return j;
}

}  // namespace

std::string PrintableText(std::string_view text) { return Printable(text); }

std::string CutToWidth(std::string_view text, int columns) {
  if (DisplayWidth(text) <= columns) return std::string(text);
  std::string out;
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    bool valid = true;
    const char32_t c = Decode(text, i, valid);
    const int w = valid ? CharColumns(c) : 1;
    if (width + w > columns - 1) break;
    width += w;
    out.append(text.substr(start, i - start));
  }
  return out + "\u2026";
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Unit u = DecodeUtf8(text.substr(i));
    if (!u.valid) return false;
    i += u.length;
  }
  return true;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Unit u = DecodeUtf8(text.substr(i));
    if (u.valid) {
      out.append(text.substr(i, u.length));
    } else {
      out.append("\xEF\xBF\xBD");  // U+FFFD
    }
    i += u.length;
  }
  return out;
}

bool CsvNeedsMark(std::string_view cell) {
  std::size_t i = 0;
  while (i < cell.size() && cell[i] == '\'') ++i;
  if (i == cell.size()) return false;
  const char c = cell[i];
  return c == '=' || c == '+' || c == '-' || c == '@';
}

bool IsNumberCell(std::string_view cell) {
  if (cell == "-") return true;  // the lists' mark of no value
  std::size_t i = !cell.empty() && (cell[0] == '-' || cell[0] == '+') ? 1 : 0;
  if (i == cell.size()) return false;
  bool dot = false;
  for (; i < cell.size(); ++i) {
    if (cell[i] == '.' && !dot) {
      dot = true;
    } else if (cell[i] < '0' || cell[i] > '9') {
      return false;
    }
  }
  return true;
}

int DisplayWidth(std::string_view text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {  // ASCII: a column each
      ++width;
      ++i;
      continue;
    }
    bool valid = true;
    const char32_t c = Decode(text, i, valid);
    width += valid ? CharColumns(c) : 1;
  }
  return width;
}

bool WriteTsv(std::FILE* out, const Session& s, const HeaderTexts& header, const RowList& rows) {
  Sink sink(out);
  for (int c = 0; c < 4; ++c) {
    if (c > 0) sink.Put('\t');
    sink.Put(header[c]);
  }
  sink.Put('\n');
  const int entryRows = !IsNextView(s.ViewMode) ? s.ViewRowCount() : 0;
  EntryCells cells(s);
  std::string line;
  for (const int row : rows) {
    if (row >= 0 && row < entryRows) {
      const std::size_t e = cells.EntryOfRow(row);
      char* p = sink.Room(cells.MaxRowBytes() + cells.Subject(e).size() + 1);
      p = cells.Row(p, e, '\t');
      *p++ = '\n';
      sink.Commit(p);
      continue;
    }
    line.clear();
    for (int c = 1; c <= 4; ++c) {
      if (c > 1) line += '\t';
      AppendCellText(s, row, c, line);
    }
    line += '\n';
    sink.Put(line);
  }
  return sink.Finish();
}

bool WriteCsv(std::FILE* out, const Session& s, const HeaderTexts& header, const RowList& rows) {
  Sink sink(out);
  for (int c = 0; c < 4; ++c) {
    if (c > 0) sink.Put(',');
    PutCsvField(sink, header[c]);
  }
  sink.Put("\r\n");
  const int entryRows = !IsNextView(s.ViewMode) ? s.ViewRowCount() : 0;
  EntryCells cells(s);
  // Only weekday names can put a character that needs quotes into a Date cell.
  const bool plainDates = s.options.WDay.find_first_of(kCsvSpecial) == std::string::npos;
  std::string cell;
  for (const int row : rows) {
    if (row >= 0 && row < entryRows) {
      const std::size_t e = cells.EntryOfRow(row);
      const std::string_view subject = cells.Subject(e);
      if (plainDates && subject.find_first_of(kCsvSpecial) == std::string_view::npos &&
          IsValidUtf8(subject) && !CsvNeedsMark(subject)) {
        char* p = sink.Room(cells.MaxRowBytes() + subject.size() + 2);
        p = cells.Row(p, e, ',');
        *p++ = '\r';
        *p++ = '\n';
        sink.Commit(p);
        continue;
      }
    }
    // A row with a cell to quote, or not an entry's, goes cell by cell.
    for (int c = 1; c <= 4; ++c) {
      if (c > 1) sink.Put(',');
      cell.clear();
      AppendCellText(s, row, c, cell);
      PutCsvField(sink, cell);
    }
    sink.Put("\r\n");
  }
  return sink.Finish();
}

bool WriteJson(std::FILE* out, const Session& s, const RowList& rows, bool lines) {
  Sink sink(out);
  if (!lines) sink.Put('[');
  bool first = true;
  for (const int row : rows) {
    Json j = RowJson(s, row);
    Json cells = Json::array();
    for (int c = 1; c <= 4; ++c) cells.push_back(CellText(s, row, c));
    j["cells"] = std::move(cells);
    if (!lines) sink.Put(first ? "\n" : ",\n");
    first = false;
    sink.Put(j.dump(-1, ' ', false, Json::error_handler_t::replace));
    if (lines) sink.Put('\n');
  }
  if (!lines) sink.Put(rows.empty() ? "]\n" : "\n]\n");
  return sink.Finish();
}

bool WriteCellsCsv(std::FILE* out, const std::vector<std::vector<std::string>>& rows) {
  Sink sink(out);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) sink.Put(',');
      PutCsvField(sink, row[c]);
    }
    sink.Put("\r\n");
  }
  return sink.Finish();
}

namespace {

// A cell as JSON: a number when it is one whole, null for "-", else its text.
Json CellJson(const std::string& cell) {
  if (cell == "-") return nullptr;
  if (!cell.empty() && cell.find_first_not_of("-0123456789.") == std::string::npos) {
    char* end = nullptr;
    const double value = std::strtod(cell.c_str(), &end);
    if (end == cell.c_str() + cell.size()) {
      if (cell.find('.') == std::string::npos) return static_cast<long long>(value);
      return value;
    }
  }
  return cell;
}

}  // namespace

std::string SnakeCase(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c >= 'A' && c <= 'Z') {
      if (i > 0 && name[i - 1] >= 'a' && name[i - 1] <= 'z') out += '_';
      out += static_cast<char>(c + 32);
    } else {
      out += c;
    }
  }
  return out;
}

bool WriteCellsJson(std::FILE* out, const std::vector<std::vector<std::string>>& rows) {
  Sink sink(out);
  sink.Put('[');
  std::vector<std::string> keys;
  if (!rows.empty())
    for (const std::string& name : rows[0]) keys.push_back(SnakeCase(name));
  for (std::size_t r = 1; r < rows.size(); ++r) {
    Json j = Json::object();
    for (std::size_t c = 0; c < rows[r].size() && c < rows[0].size(); ++c)
      j[keys[c]] =
          c == 0 ? Json(rows[r][c]) : CellJson(rows[r][c]);  // a tag or a date named by digits stays text
    sink.Put(r == 1 ? "\n" : ",\n");
    sink.Put(j.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  sink.Put(rows.size() <= 1 ? "]\n" : "\n]\n");
  return sink.Finish();
}

bool WriteTable(std::FILE* out, const Session& s, const HeaderTexts& header, const RowList& rows,
                const TableStyle& style) {
  std::vector<Cells> cells(rows.size());
  std::array<int, 4> widths{};
  Cells head;
  for (int c = 0; c < 4; ++c) {
    head[c] = Printable(header[c]);
    widths[c] = DisplayWidth(head[c]);
  }
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 4; ++c) {
      cells[r][c] = Printable(CellText(s, rows[r], c + 1));
      widths[c] = std::max(widths[c], DisplayWidth(cells[r][c]));
    }
  if (style.maxColumns > 0) {
    // A row fits the terminal: the subject is cut with an ellipsis, and where even a short
    // one leaves no room the Ival column goes.
    const int gaps = 3 * static_cast<int>(kGap.size());
    int room = style.maxColumns - (widths[0] + widths[1] + widths[3] + gaps);
    if (room < 8 && widths[1] > 0) {
      room += widths[1] + static_cast<int>(kGap.size());
      widths[1] = -1;  // left out
    }
    room = std::max(room, 4);
    if (widths[2] > room) {
      widths[2] = room;
      head[2] = CutToWidth(head[2], room);
      for (Cells& row : cells) row[2] = CutToWidth(row[2], room);
    }
  }

  Sink sink(out);
  if (style.colour) sink.Put("\x1b[1m");
  sink.Put(Line(head, widths, style.colour));
  if (style.colour) sink.Put("\x1b[0m");
  sink.Put('\n');
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (style.colour) {
      const RowColour colours = RowColoursOfRow(s, rows[r]);
      PutColour(sink, "38", colours.text);
      PutColour(sink, "48", colours.background);
    }
    sink.Put(Line(cells[r], widths, style.colour));
    if (style.colour) sink.Put("\x1b[0m");
    sink.Put('\n');
  }
  return sink.Finish();
}

}  // namespace brivo::cli
