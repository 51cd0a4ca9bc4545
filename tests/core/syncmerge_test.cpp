// SPDX-License-Identifier: MIT
#include "core/log/syncmerge.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/file/fileaccess.h"
#include "core/file/localdirs.h"
#include "core/log/backups.h"
#include "core/log/logfile.h"
#include "core/log/sharedsave.h"
#include "core/model/changes.h"
#include "core/model/ordering.h"
#include "support/fakes.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// base, log and copy as line lists; the merged log as a sorted line list.
struct MergeCase {
  const char* name;
  std::vector<std::string> base, log, copy, merged;
  bool noBase = false;
};

std::vector<std::string> Merged(const MergeCase& c) {
  std::vector<std::uint64_t> base;
  if (!c.noBase)
    for (const std::string& l : c.base) base.push_back(MergeLineHash(l));
  std::sort(base.begin(), base.end());
  const std::vector<std::string_view> log(c.log.begin(), c.log.end()), copy(c.copy.begin(), c.copy.end());
  const LineMerge m = MergeLines(base, log, copy);
  std::multiset<std::string> out(c.log.begin(), c.log.end());
  for (const std::string& r : m.removed) {
    const auto it = out.find(r);
    EXPECT_NE(it, out.end()) << "removes a line the log lacks: " << r;
    if (it != out.end()) out.erase(it);
  }
  for (const std::string& a : m.added) {
    EXPECT_NE(std::find(c.copy.begin(), c.copy.end(), a), c.copy.end())
        << "adds a line the copy lacks: " << a;
    out.insert(a);
  }
  return {out.begin(), out.end()};
}

class MergeTable : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTable, MergedAsTheRulesSay) {
  const MergeCase& c = GetParam();
  EXPECT_EQ(Merged(c), Sorted(c.merged));
  // The same on the other device, where the two versions trade places.
  MergeCase swapped = c;
  std::swap(swapped.log, swapped.copy);
  EXPECT_EQ(Merged(swapped), Sorted(c.merged));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTable,
    ::testing::Values(
        MergeCase{"BothAdd", {"a", "b"}, {"a", "b", "x"}, {"a", "b", "y"}, {"a", "b", "x", "y"}},
        MergeCase{"BothAddTheSameLine", {"a"}, {"a", "x"}, {"a", "x"}, {"a", "x"}},
        MergeCase{"OneDeletes", {"a", "b", "c"}, {"a", "c"}, {"a", "b", "c"}, {"a", "c"}},
        MergeCase{"OneDeletesWhatTheOtherEdits", {"a", "b"}, {"a"}, {"a", "b2"}, {"a", "b2"}},
        MergeCase{"BothEditTheSameLine", {"a", "b"}, {"a", "b1"}, {"a", "b2"}, {"a", "b1", "b2"}},
        MergeCase{"BothEditItAlike", {"a", "b"}, {"a", "b1"}, {"a", "b1"}, {"a", "b1"}},
        MergeCase{"BothDeleteTheSameLine", {"a", "b"}, {"a"}, {"a"}, {"a"}},
        MergeCase{"DuplicateOneCopyDeleted", {"d", "d"}, {"d"}, {"d", "d"}, {"d"}},
        MergeCase{"DuplicateDeletedHereAddedThere", {"d", "d"}, {"d"}, {"d", "d", "d"}, {"d", "d"}},
        MergeCase{"DuplicateAddedOnBothSides", {"d"}, {"d", "d"}, {"d", "d"}, {"d", "d"}},
        MergeCase{"DuplicateEachDeletesOne", {"d", "d", "d"}, {"d", "d"}, {"d", "d"}, {"d", "d"}},
        // A line the base never saw is kept: a deleted line comes back, an added one is never lost.
        MergeCase{"NoBaseKeepsEveryLine", {}, {"a", "x"}, {"a", "b"}, {"a", "b", "x"}, true},
        MergeCase{"BaseOlderThanBothSides", {"a"}, {"a", "s", "x"}, {"a", "s"}, {"a", "s", "x"}},
        MergeCase{"EverythingDeletedOnOneSide", {"a", "b"}, {}, {"a", "b"}, {}},
        MergeCase{"DeletedHereEditedAndAddedThere", {"a", "b"}, {"b"}, {"a1", "b", "c"}, {"a1", "b", "c"}}),
    [](const ::testing::TestParamInfo<MergeCase>& i) { return std::string(i.param.name); });

