// SPDX-License-Identifier: MIT
// A save onto a log another program replaces by rename, where the system exchanges the two
// names (Linux): what the save finds after the exchange.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/file/safefile_hooks.h"
#include "core/log/logfile.h"
#include "core/model/changes.h"
#include "core/model/entries.h"
#include "core/model/session.h"
#include "core/views.h"
#include "support/fakes.h"
#include "support/savedlog.h"
#include "support/sharedlog.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;

const std::string& kLog = testing::kSharedLog;
using testing::SharedSaveTest;

using testing::Draft;

// A program that takes no lock renames its version in while a save exchanges the log:
// first just before the exchange, then (editor) once more before the save can swap that
// version back. No version of the other program's is ever removed with lines the log lacks.
struct RaceCase {
  const char* name;
  std::function<std::string(const std::string& log)> editor;  // its version from the log's bytes; "": none
  std::string expected;
  std::string kept;  // the version kept beside the log; "": none
};

const std::string kFirst = kLog + "2024-03-10\tOutside 1\t2\r\n";
const std::string kSecond = "2024-03-11\tOutside 2\t2\r\n";
// The change: an add that does not sort last, so that the log is written whole.
std::string WithAdded(const std::string& log) {
  const std::size_t first = log.find('\n') + 1;
  return log.substr(0, first) + "2024-03-02\tAdded\t7\r\n" + log.substr(first);
}

class RaceTest : public SharedSaveTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(RaceTest, NoVersionOfTheOtherProgramIsLost) {
  Load();
  s.file.backedUp = true;  // no backup's save in between: the hooks see the log's only
  int renames = 0, swaps = 0;
  safeFileFault = [&](SafeFileStep step) {
    if (step == SafeFileStep::Rename && ++renames == 1) Outside(kFirst);
    if (step == SafeFileStep::SwapBack && ++swaps == 1 && GetParam().editor)
      Outside(GetParam().editor(Saved()));
    return SafeFileFault{};
  };
  Change c;
  AddEntry(s, Draft(20240302, "Added"), &c);
  const ViewChange v = RefreshAfterEntryChange(s, c);
  EXPECT_TRUE(v.saved) << CliText(v.saved);
  EXPECT_EQ(swaps, 1);
  EXPECT_EQ(Saved(), GetParam().expected);
  std::vector<std::string> kept;
  for (const auto& e : fs::directory_iterator(TempDir()))
    if (e.path().filename().string().find(".replaced-") != std::string::npos)
      kept.push_back(ReadFile(e.path()));
  EXPECT_EQ(kept,
            GetParam().kept.empty() ? std::vector<std::string>{} : std::vector<std::string>{GetParam().kept});
}

INSTANTIATE_TEST_SUITE_P(
    WhileTheSaveSwapsBack, RaceTest,
    ::testing::Values(
        // The version found goes back in place and the change is made on it.
        RaceCase{"NoOtherRename", nullptr, WithAdded(kFirst), ""},
        // The editor read its first version before the exchange: its newest stays the log.
        RaceCase{"ItsNextVersion", [](const std::string&) { return kFirst + kSecond; },
                 WithAdded(kFirst + kSecond), ""},
        // The editor read the new file while it was the log: that version holds the change;
        // the one it left out is kept beside.
        RaceCase{"BuiltOnTheNewFile", [](const std::string& log) { return log + kSecond; },
                 WithAdded(kLog) + kSecond, kFirst}),
    [](const ::testing::TestParamInfo<RaceCase>& info) { return info.param.name; });

}  // namespace
}  // namespace brivo
