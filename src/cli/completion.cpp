// SPDX-License-Identifier: MIT
#include "cli/completion.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "cli/args.h"

namespace brivo::cli {

namespace {

// What completes a value: nothing, file names, the log's tag names, the command names, or
// fixed words.
enum class Values { None, Files, Tags, Commands, Words };

// One completion hint. A hint found in kHints views string literals, but HintOf's fallback for an
// unknown key views the caller's text, so its key is good only while that text lives.
struct ValueHint {
  std::string_view key;  // an option's name, or a command word's name
  Values values;
  std::string_view words = {};
};

// The values the parser takes, for the options and words whose values are known.
constexpr ValueHint kHints[] = {
    {"--file", Values::Files},
    {"--output", Values::Files},
    {"--format", Values::Words, "table tsv json jsonl csv"},
    {"--color", Values::Words, "auto always never"},
    {"--by", Values::Words, "week month year"},
    {"--date-format", Values::Words, "DD.MM.YYYY MM/DD/YYYY"},
    {"--after", Values::Words, "today yesterday"},
    {"--before", Values::Words, "today yesterday"},
    {"--now", Values::Words, "today yesterday"},
    {"--date", Values::Words, "today yesterday"},
    {"--tag", Values::Tags},
    {"NAME", Values::Tags},
    {"TAG", Values::Tags},
    {"FILE", Values::Files},
    {"COMMAND", Values::Commands},
};

// Exact, case-sensitive search in which the first matching row wins. A key that has no row is no
// error: it yields Values::None, which the generators read as "nothing to propose".
ValueHint HintOf(std::string_view key) {
  for (const ValueHint& h : kHints)
    if (h.key == key) return h;
  return {key, Values::None};
}

// An option's own names decide before its value's name does. So --file is matched by its name,
// while an option without a row of its own still completes file names if its value is called FILE.
ValueHint HintOf(const OptionForm& f) {
  for (const std::string& name : f.names)
    if (const ValueHint h = HintOf(name); h.values != Values::None) return h;
  return HintOf(f.valueName);
}

// The command line as the three generators walk it. shown and values hold pointers into form, so
// they are good only while this object lives, and a copy's pointers would still lead into the
// original. Each generator keeps one const local for its whole run.
struct Line {
  CommandLineForm form = DescribeCommandLine();
  std::vector<const CommandForm*> shown;  // the commands a user types
  std::string commandNames;               // theirs, space-separated
  std::vector<const OptionForm*> values;  // every option that takes a value, global ones first

