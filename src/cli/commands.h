// The commands of brivo-cli: one table that the parser, the usage text and the run read.
#pragma once

#include <string>
#include <vector>

#include "cli/args.h"
#include "core/headertext.h"

namespace CLI {
class App;
}

namespace brivo {
struct Result;
struct Session;
}  // namespace brivo

namespace brivo::cli {

// Exit statuses.
inline constexpr int kDone = 0;
inline constexpr int kBadInput = 1;
inline constexpr int kUsage = 2;

struct CommandSpec {
  const char* name;
  const char* synopsis;  // the usage line's form, "due [--within DAYS]"
  const char* summary;   // one line for the usage and the command's --help
  // Declares the command's own options and arguments, read into o; may be empty.
  void (*addOptions)(CLI::App& command, CliOptions& o) = nullptr;
  // Runs the command on the loaded log, sorted by date; returns the exit status.
  int (*run)(Session& s, const CliOptions& o) = nullptr;
  // Takes the writers' lock before the load and starts a log that does not exist yet.
  bool writesLog = false;
};

// Every command, in the order the usage lists them. A new command is one row here.
const std::vector<CommandSpec>& Commands();

// Prints "brivo-cli: why" on stderr and returns kBadInput.
int Fail(const std::string& why);
// Says on stderr what a failed step reported.
void Report(const Result& r);
// Every row of the current view, the end row included.
std::vector<int> AllRows(const Session& s);
// Prints the rows of the current view in the asked format. Returns false iff writing failed.
bool Print(const Session& s, const CliOptions& o, const HeaderTexts& header, const std::vector<int>& rows);
// Print, or kBadInput with a word on stderr when the output could not be written.
int PrintOrFail(const Session& s, const CliOptions& o, const HeaderTexts& header,
                const std::vector<int>& rows);

}  // namespace brivo::cli
