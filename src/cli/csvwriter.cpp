// SPDX-License-Identifier: MIT
// The rows and tables as CSV (RFC 4180) for spreadsheets: UTF-8, and no cell a spreadsheet
// would take for a formula.
#include <string>

#include "cli/output.h"
#include "cli/sink.h"
#include "core/base/text.h"
#include "core/rules/celltext.h"

namespace brivo::cli {

namespace {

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
  if (!IsWellFormedUtf8(field)) {
    repaired = RepairedUtf8(field);
    field = repaired;
  }
  if (CsvNeedsMark(field) && !IsNumberCell(field)) {
    std::string marked = "'" + std::string(field);
    PutQuoted(sink, marked);
    return;
  }
  PutQuoted(sink, field);
}

}  // namespace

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
          IsWellFormedUtf8(subject) && !CsvNeedsMark(subject)) {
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

}  // namespace brivo::cli
