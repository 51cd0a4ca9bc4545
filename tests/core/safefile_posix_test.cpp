// SPDX-License-Identifier: MIT
// The replacement's POSIX rules: links in shared folders, targets that are no regular file,
// the folder held through the save, and the old file's owner, ACL and extended attributes.
#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "core/file/fileaccess.h"
#include "core/file/safefile.h"
#include "core/file/safefile_hooks.h"
#include "core/log/backups.h"
#include "core/log/logfile.h"
#include "core/log/sharedsave.h"
#include "core/model/changes.h"
#include "core/model/entries.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/views.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOld = "2020-01-01\told\t1\r\n";
constexpr const char* kNew = "2024-03-07\tnew\t2\r\n";
constexpr uid_t kOther = 65534;     // nobody: a user the test is not
constexpr uid_t kStranger = 65533;  // a third one

bool Root() { return ::geteuid() == 0; }

#define ROOT_OR_SKIP() \
  if (!Root()) GTEST_SKIP() << "needs root, to give files to other users or make device nodes"

class PosixSaveTest : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    testing::AddEntry(s, 20240307, "new", 2);
    folder = Scratch() / "logs";
    fs::create_directories(folder);
    target = folder / "log.txt";
  }
  void TearDown() override {
    safeFileFault = nullptr;
    CoreTest::TearDown();
  }

  // Where the test's files go; the ACL tests put them elsewhere.
  virtual fs::path Scratch() { return TempDir(); }

  bool Save(const fs::path& path) {
    saved = SaveLogFile(s, path.string(), false);
    return saved.ok();
  }
  std::vector<std::string> Told() const {
    std::vector<std::string> texts;
    for (const Message& m : Messages(saved)) texts.push_back(m.text);
    return texts;
  }
  static std::vector<std::string> Created(const fs::path& shown, int error) {
    return {"Can't create " + shown.string() + " .(" + std::to_string(error) + ")"};
  }
  // The save failed with error: old contents kept, no temporary file, one message.
  void ExpectNotReplaced(int error) {
    EXPECT_EQ(Told(), Created(target, error));
    EXPECT_EQ(ReadFile(target), kOld);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"log.txt"});
  }
  static std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder;
  fs::path target;
  Result saved;
};

// ---- the mode and links ------------------------------------------------------------------
// Root passes every access check, so a file or folder without write bits counts as
// read-only for root too; for anyone else the mode decides as usual.
TEST_F(PosixSaveTest, ReadOnlyFileIsNotReplaced) {
  WriteFile(target, kOld);
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_FALSE(Save(target));
  ExpectNotReplaced(EACCES);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::group_read);
}

TEST_F(PosixSaveTest, ReadOnlyFolderIsNotWritten) {
  WriteFile(target, kOld);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(Save(target));
  fs::permissions(folder, fs::perms::owner_all);
  ExpectNotReplaced(EACCES);
}

