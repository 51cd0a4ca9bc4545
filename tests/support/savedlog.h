// SPDX-License-Identifier: MIT
// A log file in the test's own folder, loaded into the session and read back after a save:
// the fixture of the tests of saving, undo and appends.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/file/safefile_hooks.h"
#include "core/log/logfile.h"
#include "core/model/entries.h"
#include "core/model/ordering.h"
#include "support/fakes.h"

namespace brivo::testing {

class SavedLogTest : public CoreTest {
 protected:
  void TearDown() override {
    safeFileFault = nullptr;
    CoreTest::TearDown();
  }
  std::filesystem::path Log() { return TempDir() / "log.txt"; }
  // Writes bytes as the log and loads it, sorted, as the window does.
  void LoadBytes(const std::string& bytes) {
    WriteFile(Log(), bytes);
    ASSERT_TRUE(LoadLogFile(s, Log().string()));
    SortByDate(s);
  }
  std::string Saved() { return ReadFile(Log()); }
};

// An entry of date and subject with the number 7 and tags by name.
inline EntryDraft Draft(int date, std::string subject, std::vector<std::string> tags = {}) {
  EntryDraft d;
  d.date = date;
  d.subject = std::move(subject);
  d.number = 7;
  d.tags = std::move(tags);
  return d;
}

}  // namespace brivo::testing
