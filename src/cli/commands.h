// SPDX-License-Identifier: MIT
// The commands of brivo-cli: one table that the parser, the usage text and the run read.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/output.h"
#include "core/rules/headertext.h"
#include "core/rules/matching.h"

namespace brivo {
struct Result;
struct Session;
}  // namespace brivo

namespace brivo::cli {

// Exit statuses.
inline constexpr int kDone = 0;
inline constexpr int kBadInput = 1;
inline constexpr int kUsage = 2;

// What a command declares of its own options and arguments, for the parser to read into the
// options record (args.cpp puts it on CLI11, whose headers no command then needs).
class CommandOptions {
 public:
  // Checks and stores one value; returns why the value is not of its form ("a whole
  // number"), or an empty string.
  using Take = std::function<std::string(const std::string& value)>;

  virtual ~CommandOptions() = default;
  // An option that takes one word: "--within", "DAYS". A bad value is a usage error.
  // repeat: each time it is given counts (else the last one).
  virtual void Value(const char* name, const char* valueName, const char* help, Take take,
                     bool repeat = false) = 0;
  // An option without a value.
  virtual void Flag(const char* name, const char* help, std::function<void()> set) = 0;
  // The command's word ("NAME"); missing while required (and the option `unless` is not
  // given, when there is one), it is a usage error.
  virtual void Word(const char* name, const char* help, std::string& into, bool required = true,
                    const char* unless = nullptr) = 0;
  // Gives a usage error when more than one of these options is given.
  virtual void OneOf(std::vector<std::string> names) = 0;
};

struct CommandRow {
  const char* name;
  const char* synopsis;  // the usage line's form, "due [--within DAYS]"
  const char* summary;   // one line for the usage and the command's --help
  // Declares the command's own options and arguments, read into o; may be empty.
  void (*addOptions)(CommandOptions& command, CliOptions& o) = nullptr;
  // Runs the command on the loaded log, sorted by date; returns the exit status.
  int (*run)(Session& s, const CliOptions& o) = nullptr;
  // Takes the writers' lock before the load and starts a log that does not exist yet; merges
  // the log's sync conflict copies first unless the command does that itself.
  bool writesLog = false;
  // Runs before the log is read or locked: reads and checks the command's input, so that
  // a refused input leaves nothing on disk. Returns kDone to go on, or the exit status.
  int (*prepare)(CliOptions& o) = nullptr;
  bool hidden = false;        // left out of the usage and the help (completion's own commands)
  bool mergesItself = false;  // sync-merge: merges the conflict copies itself
};

// add without loading the log, when appending the entry's line is what loading, sorting and
// saving would write: s holds the settings and the held writers' lock, no log yet. The exit
// status, or none when the command must run on the loaded log as usual.
std::optional<int> QuickAddCommand(Session& s, const CliOptions& o);

// Every command, in the order the usage lists them. A new command is one row here.
const std::vector<CommandRow>& Commands();

// Prints "brivo-cli: why" on stderr and returns kBadInput.
int Fail(const std::string& why);
// Says on stderr what a failed step reported.
void Report(const Result& r);
// The tag `name` names: the tag of that name, else the one whose name differs from it only
// in letter case; 0, with why, when there is none or more than one.
int FindTag(const Session& s, const std::string& name, std::string& why);

// What a filter's options ask for.
enum class FilterAsked { Nothing, Criteria, Refused };
// The criteria of the filter options (dates resolved against s.Today, the tag found by
// FindTag); Refused with why when a tag or a date is not there.
FilterAsked CriteriaOf(const Session& s, const FilterArgs& f, FilterCriteria& c, std::string& why);

// Reads the whole of path ("-": stdin) into bytes; false with why.
bool ReadInput(const std::string& path, std::string& bytes, std::string& why);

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
