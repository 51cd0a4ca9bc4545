// SPDX-License-Identifier: MIT
#include "cli/args.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "cli/commandtable.h"
#include "cli/dates.h"
#include "core/base/calendar.h"

namespace brivo::cli {

namespace {

// Turns the command line into a ParsedArgs. BuildCommandLine declares the global options and a
// subcommand per row of Commands() on a CLI11 app, and ParseArgs runs that app and sorts the end
// into run, help, version, usage or completion. DescribeCommandLine walks the same declarations
// without parsing anything. The option callbacks write through references into one CliOptions, so
// it has to live as long as the app that holds them. A value they refuse is thrown by Refuse and
// comes back from ParseArgs as usage text.
bool ParseDigits(std::string_view s, int& value) {
  if (s.empty()) return false;
  // from_chars would accept a leading minus, so the characters are checked first. What is left for
  // it to refuse is a number too large for an int, such as 99999999999.
  for (char c : s)
    if (c < '0' || c > '9') return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// Splits at the first two dashes. A third one lands in the day part and fails there: 2024-03-05-1
// gives the day \"05-1\". The parts may already be partly written when the result is false, so
// callers use them only on true.
bool ParseDateParts(std::string_view s, int& year, int& month, int& day) {
  const auto a = s.find('-');
  if (a == std::string_view::npos) return false;
  const auto b = s.find('-', a + 1);
  if (b == std::string_view::npos) return false;
  return ParseDigits(s.substr(0, a), year) && ParseDigits(s.substr(a + 1, b - a - 1), month) &&
         ParseDigits(s.substr(b + 1), day) && IsValidDate(year, month, day);
}

// The options every command takes, as the usage text lists them.
const char kGlobalUsage[] =
    "options, before or after the command:\n"
    "  --file PATH          the log file (default: the one the program last used)\n"
    "  --now WHEN           the clock for this run, YYYY-MM-DDTHH:MM, or the local time moved\n"
    "                       back: yesterday, -3d, -2w, -1m (default: the local time)\n"
    "  --set NAME=VALUE     one setting for this run, by its stored name (DayCount=0,\n"
    "                       WDay=, NextHeader=sp, ...); settings are never written\n"
    "  --format FORMAT      table (default), tsv, json, jsonl (a JSON object a line) or csv\n"
    "  --color WHEN         colour the table rows: auto (on a terminal), always, never\n"
    "  --help, --version\n"
    "\n"
    "The log is --file, else $BRIVO_FILE, else the one the window last used (its settings'\n"
    "OpenFile), else Brivo.txt in the Documents folder. Dates may be YYYY-MM-DD or today,\n"
    "yesterday, -7d, -2w, -1m.\n";

const char kCommandFooter[] =
    "The options of every command (--file, --now, --set, --format, --color) may come\n"
    "before or after it: see brivo-cli --help.";

// Thrown from inside a CLI11 callback. ValidationError is a ParseError, so the last catch of
// ParseArgs receives it, and Reason passes its words on unchanged.
[[noreturn]] void Refuse(const std::string& why) { throw CLI::ValidationError(why); }

std::string Not(const std::string& v) { return ", not '" + v + "'"; }

// A value-taking option whose value is checked and stored by take once the line is read.
void GlobalOption(CLI::App& app, const std::string& name, const char* typeName, const char* help,
                  const std::function<void(const std::string&)>& take) {
  app.add_option_function<std::string>(name, take, help)->type_name(typeName);
}

void AddGlobalOptions(CLI::App& app, CliOptions& o) {
  GlobalOption(app, "--file", "PATH", "the log file", [&o](const std::string& v) {
    if (v.empty()) Refuse("--file needs a path");
    o.file = v;
  });
  GlobalOption(app, "--now", "WHEN", "the clock for this run", [&o](const std::string& v) {
    SystemTime t;
    // Both forms are cleared first, so that an accepted value leaves exactly one of now and
    // nowRelative set.
    o.now.reset();
    o.nowRelative.clear();
    if (ParseNowArg(v, t)) {
      o.now = t;
    } else if (ShiftedNow(v, SystemTime{}, t)) {
      o.nowRelative = v;
    } else {
      Refuse("--now takes YYYY-MM-DDTHH:MM, today, yesterday or -Nd, -Nw, -Nm" + Not(v));
    }
  });
  auto takeSets = [&o](const std::vector<std::string>& all) {
    for (const std::string& v : all) {
      // The first = splits the pair, so the value may hold more of them: A=b=c sets A to b=c. An
      // empty value is accepted (WDay=), an empty name is not.
      const auto eq = v.find('=');
      if (eq == std::string::npos || eq == 0) Refuse("--set takes NAME=VALUE" + Not(v));
      o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    }
  };
  // Each --set takes one word, so that a command's own word after it stays the command's.
  app.add_option_function<std::vector<std::string>>("--set", takeSets, "one setting for this run")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false)
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  GlobalOption(app, "--format", "FORMAT", "the output format", [&o](const std::string& v) {
    static const std::pair<const char*, Format> kFormats[] = {{"table", Format::Table},
                                                              {"tsv", Format::Tsv},
                                                              {"json", Format::Json},
                                                              {"csv", Format::Csv},
                                                              {"jsonl", Format::Jsonl}};
    // Lets PrepareImport tell an explicit --format table, which it refuses, from the default,
    // which it replaces by what the file's extension says.
    o.formatGiven = true;
    for (const auto& [name, format] : kFormats)
      if (v == name) return void(o.format = format);
    Refuse("--format takes table, tsv, json, jsonl or csv" + Not(v));
  });
  GlobalOption(app, "--color,--colour", "WHEN", "colour the table rows", [&o](const std::string& v) {
    static const std::pair<const char*, ColorMode> kModes[] = {
        {"auto", ColorMode::Auto}, {"always", ColorMode::Always}, {"never", ColorMode::Never}};
    for (const auto& [name, mode] : kModes)
      if (v == name) return void(o.color = mode);
    Refuse("--color takes auto, always or never" + Not(v));
  });
}

// A command's options on its CLI11 subcommand.
class SubcommandOptions : public CommandOptions {
 public:
  explicit SubcommandOptions(CLI::App& app) : app_(&app) {}

