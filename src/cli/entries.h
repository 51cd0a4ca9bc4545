// SPDX-License-Identifier: MIT
// The log's entries as data for other programs, and back: `entries` writes them as stored,
// `import` reads what it writes (and a CSV of other trackers), `report` sums them per period.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/args.h"
#include "core/file/safefile.h"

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

// What an import read: one line of the log's own form per row it took, in one block.
struct ImportRows {
  std::string bytes;                // the lines, each ended by CR LF; with out, the ones not yet written
  std::vector<std::size_t> starts;  // where each line starts in bytes; none with out
  bool sorted = true;               // the lines are in the order a date sort leaves them
  std::vector<ImportRefusal> refused;
  std::string error;  // the whole input was refused (no header, a column missing, not JSON)
  // When set, the lines are written to it as they are made, a block at a time, and not
  // kept: the new log of an import into an empty one, committed when the log is still so.
  std::shared_ptr<SafeFile> out;

  std::size_t size() const { return lines_; }
  // Line i without its line end; not with out.
  std::string_view Line(std::size_t i) const {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
    return std::string_view(bytes).substr(starts[i], end - starts[i] - 2);
  }
  // Appends a line of the log's form (without its line end) whose entry is at date key and
  // time (kNoTime for none).
  void Append(std::string_view line, int date, int time);
  // Room for a line of at most n bytes, its line end included, after the lines made so far;
  // Appended(end, ...) takes what was written up to end as the next line.
  char* Room(std::size_t n);
  void Appended(const char* end, int date, int time);
  // Cuts the room off bytes, once the last line is made.
  void Finish() { bytes.resize(used_); }
  // Writes the lines held to out; false (out->error set) when that failed.
  bool Flush();
  // Gives out up: the lines written to it are read back and held again. False when they
  // cannot be read.
  bool TakeBack();

 private:
  std::int64_t last_ = -1;  // the date sort's key of the last line
  std::size_t lines_ = 0;
  std::size_t used_ = 0;  // the bytes of bytes that are lines; room after them until Finish
};

// Reads bytes in the format (csv, tsv: a header row, columns found by name or --map; json:
// an array of objects; jsonl: an object a line) into log lines; with out, written to it.
ImportRows ReadImport(std::string_view bytes, Format format, const ImportArgs& args,
                      std::shared_ptr<SafeFile> out = nullptr);

// report --by: per period (and per tag with --tag, else per tag in use), the count, sum and
// mean of the numbers, as rows of cells with a header row.
std::vector<std::vector<std::string>> ReportRows(const Session& s, int tag, Period by);

}  // namespace brivo::cli