TEST(ConflictCopyName, TheThreeToolsAndNothingElse) {
  struct Name {
    const char* log;
    const char* name;
    bool copy;
  };
  const Name names[] = {
      {"Brivo.txt", "Brivo.sync-conflict-20270102-101500-ABCDEFG.txt", true},
      {"Brivo.txt", "Brivo (conflicted copy 2027-01-02 101500).txt", true},
      {"Brivo.txt", "Brivo (Laptop's conflicted copy 2027-01-02).txt", true},
      {"Brivo.txt", "Brivo (Laptop's conflicted copy 2027-01-02 (1)).txt", true},
      {"my.log.txt", "my.log.sync-conflict-20270102-101500-ABCDEFG.txt", true},
      {"Brivo", "Brivo.sync-conflict-20270102-101500-ABCDEFG", true},
      {"Brivo.txt", "Brivo.txt", false},
      {"Brivo.txt", "Other.sync-conflict-20270102-101500-ABCDEFG.txt", false},
      {"Brivo.txt", "Brivo.sync-conflict-20270102-1015-ABCDEFG.txt", false},
      {"Brivo.txt", "Brivo.sync-conflict-20270102-101500-abcdefg.txt", false},
      {"Brivo.txt", "Brivo.sync-conflict-20270102-101500-ABCDEFG.txt.tmp", false},
      {"Brivo.txt", ".syncthing.Brivo.txt.tmp", false},
      {"Brivo.txt", "Brivo (copy).txt", false},
      {"Brivo.txt", "Brivo2 (conflicted copy 2027-01-02 101500).txt", false},
  };
  for (const Name& n : names)
    EXPECT_EQ(IsConflictCopyName(n.log, n.name), n.copy) << n.log << " / " << n.name;
}

