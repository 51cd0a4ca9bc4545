// SPDX-License-Identifier: MIT
// brivo-cli stats: what each tag's history says, as rows of cells.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/args.h"

namespace brivo {
struct Session;
}

namespace brivo::cli {

// A table: the header row first, then one row per record, each a list of cells.
using CellRows = std::vector<std::vector<std::string>>;

// A day as YYYY-MM-DD, and a number with one decimal whatever the locale: the cells of
// stats and the lines of chart.
std::string DayText(int day);
std::string OneDecimal(double value);

// The stats table of every tag in use, or of the one named `tag` when it is not empty
// (false, rows untouched, when there is no tag of that name). Dates are YYYY-MM-DD,
// intervals days with one decimal, "-" where a value does not apply.
bool StatsRows(const Session& s, const std::string& tag, CellRows& rows);

// Writes rows as TAB-separated lines, or as columns aligned for people (the first to the
// left, the others to the right, control characters shown as '?'), in at most maxColumns
// when it is not 0: the optional columns (quartiles, the due window, ...) left out, then
// the first column cut with an ellipsis. False iff writing failed.
bool WriteCellRows(std::FILE* out, const CellRows& rows, Format format, int maxColumns = 0);

// `stats [TAG]` over the loaded (date-sorted) log, its table in at most maxColumns (0: no
// limit); returns the exit status.
int RunStats(const Session& s, const CliOptions& o, std::FILE* out, int maxColumns = 0);

}  // namespace brivo::cli
