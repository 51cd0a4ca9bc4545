// SPDX-License-Identifier: MIT
// Printing list rows: TAB-separated for machines, aligned (and coloured) for people. One
// writer a file: tsvwriter, csvwriter, jsonwriter, tablewriter; terminaltext the text as a
// terminal shows it; sink.h the buffer they write through.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/session.h"
#include "core/rules/headertext.h"

namespace brivo::cli {

// The rows of the current view to print: a list of them, or all of them without one (a
// list of a million rows would take more memory than their output ever holds at once).
class RowList {
 public:
  RowList(std::vector<int> rows) : rows_(std::move(rows)), count_(rows_.size()) {}  // NOLINT: a list
  static RowList All(int count) {
    RowList all{std::vector<int>{}};
    all.all_ = true;
    all.count_ = count > 0 ? static_cast<std::size_t>(count) : 0;
    return all;
  }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  int operator[](std::size_t i) const { return all_ ? static_cast<int>(i) : rows_[i]; }

  class Iterator {
   public:
    Iterator(const RowList& list, std::size_t at) : list_(&list), at_(at) {}
    int operator*() const { return (*list_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const RowList* list_;
    std::size_t at_;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, count_}; }

 private:
  std::vector<int> rows_;
  std::size_t count_ = 0;
  bool all_ = false;
};

struct TableStyle {
  bool colour = false;  // 24-bit ANSI colours of each row's RowColoursOfRow
  int maxColumns = 0;   // terminal width the Subj column shrinks to fit; 0 means no limit
};

// Writes the header line, then for each row of the current view in `rows` its CellText of
// columns 1..4, TAB-separated, each line ended by LF, bytes as they are.
// Returns false iff writing to out failed.
bool WriteTsv(std::FILE* out, const Session& s, const HeaderTexts& header, const RowList& rows);

// Writes the header line and the rows' cells as CSV (RFC 4180): a field holding a comma, a
// double quote, CR or LF is quoted with its quotes doubled; each line ends in CR LF. A text
// cell that a spreadsheet would take for a formula gets a leading ' (CsvNeedsMark); bytes
// that are not UTF-8 are written as U+FFFD.
// Returns false iff writing to out failed.
bool WriteCsv(std::FILE* out, const Session& s, const HeaderTexts& header, const RowList& rows);

// Writes the rows as one JSON array, an object a line: the row's "kind" (entry, end, today
// or tag) and its fields typed (dates YYYY-MM-DD, a time HH:MM or null, numbers, the tags
// as an array), with "cells", the four texts the list shows. Bytes that are not UTF-8 are
// written as U+FFFD. lines: an object a line, without the array (JSON Lines). Returns false
// iff writing to out failed.
bool WriteJson(std::FILE* out, const Session& s, const RowList& rows, bool lines = false);

// A table of cells whose first row names the columns: as CSV (RFC 4180, the header line
// first, CR LF), or as JSON (one object per row keyed by the column names; a cell that is
// a number is one, "-" is null). False iff writing failed.
bool WriteCellsCsv(std::FILE* out, const std::vector<std::vector<std::string>>& rows);
bool WriteCellsJson(std::FILE* out, const std::vector<std::vector<std::string>>& rows);

// Writes the same rows as aligned columns (Date and Num to the right, Ival and Subj to the
// left), control characters shown as '?'. Returns false iff writing to out failed.
bool WriteTable(std::FILE* out, const Session& s, const HeaderTexts& header, const RowList& rows,
                const TableStyle& style);

// The text with control characters shown as '?', so that it cannot move a terminal's cursor.
std::string PrintableText(std::string_view text);

// The text cut to at most columns (DisplayWidth), its last one an ellipsis when it was cut.
std::string CutToWidth(std::string_view text, int columns);

// A spreadsheet reads a cell that starts with = + - or @ as a formula: CSV writes such a text
// cell after a '. CsvNeedsMark: the cell starts with one of them after any run of ' (so
// that a ' of the text itself reads back too). IsNumberCell: a number, or "-" for none,
// which are written as they are.
bool CsvNeedsMark(std::string_view cell);
bool IsNumberCell(std::string_view cell);

// Columns a terminal gives the UTF-8 text: one per code point, two for East Asian wide and
// full-width characters, none for combining marks; a byte that is not UTF-8 counts one.
int DisplayWidth(std::string_view text);

}  // namespace brivo::cli
