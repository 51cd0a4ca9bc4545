// The log's entries as data for other programs, and back: `entries` writes them as stored,
// `import` reads what it writes (and a CSV of other trackers), `report` sums them per period.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/args.h"

namespace brivo {
struct Session;
}

namespace brivo::cli {

// The tags of an entry in one csv or tsv field: joined by ';', a ';' or '\' of a name after a '\'.
std::string JoinTags(const std::vector<std::string_view>& names);
std::vector<std::string> SplitTags(std::string_view field);

// Writes the entries EntryList[i] for i in `entries` (ascending) as data: date YYYY-MM-DD,
// time HH:MM or empty (null in JSON), subject, number, tags (a list in JSON, JoinTags in
// csv and tsv), with a header line in csv and tsv. False iff writing failed.
bool WriteEntries(std::FILE* out, const Session& s, const std::vector<int>& entries, Format format);

// A row the import refused: its line in the input and why.
struct ImportRefusal {
  int line = 0;
  std::string why;
};

// What an import read: one line of the log's own form per row it took.
struct ImportRows {
  std::vector<std::string> lines;
  std::vector<ImportRefusal> refused;
  std::string error;  // the whole input was refused (no header, a column missing, not JSON)
};

// Reads bytes in the format (csv, tsv: a header row, columns found by name or --map; json:
// an array of objects; jsonl: an object a line) into log lines.
ImportRows ReadImport(std::string_view bytes, Format format, const ImportArgs& args);

// report --by: per period (and per tag with --tag, else per tag in use), the count, sum and
// mean of the numbers, as rows of cells with a header row.
std::vector<std::vector<std::string>> ReportRows(const Session& s, int tag, Period by);

}  // namespace brivo::cli
