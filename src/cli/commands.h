// SPDX-License-Identifier: MIT
// The commands of brivo-cli: one table that the parser, the usage text and the run read.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/commandtable.h"
#include "cli/failure.h"
#include "cli/output.h"
#include "core/rules/headertext.h"
#include "core/rules/matching.h"

namespace brivo {
struct Result;
struct Session;
}  // namespace brivo

namespace brivo::cli {

// add without loading the log, when appending the entry's line is what loading, sorting and
// saving would write: s holds the settings and the held writers' lock, no log yet. The exit
// status, or none when the command must run on the loaded log as usual.
std::optional<int> QuickAddCommand(Session& s, const CliOptions& o);

// The tag `name` names: the tag of that name, else the one whose name differs from it only
// in letter case; 0, with why, when there is none or more than one.
int FindTag(const Session& s, const std::string& name, std::string& why);

// What a filter's options ask for.
enum class FilterAsked { Nothing, Criteria, Refused };
// The criteria of the filter options (dates resolved against s.Today, the tag found by
// FindTag); Refused with why when a tag or a date is not there.
FilterAsked CriteriaOf(const Session& s, const FilterArgs& f, FilterCriteria& c, std::string& why);

// Puts lines of the log's own form into the log and saves it once (onto the file's newest
// version when another program changed it). dedupe: a line the log already holds is left
// out, each once. dryRun: prints the lines that would be added instead.
int AddLogLines(Session& s, ImportRows& rows, bool dedupe, bool dryRun = false);

// Every row of the current view, the end row included.
RowList AllRows(const Session& s);
// The width a table must fit: the terminal's, else $COLUMNS; 0 for no limit.
int TableColumns();
// True when stdout is a terminal that understands ANSI colours; columns its width, or 0.
bool ColourTerminal(int& columns);
// Prints the rows of the current view in the asked format. Returns false iff writing failed.
bool Print(const Session& s, const CliOptions& o, const HeaderTexts& header, const RowList& rows);
// Print, or kBadInput with a word on stderr when the output could not be written.
int PrintOrFail(const Session& s, const CliOptions& o, const HeaderTexts& header, const RowList& rows);

}  // namespace brivo::cli
