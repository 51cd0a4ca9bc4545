// SPDX-License-Identifier: MIT
// The command line of brivo-cli: global options anywhere, one command, its own options.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/platform.h"
#include "core/rules/matching.h"

namespace brivo::cli {

struct CommandRow;
struct ImportRows;

enum class Format { Table, Tsv, Json, Csv, Jsonl };
enum class ColorMode { Auto, Always, Never };

// What `filter` tests besides dates and numbers.
enum class FilterTest { Subject, Tag, Untagged };

struct FilterArgs {
  FilterTest test = FilterTest::Subject;
  std::string text;  // the subject text or the tag name
  bool negate = false;
  bool matchCase = false;
  int afterDay = kNoDay;   // DayNumber, exclusive
  int beforeDay = kNoDay;  // DayNumber, exclusive
  std::string afterText;   // as given: a relative date waits for the clock
  std::string beforeText;
  std::optional<int> minNumber;
  std::optional<int> maxNumber;
  bool nonzero = false;
};

// add SUBJECT [--tag T]... [--num N] [--date D] [--time T], or add --line LINE.
struct AddArgs {
  std::string word;  // SUBJECT, a TAB-separated LINE (add -- LINE), or "-" for lines on stdin
  std::optional<std::string> line;
  std::vector<std::string> tags;
  std::optional<std::string> number;
  std::optional<std::string> date;
  std::optional<std::string> time;
  bool lenient =
      false;  // the window's paste rule: what does not read as it is written is read as Paste reads it
};

// import [FILE|-] and its options.
struct ImportArgs {
  std::string source;                                    // a file, or "-" (stdin); empty: stdin
  std::vector<std::pair<std::string, std::string>> map;  // field=Column
  std::string dateFormat;                                // empty (ISO), DD.MM.YYYY or MM/DD/YYYY
  bool dryRun = false;
  bool skipBad = false;
};

enum class Period { Week, Month, Year };

struct CliOptions {
  std::optional<std::string> file;
  std::optional<SystemTime> now;
  std::string nowRelative;  // --now today, yesterday, -3d, ...: the clock moved, once it is read
  bool formatGiven = false;
  std::vector<std::pair<std::string, std::string>> sets;  // NAME, VALUE in command-line order
  Format format = Format::Table;
  ColorMode color = ColorMode::Auto;
  const CommandRow* command = nullptr;
  std::optional<int> dueWithin;  // due --within; else 0, or the NotifyWithin setting with --notify
  bool notify = false;           // due --notify
  std::string tagName;           // tag NAME, chart TAG, stats [TAG]
  FilterArgs filter;
  AddArgs add;
  ImportArgs import;
  Period period = Period::Month;     // report --by
  std::string helpTopic;             // help [COMMAND]
  std::string shell;                 // _completion SHELL
  std::shared_ptr<ImportRows> rows;  // add - and import: the lines to add, read before the log
  std::string logPath;               // the log the command works on, as known before it is read
  std::optional<int> alarmMinute;    // ics --alarm HH:MM, minutes after midnight
  std::string output;                // ics --output FILE; empty: stdout
  std::string backupText;            // restore N
  bool dryRun = false;               // sync-merge --dry-run
};

struct ParsedArgs {
  enum class Outcome { Run, Help, Version, Usage, Completion };
  Outcome outcome = Outcome::Usage;
  std::string text;  // the help text (Help), or the one-line reason and the usage (Usage)
  // Completion: options.shell, one of those CompletionScript writes.
  CliOptions options;
};

// Reads argv[1..argc-1] against the commands of Commands(). Fails, with a one-line reason,
// on an unknown command or option, a missing or extra argument, or a value that is not of
// the option's form; `--help` after a command asks for that command's help.
ParsedArgs ParseArgs(int argc, const char* const* argv);

// The usage text of the whole program, ending in a newline.
std::string UsageText();

// The command line as the shells' completions see it, from the declarations the parser reads.
struct OptionForm {
  std::vector<std::string> names;  // "--color", "--colour"; empty for a command's word
  std::string valueName;           // "WHEN", or a word's name; empty for a flag
  std::string help;
  bool repeats = false;  // each time it is given counts
};
struct CommandForm {
  std::string name, summary;
  std::vector<OptionForm> options;
  std::vector<OptionForm> words;  // in their order on the line
  bool hidden = false;
};
struct CommandLineForm {
  std::vector<OptionForm> global;  // every command takes them, before or after it
  std::vector<CommandForm> commands;
};
CommandLineForm DescribeCommandLine();

// Returns true iff text is a decimal 32-bit integer (optional sign, digits only).
bool ParseInt(const std::string& text, int& value);
// Returns true iff text is YYYY-MM-DDTHH:MM naming a valid date and time of day.
bool ParseNowArg(const std::string& text, SystemTime& now);

}  // namespace brivo::cli