  Line() {
    for (const CommandForm& c : form.commands)
      if (!c.hidden) {
        shown.push_back(&c);
        commandNames += (commandNames.empty() ? "" : " ") + c.name;
      }
    for (const OptionForm& f : form.global)
      if (!f.valueName.empty()) values.push_back(&f);
    // Hidden commands are not skipped here, unlike in shown, so their valued options are in the
    // list too. A name used by several commands appears once for each; Bash() drops the repeats.
    for (const CommandForm& c : form.commands)
      for (const OptionForm& f : c.options)
        if (!f.valueName.empty()) values.push_back(&f);
  }
};

// Text inside single quotes of a POSIX shell.
std::string Quoted(std::string_view text) {
  std::string out = "'";
  // Nothing can be escaped inside POSIX single quotes, so a quote closes the text, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Join(const std::vector<std::string>& words, std::string_view sep) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : std::string(sep)) + w;
  return out;
}

constexpr std::string_view kHeader =
    "# Written by `brivo-cli _completion %s` from brivo-cli's own command line: commands,\n"
    "# options, the values of those that take a word, and the tags of the log given by\n"
    "# --file on the line (from `brivo-cli _tags`).\n";

std::string Header(std::string_view shell) {
  std::string text(kHeader);
  // kHeader must keep its %s: without it find gives npos and replace throws.
  text.replace(text.find("%s"), 2, shell);
  return text;
}

// ---------------------------------------------------------------------------------------
// bash

std::string BashReply(const ValueHint& h, std::string_view word, const std::string& commands) {
  // Builds one shell statement that sets COMPREPLY. word is shell source such as $2 or $cur, put
  // in double quotes so that the shell expands it when completing, not now. None gives an empty
  // string, and the callers leave such hints out beforehand.
  switch (h.values) {
    case Values::Files: return "COMPREPLY=($(compgen -f -- \"" + std::string(word) + "\"))";
    case Values::Tags: return "_brivo_cli_tags \"" + std::string(word) + "\"";
    case Values::Commands:
      return "COMPREPLY=($(compgen -W \"" + commands + "\" -- \"" + std::string(word) + "\"))";
    case Values::Words:
      return "COMPREPLY=($(compgen -W \"" + std::string(h.words) + "\" -- \"" + std::string(word) + "\"))";
    case Values::None: break;
  }
  return {};
}

std::string Bash() {
  const Line l;
  std::string out = Header("bash");
  // The tags helper asks the program itself, passing on the last --file before the cursor, so the
  // tags come from the log the user is naming. IFS is only a newline there, which keeps a tag with
  // spaces in one piece. The text ends inside an open case, which the loop below fills with
  // branches.
  out += R"SH(
_brivo_cli_tags() {
  local i file=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --file) file=(--file "${COMP_WORDS[i + 1]}") ;;
      --file=*) file=(--file "${COMP_WORDS[i]#--file=}") ;;
    esac
  done
  local IFS=$'\n'
  COMPREPLY=($(compgen -W "$(brivo-cli "${file[@]}" _tags 2>/dev/null)" -- "$1"))
}

# The values of option $1 that start with $2.
_brivo_cli_value() {
  case $1 in
)SH";
  // Names that already have a branch. The shell takes the first branch that matches, and l.values
  // lists the global options first, so a global option's hint wins over a command's option of the
  // same name.
  std::vector<std::string> done;
  for (const OptionForm* f : l.values) {
    const ValueHint h = HintOf(*f);
    if (h.values == Values::None) continue;
    std::vector<std::string> names;
    for (const std::string& n : f->names)
      if (std::find(done.begin(), done.end(), n) == done.end()) names.push_back(n);
    // With every name already handled there is no pattern left, and a branch without a pattern
    // would be a syntax error in the script.
    if (names.empty()) continue;
    done.insert(done.end(), names.begin(), names.end());
    out += "    " + Join(names, " | ") + ") " + BashReply(h, "$2", l.commandNames) + " ;;\n";
  }
  // Status 1 tells _brivo_cli that the option has no known values. Its --option=value case then
  // goes on to the other rules instead of returning.
  out += "    *) return 1 ;;\n  esac\n}\n";

  // global is what is proposed: one name for each global option, those with a value first and the
  // flags after them. valued is what is recognised, so it holds every alias, since the user may
  // type any of them.
  std::vector<std::string> global, valued, flags;
  for (const OptionForm& f : l.form.global) (f.valueName.empty() ? flags : global).push_back(f.names.front());
  global.insert(global.end(), flags.begin(), flags.end());
  for (const OptionForm* f : l.values)
    for (const std::string& n : f->names)
      if (std::find(valued.begin(), valued.end(), n) == valued.end()) valued.push_back(n);
  // The checks run from the narrowest to the widest: a value after '=', a value after an option,
  // the command, then the command's options and first word. takes_value is joined with '|' to
  // serve as a regular expression. In "--format json due " the scan steps over json, so due
  // becomes the command and words stays 0.
  out += R"SH(
_brivo_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local global=")SH" +
         Join(global, " ") + R"SH("
  local takes_value=")SH" +
         Join(valued, "|") + R"SH("
  COMPREPLY=()
  # --format=<TAB>: one word, or three where bash breaks words at '='.
  if [[ $cur == --*=* ]]; then
    local option=${cur%%=*}
    if _brivo_cli_value "$option" "${cur#*=}"; then
      COMPREPLY=("${COMPREPLY[@]/#/$option=}")  # the word holds the option too
      return
    fi
  fi
  if [[ $cur == = || $prev == = ]]; then
    local option=${COMP_WORDS[COMP_CWORD - 1]} value=
    [[ $prev == = ]] && option=${COMP_WORDS[COMP_CWORD - 2]} value=$cur
    _brivo_cli_value "$option" "$value"
    return
  fi
  if [[ $prev =~ ^($takes_value)$ ]]; then
    _brivo_cli_value "$prev" "$cur"
    return
  fi

