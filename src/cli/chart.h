// SPDX-License-Identifier: MIT
// brivo-cli chart: one tag's intervals as a picture in the terminal.
#pragma once

#include <cstdio>
#include <string>

#include "cli/args.h"
#include "cli/stats.h"

namespace brivo {
struct Session;
}

namespace brivo::cli {

// The chart's data: Date (of the entry that ends each interval) and Interval, per interval.
CellRows ChartRows(const Session& s, int tag);
// The picture of the intervals of tag: a summary line, bars of Unicode blocks eight rows
// high with a scale, and the first and last date below, at most `columns` wide.
std::string ChartText(const Session& s, int tag, int columns);

// `chart TAG`: the picture (the data rows with --format tsv), as wide as `columns` (a
// terminal's width; 0 for none known: $COLUMNS, else 80). Returns the exit status.
int RunChart(const Session& s, const CliOptions& o, std::FILE* out, int columns);

}  // namespace brivo::cli
