// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

// Two lines of date, subject, number and tag. The save tests compare a written file with the
// second line byte for byte, so its CR LF matters.
const std::string kLog = "2024-03-07\tA\t1\tX\r\n2024-03-08\tB\t2\tY\r\n";

// Keeps the problems' order, so a test can check which was told first. A result without problems
// gives an empty list.
std::vector<Kind> Kinds(const Result& r) {
  std::vector<Kind> kinds;
  for (const Problem& p : r.problems) kinds.push_back(p.kind);
  return kinds;
}

class FileCommandsTest : public testing::CoreTest {
 protected:
  // Loads through a real file, which also sets CurrentFile to home.txt. A test that wants another
  // name there must set it after this call. A failed ASSERT leaves only this helper, and the
  // calling test runs on.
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
  // Opening replaces the log rather than adding to it: the two sample entries give way to the one
  // in other.tsv.
  ASSERT_TRUE(OpenCommand(s, other.string()));
  EXPECT_EQ(s.CurrentFile, other.string());
  ASSERT_EQ(s.EntryList.size(), 1u);
  EXPECT_EQ(s.EntryList.Get(0).subject, "Old");

  s.ViewMode = ViewKind::Filter;
  // The test looks for the new path in the OpenFile setting only after this call, which ends the
  // switch that OpenCommand began.
  FinishFileSwitch(s);
  EXPECT_EQ(key.values["OpenFile"].text, other.string());
}

TEST_F(FileCommandsTest, OpenOfAnUnreadableFileChangesNothing) {
  LoadSample();
  // A name that differs from both home.txt and the missing file shows that the failed open neither
  // took the new name nor reset the old one.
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
  // The log must hold entries here, because saving an empty one gives the same FileSaveError and
  // would hide whether the view was the cause.
  LoadSample();
  s.ViewMode = ViewKind::Next;
  const fs::path out = TempDir() / "out.txt";
  EXPECT_EQ(Kinds(SaveAsCommand(s, out.string())), std::vector<Kind>{Kind::FileSaveError});
  EXPECT_FALSE(fs::exists(out));
}

// There are two ways to have nothing to save: a log without entries, and a view without rows over
// a log that has two. Both must fail before the target file is created.
TEST_F(FileCommandsTest, SaveAsOfNothingIsTheSaveError) {
  s.CurrentFile = "/data/current.txt";
  const fs::path out = TempDir() / "out.txt";
  const Result empty = SaveAsCommand(s, out.string());  // empty log
  ASSERT_EQ(Kinds(empty), std::vector<Kind>{Kind::FileSaveError});
  testing::ExpectTold(Messages(empty), {testing::WarningMessage("File Save Error.")});
  EXPECT_FALSE(fs::exists(out));

  LoadSample();
  // LoadSample has just set CurrentFile to home.txt, so the name checked at the end is put back.
  s.CurrentFile = "/data/current.txt";
  s.ViewMode = ViewKind::Filter;  // a view with no rows
  s.ViewIndex.clear();
  EXPECT_EQ(Kinds(SaveAsCommand(s, out.string())), std::vector<Kind>{Kind::FileSaveError});
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(s.CurrentFile, "/data/current.txt");
}

// The parent folder doesn't exist, so the file can't be created. The result lists the cause first,
// with its path and system error, and then the general save error.
TEST_F(FileCommandsTest, SaveAsToAnUncreatableFileTellsBothErrors) {
  LoadSample();
  s.CurrentFile = "/data/current.txt";
  const std::string out = (TempDir() / "no-such-folder" / "out.txt").string();
  const Result r = SaveAsCommand(s, out);
  ASSERT_EQ(Kinds(r), (std::vector<Kind>{Kind::CantCreate, Kind::FileSaveError}));
  EXPECT_EQ(r.problems[0].path, out);
  // The error's value depends on the platform, so the test asks only that one was recorded.
  EXPECT_NE(r.problems[0].error, 0);
  EXPECT_EQ(s.CurrentFile, "/data/current.txt");
  EXPECT_EQ(s.EntryList.size(), 2u);
}

TEST_F(FileCommandsTest, SaveAsOfAViewThenTheSwitchMakesTheViewTheLog) {
  LoadSample();
  const std::string home = s.CurrentFile;
  s.ViewMode = ViewKind::Filter;
  // View rows are positions in EntryList, so 1 is the entry "B" and the saved file holds that line
  // alone.
  s.ViewIndex = {1};
  const fs::path out = TempDir() / "subset.txt";
  ASSERT_TRUE(SaveAsCommand(s, out.string()));
  EXPECT_EQ(ReadFile(out), "2024-03-08\tB\t2\tY\r\n");
  // Until the user agrees to load it, the saved file is only a copy.
  EXPECT_EQ(s.CurrentFile, home);
  EXPECT_TRUE(key.values.find("OpenFile") == key.values.end());

  // Reads the saved file back as the log, which shrinks from two entries to one, and stores its
  // name in the settings.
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
  // Unlike a failed OpenCommand, a failed switch leaves CurrentFile at the new name. The entries
  // stay in memory and the OpenFile setting isn't written.
  EXPECT_EQ(s.CurrentFile, vanished);
  EXPECT_EQ(s.EntryList.size(), 2u);
  EXPECT_TRUE(key.values.find("OpenFile") == key.values.end());
}