  # The command is the first word that is neither an option nor an option's value.
  local i command= words=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    local word=${COMP_WORDS[i]}
    if [[ $word == -* ]]; then
      [[ $word != *=* && $word =~ ^($takes_value)$ ]] && ((i++))
      continue
    fi
    if [[ -z $command ]]; then
      command=$word
    else
      ((words++))
    fi
  done

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "$global" -- "$cur"))
    else
      COMPREPLY=($(compgen -W ")SH" +
         l.commandNames + R"SH(" -- "$cur"))
    fi
    return
  fi
  local own=
  case $command in
)SH";
  // A command without options gets no branch, so own stays empty and only the global options are
  // proposed for it.
  for (const CommandForm* c : l.shown) {
    if (c->options.empty()) continue;
    std::vector<std::string> own;
    for (const OptionForm& f : c->options) own.push_back(f.names.front());
    out += "    " + c->name + ") own=\"" + Join(own, " ") + "\" ;;\n";
  }
  out += R"SH(  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$own $global" -- "$cur"))
  elif ((words == 0)); then
    case $command in
)SH";
  // Only the first word has branches, which is why the script tests words == 0 around this case. A
  // word without a hint proposes nothing.
  for (const CommandForm* c : l.shown)
    if (!c->words.empty())
      if (const ValueHint h = HintOf(c->words.front().valueName); h.values != Values::None)
        out += "      " + c->name + ") " + BashReply(h, "$cur", l.commandNames) + " ;;\n";
  out += R"SH(    esac
  fi
}

complete -F _brivo_cli brivo-cli
)SH";
  return out;
}

// ---------------------------------------------------------------------------------------
// zsh

// Text inside the brackets or message of an argument to _arguments: its own marks escaped.
std::string ZshText(std::string_view text) {
  // A bare ']' would end the help text and a bare ':' would start the next field of the argument.
  // For example a:b becomes a\:b.
  std::string out;
  for (const char c : text) {
    if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The last field of an _arguments specification: a function to call, or a list of fixed words in
// parentheses. None leaves the field empty, so the value is still declared but has no matches.
std::string ZshAction(const ValueHint& h, const std::string& commands) {
  switch (h.values) {
    case Values::Files: return "_files";
    case Values::Tags: return "_brivo_cli_tags";
    case Values::Commands: return "(" + commands + ")";
    case Values::Words: return "(" + std::string(h.words) + ")";
    case Values::None: break;
  }
  return {};
}

// The arguments to _arguments for one option, one for each of its names.
std::vector<std::string> ZshOptionArguments(const OptionForm& f, const std::string& commands) {
  std::vector<std::string> arguments;
  const bool alone = f.names.front() == "--help" || f.names.front() == "--version";
  for (const std::string& name : f.names) {
    // The prefix "(- *)" stops zsh from proposing anything else beside --help or --version, and it
    // takes precedence over "*", which lets an option be given again.
    std::string argument = alone ? "(- *)" : f.repeats ? "*" : "";
    argument += name;
    if (f.valueName.empty()) {
      argument += "[" + ZshText(f.help) + "]";
    } else {
      // The '=' after the name lets the value follow either in the same word or as the next one.
      // With a value called V, --format ends in ":V:(table tsv json jsonl csv)".
      argument += "=[" + ZshText(f.help) + "]:" + ZshText(f.valueName) + ":" + ZshAction(HintOf(f), commands);
    }
    // Shell quoting comes last, around the finished argument. Done earlier, ZshText would escape
    // the backslashes that Quoted puts in.
    arguments.push_back(Quoted(argument));
  }
  return arguments;
}

std::string Zsh() {
  const Line l;
  // zsh's completion system looks for #compdef on the first line, so it has to stand before the
  // header.
  std::string out = "#compdef brivo-cli\n" + Header("zsh");
  out += R"SH(
_brivo_cli_tags() {
  local file=() i
  for ((i = 2; i < CURRENT; i++)); do
    case ${words[i]} in
      --file) file=(--file "${words[i + 1]}") ;;
      --file=*) file=(--file "${words[i]#--file=}") ;;
    esac
  done
  local -a tags
  tags=("${(@f)$(brivo-cli "${file[@]}" _tags 2>/dev/null)}")
  compadd -a tags
}

_brivo-cli() {
  local -a global commands
  global=(
)SH";
  for (const OptionForm& f : l.form.global)
    for (const std::string& argument : ZshOptionArguments(f, l.commandNames)) out += "    " + argument + "\n";
  out += "  )\n  commands=(\n";
  for (const CommandForm* c : l.shown) out += "    " + Quoted(c->name + ":" + c->summary) + "\n";
  // The "*::" form narrows the words to those from the command on, so line[1] is the command and
  // the inner _arguments call counts its words from there.
  out += R"SH(  )
  local curcontext=$curcontext state line
  _arguments -C $global '1:command:->command' '*::argument:->argument' && return
  case $state in
    command) _describe -t commands 'brivo-cli command' commands ;;
    argument)
      case ${line[1]} in
)SH";
  // Commands with neither options nor words are left to the final *) branch, which proposes the
  // global options alone.
  for (const CommandForm* c : l.shown) {
    if (c->options.empty() && c->words.empty()) continue;
    out += "        " + c->name + ") _arguments $global";
    for (const OptionForm& f : c->options)
      for (const std::string& argument : ZshOptionArguments(f, l.commandNames)) out += " " + argument;
    // Positions start at 1 again for each command. A first word called NAME gives
    // '1:NAME:_brivo_cli_tags'.
    int n = 0;
    for (const OptionForm& w : c->words)
      out += " " + Quoted(std::to_string(++n) + ":" + ZshText(w.valueName) + ":" +
                          ZshAction(HintOf(w.valueName), l.commandNames));
    out += " ;;\n";
  }
  out += R"SH(        *) _arguments $global ;;
      esac ;;
  esac
}