  // take returns an empty string when it has stored the value, else the words for what it wanted,
  // which are built into the message: --within with abc gives \"--within takes a whole number, not
  // 'abc'\".
  void Value(const char* name, const char* valueName, const char* help, Take take, bool repeat) override {
    const std::string option = name;
    auto check = [option, take](const std::string& v) {
      if (const std::string why = take(v); !why.empty()) Refuse(option + " takes " + why + Not(v));
    };
    if (!repeat) {
      app_->add_option_function<std::string>(option, check, help)->type_name(valueName);
      return;
    }
    // check runs on the values in their order on the line. The first refused one throws, with
    // those before it already stored. Limiting each occurrence to one word keeps \"add --tag car
    // Oil\" from taking Oil as a second tag.
    app_->add_option_function<std::vector<std::string>>(
            option,
            [check](const std::vector<std::string>& all) {
              for (const std::string& v : all) check(v);
            },
            help)
        ->type_name(valueName)
        ->allow_extra_args(false)
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }
  void Flag(const char* name, const char* help, std::function<void()> set) override {
    app_->add_flag_callback(name, std::move(set), help);
  }
  // Binds a positional word straight to into. A required word without an alternative is left to
  // CLI11, whose RequiredError ParseArgs rewords. With unless, CLI11 cannot know that the named
  // option replaces the word, so a check of our own is queued.
  void Word(const char* name, const char* help, std::string& into, bool required,
            const char* unless) override {
    CLI::Option* word = app_->add_option(name, into, help)->type_name("");
    if (!required) return;
    // Shown as required in the help (and, without an alternative, in its usage line); the
    // parser's own error is put in our words below.
    word->description(std::string(help) + " (required)");
    if (!unless) {
      word->required();
      return;
    }
    // The names are copied into strings and the app is held by pointer, because the check runs
    // during the parse, after this object is gone. For add, giving --line satisfies it; with
    // neither present it says \"add needs a SUBJECT\".
    checks_.push_back([app = app_, word = std::string(name), unless = std::string(unless ? unless : "")] {
      if (app->count(word) == 0 && (unless.empty() || app->count(unless) == 0))
        Refuse(app->get_name() + " needs a " + word);
    });
  }
  void OneOf(std::vector<std::string> names) override {
    checks_.push_back([app = app_, names] {
      // The list is built along with the count, for the message: three names read \"--subject,
      // --tag and --untagged\", with the last joined by \"and\" and the others by commas.
      std::size_t given = 0;
      std::string list;
      for (std::size_t i = 0; i < names.size(); ++i) {
        given += app->count(names[i]);
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
      }
      if (given > 1) Refuse("give only one of " + list);
    });
  }
  // The checks run once the whole line has been read.
  void Install() {
    // The callback gets its own copy of the checks, since this object is a local of
    // BuildCommandLine and dies before the parse. A check queued after Install would not be in
    // that copy, so Install comes after the row's addOptions.
    app_->callback([checks = checks_] {
      for (const auto& check : checks) check();
    });
  }

