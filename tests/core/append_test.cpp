// SPDX-License-Identifier: MIT
// The append of an add that sorts last: in place, only after the same checks as a whole
// write, and never leaving part of a line.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file/fileaccess.h"
#include "core/file/safefile_hooks.h"
#include "core/log/import.h"
#include "core/log/logfile.h"
#include "core/log/lognote.h"
#include "core/log/sharedsave.h"
#include "core/model/changes.h"
#include "core/model/entries.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/views.h"
#include "support/fakes.h"
#include "support/savedlog.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;
using Kind = Problem::Kind;

const std::string kLog =
    "2024-03-01\tDentist\t80\tHealth\r\n"
    "2024-03-05\tSwim\t1\tsport\r\n"
    "2024-03-09\tRun\t5\tsport\r\n";

class AppendTest : public testing::SavedLogTest {
 protected:
  void Load(const std::string& bytes = kLog) { LoadBytes(bytes); }
};

using testing::Draft;

TEST_F(AppendTest, AnAppendKeepsNoBackupTheFirstWholeWriteDoes) {
  Load();
  Change c;
  AddEntry(s, Draft(20240320, "One"), &c);
  ASSERT_TRUE(RefreshAfterEntryChange(s, c).saved);
  AddEntry(s, Draft(20240321, "Two"), &c);
  ASSERT_TRUE(RefreshAfterEntryChange(s, c).saved);
  const std::string two = kLog + "2024-03-20\tOne\t7\r\n2024-03-21\tTwo\t7\r\n";
  EXPECT_EQ(Saved(), two);
  // Appends leave the old bytes alone.
  EXPECT_TRUE(testing::NewestBackup(Log()).empty());
  DeleteFocusedRow(s, 0, &c);
  EXPECT_EQ(ReadFile(testing::NewestBackup(Log())), two);
  AddEntry(s, Draft(20240322, "Three"), &c);
  RefreshAfterEntryChange(s, c);
  EXPECT_EQ(ReadFile(testing::NewestBackup(Log())), two);  // the session's first one only
}

std::uint64_t InodeOf(const fs::path& p) { return IdentityOf(p.string()).inode; }

TEST_F(AppendTest, AnAddThatSortsLastIsAppendedAndAnyOtherChangeWritesTheWholeFile) {
  Load();
  const std::uint64_t inode = InodeOf(Log());
  Change c;
  AddEntry(s, Draft(20240320, "Last", {"sport"}), &c);
  ASSERT_TRUE(RefreshAfterEntryChange(s, c).saved);
  std::string expected = kLog + "2024-03-20\tLast\t7\tsport\r\n";
  EXPECT_EQ(Saved(), expected);
  ASSERT_TRUE(ImportLine(s, "2024-03-20T09:00\tPasted\t3\tnew", &c));
  ASSERT_TRUE(RefreshAfterEntryChange(s, c).saved);
  expected += "2024-03-20T09:00\tPasted\t3\tnew\r\n";
  EXPECT_EQ(Saved(), expected);
  EXPECT_EQ(InodeOf(Log()), inode);  // both written in place, at the end

  // An add before the last entry moves entries: the whole file, in date order.
  AddEntry(s, Draft(20240302, "Early"), &c);
  ASSERT_TRUE(RefreshAfterEntryChange(s, c).saved);
  EXPECT_NE(InodeOf(Log()), inode);
  EXPECT_EQ(Saved(), LogBytes(s));
  // A column sort reorders the list: its next add writes the whole file too.
  SortByColumn(s, 3);
  const std::uint64_t rewritten = InodeOf(Log());
  AddEntry(s, Draft(20240321, "After a sort"), &c);
  ASSERT_TRUE(RefreshAfterEntryChange(s, c).saved);
  EXPECT_NE(InodeOf(Log()), rewritten);
  EXPECT_EQ(Saved(), LogBytes(s));
  EXPECT_EQ(s.EntryList.size(), 7u);
}

TEST_F(AppendTest, AFileNotInTheWritersFormIsWrittenWholeOnEveryAdd) {
  const std::string lineFeeds = "2024-03-01\tA\t1\n2024-03-02\tB\t007\n";
  Load(lineFeeds);
  Change c;
  AddEntry(s, Draft(20240320, "Last"), &c);
  ASSERT_TRUE(RefreshAfterEntryChange(s, c).saved);
  EXPECT_EQ(ReadFile(testing::NewestBackup(Log())), lineFeeds);
  // Its lines stay as they were read, so the next add writes the whole file again.
  const std::uint64_t inode = InodeOf(Log());
  AddEntry(s, Draft(20240321, "Next"), &c);
  ASSERT_TRUE(RefreshAfterEntryChange(s, c).saved);
  EXPECT_NE(InodeOf(Log()), inode);
  EXPECT_EQ(Saved(), lineFeeds + "2024-03-20\tLast\t7\n2024-03-21\tNext\t7\n");
}

TEST_F(AppendTest, AFailedAppendLeavesTheFileAsItWasAndTheNextSaveMakesIt) {
  Load();
  // The write comes up short, as on a full disk: the part written is cut off again.
  safeFileFault = [](SafeFileStep step) {
    SafeFileFault f;
    if (step == SafeFileStep::Write) f.writeLimit = 5;
    return f;
  };
  Change c;
  AddEntry(s, Draft(20240320, "First"), &c);
  EXPECT_TRUE(RefreshAfterEntryChange(s, c).saved.Has(Kind::CantCreate));
  EXPECT_EQ(Saved(), kLog);
  EXPECT_EQ(s.file.unsaved.size(), 1u);
  safeFileFault = nullptr;
  AddEntry(s, Draft(20240321, "Second"), &c);
  ASSERT_TRUE(RefreshAfterEntryChange(s, c).saved);
  EXPECT_EQ(Saved(), kLog + "2024-03-20\tFirst\t7\r\n2024-03-21\tSecond\t7\r\n");
  EXPECT_TRUE(s.file.unsaved.empty());
}

// A writer killed in the middle of an append left part of a line and the note of the append.
TEST_F(AppendTest, WhatAKilledAppendLeftIsCutOffByTheNextReaderAndWriter) {
  Load();
  {
    LogLock lock;
    ASSERT_TRUE(LockLog(lock, Log().string()));
    LogNote note;
    note.kind = LogNote::Kind::Appending;
    note.identity = IdentityOf(Log().string());
    note.appendEnd = note.identity.size + 30;
    ASSERT_TRUE(WriteNote(lock, note));
    WriteFile(Log(), kLog + "2024-03-20\tHal");
  }
  Session other;
  ASSERT_TRUE(LoadLogFile(other, Log().string()));
  EXPECT_EQ(LogBytes(other), kLog);
  EXPECT_EQ(other.file.lossyLines, 0);

  Change c;
  AddEntry(s, Draft(20240321, "Whole"), &c);
  ASSERT_TRUE(RefreshAfterEntryChange(s, c).saved);
  EXPECT_EQ(Saved(), kLog + "2024-03-21\tWhole\t7\r\n");
}

}  // namespace
}  // namespace brivo
