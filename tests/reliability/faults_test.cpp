// SPDX-License-Identifier: MIT
// Saves whose system calls fail for real: injected by strace into a helper process, a file
// size limit, full and read-only file systems, immutable files and folders, links. In each
// case the save reports "Can't create", the old file keeps every byte, no temporary file
// stays, and the entries in memory are all saved by the next change.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/log/logfile.h"
#include "core/model/session.h"
#include "reliability/process.h"
#include "reliability/twologs.h"
#include "support/fakes.h"
#include "support/immutable.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;
using reliability::Child;
using reliability::FillLog;
using testing::SetImmutable;

std::string Created(const fs::path& p, int error) {
  return "Can't create " + p.string() + " .(" + std::to_string(error) + ")";
}

// What is compared of an entry: everything the file holds, tags by name.
std::vector<std::string> Entries(const Session& s) {
  std::vector<std::string> out;
  for (const Entry& e : testing::Entries(s)) {
    std::string line = std::to_string(e.date) + " " + std::to_string(e.time) + " " + e.subject + " " +
                       std::to_string(e.number);
    for (const int t : e.tags) line += " " + s.TagNames.at(t);
    out.push_back(line);
  }
  return out;
}

class FaultTest : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    folder = TempDir() / "logs";
    fs::create_directories(folder);
    target = folder / "log.txt";
  }

  // Writes log version v to target the ordinary way; returns its bytes.
  std::string Prepare(int v) {
    FillLog(s, v);
    EXPECT_TRUE(SaveLogFile(s, target.string(), false));
    return ReadFile(target);
  }

  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The failed save as the user sees it, and the folder after it.
  void ExpectFailed(const std::vector<std::string>& shown, int error, const std::string& old) {
    EXPECT_EQ(shown, std::vector<std::string>{Created(target, error)});
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"log.txt"});
  }

  // The texts of the message boxes a failed save asks for.
  static std::vector<std::string> Told(const Result& r) {
    std::vector<std::string> texts;
    for (const Message& m : Messages(r)) texts.push_back(m.text);
    return texts;
  }

  fs::path folder;
  fs::path target;
};

// ---- failing calls in a helper process -------------------------------------------------

struct CallFault {
  const char* name;
  const char* inject;  // strace's -e inject=... ("" for none)
  const char* env;     // extra environment of the helper ("" for none)
  int error;
  bool replaced;  // the call fails after the rename: the file is already the new one
};

void PrintTo(const CallFault& c, std::ostream* os) { *os << c.name; }

class CallFaultTest : public FaultTest, public ::testing::WithParamInterface<CallFault> {
 protected:
  static bool StraceWorks() {
    return std::system("strace -o /dev/null -e inject=fsync:error=EIO:when=1 true >/dev/null 2>&1") == 0;
  }
};

// The helper loads the log, adds an entry and saves with the fault; the test looks at the
// folder; then the helper saves again without one.
TEST_P(CallFaultTest, SaveFailsKeepsTheOldFileAndTheNextSaveWritesEverything) {
  const CallFault c = GetParam();
  if (*c.inject && !StraceWorks()) GTEST_SKIP() << "strace is missing or may not trace processes here";
  const std::string old = Prepare(0);
  std::vector<std::string> expected = Entries(s);

  std::vector<std::string> argv;
  if (*c.inject) argv = {"strace", "-o", "/dev/null", "-e", std::string("inject=") + c.inject, "--"};
  argv.insert(argv.end(), {BRIVO_SAVELOOP, "twice", target.string()});
  std::vector<std::string> env;
  if (*c.env) env.push_back(c.env);
  if (*c.inject) env.push_back("ASAN_OPTIONS=detect_leaks=0");  // LeakSanitizer cannot run traced
  Child child;
  ASSERT_TRUE(child.Start(argv, env));
  std::string line;
  std::vector<std::string> shown;
  bool first = true;
  while (child.ReadLine(line) && line != "wait") {
    if (line.rfind("first=", 0) == 0) first = line == "first=1";
    if (line.rfind("message=", 0) == 0) shown.push_back(line.substr(8));
  }
  ASSERT_EQ(line, "wait") << "the helper stopped early";
  EXPECT_FALSE(first);
  if (c.replaced) {
    EXPECT_EQ(shown, std::vector<std::string>{Created(target, c.error)});
    EXPECT_NE(ReadFile(target), old);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"log.txt"});
  } else {
    ExpectFailed(shown, c.error, old);
  }

  child.Send("go\n");
  ASSERT_TRUE(child.ReadLine(line));
  EXPECT_EQ(line, "second=1");
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(LoadLogFile(s, target.string()));
  expected.push_back("20240619 720 added after the last save 7 child");
  EXPECT_EQ(Entries(s), expected);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"log.txt"});
}