 private:
  CLI::App* app_;
  std::vector<std::function<void()>> checks_;
};

// The reason of a parse error in the words of the hand-made messages: CLI11 says
// "--within: 1 required DAYS missing" where a value is missing.
std::string Reason(const CLI::ParseError& e) {
  std::string what = e.what();
  // Only a mismatch that ends in \" missing\" is reworded, here to \"option --within needs a
  // value\". Any other message, those of Refuse included, is returned as it came.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
    const auto colon = what.find(": ");
    if (colon != std::string::npos && what.ends_with(" missing"))
      return "option " + what.substr(0, colon) + " needs a value";
  }
  return what;
}

// The first word nobody took, and what it is taken for.
std::string Unexpected(const std::vector<std::string>& left, bool haveCommand) {
  for (const std::string& word : left) {
    // The separator itself can be among the words left over; it is no mistake of the user's, so
    // the search goes on to the word behind it.
    if (word == "--") continue;
    // A lone - is a plain word (it stands for stdin elsewhere), so only something longer that
    // starts with a dash is called an option.
    if (word.size() > 1 && word[0] == '-') return "unknown option '" + word + "'";
    return (haveCommand ? "unexpected argument '" : "unknown command '") + word + "'";
  }
  return {};
}

// The words for CLI11, last first as it takes them. CLI11 reads "--file=" as --file
// taking the next word; here it is --file with an empty value, as the user wrote.
std::vector<std::string> Words(int argc, const char* const* argv) {
  std::vector<std::string> words;
  for (int i = argc - 1; i >= 1; --i) {
    const std::string_view word = argv[i];
    const auto eq = word.find('=');
    // The first = must also be the last character: --file= is split, but --set=WDay= is not, as
    // its first = comes earlier. Words after a bare -- are left whole, which the search through
    // the words before this one checks.
    if (word.starts_with("--") && eq != std::string_view::npos && eq + 1 == word.size() &&
        std::find(argv + 1, argv + i, std::string_view("--")) == argv + i) {
      // The list runs backwards, so the empty value goes in before its option; CLI11 then meets
      // --file first and the empty word next.
      words.emplace_back();
      words.emplace_back(word.substr(0, eq));
    } else {
      words.emplace_back(word);
    }
  }
  return words;
}

}  // namespace

std::string UsageText() {
  std::string text =
      "usage: brivo-cli [--file PATH] [--now YYYY-MM-DDTHH:MM] [--set NAME=VALUE]...\n"
      "                 [--format table|tsv|json|jsonl|csv] [--color auto|always|never] COMMAND [ARGS]\n"
      "\n"
      "commands:\n";
  for (const CommandRow& c : Commands()) {
    if (c.hidden) continue;
    std::string line = "  " + std::string(c.synopsis);
    // Summaries start at column 23. \"  list\" has 6 characters and gets 17 spaces; a line of 22
    // still gets one, and from 23 on the summary moves to a line of its own.
    if (line.size() < 23)
      line.append(23 - line.size(), ' ');
    else
      line += "\n" + std::string(23, ' ');  // a long synopsis: its summary on the next line
    text += line + c.summary + "\n";
  }
  text += "\n";
  text += kGlobalUsage;
  text += "\n'brivo-cli COMMAND --help' shows the command's own options.\n";
  return text;
}