_brivo-cli "$@"
)SH";
  return out;
}

// ---------------------------------------------------------------------------------------
// fish

// Text inside fish's single quotes.
std::string FishQuoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// -x asks for a value and keeps file names out, while -r -F brings them back despite the script's
// general -f. The tags call is in single quotes, so it runs at each completion; $commands is in
// double quotes and is expanded when the script loads.
std::string FishValues(const ValueHint& h) {
  switch (h.values) {
    case Values::Files: return " -r -F";
    case Values::Tags: return " -x -a '(__brivo_cli_tags)'";
    case Values::Commands: return " -x -a \"$commands\"";
    case Values::Words: return " -x -a " + FishQuoted(h.words);
    case Values::None: break;
  }
  return " -x";
}

// All names go on one line, so fish knows them as one option. substr(2) cuts the leading "--" that
// -l does not take, so each name must be a long one. An empty condition leaves out -n, and the
// option is then proposed everywhere.
std::string FishOption(const OptionForm& f, const std::string& condition) {
  std::string line = "complete -c brivo-cli";
  if (!condition.empty()) line += " -n " + FishQuoted(condition);
  for (const std::string& name : f.names) line += " -l " + name.substr(2);
  if (!f.valueName.empty()) line += FishValues(HintOf(f));
  if (!f.help.empty()) line += " -d " + FishQuoted(f.help);
  return line + "\n";
}

std::string Fish() {
  const Line l;
  std::string out = Header("fish");
  // This has to come before the lines that use $commands, which fish expands as it reads them.
  out += "\nset -l commands " + l.commandNames + "\n";
  out += R"SH(
function __brivo_cli_tags
    set -l tokens (commandline -opc)
    set -l file
    for i in (seq (count $tokens))
        switch $tokens[$i]
            case --file
                set file --file $tokens[(math $i + 1)]
            case '--file=*'
                set file --file (string replace -- --file= '' $tokens[$i])
        end
    end
    brivo-cli $file _tags 2>/dev/null
end

complete -c brivo-cli -f
)SH";
  // The condition holds until one of the commands is on the line, so a second command is not
  // proposed.
  for (const CommandForm* c : l.shown)
    out += "complete -c brivo-cli -n \"not __fish_seen_subcommand_from $commands\" -a " + c->name + " -d " +
           FishQuoted(c->summary) + "\n";
  for (const OptionForm& f : l.form.global) out += FishOption(f, "");
  for (const CommandForm* c : l.shown) {
    const std::string in = "__fish_seen_subcommand_from " + c->name;
    for (const OptionForm& f : c->options) out += FishOption(f, in);
    if (!c->words.empty())
      if (const ValueHint h = HintOf(c->words.front().valueName); h.values != Values::None)
        out += "complete -c brivo-cli -n " + FishQuoted(in) + FishValues(h) + "\n";
  }
  return out;
}

}  // namespace

// Names are compared exactly, so "Bash" gives an empty script too. Each call describes the command
// line afresh.
std::string CompletionScript(const std::string& shell) {
  if (shell == "bash") return Bash();
  if (shell == "zsh") return Zsh();
  if (shell == "fish") return Fish();
  return {};
}

}  // namespace brivo::cli
