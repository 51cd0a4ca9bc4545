// SPDX-License-Identifier: MIT
#include "core/file/safefile_hooks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "core/base/calendar.h"
#include "core/file/safefile.h"
#include "core/log/logfile.h"
#include "core/model/session.h"
#include "support/asked.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;

// The contents tell which save a file came from: tests write kOld by hand, while kNew is the line
// that saving the single entry from SetUp has to produce (20240307, "new", 2).
constexpr const char* kOld = "2020-01-01\told\t1\r\n";
constexpr const char* kNew = "2024-03-07\tnew\t2\r\n";
#ifdef _WIN32
constexpr int kNoFolder = 3;  // ERROR_PATH_NOT_FOUND: CreateFileW tells a missing folder apart
#else
constexpr int kNoFolder = ENOENT;
#endif

// The save of the log goes through the replacement; these tests see it from the outside:
// the files in the folder and the message shown.
class SafeSaveTest : public testing::CoreTest {
 protected:
  // The base set-up runs first, since the entry goes into its session and the folder into its
  // temporary directory. The target itself is not created, so a test that needs an old file writes
  // one.
  void SetUp() override {
    CoreTest::SetUp();
    testing::AddEntry(s, 20240307, "new", 2);
    folder = TempDir() / "logs";
    fs::create_directories(folder);
    target = folder / "log.txt";
  }
  void TearDown() override {
    // The hook is global and outlives the test. One test's lambda refers to its local variables,
    // so a hook left in place would reach into a dead stack frame on the next save.
    safeFileFault = nullptr;
    CoreTest::TearDown();
  }

  // The result is kept because Told and ExpectFailedWith read its messages, so call this before
  // either of them.
  bool Save(const fs::path& path) {
    saved = SaveLogFile(s, path.string(), false);
    return saved.ok();
  }
  // The texts of the message boxes the last save asks for.
  std::vector<std::string> Told() const {
    std::vector<std::string> texts;
    for (const Message& m : Messages(saved)) texts.push_back(m.text);
    return texts;
  }

  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The save failed with error: old contents kept, no temporary file, one message.
  void ExpectFailedWith(int error, const fs::path& shown) {
    const std::string text = "Can't create " + shown.string() + " .(" + std::to_string(error) + ")";
    testing::ExpectTold(Messages(saved), {testing::ErrorMessage(text)});
    const bool hadFile = fs::exists(target);
    if (hadFile) {
      EXPECT_EQ(ReadFile(target), kOld);
    }
    // The whole listing is compared, so a leftover temporary file under any name fails the test.
    // Without a target the folder has to be empty.
    EXPECT_EQ(FolderNames(), hadFile ? std::vector<std::string>{"log.txt"} : std::vector<std::string>{});
  }

  fs::path folder;
  fs::path target;
  Result saved;
};

struct FaultCase {
  const char* name;
  SafeFileStep step;
  int error;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase. Without it a failing case is printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultTest : public SafeSaveTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, FailedStepLeavesTheOldFile) {
  WriteFile(target, kOld);
  const FaultCase c = GetParam();
  // Error 0 lets a step go on. For RenameBusy the other steps get 0 and only Rename gets EBUSY.
  safeFileFault = [c](SafeFileStep s) { return SafeFileFault{s == c.step ? c.error : 0}; };
  EXPECT_FALSE(Save(target));
  ExpectFailedWith(c.error, target);
}

// SyncFolder is absent because it fails after the replacement, when the old contents are already
// gone; it has its own test below. The names become part of the test names, so they must be unique
// and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Steps, FaultTest,
                         ::testing::Values(FaultCase{"CreateNoSpace", SafeFileStep::Create, ENOSPC},
                                           FaultCase{"WriteNoSpace", SafeFileStep::Write, ENOSPC},
                                           FaultCase{"WriteIoError", SafeFileStep::Write, EIO},
                                           FaultCase{"SyncIoError", SafeFileStep::Sync, EIO},
                                           FaultCase{"PermissionsDenied", SafeFileStep::Permissions, EPERM},
                                           FaultCase{"RenameBusy", SafeFileStep::Rename, EBUSY}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SafeSaveTest, FolderSyncFailureIsReportedAfterTheReplace) {
  WriteFile(target, kOld);
  safeFileFault = [](SafeFileStep s) { return SafeFileFault{s == SafeFileStep::SyncFolder ? EIO : 0}; };
  EXPECT_FALSE(Save(target));
  // The 5 is the value of EIO. The save reports failure although the new contents are already in
  // place, as the next check shows.
  EXPECT_EQ(Told(), std::vector<std::string>{"Can't create " + target.string() + " .(5)"});
  EXPECT_EQ(ReadFile(target), kNew);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"log.txt"});
}

// Two saves of one log at once: the one that commits first cleans up dead saves' temporary
// files at the last moment before the other's rename, and must see the other's as live.
TEST_F(SafeSaveTest, CleanUpSparesAnotherSaveAboutToRename) {
  WriteFile(target, kOld);
  SafeFile first, second;
  ASSERT_TRUE(OpenSafeFile(first, target.string()));
  ASSERT_TRUE(OpenSafeFile(second, target.string()));
  ASSERT_TRUE(WriteSafeFile(first, "first\r\n"));
  ASSERT_TRUE(WriteSafeFile(second, "second\r\n"));
  // Copied before the commit, so the check inside the hook does not depend on what the commit does
  // to second.
  const fs::path secondTemp = second.temp;
  bool firstCommitted = false, secondTempKept = false;
  int calls = 0;
  safeFileFault = [&](SafeFileStep step) {
    // Committing first from inside the hook reaches Rename again and re-enters this lambda. The
    // counter is then 2, so the nested call just passes; without it the commits would recurse.
    if (step == SafeFileStep::Rename && ++calls == 1) {
      firstCommitted = CommitSafeFile(first);
      secondTempKept = fs::exists(secondTemp);
    }
    return SafeFileFault{};
  };
  EXPECT_TRUE(CommitSafeFile(second)) << second.error;
  EXPECT_TRUE(firstCommitted) << first.error;
  EXPECT_TRUE(secondTempKept);
  // The first commit finishes inside the second one, so the second rename comes last and its text
  // wins.
  EXPECT_EQ(ReadFile(target), "second\r\n");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"log.txt"});
}

TEST_F(SafeSaveTest, MissingFolderFails) {
  const fs::path path = folder / "absent" / "log.txt";
  EXPECT_FALSE(Save(path));
  // The message has to name the path asked for, while the folder check still looks at the
  // fixture's own folder, which stays empty.
  ExpectFailedWith(kNoFolder, path);
  EXPECT_FALSE(fs::exists(folder / "absent"));
}

TEST_F(SafeSaveTest, FolderAsTargetFailsAndStaysAFolder) {
  fs::create_directories(target);
  EXPECT_FALSE(Save(target));
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(Told().size(), 1u);
  // Here log.txt is the directory itself, so the listing shows that no temporary file was left
  // beside it.
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"log.txt"});
}

}  // namespace
}  // namespace brivo
