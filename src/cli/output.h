// Printing list rows: TAB-separated for machines, aligned (and coloured) for people.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/headertext.h"
#include "core/session.h"

namespace brivo::cli {

struct TableStyle {
  bool colour = false;  // 24-bit ANSI colours of each row's RowColoursOfRow
  int maxColumns = 0;   // terminal width the Subj column shrinks to fit; 0 means no limit
};

// Writes the header line, then for each row of the current view in `rows` its CellText of
// columns 1..4, TAB-separated, each line ended by LF, bytes as they are.
// Returns false iff writing to out failed.
bool WriteTsv(std::FILE* out, const Session& s, const HeaderTexts& header, const std::vector<int>& rows);

// Writes the same rows as aligned columns (Date and Num to the right, Ival and Subj to the
// left), control characters shown as '?'. Returns false iff writing to out failed.
bool WriteTable(std::FILE* out, const Session& s, const HeaderTexts& header, const std::vector<int>& rows,
                const TableStyle& style);

// The text with control characters shown as '?', so that it cannot move a terminal's cursor.
std::string PrintableText(std::string_view text);

// Columns a terminal gives the UTF-8 text: one per code point, two for East Asian wide and
// full-width characters, none for combining marks; a byte that is not UTF-8 counts one.
int DisplayWidth(std::string_view text);

}  // namespace brivo::cli