TEST_F(PosixSaveTest, ModeIsKept) {
  WriteFile(target, kOld);
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(target, mode);
  ASSERT_TRUE(Save(target));
  EXPECT_EQ(ReadFile(target), kNew);
  EXPECT_EQ(fs::status(target).permissions(), mode);
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(PosixSaveTest, NewFileGetsTheDefaultMode) {
  const mode_t mask = ::umask(022);
  const bool saved = Save(target);
  ::umask(mask);
  ASSERT_TRUE(saved);
  EXPECT_EQ(ReadFile(target), kNew);
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(PosixSaveTest, SymbolicLinkKeepsPointingAtItsReplacedTarget) {
  const fs::path real = TempDir() / "real";
  fs::create_directories(real);
  WriteFile(real / "log.txt", kOld);
  fs::permissions(real / "log.txt", fs::perms::owner_read | fs::perms::owner_write);
  const fs::path link = folder / "link.txt";
  fs::create_symlink("../real/log.txt", link);  // relative, as users make them
  ASSERT_TRUE(Save(link));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "../real/log.txt");
  EXPECT_EQ(ReadFile(real / "log.txt"), kNew);
  EXPECT_EQ(fs::status(real / "log.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(real)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"log.txt"});

  // A link whose target does not exist yet creates it.
  fs::create_symlink("fresh.txt", folder / "dangling.txt");
  ASSERT_TRUE(Save(folder / "dangling.txt"));
  EXPECT_TRUE(fs::is_symlink(folder / "dangling.txt"));
  EXPECT_EQ(ReadFile(folder / "fresh.txt"), kNew);
}

// Windows has no interrupted write.
TEST_F(PosixSaveTest, ShortAndInterruptedWritesStillWriteEverything) {
  WriteFile(target, kOld);
  std::string subject(100000, 'x');
  s.EntryList.SetSubject(0, subject);
  int calls = 0;
  safeFileFault = [&calls](SafeFileStep s) {
    SafeFileFault f;
    if (s == SafeFileStep::Write && ++calls % 3 == 1) f.error = EINTR;
    if (s == SafeFileStep::Write) f.writeLimit = 4093;
    return f;
  };
  ASSERT_TRUE(Save(target));
  EXPECT_GT(calls, 30);
  EXPECT_EQ(ReadFile(target), "2024-03-07\t" + subject + "\t2\r\n");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"log.txt"});
  EXPECT_TRUE(Told().empty());
}

// ---- links in shared folders --------------------------------------------------------------

struct LinkCase {
  const char* name;
  mode_t folderMode;
  uid_t folderOwner;  // 0: the test's user
  uid_t linkOwner;    // 0: the test's user
  bool followed;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class SharedFolderLinkTest : public PosixSaveTest, public ::testing::WithParamInterface<LinkCase> {};

// As the kernel's protected_symlinks: in a folder that is sticky and writable by all (/tmp),
// another user's link is followed only when that user owns the folder too.
TEST_P(SharedFolderLinkTest, IsFollowedOnlyWhenOwnedByTheUserOrTheFolderOwner) {
  const LinkCase c = GetParam();
  if (c.folderOwner != 0 || c.linkOwner != 0) ROOT_OR_SKIP();
  WriteFile(target, kOld);
  const fs::path shared = TempDir() / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
  if (c.folderOwner != 0) {
    ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
  }
  const fs::path link = shared / "log.txt";
  fs::create_symlink(target, link);
  if (c.linkOwner != 0) {
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
  }

  std::string resolved;
  int error = 0;
  EXPECT_EQ(ResolveLogPath(link.string(), resolved, error), c.followed);
  EXPECT_EQ(Save(link), c.followed);
  EXPECT_TRUE(fs::is_symlink(link));
  if (c.followed) {
    EXPECT_EQ(resolved, target.string());
    EXPECT_EQ(ReadFile(target), kNew);
  } else {
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(Told(), Created(link, EACCES));
    EXPECT_EQ(ReadFile(target), kOld);
  }
  EXPECT_EQ(Names(folder), std::vector<std::string>{"log.txt"});
  EXPECT_EQ(Names(shared), std::vector<std::string>{"log.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Links, SharedFolderLinkTest,
    ::testing::Values(LinkCase{"OwnLinkInStickyFolder", 01777, 0, 0, true},
                      LinkCase{"OthersLinkInOwnStickyFolder", 01777, 0, kOther, false},
                      LinkCase{"FolderOwnersLinkInStickyFolder", 01777, kOther, kOther, true},
                      LinkCase{"StrangersLinkInOthersStickyFolder", 01777, kOther, kStranger, false},
                      LinkCase{"OthersLinkInFolderWritableByAllNotSticky", 0777, 0, kOther, true},
                      LinkCase{"OthersLinkInStickyFolderOnlyItsOwnerWrites", 01755, 0, kOther, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PosixSaveTest, RefusedLinkFurtherDownAChainStopsIt) {
  ROOT_OR_SKIP();
  WriteFile(target, kOld);
  const fs::path shared = TempDir() / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  fs::create_symlink(target, shared / "hop");
  ASSERT_EQ(::lchown((shared / "hop").c_str(), kOther, kOther), 0);
  fs::create_symlink(shared / "hop", folder / "start.txt");
  EXPECT_FALSE(Save(folder / "start.txt"));
  EXPECT_EQ(Told(), Created(folder / "start.txt", EACCES));
  EXPECT_EQ(ReadFile(target), kOld);
}

// Another user's link as a folder of the path (/tmp/theirs/log.txt) is no more followed than
// as its last part, whatever fs.protected_symlinks says.
TEST_F(PosixSaveTest, OthersLinkAsAFolderInASharedFolderIsNotFollowed) {
  ROOT_OR_SKIP();
  WriteFile(target, kOld);
  const fs::path shared = TempDir() / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  fs::create_symlink(folder, shared / "theirs");
  ASSERT_EQ(::lchown((shared / "theirs").c_str(), kOther, kOther), 0);
  const fs::path path = shared / "theirs" / "log.txt";
  std::string resolved;
  int error = 0;
  EXPECT_FALSE(ResolveLogPath(path.string(), resolved, error));
  EXPECT_EQ(error, EACCES);
  EXPECT_FALSE(Save(path));
  EXPECT_EQ(Told(), Created(path, EACCES));
  EXPECT_EQ(ReadFile(target), kOld);
  Session other;
  EXPECT_FALSE(LoadLogFile(other, path.string()));
  // One's own link there is followed as before.
  ASSERT_EQ(::lchown((shared / "theirs").c_str(), 0, 0), 0);
  EXPECT_TRUE(Save(path));
  EXPECT_EQ(ReadFile(target), kNew);
}

// ---- targets that are no regular file -----------------------------------------------------

enum class Node { Fifo, Socket, Folder, CharDevice, BlockDevice };

struct NodeCase {
  const char* name;
  Node node;
  bool viaLink;
  int error;
};
void PrintTo(const NodeCase& c, std::ostream* os) { *os << c.name; }

class NotRegularTest : public PosixSaveTest, public ::testing::WithParamInterface<NodeCase> {
 protected:
  void TearDown() override {
    if (socket_ >= 0) ::close(socket_);
    PosixSaveTest::TearDown();
  }
  // Makes the node at target; false when this system does not let the test make it.
  bool Make(Node node) {
    switch (node) {
      case Node::Fifo: return ::mkfifo(target.c_str(), 0600) == 0;
      case Node::Folder: return fs::create_directory(target);
      case Node::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (target.string().size() >= sizeof address.sun_path) return false;
        std::strcpy(address.sun_path, target.c_str());
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        return socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      }
      // Major 240 is for local use: no driver answers it here, and the save never opens it.
      case Node::CharDevice: return ::mknod(target.c_str(), S_IFCHR | 0600, ::makedev(240, 7)) == 0;
      case Node::BlockDevice: return ::mknod(target.c_str(), S_IFBLK | 0600, ::makedev(240, 7)) == 0;
    }
    return false;
  }
  int socket_ = -1;
};

TEST_P(NotRegularTest, IsNeitherOpenedNorReplaced) {
  const NodeCase c = GetParam();
  if (c.node == Node::CharDevice || c.node == Node::BlockDevice) ROOT_OR_SKIP();
  if (!Make(c.node)) GTEST_SKIP() << "cannot make the node here: " << std::strerror(errno);
  const fs::file_type type = fs::symlink_status(target).type();
  fs::path path = target;
  if (c.viaLink) {
    path = folder / "link.txt";
    fs::create_symlink("log.txt", path);
  }
  EXPECT_FALSE(Save(path));
  EXPECT_EQ(Told(), Created(path, c.error));
  EXPECT_EQ(fs::symlink_status(target).type(), type);
  const std::vector<std::string> names =
      c.viaLink ? std::vector<std::string>{"link.txt", "log.txt"} : std::vector<std::string>{"log.txt"};
  EXPECT_EQ(Names(folder), names);

  SafeFile f;
  EXPECT_FALSE(OpenSafeFile(f, path.string()));
  EXPECT_EQ(f.error, c.error);
  EXPECT_TRUE(f.temp.empty());
  EXPECT_EQ(f.folder, -1);
  // The rule for Brivo's other files says the same, and reading one does not wait.
  EXPECT_EQ(WriteRefused(path.string()), c.error);
  std::string bytes = "x";
  EXPECT_NE(ReadRegularFile(path.string(), bytes), 0);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(fs::symlink_status(target).type(), type);
}

INSTANTIATE_TEST_SUITE_P(Nodes, NotRegularTest,
                         ::testing::Values(NodeCase{"Fifo", Node::Fifo, false, EINVAL},
                                           NodeCase{"FifoThroughALink", Node::Fifo, true, EINVAL},
                                           NodeCase{"Socket", Node::Socket, false, EINVAL},
                                           NodeCase{"Folder", Node::Folder, false, EISDIR},
                                           NodeCase{"FolderThroughALink", Node::Folder, true, EISDIR},
                                           NodeCase{"CharDevice", Node::CharDevice, false, EINVAL},
                                           NodeCase{"BlockDevice", Node::BlockDevice, false, EINVAL}),
                         [](const auto& info) { return std::string(info.param.name); });

// Brivo's other files (settings, state, locks, an output): a regular file or nothing after
// the links, and a link only onto a file of the user's own.
TEST_F(PosixSaveTest, OtherFilesAreWrittenOnlyWhereARegularFileOfTheUsersOwnIs) {
  WriteFile(folder / "mine.conf", "a");
  fs::create_symlink("mine.conf", folder / "to-mine");
  fs::create_symlink("to-mine", folder / "to-to-mine");
  fs::create_symlink("absent.conf", folder / "to-absent");
  fs::create_symlink("loop", folder / "loop");
  struct Case {
    const char* path;
    int error;
    const char* target;
  } cases[] = {
      {"mine.conf", 0, "mine.conf"},
      {"absent.conf", 0, "absent.conf"},
      {"to-mine", 0, "mine.conf"},
      {"to-to-mine", 0, "mine.conf"},
      {"to-absent", 0, "absent.conf"},
      {"loop", ELOOP, ""},
      {"no-folder/x.conf", 0, "no-folder/x.conf"},
  };
  for (const Case& c : cases) {
    std::string target;
    EXPECT_EQ(WriteRefused((folder / c.path).string(), &target), c.error) << c.path;
    if (c.error == 0) {
      EXPECT_EQ(target, (folder / c.target).string()) << c.path;
    }
  }
  std::string bytes;
  EXPECT_EQ(ReadRegularFile((folder / "to-to-mine").string(), bytes), 0);
  EXPECT_EQ(bytes, "a");
  EXPECT_EQ(ReadRegularFile((folder / "to-absent").string(), bytes), ENOENT);
}

TEST_F(PosixSaveTest, LinkToAnotherUsersFileIsNotFollowedForWriting) {
  ROOT_OR_SKIP();
  WriteFile(folder / "theirs.conf", "a");
  ASSERT_EQ(::chown((folder / "theirs.conf").c_str(), kOther, kOther), 0);
  fs::create_symlink("theirs.conf", folder / "to-theirs");
  EXPECT_EQ(WriteRefused((folder / "to-theirs").string()), EACCES);
  // Named directly it is the user's choice (root editing a file of another user's).
  EXPECT_EQ(WriteRefused((folder / "theirs.conf").string()), 0);
}

// A load refuses a pipe too, before opening it for reading would block.
TEST_F(PosixSaveTest, PipeIsRefusedOnLoadWithoutWaiting) {
  const fs::path fifo = folder / "pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Result r = LoadLogFile(s, fifo.string());
  ASSERT_TRUE(r.Has(Problem::Kind::NotRegular));
  EXPECT_EQ(Messages(r)[0].text, "Can't open '" + fifo.string() + "': it is not a regular file.");
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A target swapped for a pipe between the start of the save and its commit is not replaced.
TEST_F(PosixSaveTest, TargetSwappedForAPipeDuringTheSaveIsNotReplaced) {
  WriteFile(target, kOld);
  SafeFile f;
  ASSERT_TRUE(OpenSafeFile(f, target.string()));
  ASSERT_TRUE(WriteSafeFile(f, kNew));
  fs::remove(target);
  ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
  EXPECT_FALSE(CommitSafeFile(f));
  EXPECT_EQ(f.error, EINVAL);
  EXPECT_TRUE(fs::is_fifo(target));
  EXPECT_EQ(Names(folder), std::vector<std::string>{"log.txt"});
}

// ---- the folder, opened once --------------------------------------------------------------

// The save began in one folder and ends there, even when that folder is renamed and another
// takes its name meanwhile.
TEST_F(PosixSaveTest, FolderSwappedDuringTheSaveStillGetsTheFile) {
  WriteFile(target, kOld);
  const fs::path moved = TempDir() / "moved";
  SafeFile f;
  ASSERT_TRUE(OpenSafeFile(f, target.string()));
  ASSERT_TRUE(WriteSafeFile(f, kNew));
  fs::rename(folder, moved);
  fs::create_directory(folder);
  WriteFile(target, "another folder's log");
  ASSERT_TRUE(CommitSafeFile(f)) << f.error;
  EXPECT_EQ(ReadFile(moved / "log.txt"), kNew);
  EXPECT_EQ(Names(moved), std::vector<std::string>{"log.txt"});
  EXPECT_EQ(ReadFile(target), "another folder's log");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"log.txt"});

  // A discarded save removes its temporary file from where it made it.
  SafeFile g;
  ASSERT_TRUE(OpenSafeFile(g, (moved / "log.txt").string()));
  fs::rename(moved, TempDir() / "again");
  DiscardSafeFile(g);
  EXPECT_EQ(Names(TempDir() / "again"), std::vector<std::string>{"log.txt"});
}

// Closing comes after the rename, so its failure finds the new file in place.
TEST_F(PosixSaveTest, CloseFailureAfterTheRenameIsReported) {
  WriteFile(target, kOld);
  safeFileFault = [](SafeFileStep s) { return SafeFileFault{s == SafeFileStep::Close ? EDQUOT : 0}; };
  EXPECT_FALSE(Save(target));
  EXPECT_EQ(Told(), Created(target, EDQUOT));
  EXPECT_EQ(ReadFile(target), kNew);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"log.txt"});
}

TEST_F(PosixSaveTest, OwnerIsKept) {
  ROOT_OR_SKIP();
  WriteFile(target, kOld);
  ASSERT_EQ(::chown(target.c_str(), kOther, kOther), 0);
  ASSERT_EQ(::chmod(target.c_str(), 02640), 0);  // set-group-ID survives the owner's change too
  ASSERT_TRUE(Save(target));
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOther);
  EXPECT_EQ(st.st_gid, kOther);
  EXPECT_EQ(st.st_mode & 07777, 02640u);
}

// ---- ACLs and extended attributes -----------------------------------------------------------

struct AclFree {
  void operator()(acl_t acl) const { ::acl_free(acl); }
};
using Acl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// The access ACL of p in short text with numeric ids ("u::rw-,g::---,o::---"); "" on failure.
std::string AclText(const fs::path& p) {
  const Acl acl(::acl_get_file(p.c_str(), ACL_TYPE_ACCESS));
  if (!acl) return "";
  char* text = ::acl_to_any_text(acl.get(), nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
  if (text == nullptr) return "";
  std::string out = text;
  ::acl_free(text);
  return out;
}

std::string Attribute(const fs::path& p, const char* name) {
  char value[256];
  const ssize_t n = ::getxattr(p.c_str(), name, value, sizeof value);
  return n < 0 ? std::string("(none: ") + std::strerror(errno) + ")" : std::string(value, n);
}

mode_t ModeOf(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

constexpr const char* kSharedAcl = "u::rw-,u:65534:r--,g::---,m::r--,o::---";

// The files live under the build tree: /tmp may be a tmpfs without user attributes.
class AccessTest : public PosixSaveTest {
 protected:
  fs::path Scratch() override {
    if (scratch_.empty()) {
      std::error_code ec;
      fs::path build = fs::read_symlink("/proc/self/exe", ec).parent_path();
      if (ec) build = fs::current_path();
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string(info->name()) + "-" + std::to_string(std::random_device{}());
      std::replace(name.begin(), name.end(), '/', '_');
      scratch_ = build / "safefile-scratch" / name;
      fs::create_directories(scratch_);
    }
    return scratch_;
  }
  void TearDown() override {
    std::error_code ec;
    if (!scratch_.empty()) fs::remove_all(scratch_, ec);
    PosixSaveTest::TearDown();
  }

  // Gives p the ACL; false (and the test skipped) where the file system has no ACLs.
  bool SetAcl(const fs::path& p, const char* text, acl_type_t type = ACL_TYPE_ACCESS) {
    const Acl acl(::acl_from_text(text));
    EXPECT_TRUE(acl) << text;
    if (::acl_set_file(p.c_str(), type, acl.get()) == 0) return true;
    EXPECT_EQ(errno, ENOTSUP) << std::strerror(errno);
    return false;
  }
  bool SetAttribute(const fs::path& p, const char* name, const std::string& value) {
    if (::setxattr(p.c_str(), name, value.data(), value.size(), 0) == 0) return true;
    EXPECT_EQ(errno, ENOTSUP) << std::strerror(errno);
    return false;
  }

  fs::path scratch_;
};

#define ACL_OR_SKIP(call) \
  if (!(call)) GTEST_SKIP() << "the file system under the build tree has no POSIX ACLs"
#define XATTR_OR_SKIP(call) \
  if (!(call)) GTEST_SKIP() << "the file system under the build tree has no user extended attributes"

TEST_F(AccessTest, AclAttributeAndModeAreKept) {
  WriteFile(target, kOld);
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  ACL_OR_SKIP(SetAcl(target, kSharedAcl));
  XATTR_OR_SKIP(SetAttribute(target, "user.brivo", "kept"));
  struct stat before;
  ASSERT_EQ(::stat(target.c_str(), &before), 0);
  ASSERT_EQ(before.st_mode & 07777, 0640u);  // with an ACL the group bits show its mask
  ASSERT_EQ(AclText(target), kSharedAcl);

  ASSERT_TRUE(Save(target)) << ::testing::PrintToString(Told());
  EXPECT_EQ(ReadFile(target), kNew);
  struct stat after;
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the name
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(AclText(target), kSharedAcl);
  EXPECT_EQ(Attribute(target, "user.brivo"), "kept");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"log.txt"});
}

// A new file in a folder with a default ACL gets that ACL; the file it replaces had none,
// and the user 65534, who could not read the log, must not be able to read the new one.
TEST_F(AccessTest, FolderDefaultAclDoesNotWidenAFileWithoutOne) {
  ACL_OR_SKIP(SetAcl(folder, "u::rwx,u:65534:rwx,g::rwx,m::rwx,o::---", ACL_TYPE_DEFAULT));
  WriteFile(target, kOld);
  ASSERT_EQ(::removexattr(target.c_str(), "system.posix_acl_access"), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(AclText(target), "u::rw-,g::r--,o::---");
  ASSERT_TRUE(Save(target)) << ::testing::PrintToString(Told());
  EXPECT_EQ(ReadFile(target), kNew);
  EXPECT_EQ(AclText(target), "u::rw-,g::r--,o::---");
  EXPECT_EQ(ModeOf(target), 0640u);
}

struct CopyCase {
  const char* name;
  bool acl;  // else a user attribute
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyFailureTest : public AccessTest, public ::testing::WithParamInterface<CopyCase> {};

// Rather than widen access or drop an attribute, the save fails.
TEST_P(CopyFailureTest, AccessThatCannotBeCopiedFailsTheSave) {
  WriteFile(target, kOld);
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  if (GetParam().acl) {
    ACL_OR_SKIP(SetAcl(target, kSharedAcl));
  } else {
    XATTR_OR_SKIP(SetAttribute(target, "user.brivo", "kept"));
  }
  const mode_t mode = ModeOf(target);
  safeFileFault = [](SafeFileStep s) { return SafeFileFault{s == SafeFileStep::Attributes ? ENOTSUP : 0}; };
  EXPECT_FALSE(Save(target));
  EXPECT_EQ(Told(), Created(target, ENOTSUP));
  EXPECT_EQ(ReadFile(target), kOld);
  EXPECT_EQ(ModeOf(target), mode);
  if (GetParam().acl) {
    EXPECT_EQ(AclText(target), kSharedAcl);
  } else {
    EXPECT_EQ(Attribute(target, "user.brivo"), "kept");
  }
  EXPECT_EQ(Names(folder), std::vector<std::string>{"log.txt"});
}

INSTANTIATE_TEST_SUITE_P(Copies, CopyFailureTest,
                         ::testing::Values(CopyCase{"Acl", true}, CopyCase{"Attribute", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file with neither an ACL nor attributes has nothing to copy, so a file system that could
// not copy them does not stop its save.
TEST_F(AccessTest, FileWithoutAclOrAttributesNeedsNoCopy) {
  WriteFile(target, kOld);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  safeFileFault = [](SafeFileStep s) { return SafeFileFault{s == SafeFileStep::Attributes ? ENOTSUP : 0}; };
  ASSERT_TRUE(Save(target)) << ::testing::PrintToString(Told());
  EXPECT_EQ(ReadFile(target), kNew);
  EXPECT_EQ(ModeOf(target), 0640u);
}

// ---- the backup beside the log --------------------------------------------------------

using Kind = Problem::Kind;

const std::string kLog = "2024-03-01\tDentist\t80\tHealth\r\n2024-03-09\tRun\t5\tsport\r\n";

class PosixBackupTest : public testing::CoreTest {
 protected:
  void TearDown() override {
    safeFileFault = nullptr;
    safeFileTrace = nullptr;
    backupLinkFault = nullptr;
    CoreTest::TearDown();
  }
  fs::path Log() { return TempDir() / "log.txt"; }
  void Load() {
    WriteFile(Log(), kLog);
    ASSERT_TRUE(LoadLogFile(s, Log().string()));
    SortByDate(s);
  }
  std::string Saved() { return ReadFile(Log()); }
  static EntryDraft Draft(int date, std::string subject) {
    EntryDraft d;
    d.date = date;
    d.subject = std::move(subject);
    d.number = 7;
    return d;
  }
};

// Where no second name can be made, the backup is a copy that has the log's mode and owner
// from the moment it has its name.
TEST_F(PosixBackupTest, ACopiedBackupIsNeverMoreOpenThanTheLog) {
  Load();
  fs::permissions(Log(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(Log().c_str(), 65534, 65534), 0);
  }
  backupLinkFault = [] { return EXDEV; };
  std::vector<unsigned> modesAtRename;
  safeFileTrace = [&](const SafeFileCall& call) {
    struct stat st;
    if (call.step == SafeFileStep::Rename && ::stat(std::string(call.path).c_str(), &st) == 0)
      modesAtRename.push_back(st.st_mode & 07777);
  };
  Change c;
  AddEntry(s, Draft(20240320, "Added"), &c);
  EXPECT_TRUE(RefreshAfterEntryChange(s, c).saved);
  ASSERT_EQ(modesAtRename.size(), 2u);  // the backup's, then the log's
  EXPECT_EQ(modesAtRename[0], 0600u);
  EXPECT_EQ(ReadFile(testing::NewestBackup(Log())), kLog);
  struct stat st;
  ASSERT_EQ(::stat(testing::NewestBackup(Log()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
  }
}

// A backup that cannot be made (a file where its folder goes, or a copy that cannot have
// the log's access) is told, and the change is saved all the same.
TEST_F(PosixBackupTest, ABackupThatCannotBeMadeNeverStopsTheSave) {
  Load();
  int error = 0;
  const fs::path folder = BackupFolderOf(Log().string(), error);
  ASSERT_FALSE(folder.empty()) << error;
  fs::remove(folder);
  WriteFile(folder, "in the way\n");
  Change c;
  // Before the last entry: the file is written whole (an add at the end is appended and
  // keeps no backup).
  AddEntry(s, Draft(20240306, "Added"), &c);
  const ViewChange v = RefreshAfterEntryChange(s, c);
  EXPECT_TRUE(v.saved.Has(Kind::NoBackup)) << CliText(v.saved);
  EXPECT_TRUE(Messages(v.saved).empty());  // said in the bar, not asked
  EXPECT_NE(StatusText(v.saved).find("Not a directory"), std::string::npos) << StatusText(v.saved);
  EXPECT_EQ(Saved(), kLog.substr(0, kLog.rfind("2024-03-09")) +
                         "2024-03-06\tAdded\t7\r\n2024-03-09\tRun\t5\tsport\r\n");
  EXPECT_TRUE(fs::is_regular_file(folder));
  EXPECT_FALSE(s.file.backedUp);

  fs::remove(folder);
  backupLinkFault = [] { return EXDEV; };
  safeFileFault = [](SafeFileStep step) {
    return SafeFileFault{step == SafeFileStep::Permissions ? EPERM : 0};
  };
  AddEntry(s, Draft(20240307, "Again"), &c);
  const ViewChange again = RefreshAfterEntryChange(s, c);
  // The fault hits the log's own save too: only the backup's is looked at here.
  EXPECT_TRUE(again.saved.Has(Kind::NoBackup)) << CliText(again.saved);
  EXPECT_TRUE(testing::NewestBackup(Log()).empty());
}
}  // namespace
}  // namespace brivo