// The helper's first write, fsync and rename are those of its first save: it writes
// nothing before it, and the save writes a log of this size with one call.
INSTANTIATE_TEST_SUITE_P(
    Calls, CallFaultTest,
    ::testing::Values(
        CallFault{"WriteNoSpace", "write:error=ENOSPC:when=1", "", ENOSPC, false},
        CallFault{"WriteIoError", "write:error=EIO:when=1", "", EIO, false},
        CallFault{"WriteQuotaExceeded", "write:error=EDQUOT:when=1", "", EDQUOT, false},
        CallFault{"FileFlushIoError", "fsync,fdatasync:error=EIO:when=1", "", EIO, false},
        CallFault{"FileFlushNoSpace", "fsync,fdatasync:error=ENOSPC:when=1", "", ENOSPC, false},
        CallFault{"ModeDenied", "fchmod:error=EPERM:when=1", "", EPERM, false},
        CallFault{"RenameIoError", "rename,renameat,renameat2:error=EIO:when=1", "", EIO, false},
        CallFault{"RenameNoSpace", "rename,renameat,renameat2:error=ENOSPC:when=1", "", ENOSPC, false},
        CallFault{"FolderFlushIoError", "fsync,fdatasync:error=EIO:when=2", "", EIO, true},
        // A file size limit makes the first write come up short, and the retry fail.
        CallFault{"ShortWriteThenFileTooLarge", "", "BRIVO_FILE_LIMIT=1000", EFBIG, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- real file systems ------------------------------------------------------------------

// A tmpfs mounted over a folder of the test; skipped where mounting is not allowed.
class DiskTest : public FaultTest {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    fs::remove(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
    CoreTest::TearDown();
  }
  bool Mount(const std::string& options) {
    mounted = ::mount("brivo-test", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    return mounted;
  }
  bool Remount(unsigned long flags, const std::string& options) {
    return ::mount("brivo-test", folder.c_str(), "tmpfs", MS_REMOUNT | flags, options.c_str()) == 0;
  }
  bool mounted = false;
};

#define MOUNT_OR_SKIP(options) \
  if (!Mount(options)) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno)

// Fills the file system with one file until no byte more fits, then frees `room` bytes.
void FillDisk(const fs::path& filler, std::size_t room) {
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  std::size_t size = 0;
  for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) size += static_cast<std::size_t>(n);
  ASSERT_EQ(errno, ENOSPC);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size > room ? size - room : 0)), 0);
  ::close(fd);
}

TEST_F(DiskTest, FullDiskKeepsTheOldFileAndTheEntriesInMemory) {
  MOUNT_OR_SKIP("size=256k");
  const std::string old = Prepare(0);
  FillDisk(folder / "filler", 8192);  // less than the new log needs
  FillLog(s, 1);
  const std::vector<std::string> entries = Entries(s);
  const Result r = SaveLogFile(s, target.string(), false);
  EXPECT_FALSE(r);
  EXPECT_EQ(Told(r), std::vector<std::string>{Created(target, ENOSPC)});
  EXPECT_EQ(ReadFile(target), old);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"filler", "log.txt"}));
  EXPECT_EQ(Entries(s), entries);

  fs::remove(folder / "filler");
  EXPECT_TRUE(SaveLogFile(s, target.string(), false));
  ASSERT_TRUE(LoadLogFile(s, target.string()));
  EXPECT_EQ(Entries(s), entries);
}

TEST_F(DiskTest, NoFreeInodeFailsBeforeAnythingIsWritten) {
  MOUNT_OR_SKIP("size=1m,nr_inodes=8");
  const std::string old = Prepare(0);
  std::vector<fs::path> fillers;
  for (int i = 0; i < 100; ++i) {
    const fs::path p = folder / ("f" + std::to_string(i));
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) break;
    ::close(fd);
    fillers.push_back(p);
  }
  ASSERT_FALSE(fillers.empty());
  FillLog(s, 1);
  const std::vector<std::string> entries = Entries(s);
  const Result r = SaveLogFile(s, target.string(), false);
  EXPECT_FALSE(r);
  EXPECT_EQ(Told(r), std::vector<std::string>{Created(target, ENOSPC)});
  EXPECT_EQ(ReadFile(target), old);
  EXPECT_EQ(Entries(s), entries);

  for (const fs::path& p : fillers) fs::remove(p);
  EXPECT_TRUE(SaveLogFile(s, target.string(), false));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"log.txt"});
}

