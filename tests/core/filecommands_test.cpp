// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/filecommands.h"
#include "core/log/logfile.h"
#include "core/model/session.h"
#include "core/settings.h"
#include "support/asked.h"
#include "support/fakes.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;
using Kind = Problem::Kind;

const std::string kLog = "2024-03-07\tA\t1\tX\r\n2024-03-08\tB\t2\tY\r\n";

std::vector<Kind> Kinds(const Result& r) {
  std::vector<Kind> kinds;
  for (const Problem& p : r.problems) kinds.push_back(p.kind);
  return kinds;
}

class FileCommandsTest : public testing::CoreTest {
 protected:
  void LoadSample() {
    WriteFile(TempDir() / "home.txt", kLog);
    ASSERT_TRUE(LoadLogFile(s, (TempDir() / "home.txt").string()));
    ASSERT_EQ(s.EntryList.size(), 2u);
  }
};

TEST_F(FileCommandsTest, OpenLoadsTheChosenFileAndTheSwitchStoresIt) {
  const fs::path other = TempDir() / "other.tsv";
  WriteFile(other, "2023-01-01\tOld\t7\r\n");
  LoadSample();
  ASSERT_TRUE(OpenCommand(s, other.string()));
  EXPECT_EQ(s.CurrentFile, other.string());
  ASSERT_EQ(s.EntryList.size(), 1u);
  EXPECT_EQ(s.EntryList.Get(0).subject, "Old");

  s.ViewMode = ViewKind::Filter;
  FinishFileSwitch(s);
  EXPECT_EQ(key.values["OpenFile"].text, other.string());
}

TEST_F(FileCommandsTest, OpenOfAnUnreadableFileChangesNothing) {
  LoadSample();
  s.CurrentFile = "/data/current.txt";
  const std::string missing = (TempDir() / "missing.txt").string();
  const Result r = OpenCommand(s, missing);
  ASSERT_EQ(Kinds(r), std::vector<Kind>{Kind::Missing});
  testing::ExpectTold(Messages(r),
                      {testing::ErrorMessage("Can't open '" + missing + "': there is no such file.")});
  EXPECT_EQ(s.CurrentFile, "/data/current.txt");
  EXPECT_EQ(s.EntryList.size(), 2u);
}

TEST_F(FileCommandsTest, SaveAsIsRefusedInTheNextView) {
  LoadSample();
  s.ViewMode = ViewKind::Next;
  const fs::path out = TempDir() / "out.txt";
  EXPECT_EQ(Kinds(SaveAsCommand(s, out.string())), std::vector<Kind>{Kind::FileSaveError});
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(FileCommandsTest, SaveAsOfNothingIsTheSaveError) {
  s.CurrentFile = "/data/current.txt";
  const fs::path out = TempDir() / "out.txt";
  const Result empty = SaveAsCommand(s, out.string());  // empty log
  ASSERT_EQ(Kinds(empty), std::vector<Kind>{Kind::FileSaveError});
  testing::ExpectTold(Messages(empty), {testing::WarningMessage("File Save Error.")});
  EXPECT_FALSE(fs::exists(out));

  LoadSample();
  s.CurrentFile = "/data/current.txt";
  s.ViewMode = ViewKind::Filter;  // a view with no rows
  s.ViewIndex.clear();
  EXPECT_EQ(Kinds(SaveAsCommand(s, out.string())), std::vector<Kind>{Kind::FileSaveError});
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(s.CurrentFile, "/data/current.txt");
}

TEST_F(FileCommandsTest, SaveAsToAnUncreatableFileTellsBothErrors) {
  LoadSample();
  s.CurrentFile = "/data/current.txt";
  const std::string out = (TempDir() / "no-such-folder" / "out.txt").string();
  const Result r = SaveAsCommand(s, out);
  ASSERT_EQ(Kinds(r), (std::vector<Kind>{Kind::CantCreate, Kind::FileSaveError}));
  EXPECT_EQ(r.problems[0].path, out);
  EXPECT_NE(r.problems[0].error, 0);
  EXPECT_EQ(s.CurrentFile, "/data/current.txt");
  EXPECT_EQ(s.EntryList.size(), 2u);
}

TEST_F(FileCommandsTest, SaveAsOfAViewThenTheSwitchMakesTheViewTheLog) {
  LoadSample();
  const std::string home = s.CurrentFile;
  s.ViewMode = ViewKind::Filter;
  s.ViewIndex = {1};
  const fs::path out = TempDir() / "subset.txt";
  ASSERT_TRUE(SaveAsCommand(s, out.string()));
  EXPECT_EQ(ReadFile(out), "2024-03-08\tB\t2\tY\r\n");
  // Until the user agrees to load it, the saved file is only a copy.
  EXPECT_EQ(s.CurrentFile, home);
  EXPECT_TRUE(key.values.find("OpenFile") == key.values.end());

  ASSERT_TRUE(SwitchToSavedFile(s, out.string()));
  EXPECT_EQ(s.CurrentFile, out.string());
  ASSERT_EQ(s.EntryList.size(), 1u);
  EXPECT_EQ(s.EntryList.Get(0).subject, "B");
  EXPECT_EQ(key.values["OpenFile"].text, out.string());
}

TEST_F(FileCommandsTest, SwitchToAFileThatCannotBeReadBackStoresNothing) {
  LoadSample();
  const std::string vanished = (TempDir() / "vanished.txt").string();
  const Result r = SwitchToSavedFile(s, vanished);
  ASSERT_EQ(Kinds(r), std::vector<Kind>{Kind::Missing});
  testing::ExpectTold(Messages(r),
                      {testing::ErrorMessage("Can't open '" + vanished + "': there is no such file.")});
  EXPECT_EQ(s.CurrentFile, vanished);
  EXPECT_EQ(s.EntryList.size(), 2u);
  EXPECT_TRUE(key.values.find("OpenFile") == key.values.end());
}

}  // namespace
}  // namespace brivo
