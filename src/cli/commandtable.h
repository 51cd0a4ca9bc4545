// SPDX-License-Identifier: MIT
// The table of brivo-cli's commands as the parser reads it: each command's name, its
// options and its run (the commands themselves: cli/commands.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace brivo {
struct Session;
}  // namespace brivo

namespace brivo::cli {

struct CliOptions;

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

// Every command, in the order the usage lists them. A new command is one row here.
const std::vector<CommandRow>& Commands();

}  // namespace brivo::cli