TEST_F(DiskTest, ReadOnlyFileSystemIsNotWritten) {
  MOUNT_OR_SKIP("size=256k");
  const std::string old = Prepare(0);
  ASSERT_TRUE(Remount(MS_RDONLY, "size=256k"));
  FillLog(s, 1);
  const Result r = SaveLogFile(s, target.string(), false);
  EXPECT_FALSE(r);
  ExpectFailed(Told(r), EROFS, old);
  ASSERT_TRUE(Remount(0, "size=256k"));
  EXPECT_TRUE(SaveLogFile(s, target.string(), false));
}

// ---- immutable files and folders (root passes every mode check, not these) -------------

struct ImmutableCase {
  const char* name;
  bool folderItself;
};

void PrintTo(const ImmutableCase& c, std::ostream* os) { *os << c.name; }

class ImmutableTest : public FaultTest, public ::testing::WithParamInterface<ImmutableCase> {
 protected:
  void TearDown() override {
    SetImmutable(target, false);
    SetImmutable(folder, false);
    FaultTest::TearDown();
  }
};

TEST_P(ImmutableTest, IsNotReplaced) {
  const std::string old = Prepare(0);
  const fs::path locked = GetParam().folderItself ? folder : target;
  if (!SetImmutable(locked, true))
    GTEST_SKIP() << "cannot make a file immutable here: " << std::strerror(errno);
  FillLog(s, 1);
  const std::vector<std::string> told = Told(SaveLogFile(s, target.string(), false));
  ASSERT_EQ(told.size(), 1u);
  const std::string& text = told[0];
  EXPECT_TRUE(text == Created(target, EPERM) || text == Created(target, EACCES)) << text;
  EXPECT_EQ(ReadFile(target), old);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"log.txt"});
  ASSERT_TRUE(SetImmutable(locked, false));
  EXPECT_TRUE(SaveLogFile(s, target.string(), false));
}

INSTANTIATE_TEST_SUITE_P(Targets, ImmutableTest,
                         ::testing::Values(ImmutableCase{"File", false}, ImmutableCase{"Folder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Leftovers of dead saves go, but only plain files of exactly their names: a pipe (which a
// blocking open would hang on), a folder and a file of another log stay.
TEST_F(FaultTest, OnlyDeadTemporaryFilesOfTheLogAreRemoved) {
  Prepare(0);
  WriteFile(folder / ".log.txt.0123456789ab.tmp", "dead save");
  ASSERT_EQ(::mkfifo((folder / ".log.txt.00000000000f.tmp").c_str(), 0600), 0);
  fs::create_directory(folder / ".log.txt.aaaaaaaaaaaa.tmp");
  WriteFile(folder / ".other.txt.0123456789ab.tmp", "another log's");
  WriteFile(folder / ".log.txt.0123456789AB.tmp", "not a name a save gives");
  Prepare(1);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{".log.txt.00000000000f.tmp", ".log.txt.0123456789AB.tmp",
                                                     ".log.txt.aaaaaaaaaaaa.tmp",
                                                     ".other.txt.0123456789ab.tmp", "log.txt"}));
}

// ---- links ------------------------------------------------------------------------------

// The save replaces the name it was given with a new file; another hard link to the old
// file keeps the old contents whole.
TEST_F(FaultTest, HardLinkedOtherNameKeepsAWholeLog) {
  const std::string old = Prepare(0);
  const fs::path other = folder / "other.txt";
  fs::create_hard_link(target, other);
  const std::string now = Prepare(1);
  EXPECT_NE(now, old);
  EXPECT_EQ(ReadFile(other), old);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"log.txt", "other.txt"}));
}

TEST_F(FaultTest, ChainOfSymbolicLinksIsKeptAndItsEndReplaced) {
  const std::string old = Prepare(0);
  fs::create_symlink("log.txt", folder / "one");
  fs::create_symlink(folder / "one", folder / "two");
  FillLog(s, 1);
  ASSERT_TRUE(SaveLogFile(s, (folder / "two").string(), false));
  EXPECT_EQ(fs::read_symlink(folder / "two"), folder / "one");
  EXPECT_EQ(fs::read_symlink(folder / "one"), "log.txt");
  EXPECT_NE(ReadFile(target), old);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"log.txt", "one", "two"}));
}

}  // namespace
}  // namespace brivo
