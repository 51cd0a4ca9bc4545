#include "cli/commands.h"

#ifndef _WIN32
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "cli/chart.h"
#include "cli/ics.h"
#include "cli/output.h"
#include "cli/stats.h"
#include "core/base/result.h"
#include "core/base/textcase.h"
#include "core/log/import.h"
#include "core/log/livefile.h"
#include "core/model/changes.h"
#include "core/model/session.h"
#include "core/rules/matching.h"
#include "core/rules/nextlist.h"
#include "core/views.h"

namespace brivo::cli {

namespace {

// Index of the tag named exactly `name`, or 0.
int TagIndex(const Session& s, const std::string& name) {
  const auto it = s.TagMap.find(name);
  return it == s.TagMap.end() ? 0 : it->second;
}

// Takes a whole number into store.
CommandOptions::Take IntValue(std::function<void(int)> store) {
  return [store](const std::string& v) -> std::string {
    int n = 0;
    if (!ParseInt(v, n)) return "a whole number";
    store(n);
    return {};
  };
}

CommandOptions::Take DayValue(int& day) {
  return
      [&day](const std::string& v) -> std::string { return ParseDayArg(v, day) ? "" : "a date YYYY-MM-DD"; };
}

int RunList(Session& s, const CliOptions& o) { return PrintOrFail(s, o, AllHeaderTexts(s), AllRows(s)); }

int RunNextView(Session& s, const CliOptions& o, bool dueOnly) {
  s.RefreshToday();
  s.ViewTag = kNoViewTag;
  std::vector<int> rows;
  if (BuildNextList(s, s.Today, 0) >= 0) {
    s.ViewMode = kViewNext;
    const std::int64_t last = std::int64_t{s.Today} + o.dueWithin;
    for (std::size_t r = 0; r < s.NextList.size(); ++r) {
      const NextRow& n = s.NextList[r];
      // A tag used once has no interval, so no predicted day: it is never due.
      if (!dueOnly || (n.tag != 0 && n.count > 0 && n.day <= last)) rows.push_back(static_cast<int>(r));
    }
  }
  // Nothing due prints nothing at all, so that a cron job mails only when there is news;
  // JSON still prints its empty array, as a program reading it needs a document.
  if (dueOnly && rows.empty() && o.format != Format::Json) return kDone;
  const int tagRows = static_cast<int>(dueOnly ? rows.size() : (rows.empty() ? 0 : rows.size() - 1));
  return PrintOrFail(s, o, ViewHeaderTexts(s, kHeaderNext, tagRows), rows);
}

int RunNext(Session& s, const CliOptions& o) { return RunNextView(s, o, false); }
int RunDue(Session& s, const CliOptions& o) { return RunNextView(s, o, true); }

int RunTag(Session& s, const CliOptions& o) {
  const int tag = TagIndex(s, o.tagName);
  if (tag <= 0) return Fail("no tag is named '" + o.tagName + "'");
  s.ViewTag = kNoViewTag;
  s.ViewIndex.clear();
  FilterCriteria c;
  c.tag = tag;
  c.pattern = o.tagName;
  BuildView(s, c, false);
  return PrintOrFail(s, o, ViewHeaderTexts(s, s.ViewTag, 0), AllRows(s));
}

int RunFilter(Session& s, const CliOptions& o) {
  const FilterArgs& f = o.filter;
  FilterCriteria c;
  c.fromDay = f.afterDay;
  c.toDay = f.beforeDay;
  if (f.nonzero) c.numberTests |= kNumberNonZero;
  if (f.minNumber) {
    c.numberTests |= kNumberAtLeast;
    c.minNumber = *f.minNumber;
  }
  if (f.maxNumber) {
    c.numberTests |= kNumberAtMost;
    c.maxNumber = *f.maxNumber;
  }
  if (f.minNumber && f.maxNumber && c.minNumber > c.maxNumber) std::swap(c.minNumber, c.maxNumber);

  // Nothing asked for: the list stays as it is.
  if (f.test == FilterTest::Subject && f.text.empty() && c.fromDay == kNoDay && c.toDay == kNoDay &&
      c.numberTests == 0)
    return PrintOrFail(s, o, AllHeaderTexts(s), AllRows(s));

  if (f.test == FilterTest::Untagged || (f.test == FilterTest::Tag && f.text.empty())) {
    c.tag = kMatchUntagged;
  } else if (f.test == FilterTest::Tag) {
    // Tag names are offered in a list that finds a name whatever its letter case; a name
    // that differs from the tag's only in case then tests the subject text.
    const std::string wanted = LowerCaseUtf8(f.text);
    bool listed = false;
    for (std::size_t t = 1; t < s.TagNames.size() && !listed; ++t)
      listed = !s.TagNames[t].empty() && LowerCaseUtf8(s.TagNames[t]) == wanted;
    if (!listed) return Fail("no tag is named '" + f.text + "'");
    c.tag = TagIndex(s, f.text);
  }
  c.negate = f.negate;
  c.ignoreCase = !f.matchCase;
  c.pattern = f.text;

  s.ViewTag = kFilterViewTag;
  s.ViewIndex.clear();
  BuildView(s, c, false);
  // A filter that matches nothing shows its empty view (the window would fall back to all
  // entries, which in a pipe would read as if everything matched).
  if (s.ViewMode == kViewAll) return PrintOrFail(s, o, AllHeaderTexts(s), AllRows(s));
  return PrintOrFail(s, o, ViewHeaderTexts(s, s.ViewTag, 0), AllRows(s));
}

// The entry is in the file by now: a broken pipe is worth a word, not a failure.
void PrintAdded(const Session& s, const CliOptions& o, const HeaderTexts& headers, int row) {
  if (!Print(s, o, headers, RowList(std::vector<int>{row})))
    std::fputs("brivo-cli: warning: the entry was saved, but the output could not be written\n", stderr);
}

int RunAdd(Session& s, const CliOptions& o) {
  Change applied;
  if (const Result imported = ImportLine(s, o.line, &applied); !imported) {
    Report(imported);
    return kBadInput;
  }
  // What every change of entries ends with: back to all entries, sorted, saved.
  const ViewChange change = RefreshAfterEntryChange(s, applied);
  // Changes another program's version had no room for, lines it brought that do not read as
  // written and a backup not kept are told; the save itself went through.
  const bool failed =
      std::any_of(change.saved.problems.begin(), change.saved.problems.end(), [](const Problem& p) {
        return p.kind != Problem::Kind::NotFound && p.kind != Problem::Kind::LossyLines &&
               p.kind != Problem::Kind::NoBackup;
      });
  if (failed) {
    Report(change.saved);
    return Fail("the log was not saved");
  }
  Report(change.saved);
  PrintAdded(s, o, AllHeaderTexts(s), change.row);
  return kDone;
}

void DueOptions(CommandOptions& c, CliOptions& o) {
  c.Value("--within", "DAYS", "also the tags due in the next DAYS days (default 0: today and overdue)",
          IntValue([&o](int n) { o.dueWithin = n; }));
}

void FilterOptions(CommandOptions& c, CliOptions& o) {
  FilterArgs& f = o.filter;
  auto test = [&f](FilterTest t) {
    return [&f, t](const std::string& v) {
      f.text = v;
      f.test = t;
      return std::string();
    };
  };
  c.Value("--subject", "TEXT", "entries whose subject contains TEXT", test(FilterTest::Subject));
  c.Value("--tag", "NAME", "entries that carry tag NAME (found whatever its letter case)",
          test(FilterTest::Tag));
  c.Flag("--untagged", "entries without a tag", [&f] { f.test = FilterTest::Untagged; });
  c.OneOf({"--subject", "--tag", "--untagged"});
  c.Flag("--not", "the entries that fail the subject, tag or untagged test instead",
         [&f] { f.negate = true; });
  c.Flag("--match-case", "letter case counts in the subject test", [&f] { f.matchCase = true; });
  c.Value("--after", "YYYY-MM-DD", "entries after the date (exclusive)", DayValue(f.afterDay));
  c.Value("--before", "YYYY-MM-DD", "entries before the date (exclusive)", DayValue(f.beforeDay));
  c.Value("--min", "N", "entries whose number is at least N", IntValue([&f](int n) { f.minNumber = n; }));
  c.Value("--max", "N", "entries whose number is at most N", IntValue([&f](int n) { f.maxNumber = n; }));
  c.Flag("--nonzero", "entries whose number is not 0", [&f] { f.nonzero = true; });
}

}  // namespace

std::optional<int> QuickAddCommand(Session& s, const CliOptions& o) {
  Change applied;
  if (!s.file.lock || !ImportLine(s, o.line, &applied)) return std::nullopt;  // the usual way says why
  const QuickAdd added = AppendIfLast(s, *s.file.lock, s.CurrentFile, applied.entry.after);
  if (!added.appended && added.result.ok()) return std::nullopt;
  if (!added.appended) {
    Report(added.result);
    return Fail("the log was not saved");
  }
  // The entry's row as the whole log's list shows it: its interval and the log's count.
  EntryRecord& e = s.EntryList[0];
  e.mark = kMarkNone;
  e.tagInterval = added.previousDay != 0 ? e.day - added.previousDay : -1;
  HeaderTexts headers = AllHeaderTexts(s);
  headers[2] = "Subj:" + std::to_string(added.entries);
  PrintAdded(s, o, headers, 0);
  return kDone;
}

const std::vector<CommandRow>& Commands() {
  static const std::vector<CommandRow> kCommands = {
      {"list", "list", "all entries, as the main list shows them after start-up", nullptr, RunList},
      {"next", "next", "the Next view: when each tag is next due", nullptr, RunNext},
      {"due", "due [--within DAYS]", "the Next view's tags due on or before today + DAYS", DueOptions,
       RunDue},
      {"tag", "tag NAME", "the entries that carry tag NAME",
       [](CommandOptions& c, CliOptions& o) { c.Word("NAME", "the tag's name, as written", o.tagName); },
       RunTag},
      {"filter", "filter [OPTIONS]", "the entries that pass the filter", FilterOptions, RunFilter},
      {"add", "add LINE", "add one entry from a TAB-separated line and save the log",
       [](CommandOptions& c, CliOptions& o) {
         c.Word("LINE", "date (and time), subject, number and tags, separated by TABs", o.line);
       },
       RunAdd, true},
      {"ics", "ics", "the Next view's predicted dates as an iCalendar file", nullptr, RunIcs},
      {"stats", "stats [TAG]",
       "per tag (or for TAG): entries, first and last date, mean, median and quartiles of the "
       "intervals, the next date and the window it usually falls in, total and mean of the numbers",
       [](CommandOptions& c, CliOptions& o) { c.Word("TAG", "one tag's name", o.tagName, false); },
       [](Session& s, const CliOptions& o) { return RunStats(s, o, stdout); }},
      {"chart", "chart TAG", "the intervals of TAG as bars, as wide as the terminal",
       [](CommandOptions& c, CliOptions& o) { c.Word("TAG", "the tag's name", o.tagName); },
       [](Session& s, const CliOptions& o) {
         int columns = 0;
         return RunChart(s, o, stdout, ColourTerminal(columns) ? columns : 0);
       }},
  };
  return kCommands;
}

bool ColourTerminal(int& columns) {
  columns = 0;
#ifdef _WIN32
  return false;  // the console needs its virtual-terminal mode for escapes; ask with --color always
#else
  if (isatty(STDOUT_FILENO) != 1) return false;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) columns = ws.ws_col;
  return true;
#endif
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "brivo-cli: %s\n", why.c_str());
  return kBadInput;
}

void Report(const Result& r) { std::fputs(CliText(r).c_str(), stderr); }

RowList AllRows(const Session& s) { return RowList::All(s.RowCount()); }

bool Print(const Session& s, const CliOptions& o, const HeaderTexts& header, const RowList& rows) {
  switch (o.format) {
    case Format::Tsv: return WriteTsv(stdout, s, header, rows);
    case Format::Csv: return WriteCsv(stdout, s, header, rows);
    case Format::Json: return WriteJson(stdout, s, rows);
    case Format::Table: break;
  }
  int columns = 0;
  const bool terminal = ColourTerminal(columns);
  TableStyle style;
  if (o.color == ColorMode::Always) {
    style.colour = true;
  } else if (o.color == ColorMode::Auto && terminal) {
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    style.colour = (!noColour || !*noColour) && !(term && std::string(term) == "dumb");
  }
  style.maxColumns = columns;
  return WriteTable(stdout, s, header, rows, style);
}

int PrintOrFail(const Session& s, const CliOptions& o, const HeaderTexts& header, const RowList& rows) {
  if (Print(s, o, header, rows)) return kDone;
  return Fail("cannot write the output");
}

}  // namespace brivo::cli
