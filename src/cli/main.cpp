// SPDX-License-Identifier: MIT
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
#include <string_view>
#include <system_error>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/completion.h"
#include "cli/dates.h"
#include "cli/desktop.h"
#include "cli/input.h"
#include "cli/overrides.h"
#include "cli/sync.h"
#include "core/base/platform.h"
#include "core/base/result.h"
#include "core/file/fileaccess.h"
#include "core/filecommands.h"
#include "core/log/logfile.h"
#include "core/log/logreader.h"
#include "core/log/sharedsave.h"
#include "core/log/syncmerge.h"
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
void InstallCliHooks(Platform& platform, const CliOptions& o) {
  std::optional<SystemTime> fixed = o.now;
  SystemTime shifted;
  if (!o.nowRelative.empty() && ShiftedNow(o.nowRelative, SystemLocalTime(), shifted)) fixed = shifted;
  if (fixed) {
    const SystemTime now = *fixed;
    platform.localTime = [now] { return now; };
  }
  InstallSettingsReader(platform);
}

// A log that comes through a pipe of this process ("-" and /dev/stdin, /dev/fd/N as a
// shell's <(...) names one): read once, whole, by the commands that only read. A named pipe
// elsewhere is still refused unread, as nothing may ever write it.
bool IsPipe(const std::string& path) {
  if (path == "-") return true;
  if (path != "/dev/stdin" && !path.starts_with("/dev/fd/") && !path.starts_with("/proc/self/fd/"))
    return false;
  std::error_code ec;
  const auto type = std::filesystem::status(path, ec).type();
  return type == std::filesystem::file_type::fifo || type == std::filesystem::file_type::regular;
}

bool LoadFromPipe(Session& s, const std::string& path) {
  std::string bytes, why;
  if (!ReadInput(path, bytes, why)) {
    Fail(why);
    return false;
  }
  LoadLogBytes(s, bytes);
  s.CurrentFile = path;
  s.file.writable = false;
  Report(LoadNotices(s));
  return true;
}

// The usual add sorts last: its line is appended without reading the log, when the lock's
// note vouches for the file and no sync conflict copy waits to be merged first. The lock,
// once taken, is held until the command ends. None: the command runs on the loaded log.
std::optional<int> TryQuickAdd(Session& s, const CliOptions& o, bool logExisted) {
  std::error_code ec;
  if (std::string_view(o.command->name) != "add" || !logExisted || IsPipe(s.CurrentFile) ||
      !std::filesystem::is_regular_file(s.CurrentFile, ec) || !FindConflictCopies(s.CurrentFile).empty())
    return std::nullopt;
  s.file.lock = std::make_shared<LogLock>();
  if (LockLog(*s.file.lock, s.CurrentFile)) {
    if (const std::optional<int> status = QuickAddCommand(s, o)) {
      s.file.lock.reset();
      return status;
    }
  } else if (s.file.lock->busy) {
    Report(Result::Busy(s.CurrentFile));
    return kBadInput;
  }
  s.ClearLog();
  return std::nullopt;
}

// Reads the log for a command; add first takes the writers' lock, which it holds until its
// save is done, and starts a log that does not exist yet. False when the command cannot go on.
bool LoadForCommand(Session& s, const CliOptions& o, const StartLog& log) {
  const std::string& path = s.CurrentFile;
  const bool add = o.command->writesLog && !o.import.dryRun;
  if (IsPipe(path)) {
    if (o.command->writesLog) {
      Fail("'" + path + "' is a pipe: " + o.command->name +
           " writes the log back, which takes a file (--file PATH); commands that only read take a pipe");
      return false;
    }
    return LoadFromPipe(s, path);
  }
  if (add) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec) || path.ends_with('/')) {
      Report(Result::NotRegular(path));  // before the lock, which would be a file in it
      return false;
    }
    if (log.isDefault) {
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
    // What another device wrote comes in before this command's change.
    if (!o.command->mergesItself) MergeBeforeWrite(s);
  }
  std::shared_ptr<LogLock> lock = s.file.lock;
  // A dry run too starts a log that is not there yet, empty; the save creates the file.
  const StartRules rules{.missingStartsEmpty = o.command->writesLog};
  const StartOutcome read = AfterStartRead(LoadLogFile(s, path), log, rules);
  if (read.action == StartAction::StartEmpty) {
    StartNewFile(s, path);
    s.file.lock = lock;
    return true;
  }
  if (read.action != StartAction::Use) {
    Report(read.tell);
    return false;
  }
  s.file.lock = lock;
  // sync-merge notes it after merging: the version read may be one side of the conflict.
  if (add && !o.command->mergesItself) NoteVersionRead(s);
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
    case ParsedArgs::Outcome::Completion:
      std::fputs(CompletionScript(parsed.options.shell).c_str(), stdout);
      return kDone;
    case ParsedArgs::Outcome::Run: break;
  }
  CliOptions o = parsed.options;

  Platform platform;
  InstallCliHooks(platform, o);
  const std::string documents = DocumentsFolder();
  const std::string defaultLogFile = documents.empty() ? "Brivo.txt" : documents + "/Brivo.txt";
  // Never destroyed: main ends with _Exit, and freeing a large log entry by entry would
  // only delay the exit.
  Session& s = *new Session;
  s.platform = &platform;
  StartupLoadSettings(s, 0, defaultLogFile);
  for (const auto& [name, value] : o.sets) {
    const std::string error = OverrideSetting(s, name, value);
    if (!error.empty()) {
      std::fprintf(stderr, "brivo-cli: %s\n", error.c_str());
      return kUsage;
    }
  }
  // --file, else BRIVO_FILE, else the window's last log.
  const char* envFile = std::getenv("BRIVO_FILE");
  const StartLog log =
      ChooseStartLog({o.file, envFile && *envFile ? std::optional<std::string_view>(envFile) : std::nullopt},
                     s.CurrentFile, defaultLogFile);
  s.CurrentFile = log.path;

  // The command's own input is read and checked before the log is touched.
  o.logPath = s.CurrentFile;
  if (o.command->prepare)
    if (const int prepared = o.command->prepare(o); prepared != kDone) return prepared;

  s.RefreshToday();
  std::error_code ec;
  const bool logExisted = IsPipe(s.CurrentFile) || std::filesystem::exists(s.CurrentFile, ec);
  if (const std::optional<int> quick = TryQuickAdd(s, o, logExisted)) return *quick;
  const bool loaded = LoadForCommand(s, o, log);
  const int status = loaded ? (ArrangeLoadedLog(s), ResetViewState(s), o.command->run(s, o)) : kBadInput;
  // A lock held across the command ends with it, not with the process. Its file stays in
  // the runtime folder: removed while held, a writer waiting on it would lock a file no
  // one else can find.
  s.file.lock.reset();
  return status;
}

}  // namespace
}  // namespace brivo::cli

int main(int argc, char** argv) {
  std::vector<std::string> args = brivo::cli::Arguments(argc, argv);
  std::vector<char*> pointers;
  pointers.reserve(args.size() + 1);
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const int status = brivo::cli::Run(static_cast<int>(args.size()), pointers.data());
  // Everything is saved and printed by now; freeing a large log entry by entry would only
  // delay the exit.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}
