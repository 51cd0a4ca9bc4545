// The commands of brivo-cli: one table that the parser, the usage text and the run read.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/output.h"
#include "core/rules/headertext.h"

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
  virtual void Value(const char* name, const char* valueName, const char* help, Take take) = 0;
  // An option without a value.
  virtual void Flag(const char* name, const char* help, std::function<void()> set) = 0;
  // The command's word ("NAME"); missing while required, it is a usage error.
  virtual void Word(const char* name, const char* help, std::string& into, bool required = true) = 0;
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
  // Takes the writers' lock before the load and starts a log that does not exist yet.
  bool writesLog = false;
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
// Every row of the current view, the end row included.
RowList AllRows(const Session& s);
// True when stdout is a terminal that understands ANSI colours; columns its width, or 0.
bool ColourTerminal(int& columns);
// Prints the rows of the current view in the asked format. Returns false iff writing failed.
bool Print(const Session& s, const CliOptions& o, const HeaderTexts& header, const RowList& rows);
// Print, or kBadInput with a word on stderr when the output could not be written.
int PrintOrFail(const Session& s, const CliOptions& o, const HeaderTexts& header, const RowList& rows);

}  // namespace brivo::cli