// The name from the command line wins over the one from the environment, and the settings' log
// counts only when neither is given.
TEST(StartLogTest, TheFirstNameGivenElseTheSettingsLog) {
  using Name = std::optional<std::string_view>;
  // named tells that the path came from file or env. isDefault tells that the settings' path was
  // used and equals the default, so it stays false in the first three rows although their settings
  // hold the default path.
  struct Case {
    Name file, env;
    std::string settings;
    std::string path;
    bool named, isDefault;
  };
  const std::vector<Case> cases = {
      {"a.txt", "b.txt", "/docs/Brivo.txt", "a.txt", true, false},
      {std::nullopt, "b.txt", "/docs/Brivo.txt", "b.txt", true, false},
      {"", "b.txt", "/docs/Brivo.txt", "", true, false},  // an empty --file is still the one asked for
      {std::nullopt, std::nullopt, "/docs/Brivo.txt", "/docs/Brivo.txt", false, true},
      {std::nullopt, std::nullopt, "/usb/log.txt", "/usb/log.txt", false, false},
  };
  for (const Case& c : cases) {
    const StartLog log = ChooseStartLog({c.file, c.env}, c.settings, "/docs/Brivo.txt");
    EXPECT_EQ(log.path, c.path) << c.settings;
    EXPECT_EQ(log.named, c.named) << c.path;
    EXPECT_EQ(log.isDefault, c.isDefault) << c.path;
  }
}

// The window falls back from a named log, starts a missing one (naming it unless it is a
// new user's default log) and keeps an unreadable one unwritten; brivo-cli starts a missing
// log only for a command that writes, and stops otherwise.
TEST(StartLogTest, WhatAStartDoesWithALogItCouldNotRead) {
  // A rule not listed keeps its default from StartRules, so cliReads sets none and cliWrites
  // differs from it in one rule.
  constexpr StartRules window{
      .namedFallsBack = true, .missingStartsEmpty = true, .tellStartedEmpty = true, .keepUnread = true};
  constexpr StartRules cliWrites{.missingStartsEmpty = true};
  constexpr StartRules cliReads{};
  // The flags are named and isDefault, in that order: a log asked for by name, the settings' own
  // log, and the default log of a new user.
  const StartLog named{"x.txt", true, false}, usual{"x.txt", false, false}, fresh{"x.txt", false, true};
  const Result missing = Result::Missing("x.txt"), unreadable = Result::CantOpen("x.txt", 13);
  // told lists the kinds of problem the outcome passes on, which need not be those of the read.
  struct Case {
    const char* what;
    Result loaded;
    StartLog log;
    StartRules rules;
    StartAction action;
    std::vector<Kind> told;
  };
  // The same missing file ends in different ways. The window reports it as Missing, except for a
  // new user's default log, which starts empty without a word. A command that writes starts empty
  // and says nothing, while one that only reads stops and turns Missing into CantOpen.
  const std::vector<Case> cases = {
      {"read", Result{}, named, window, StartAction::Use, {}},
      {"named, missing", missing, named, window, StartAction::FallBack, {Kind::Missing}},
      {"named, unreadable", unreadable, named, window, StartAction::FallBack, {Kind::CantOpen}},
      {"settings' log gone", missing, usual, window, StartAction::StartEmpty, {Kind::Missing}},
      {"a new user's first start", missing, fresh, window, StartAction::StartEmpty, {}},
      {"unreadable", unreadable, usual, window, StartAction::KeepUnread, {Kind::CantOpen}},
      {"cli add, missing", missing, named, cliWrites, StartAction::StartEmpty, {}},
      {"cli list, missing", missing, named, cliReads, StartAction::Stop, {Kind::CantOpen}},
      {"cli list, unreadable", unreadable, fresh, cliReads, StartAction::Stop, {Kind::CantOpen}},
      {"cli add, unreadable", unreadable, usual, cliWrites, StartAction::Stop, {Kind::CantOpen}},
  };
  for (const Case& c : cases) {
    const StartOutcome outcome = AfterStartRead(c.loaded, c.log, c.rules);
    EXPECT_EQ(outcome.action, c.action) << c.what;
    EXPECT_EQ(Kinds(outcome.tell), c.told) << c.what;
  }
}

}  // namespace
}  // namespace brivo
