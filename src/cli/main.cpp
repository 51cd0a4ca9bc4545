// brivo-cli: the log's list, views and Next view printed in a terminal or for other programs,
// and one-line adds, computed by the same core as the main window. Never writes the settings.

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/desktop.h"
#include "cli/overrides.h"
#include "core/base/result.h"
#include "core/base/services.h"
#include "core/file/fileaccess.h"
#include "core/filecommands.h"
#include "core/log/livefile.h"
#include "core/log/logfile.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/settings.h"
#include "core/views.h"

#ifndef BRIVO_VERSION
#define BRIVO_VERSION "unknown"
#endif

namespace brivo::cli {
namespace {

// The hooks for a run without a window: the clock may be fixed, and the settings store is
// read but never written.
void InstallCliHooks(const CliOptions& o) {
  if (o.now) {
    const SystemTime now = *o.now;
    services.localTime = [now] { return now; };
  }
  InstallSettingsReader();
}

// Reads the log for a command; add first takes the writers' lock, which it holds until its
// save is done, and starts a log that does not exist yet. False when the command cannot go on.
bool LoadForCommand(Session& s, const CliOptions& o, bool defaultFile) {
  const std::string& path = s.CurrentFile;
  const bool add = o.command->writesLog;
  if (add) {
    if (defaultFile) {
      // A new user's first add: the Documents folder may not be there yet.
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    if (!s.file.lock) s.file.lock = std::make_shared<LogLock>();
    if (!s.file.lock->held() && !LockLog(*s.file.lock, path)) {
      Report(s.file.lock->busy         ? Result::Busy(path)
             : s.file.lock->notRegular ? Result::NotRegular(path)
                                       : Result::CantCreate(path, s.file.lock->error));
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
  switch (parsed.outcome) {
    case ParsedArgs::Outcome::Usage: std::fputs(parsed.text.c_str(), stderr); return kUsage;
    case ParsedArgs::Outcome::Help: std::fputs(parsed.text.c_str(), stdout); return kDone;
    case ParsedArgs::Outcome::Version: std::puts("brivo-cli " BRIVO_VERSION); return kDone;
    case ParsedArgs::Outcome::Run: break;
  }
  const CliOptions& o = parsed.options;

  InstallCliHooks(o);
  const std::string documents = DocumentsFolder();
  const std::string defaultLogFile = documents.empty() ? "Brivo.txt" : documents + "/Brivo.txt";
  // Never destroyed: main ends with _Exit, and freeing a large log entry by entry would
  // only delay the exit.
  Session& s = *new Session;
  StartupLoadSettings(s, 0, defaultLogFile);
  for (const auto& [name, value] : o.sets) {
    const std::string error = OverrideSetting(s, name, value);
    if (!error.empty()) {
      std::fprintf(stderr, "brivo-cli: %s\n%s", error.c_str(), UsageText().c_str());
      return kUsage;
    }
  }
  if (o.file) s.CurrentFile = *o.file;
  const bool defaultFile = !o.file && s.CurrentFile == defaultLogFile;

  s.RefreshToday();
  if (o.command->writesLog) {
    // The usual add sorts last: its line is appended without reading the log, when the
    // lock's note vouches for the file. The lock is held until the command ends.
    s.file.lock = std::make_shared<LogLock>();
    if (LockLog(*s.file.lock, s.CurrentFile)) {
      if (const std::optional<int> status = QuickAddCommand(s, o)) {
        s.file.lock.reset();
        return *status;
      }
    } else if (s.file.lock->busy) {
      Report(Result::Busy(s.CurrentFile));
      return kBadInput;
    }
    s.ClearLog();
  }
  if (!LoadForCommand(s, o, defaultFile)) return kBadInput;
  ArrangeLoadedLog(s);
  ResetViewState(s);

  const int status = o.command->run(s, o);
  s.file.lock.reset();  // a lock held across the command ends with it, not with the process
  return status;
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