bool ParseInt(const std::string& text, int& value) {
  std::string_view s = text;
  // from_chars takes no plus sign, so one is dropped first: +5 reads as 5, and a lone + leaves
  // nothing and is refused.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || (s[0] == '-' && s.size() == 1)) return false;
  for (std::size_t k = s[0] == '-' ? 1 : 0; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  // from_chars handles the minus and the range: 2147483647 passes, while 2147483648 is out of
  // range and leaves value as it was.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool ParseNowArg(const std::string& text, SystemTime& now) {
  const auto t = text.find('T');
  if (t == std::string::npos) return false;
  int y = 0, m = 0, d = 0, hh = 0, mm = 0;
  const std::string_view s = text;
  const std::string_view clock = s.substr(t + 1);
  // The clock must be exactly five characters with the colon in the middle, so 7:30 and 07:30:00
  // are refused. now is written only after all checks have passed; a failed call leaves it alone.
  if (!ParseDateParts(s.substr(0, t), y, m, d) || clock.size() != 5 || clock[2] != ':' ||
      !ParseDigits(clock.substr(0, 2), hh) || !ParseDigits(clock.substr(3), mm) || IsBadTime(hh, mm))
    return false;
  now = SystemTime{};
  now.year = static_cast<std::uint16_t>(y);
  now.month = static_cast<std::uint16_t>(m);
  now.day = static_cast<std::uint16_t>(d);
  now.dayOfWeek = static_cast<std::uint16_t>(WeekdayOf(DayNumberOfKey(MakeDateKey(y, m, d))));
  now.hour = static_cast<std::uint16_t>(hh);
  now.minute = static_cast<std::uint16_t>(mm);
  return true;
}

namespace {

// The whole command line on app, read into o and version; each command's subcommand with
// its row.
std::vector<std::pair<const CLI::App*, const CommandRow*>> BuildCommandLine(CLI::App& app, CliOptions& o,
                                                                            bool& version) {
  // As before the parser was a library's: the last of a repeated option counts, and a
  // word nobody takes is reported below in the program's own words.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // CLI11 copies the option defaults, this setting and the help flag into a subcommand when it is
  // added, so they have to be set before the loop below.
  app.allow_extras();
  // One command: after it, a word that names another is that command's argument (tag next).
  app.require_subcommand(0, 1);
  app.set_help_flag("-h,--help", "show this help");
  app.add_flag("--version", version, "show the version");
  AddGlobalOptions(app, o);
  std::vector<std::pair<const CLI::App*, const CommandRow*>> commands;
  for (const CommandRow& row : Commands()) {
    CLI::App* c = app.add_subcommand(row.name, row.summary);
    if (row.hidden) c->group("");
    // Hands an option the subcommand does not know to the app above it; that is what lets --file
    // and the other global options follow the command.
    c->fallthrough();
    c->footer(kCommandFooter);
    SubcommandOptions options(*c);
    if (row.addOptions) row.addOptions(options, o);
    options.Install();
    commands.emplace_back(c, &row);
  }
  return commands;
}

OptionForm FormOf(const CLI::Option& option) {
  OptionForm form;
  form.names = option.get_lnames();
  for (std::string& name : form.names) name.insert(0, "--");
  // Flags expect no items, so their valueName stays empty, which is how a reader of the form tells
  // them from options that take a value.
  if (option.get_items_expected_max() > 0) form.valueName = option.get_type_name();
  form.help = option.get_description();
  form.repeats = option.get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll;
  return form;
}

}  // namespace

// Nothing is parsed here: o and version only give the callbacks something to refer to and keep
// their defaults. They are declared before app so that they outlive it.
CommandLineForm DescribeCommandLine() {
  CliOptions o;
  bool version = false;
  CLI::App app{"", "brivo-cli"};
  const auto commands = BuildCommandLine(app, o, version);
  CommandLineForm form;
  for (const CLI::Option* option : app.get_options())
    if (option->nonpositional()) form.global.push_back(FormOf(*option));
  for (const auto& [c, row] : commands) {
    CommandForm command;
    command.name = row->name;
    command.summary = row->summary;
    command.hidden = row->hidden;
    for (const CLI::Option* option : c->get_options()) {
      // The help flag is inherited by each subcommand and already stands among the global options,
      // so it is not listed again for the command.
      if (option == c->get_help_ptr()) continue;
      if (option->nonpositional()) {
        command.options.push_back(FormOf(*option));
      } else {
        OptionForm word;
        word.valueName = option->get_name();
        word.help = option->get_description();
        command.words.push_back(word);
      }
    }
    form.commands.push_back(std::move(command));
  }
  return form;
}

ParsedArgs ParseArgs(int argc, const char* const* argv) {
  ParsedArgs out;
  CliOptions& o = out.options;
  CLI::App app{"", "brivo-cli"};
  bool version = false;
  const auto commands = BuildCommandLine(app, o, version);

  // A usage error in a command shows that command's form; elsewhere the whole usage.
  auto usage = [&](const std::string& why) {
    out.outcome = ParsedArgs::Outcome::Usage;
    out.text = "brivo-cli: " + why + "\n";
    // CLI11 knows the chosen subcommand even when the parse failed later on the line, so an error
    // in a command's options can name that command's synopsis. Without a command, in stays null
    // and the whole usage is shown.
    const CommandRow* in = nullptr;
    for (const auto& [c, row] : commands)
      if (!app.get_subcommands().empty() && c == app.get_subcommands().front()) in = row;
    if (in == nullptr) {
      out.text += UsageText();
    } else {
      out.text += "usage: brivo-cli [OPTIONS] " + std::string(in->synopsis) + "\n'brivo-cli " + in->name +
                  " --help' shows the command's options, 'brivo-cli --help' every command.\n";
    }
    return out;
  };
  try {
    app.parse(Words(argc, argv));
  } catch (const CLI::CallForHelp&) {
    out.outcome = ParsedArgs::Outcome::Help;
    // With a subcommand chosen, app.help() returns that subcommand's help, so \"due --help\" lists
    // the options of due.
    out.text = app.get_subcommands().empty() ? UsageText() : app.help();
    return out;
  } catch (const CLI::RequiredError& e) {
    const std::vector<CLI::App*> in = app.get_subcommands();
    std::string what = e.what();
    // Turns \"NAME is required\" into \"tag needs a NAME\"; 12 is the length of \" is required\".
    // RequiredError is itself a ParseError, so its catch has to stand before the general one.
    if (!in.empty() && what.ends_with(" is required"))
      return usage(in.front()->get_name() + " needs a " + what.substr(0, what.size() - 12));
    return usage(what);
  } catch (const CLI::ParseError& e) {
    return usage(Reason(e));
  }
  // Tested before leftovers and the missing command, so --version works alone.
  if (version) {
    out.outcome = ParsedArgs::Outcome::Version;
    return out;
  }
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  // An unknown word is told before a missing command: \"brivo-cli foo\" answers \"unknown command
  // 'foo'\", not \"no command given\".
  if (const std::string why = Unexpected(app.remaining(true), !chosen.empty()); !why.empty())
    return usage(why);
  if (chosen.empty()) return usage("no command given");
  for (const auto& [c, row] : commands)
    if (c == chosen.front()) o.command = row;
  // _completion and help are answered here because their rows have no run function; they must not
  // reach the Run outcome below.
  if (std::string_view(o.command->name) == "_completion") {
    if (o.shell != "bash" && o.shell != "zsh" && o.shell != "fish")
      return usage("_completion takes bash, zsh or fish, not '" + o.shell + "'");
    out.outcome = ParsedArgs::Outcome::Completion;
    return out;
  }
  if (std::string_view(o.command->name) == "help") {
    out.outcome = ParsedArgs::Outcome::Help;
    if (o.helpTopic.empty()) {
      out.text = UsageText();
      return out;
    }
    for (const auto& [c, row] : commands)
      if (row->name == o.helpTopic && !row->hidden) {
        out.text = c->help("brivo-cli");
        return out;
      }
    out.outcome = ParsedArgs::Outcome::Usage;
    out.text = "brivo-cli: help: unknown command '" + o.helpTopic + "'\n" + UsageText();
    return out;
  }
  out.outcome = ParsedArgs::Outcome::Run;
  return out;
}

}  // namespace brivo::cli
