#include "cli/args.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/calendar.h"

namespace brivo::cli {

namespace {

const char kUsage[] =
    "usage: brivo-cli [--file PATH] [--now YYYY-MM-DDTHH:MM] [--set NAME=VALUE]...\n"
    "                 [--format table|tsv] [--color auto|always|never] COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  list                 all entries, as the main list shows them after start-up\n"
    "  next                 the Next view\n"
    "  due [--within DAYS]  the tags of the Next view due on or before today + DAYS\n"
    "                       (default 0): what is due or overdue\n"
    "  tag NAME             the entries that carry tag NAME\n"
    "  filter [--subject TEXT | --tag NAME | --untagged] [--not] [--match-case]\n"
    "         [--after YYYY-MM-DD] [--before YYYY-MM-DD] [--min N] [--max N] [--nonzero]\n"
    "                       the entries that pass the filter (date bounds exclusive,\n"
    "                       letter case ignored unless --match-case)\n"
    "  add LINE             add one entry from a TAB-separated line (date, subject,\n"
    "                       number, tags...) and save the log\n"
    "  stats [TAG]          per tag (or for TAG): entries, first and last date, mean,\n"
    "                       median and quartiles of the intervals, the next date and the\n"
    "                       window it usually falls in, total and mean of the numbers\n"
    "  chart TAG            the intervals of TAG as bars, as wide as the terminal\n"
    "\n"
    "options:\n"
    "  --file PATH          the log file (default: the one the program last used)\n"
    "  --now WHEN           the clock for this run (default: the local time)\n"
    "  --set NAME=VALUE     one setting for this run, by its stored name (DayCount=0,\n"
    "                       WDay=, NextHeader=sp, ...); settings are never written\n"
    "  --format FORMAT      table (default) or tsv\n"
    "  --color WHEN         colour the table rows: auto (on a terminal), always, never\n"
    "  --help, --version\n";

bool ParseDigits(std::string_view s, int& value) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool ParseDateParts(std::string_view s, int& year, int& month, int& day) {
  const auto a = s.find('-');
  if (a == std::string_view::npos) return false;
  const auto b = s.find('-', a + 1);
  if (b == std::string_view::npos) return false;
  return ParseDigits(s.substr(0, a), year) && ParseDigits(s.substr(a + 1, b - a - 1), month) &&
         ParseDigits(s.substr(b + 1), day) && !IsBadDate(year, month, day);
}

struct Reader {
  int argc;
  const char* const* argv;
  int i = 1;
  std::string error;

