// SPDX-License-Identifier: MIT
#include "core/filecommands.h"

#include <filesystem>
#include <system_error>

#include "core/file/fileaccess.h"
#include "core/file/safefile_platform.h"
#include "core/log/backups.h"
#include "core/log/logfile.h"
#include "core/log/sharedsave.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/settings.h"

namespace brivo {

Result OpenCommand(Session& s, const std::string& path) { return LoadLogFile(s, path); }

Result SaveAsCommand(Session& s, const std::string& path) {
  if (IsNextView(s.ViewMode) || s.EntryList.empty() || (s.ViewMode != ViewKind::All && s.ViewIndex.empty()))
    return Result::FileSaveError();
  // Replacing a file is a write like any other: one writer at a time, the old version kept.
  LogLock lock;
  if (!LockLog(lock, path)) {
    Result locked = lock.busy ? Result::Busy(path) : Result::CantCreate(path, lock.error);
    return locked.Then(Result::FileSaveError());
  }
  const bool existed = IdentityOf(path).exists;
  if (existed) {
    if (Result kept = KeepBackup(path); !kept) return kept.Then(Result::FileSaveError());
  }
  Result saved = SaveLogFile(s, path, true);
  // The file's own error comes first, then the command's warning.
  if (saved.Has(Problem::Kind::CantCreate)) saved.Then(Result::FileSaveError());
  return saved;
}

void ArrangeLoadedLog(Session& s) {
  SortByDate(s);
  ComputeTagIntervals(s);
  s.RecomputeTagIntervals = false;
}

void FinishFileSwitch(Session& s) {
  SaveOpenFile(s);
  s.RefreshToday();
  ArrangeLoadedLog(s);
}

Result SwitchToSavedFile(Session& s, const std::string& path) {
  s.CurrentFile = path;
  Result loaded = LoadLogFile(s, path);
  if (loaded) FinishFileSwitch(s);
  return loaded;
}

StartLog ChooseStartLog(std::initializer_list<std::optional<std::string_view>> names,
                        const std::string& settingsLog, const std::string& defaultLog) {
  for (const std::optional<std::string_view>& name : names)
    if (name) return StartLog{std::string(*name), true, false};
  return StartLog{settingsLog, false, settingsLog == defaultLog};
}

StartOutcome AfterStartRead(const Result& loaded, const StartLog& log, const StartRules& rules) {
  if (loaded) return {};
  if (log.named && rules.namedFallsBack) return {StartAction::FallBack, loaded};
  if (loaded.Has(Problem::Kind::Missing)) {
    if (!rules.missingStartsEmpty) return {StartAction::Stop, Result::CantOpen(log.path)};
    // A new user's first start says nothing; a log that is gone (an unplugged drive) is named.
    const bool tell = rules.tellStartedEmpty && !log.isDefault;
    return {StartAction::StartEmpty, tell ? loaded : Result{}};
  }
  return {rules.keepUnread ? StartAction::KeepUnread : StartAction::Stop, loaded};
}

}  // namespace brivo