// The user's local folders in the test's own folder.
class LocalFoldersTest : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    for (const char* v : {"XDG_RUNTIME_DIR", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
      const char* old = getenv(v);
      saved_.push_back({v, old ? std::optional<std::string>(old) : std::nullopt});
    }
    setenv("XDG_RUNTIME_DIR", (TempDir() / "run").c_str(), 1);
    setenv("XDG_STATE_HOME", (TempDir() / "state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (TempDir() / "cache").c_str(), 1);
    fs::create_directories(TempDir() / "sync");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    CoreTest::TearDown();
  }
  fs::path Log() { return TempDir() / "sync" / "Brivo.txt"; }
  fs::path Copy() { return TempDir() / "sync" / "Brivo.sync-conflict-20270102-101500-ABCDEFG.txt"; }
  std::set<std::string> Synced() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(TempDir() / "sync"))
      names.insert(e.path().filename().string());
    return names;
  }
  // Reads the log into s as the window and brivo-cli do.
  void Read() {
    ASSERT_TRUE(LoadLogFile(s, Log().string()));
    SortByDate(s);
    NoteVersionRead(s);
  }
  void Add(const std::string& line) {
    Entry e = ReadLogLine(s, line);
    const Change c = MakeAddChange(s, e);
    ASSERT_TRUE(ApplyChange(s, c));
    ASSERT_TRUE(SaveChange(s, c).written);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(LocalFoldersTest, LockAndBackupsLiveInTheUsersFoldersNotBesideTheLog) {
  WriteFile(Log(), "2027-01-01\ta\t0\r\n");
  Read();
  Add("2026-12-31\tb\t0");  // before the last line: written whole, with a backup
  EXPECT_EQ(Synced(), (std::set<std::string>{"Brivo.txt"}));
  LogLock lock;
  ASSERT_TRUE(LockLog(lock, Log().string(), 0));
  EXPECT_EQ(fs::path(lock.path).parent_path(), TempDir() / "run" / "brivo");
  const std::vector<Backup> backups = ListBackups(Log().string());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(ReadFile(backups[0].path), "2027-01-01\ta\t0\r\n");
  EXPECT_EQ(fs::path(backups[0].path).parent_path().parent_path(), TempDir() / "state" / "brivo" / "backups");

  // Without a runtime folder the lock goes to the cache folder; one log, one lock either way.
  unsetenv("XDG_RUNTIME_DIR");
  LogLock other;
  ASSERT_TRUE(LockLog(other, Log().string(), 0));
  EXPECT_EQ(fs::path(other.path).parent_path(), TempDir() / "cache" / "brivo");
  // An old lock file and backup beside the log are left alone and change nothing.
  WriteFile(TempDir() / "sync" / ".Brivo.txt.lock", "");
  WriteFile(TempDir() / "sync" / "Brivo.txt.bak", "2020-01-01\told\t0\r\n");
  Session again;
  ASSERT_TRUE(LoadLogFile(again, Log().string()));
  EXPECT_EQ(again.EntryList.size(), 2u);
}

// The window may name the log by its full path, brivo-cli by a relative one or through a
// linked folder: one log, one lock.
TEST_F(LocalFoldersTest, OneLogByThreePathsHasOneLock) {
  WriteFile(Log(), "2027-01-01\ta\t0\r\n");
  fs::create_directory_symlink(TempDir() / "sync", TempDir() / "linked");
  LogLock held;
  ASSERT_TRUE(LockLog(held, Log().string(), 0));
  const fs::path was = fs::current_path();
  fs::current_path(TempDir() / "sync");
  LogLock relative;
  EXPECT_FALSE(LockLog(relative, "Brivo.txt", 0));
  EXPECT_TRUE(relative.busy);
  fs::current_path(was);
  LogLock linked;
  EXPECT_FALSE(LockLog(linked, (TempDir() / "linked" / "Brivo.txt").string(), 0));
  EXPECT_TRUE(linked.busy);
}

TEST_F(LocalFoldersTest, AFewBackupsAreKeptNewestFirstAndOneIsRestored) {
  // The first line sorts last, so that every add writes the file whole (an append keeps no
  // backup).
  WriteFile(Log(), "2027-12-31\tv0\t0\r\n");
  for (int i = 1; i <= static_cast<int>(kBackupsKept) + 2; ++i) {
    s = Session{};
    s.RefreshToday();
    Read();
    Add("2027-01-0" + std::to_string(i + 1) + "\tv" + std::to_string(i) + "\t0");
  }
  const std::vector<Backup> backups = ListBackups(Log().string());
  ASSERT_EQ(backups.size(), kBackupsKept);
  // The newest backup holds the version before the last save: v0 to v6.
  EXPECT_NE(ReadFile(backups[0].path).find("v6"), std::string::npos);
  EXPECT_EQ(ReadFile(backups[0].path).find("v7"), std::string::npos);
  const std::string second = ReadFile(backups[1].path);
  ASSERT_TRUE(RestoreBackup(s, 2));
  EXPECT_EQ(ReadFile(Log()), second);
  EXPECT_EQ(s.EntryList.size(), 6u);
  // The version the restore replaced is a backup in its turn.
  EXPECT_NE(ReadFile(ListBackups(Log().string())[0].path).find("v7"), std::string::npos);
  EXPECT_FALSE(RestoreBackup(s, kBackupsKept + 1));
}

TEST_F(LocalFoldersTest, ACopyMergesAgainstTheVersionBothHad) {
  const std::string both =
      "2027-01-01\tkeep\t0\r\n"
      "2027-01-02\tdeleted here\t0\r\n"
      "2027-01-03\tedited there\t0\r\n";
  WriteFile(Log(), both);
  Read();
  // This device deletes a line and adds one; the other edited one and added two, one of
  // them at the end out of date order, LF only and without the last line end, as a phone's
  // editor writes.
  WriteFile(Log(),
            "2027-01-01\tkeep\t0\r\n"
            "2027-01-03\tedited there\t0\r\n"
            "2027-01-04\tadded here\t0\r\n");
  WriteFile(Copy(),
            "2027-01-01\tkeep\t0\n"
            "2027-01-02\tdeleted here\t0\n"
            "2027-01-03\tedited there!\t0\n"
            "2027-01-06\tadded there\t0\n"
            "2027-01-05\tappended\t0");
  const std::string before = ReadFile(Log());

  const MergedCopies dry = MergeConflictCopies(s, true);
  EXPECT_EQ(dry.copies, std::vector<std::string>{Copy().filename().string()});
  EXPECT_EQ(dry.added, 3);
  EXPECT_EQ(dry.removed, 1);
  EXPECT_FALSE(dry.written);
  EXPECT_EQ(ReadFile(Log()), before);
  EXPECT_TRUE(fs::exists(Copy()));

  const MergedCopies done = MergeConflictCopies(s);
  ASSERT_TRUE(done.result) << done.result.problems.size();
  EXPECT_TRUE(done.written);
  const std::string merged =
      "2027-01-01\tkeep\t0\r\n"
      "2027-01-03\tedited there!\t0\r\n"
      "2027-01-04\tadded here\t0\r\n"
      "2027-01-05\tappended\t0\r\n"
      "2027-01-06\tadded there\t0\r\n";
  EXPECT_EQ(ReadFile(Log()), merged);
  EXPECT_EQ(LogBytes(s), merged);
  EXPECT_EQ(Synced(), (std::set<std::string>{"Brivo.txt"}));
  int error = 0;
  const fs::path kept = MergedCopiesFolder(Log().string(), error);
  EXPECT_TRUE(fs::exists(kept / Copy().filename()));
  ASSERT_EQ(ListBackups(Log().string()).size(), 1u);
  EXPECT_EQ(ReadFile(ListBackups(Log().string())[0].path), before);
  // The base is now what both merged versions had: "keep" alone.
  EXPECT_EQ(LoadMergeBase(s), std::vector<std::uint64_t>{MergeLineHash("2027-01-01\tkeep\t0")});
  EXPECT_FALSE(MergeConflictCopies(s).written);  // nothing left to merge
}

TEST_F(LocalFoldersTest, BrivosOwnSavesDoNotMoveTheBase) {
  WriteFile(Log(), "2027-01-01\ta\t0\r\n");
  Read();
  const std::vector<std::uint64_t> first = LoadMergeBase(s);
  ASSERT_EQ(first.size(), 1u);
  Add("2027-01-02\tb\t0");
  // Another process of this machine reads what this one wrote: not a version the other
  // devices are known to have.
  Session other;
  ASSERT_TRUE(LoadLogFile(other, Log().string()));
  NoteVersionRead(other);
  EXPECT_EQ(LoadMergeBase(other), first);
  // A version from outside is.
  WriteFile(TempDir() / "sync" / "new.tmp", "2027-01-01\ta\t0\r\n2027-01-03\tc\t0\r\n");
  fs::rename(TempDir() / "sync" / "new.tmp", Log());
  ASSERT_TRUE(LoadLogFile(other, Log().string()));
  NoteVersionRead(other);
  EXPECT_EQ(LoadMergeBase(other).size(), 2u);
}

TEST_F(LocalFoldersTest, ACopyThatIsNoLogIsLeftAlone) {
  WriteFile(Log(), "2027-01-01\ta\t0\r\n");
  Read();
  WriteFile(Copy(), "name,date\nfoo,bar\nbaz,qux\n");
  const MergedCopies m = MergeConflictCopies(s);
  EXPECT_FALSE(m.written);
  EXPECT_TRUE(m.result.Has(Problem::Kind::NotALog));
  EXPECT_TRUE(fs::exists(Copy()));
  EXPECT_EQ(ReadFile(Log()), "2027-01-01\ta\t0\r\n");
}

}  // namespace
}  // namespace brivo
