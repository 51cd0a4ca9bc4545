// The command line of brivo-cli: global options anywhere, one command, its own options.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/services.h"
#include "core/rules/matching.h"

namespace brivo::cli {

struct CommandRow;

enum class Format { Table, Tsv, Json, Csv };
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
  std::optional<int> minNumber;
  std::optional<int> maxNumber;
  bool nonzero = false;
};

struct CliOptions {
  std::optional<std::string> file;
  std::optional<SystemTime> now;
  std::vector<std::pair<std::string, std::string>> sets;  // NAME, VALUE in command-line order
  Format format = Format::Table;
  ColorMode color = ColorMode::Auto;
  const CommandRow* command = nullptr;
  int dueWithin = 0;
  std::string tagName;  // tag NAME, chart TAG, stats [TAG]
  FilterArgs filter;
  std::string line;        // add LINE
  std::string backupText;  // restore N
  bool dryRun = false;     // sync-merge --dry-run
};

struct ParsedArgs {
  enum class Outcome { Run, Help, Version, Usage };
  Outcome outcome = Outcome::Usage;
  std::string text;  // the help text (Help), or the one-line reason and the usage (Usage)
  CliOptions options;
};

// Reads argv[1..argc-1] against the commands of Commands(). Fails, with a one-line reason,
// on an unknown command or option, a missing or extra argument, or a value that is not of
// the option's form; `--help` after a command asks for that command's help.
ParsedArgs ParseArgs(int argc, const char* const* argv);

// The usage text of the whole program, ending in a newline.
std::string UsageText();

// Returns true iff text is a decimal 32-bit integer (optional sign, digits only).
bool ParseInt(const std::string& text, int& value);
// Returns true iff text is YYYY-MM-DD naming a valid date; day is then its DayNumber.
bool ParseDayArg(const std::string& text, int& day);
// Returns true iff text is YYYY-MM-DDTHH:MM naming a valid date and time of day.
bool ParseNowArg(const std::string& text, SystemTime& now);

}  // namespace brivo::cli
