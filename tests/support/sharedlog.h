// SPDX-License-Identifier: MIT
// A log of three entries saved onto while another program writes it by rename.
#pragma once

#include <filesystem>
#include <string>

#include "core/log/backups.h"
#include "core/log/logfile.h"
#include "support/fakes.h"
#include "support/savedlog.h"

namespace brivo::testing {

inline const std::string kSharedLog =
    "2024-03-01\tDentist\t80\tHealth\r\n"
    "2024-03-05\tSwim\t1\tsport\r\n"
    "2024-03-09\tRun\t5\tsport\r\n";

class SharedSaveTest : public SavedLogTest {
 protected:
  void TearDown() override {
    logReadFault = nullptr;
    backupLinkFault = nullptr;
    SavedLogTest::TearDown();
  }
  void Load(const std::string& bytes = kSharedLog) { LoadBytes(bytes); }
  // Another program writes a new version the way editors and sync tools do: by rename.
  void Outside(const std::string& bytes) {
    WriteFile(TempDir() / "outside.tmp", bytes);
    std::filesystem::rename(TempDir() / "outside.tmp", Log());
  }
};

}  // namespace brivo::testing