  bool AtEnd() const { return i >= argc; }
  std::string_view Peek() const { return argv[i]; }
  // The value of option `name`: the text after '=' in "--name=value", else the next word.
  bool Value(std::string_view arg, std::string_view name, std::string& value) {
    if (arg.size() > name.size() && arg[name.size()] == '=') {
      value = std::string(arg.substr(name.size() + 1));
      return true;
    }
    if (i + 1 >= argc) {
      error = "option " + std::string(name) + " needs a value";
      return false;
    }
    value = argv[++i];
    return true;
  }
};

// True when arg is the option `name`, alone or as "name=value".
bool Is(std::string_view arg, std::string_view name) {
  return arg.substr(0, name.size()) == name && (arg.size() == name.size() || arg[name.size()] == '=');
}

// Handles one global option at r.i. Returns 1 when taken, 0 when arg is not global, -1 on error.
int GlobalOption(Reader& r, std::string_view arg, CliOptions& o) {
  std::string v;
  if (Is(arg, "--file")) {
    if (!r.Value(arg, "--file", v)) return -1;
    if (v.empty()) {
      r.error = "--file needs a path";
      return -1;
    }
    o.file = v;
  } else if (Is(arg, "--now")) {
    if (!r.Value(arg, "--now", v)) return -1;
    SystemTime t;
    if (!ParseNowArg(v, t)) {
      r.error = "--now takes YYYY-MM-DDTHH:MM, not '" + v + "'";
      return -1;
    }
    o.now = t;
  } else if (Is(arg, "--set")) {
    if (!r.Value(arg, "--set", v)) return -1;
    const auto eq = v.find('=');
    if (eq == std::string::npos || eq == 0) {
      r.error = "--set takes NAME=VALUE, not '" + v + "'";
      return -1;
    }
    o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
  } else if (Is(arg, "--format")) {
    if (!r.Value(arg, "--format", v)) return -1;
    if (v == "table") {
      o.format = Format::Table;
    } else if (v == "tsv") {
      o.format = Format::Tsv;
    } else {
      r.error = "--format takes table or tsv, not '" + v + "'";
      return -1;
    }
  } else if (Is(arg, "--color") || Is(arg, "--colour")) {
    if (!r.Value(arg, arg.substr(0, arg.find('=')), v)) return -1;
    if (v == "auto") {
      o.color = ColorMode::Auto;
    } else if (v == "always") {
      o.color = ColorMode::Always;
    } else if (v == "never") {
      o.color = ColorMode::Never;
    } else {
      r.error = "--color takes auto, always or never, not '" + v + "'";
      return -1;
    }
  } else {
    return 0;
  }
  return 1;
}

// Handles one option of the command at r.i. Returns false with r.error set when it is not one.
bool CommandOption(Reader& r, std::string_view arg, CliOptions& o) {
  std::string v;
  FilterArgs& f = o.filter;
  auto setTest = [&](FilterTest t, std::string text) {
    if (f.testGiven) {
      r.error = "give only one of --subject, --tag and --untagged";
      return false;
    }
    f.testGiven = true;
    f.test = t;
    f.text = std::move(text);
    return true;
  };
  auto intValue = [&](std::string_view name, int& out) {
    if (!r.Value(arg, name, v)) return false;
    if (!ParseInt(v, out)) {
      r.error = std::string(name) + " takes a whole number, not '" + v + "'";
      return false;
    }
    return true;
  };
  auto dayValue = [&](std::string_view name, int& out) {
    if (!r.Value(arg, name, v)) return false;
    if (!ParseDayArg(v, out)) {
      r.error = std::string(name) + " takes a date YYYY-MM-DD, not '" + v + "'";
      return false;
    }
    return true;
  };
  if (o.command == Command::Due && Is(arg, "--within")) return intValue("--within", o.dueWithin);
  if (o.command == Command::Filter) {
    int n = 0;
    if (Is(arg, "--subject")) return r.Value(arg, "--subject", v) && setTest(FilterTest::Subject, v);
    if (Is(arg, "--tag")) return r.Value(arg, "--tag", v) && setTest(FilterTest::Tag, v);
    if (arg == "--untagged") return setTest(FilterTest::Untagged, "");
    for (auto [flag, field] : {std::pair{"--not", &f.negate}, std::pair{"--match-case", &f.matchCase},
                               std::pair{"--nonzero", &f.nonzero}})
      if (arg == flag) {
        *field = true;
        return true;
      }
    if (Is(arg, "--after")) return dayValue("--after", f.afterDay);
    if (Is(arg, "--before")) return dayValue("--before", f.beforeDay);
    if (Is(arg, "--min") || Is(arg, "--max")) {
      const bool min = Is(arg, "--min");
      if (!intValue(min ? "--min" : "--max", n)) return false;
      (min ? f.minNumber : f.maxNumber) = n;
      return true;
    }
  }
  r.error = "unknown option '" + std::string(arg) + "'";
  return false;
}

bool CommandOf(std::string_view word, Command& c) {
  static const std::pair<const char*, Command> kCommands[] = {
      {"list", Command::List},   {"next", Command::Next},     {"due", Command::Due},
      {"tag", Command::Tag},     {"filter", Command::Filter}, {"add", Command::Add},
      {"stats", Command::Stats}, {"chart", Command::Chart},
  };
  for (const auto& [name, command] : kCommands)
    if (word == name) {
      c = command;
      return true;
    }
  return false;
}

}  // namespace

const char* UsageText() { return kUsage; }

bool ParseInt(const std::string& text, int& value) {
  std::string_view s = text;
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || (s[0] == '-' && s.size() == 1)) return false;
  for (std::size_t k = s[0] == '-' ? 1 : 0; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool ParseDayArg(const std::string& text, int& day) {
  int y = 0, m = 0, d = 0;
  if (!ParseDateParts(text, y, m, d)) return false;
  day = DayNumberOfKey(MakeDateKey(y, m, d));
  return true;
}

bool ParseNowArg(const std::string& text, SystemTime& now) {
  const auto t = text.find('T');
  if (t == std::string::npos) return false;
  int y = 0, m = 0, d = 0, hh = 0, mm = 0;
  const std::string_view s = text;
  const std::string_view clock = s.substr(t + 1);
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

ParsedArgs ParseArgs(int argc, const char* const* argv) {
  ParsedArgs out;
  CliOptions& o = out.options;
  Reader r{argc, argv, 1, {}};
  bool haveCommand = false;
  bool onlyWords = false;  // after "--"
  std::vector<std::string> words;
  auto fail = [&](std::string why) {
    out.ok = false;
    out.error = std::move(why);
    return out;
  };

  for (; !r.AtEnd(); ++r.i) {
    const std::string_view arg = r.Peek();
    if (!onlyWords && arg == "--") {
      onlyWords = true;
      continue;
    }
    if (!onlyWords && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--help" || arg == "-h") {
        o.command = Command::Help;
        out.ok = true;
        return out;
      }
      if (arg == "--version") {
        o.command = Command::Version;
        out.ok = true;
        return out;
      }
      const int g = GlobalOption(r, arg, o);
      if (g < 0) return fail(r.error);
      if (g > 0) continue;
      if (!haveCommand) return fail("unknown option '" + std::string(arg) + "'");
      if (!CommandOption(r, arg, o)) return fail(r.error);
      continue;
    }
    if (!haveCommand) {
      if (!CommandOf(arg, o.command)) return fail("unknown command '" + std::string(arg) + "'");
      haveCommand = true;
      continue;
    }
    words.emplace_back(arg);
  }

  if (!haveCommand) return fail("no command given");
  if (o.command == Command::Stats || o.command == Command::Chart) {
    if (words.empty() && o.command == Command::Chart) return fail("chart needs a TAG");
    if (words.size() > 1) return fail("unexpected argument '" + words[1] + "'");
    if (!words.empty()) o.tagName = words[0];
    out.ok = true;
    return out;
  }
  const std::size_t wanted = (o.command == Command::Tag || o.command == Command::Add) ? 1 : 0;
  if (words.size() < wanted) return fail(o.command == Command::Tag ? "tag needs a NAME" : "add needs a LINE");
  if (words.size() > wanted) return fail("unexpected argument '" + words[wanted] + "'");
  if (o.command == Command::Tag) o.tagName = words[0];
  if (o.command == Command::Add) o.line = words[0];
  out.ok = true;
  return out;
}

}  // namespace brivo::cli
