// brivo-cli: the log's list, views and Next view printed in a terminal, and one-line adds,
// computed by the same core as the main window. Never writes the settings.

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/args.h"
#include "cli/chart.h"
#include "cli/desktop.h"
#include "cli/output.h"
#include "cli/overrides.h"
#include "cli/stats.h"
#include "core/changes.h"
#include "core/fileaccess.h"
#include "core/headertext.h"
#include "core/import.h"
#include "core/livefile.h"
#include "core/logfile.h"
#include "core/matching.h"
#include "core/nextlist.h"
#include "core/ordering.h"
#include "core/result.h"
#include "core/services.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/textcase.h"
#include "core/views.h"

#ifndef BRIVO_VERSION
#define BRIVO_VERSION "unknown"
#endif

namespace brivo::cli {
namespace {

constexpr int kDone = 0;
constexpr int kBadInput = 1;
constexpr int kUsage = 2;

int Fail(const std::string& why) {
  std::fprintf(stderr, "brivo-cli: %s\n", why.c_str());
  return kBadInput;
}

// Says on stderr what a failed step reported.
void Report(const Result& r) { std::fputs(CliText(r).c_str(), stderr); }

// The hooks for a run without a window: the clock may be fixed, and the settings store is
// read but never written.
void InstallCliHooks(const CliOptions& o) {
  if (o.now) {
    const SystemTime now = *o.now;
    services.localTime = [now] { return now; };
  }
  InstallSettingsReader();
}

std::vector<int> AllRows(const Session& s) {
  std::vector<int> rows(static_cast<std::size_t>(s.RowCount()));
  for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = static_cast<int>(r);
  return rows;
}

// True when stdout is a terminal that understands ANSI colours; columns its width, or 0.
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

bool Print(const Session& s, const CliOptions& o, const HeaderTexts& header, const std::vector<int>& rows) {
  if (o.format == Format::Tsv) return WriteTsv(stdout, s, header, rows);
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

int PrintOrFail(const Session& s, const CliOptions& o, const HeaderTexts& header,
                const std::vector<int>& rows) {
  if (Print(s, o, header, rows)) return kDone;
  return Fail("cannot write the output");
}

// Index of the tag named exactly `name`, or 0.
int TagIndex(const Session& s, const std::string& name) {
  const auto it = s.TagMap.find(name);
  return it == s.TagMap.end() ? 0 : it->second;
}

int RunNext(Session& s, const CliOptions& o, bool dueOnly) {
  s.RefreshToday();
  s.ViewTag = kNoViewTag;
  std::vector<int> rows;
  if (BuildNextList(s, s.Today, 0) >= 0) {
    s.ViewMode = kViewNext;
    const std::int64_t last = std::int64_t{s.Today} + o.dueWithin;
    for (std::size_t r = 0; r < s.NextList.size(); ++r) {
      const NextRow& n = s.NextList[r];
      if (!dueOnly || (n.tag != 0 && n.day <= last)) rows.push_back(static_cast<int>(r));
    }
  }
  // Nothing due prints nothing at all, so that a cron job mails only when there is news.
  if (dueOnly && rows.empty()) return kDone;
  const int tagRows = static_cast<int>(dueOnly ? rows.size() : (rows.empty() ? 0 : rows.size() - 1));
  return PrintOrFail(s, o, ViewHeaderTexts(s, kHeaderNext, tagRows), rows);
}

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

int RunAdd(Session& s, const CliOptions& o) {
  Change applied;
  if (const Result imported = ImportLine(s, o.line, &applied); !imported) {
    Report(imported);
    return kBadInput;
  }
  // What every change of entries ends with: back to all entries, sorted, saved.
  const ViewChange change = RefreshAfterEntryChange(s, applied);
  if (!change.saved.ok() && !change.saved.Has(Problem::Kind::NotFound)) {
    Report(change.saved);
    return Fail("the log was not saved");
  }
  Report(change.saved);
  // The entry is in the file by now: a broken pipe is worth a word, not a failure.
  if (!Print(s, o, AllHeaderTexts(s), {change.row}))
    std::fputs("brivo-cli: warning: the entry was saved, but the output could not be written\n", stderr);
  return kDone;
}

// Reads the log for a command; add first takes the writers' lock, which it holds until its
// save is done, and starts a log that does not exist yet. False when the command cannot go on.
bool LoadForCommand(Session& s, const CliOptions& o, bool defaultFile) {
  const std::string& path = s.CurrentFile;
  const bool add = o.command == Command::Add;
  if (add) {
    if (defaultFile) {
      // A new user's first add: the Documents folder may not be there yet.
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    s.file.lock = std::make_shared<LogLock>();
    if (!LockLog(*s.file.lock, path)) {
      Report(s.file.lock->busy ? Result::Busy(path) : Result::CantCreate(path, s.file.lock->error));
      return false;
    }
  }
  std::shared_ptr<LogLock> lock = s.file.lock;
  Result loaded = LoadLogFile(s, path);
  if (loaded.Has(Problem::Kind::Missing)) {
    if (add) {
      StartNewFile(s, path);  // the save creates the file
      s.file.lock = lock;
      return true;
    }
    loaded = Result::CantOpen(path);
  }
  if (!loaded) {
    Report(loaded);
    return false;
  }
  s.file.lock = lock;
  if (s.file.notALog) {
    if (!add) {
      Report(LoadNotices(s));
      return true;
    }
    std::fprintf(stderr,
                 "brivo-cli: '%s' does not look like a Brivo log: %d of %d lines have no date; nothing was "
                 "written\n",
                 path.c_str(), s.file.undatedLines, s.file.lines);
    return false;
  }
  Report(LoadNotices(s));
  return true;
}

int Run(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // LF line ends, as on every system
#endif
  const ParsedArgs parsed = ParseArgs(argc, argv);
  if (!parsed.ok) {
    std::fprintf(stderr, "brivo-cli: %s\n%s", parsed.error.c_str(), UsageText());
    return kUsage;
  }
  const CliOptions& o = parsed.options;
  if (o.command == Command::Help) {
    std::fputs(UsageText(), stdout);
    return kDone;
  }
  if (o.command == Command::Version) {
    std::puts("brivo-cli " BRIVO_VERSION);
    return kDone;
  }

  InstallCliHooks(o);
  const std::string documents = DocumentsFolder();
  const std::string defaultLogFile = documents.empty() ? "Brivo.txt" : documents + "/Brivo.txt";
  Session s;
  StartupLoadSettings(s, 0, defaultLogFile);
  for (const auto& [name, value] : o.sets) {
    const std::string error = OverrideSetting(s, name, value);
    if (!error.empty()) {
      std::fprintf(stderr, "brivo-cli: %s\n%s", error.c_str(), UsageText());
      return kUsage;
    }
  }
  if (o.file) s.CurrentFile = *o.file;
  const bool defaultFile = !o.file && s.CurrentFile == defaultLogFile;

  s.RefreshToday();
  if (!LoadForCommand(s, o, defaultFile)) return kBadInput;
  SortByDate(s);
  ResetViewState(s);

  int columns = 0;
  switch (o.command) {
    case Command::List: return PrintOrFail(s, o, AllHeaderTexts(s), AllRows(s));
    case Command::Next: return RunNext(s, o, false);
    case Command::Due: return RunNext(s, o, true);
    case Command::Tag: return RunTag(s, o);
    case Command::Filter: return RunFilter(s, o);
    case Command::Add: return RunAdd(s, o);
    case Command::Stats: return RunStats(s, o, stdout);
    case Command::Chart: return RunChart(s, o, stdout, ColourTerminal(columns) ? columns : 0);
    default: return kUsage;
  }
}

}  // namespace
}  // namespace brivo::cli

int main(int argc, char** argv) {
  std::vector<std::string> args = brivo::cli::Arguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const int status = brivo::cli::Run(static_cast<int>(args.size()), pointers.data());
  // Everything is saved and printed by now; freeing a large log entry by entry would only
  // delay the exit.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}
