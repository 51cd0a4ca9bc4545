// SPDX-License-Identifier: MIT
// The window's settings file on the real store: written once, after the first paint, only
// where a regular file of the user's own (or nothing) is; a device, a pipe, a socket, a
// folder or a link onto another user's file is left exactly as it was, and the bar says why.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/mainwindow.h"
#include "app/qt/registry.h"
#include "app/uitest.h"
#include "core/model/session.h"

namespace brivo::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOther = 65534;  // nobody

class SettingsFileTest : public UiTest {
 public:
  enum class Node { Fifo, Socket, CharDevice, Folder };

 protected:
  void SetUp() override {
    UiTest::SetUp();
    SetRegistryFolder(services, QString::fromStdString((TempDir() / "config").string()));
    InstallRegistryHooks(services);
    fs::create_directories(Conf().parent_path());
  }
  void TearDown() override {
    if (socket_ >= 0) ::close(socket_);
    UiTest::TearDown();
  }
  fs::path Conf() { return TempDir() / "config" / "ovanta" / "Brivo.conf"; }

  // Runs the event loop until the bar says something or a second has passed.
  std::string StatusSoon() {
    QElapsedTimer t;
    t.start();
    while (Status().empty() && t.elapsed() < 1000) QApplication::processEvents();
    return Status();
  }
  // Starts, waits for the first paint's write, quits as Ctrl+Q does; what the bar said.
  std::string StartAndQuit() {
    WriteLog({"2024-06-18\tLunch\t5\tfood"});
    Start();
    const std::string said = StatusSoon();
    // Once a session: the quit's write of the window's place says nothing again.
    auto* bar = Window().findChild<QLabel*>(QStringLiteral("statusText"));
    bar->clear();
    bar->setToolTip({});
    Window().close();
    QApplication::processEvents();
    EXPECT_EQ(Status(), "");
    return said;
  }

  // Makes node at path; false (errno set) where the system does not let the test.
  bool Make(Node node, const fs::path& path) {
    switch (node) {
      case Node::Fifo: return ::mkfifo(path.c_str(), 0600) == 0;
      case Node::Folder: return ::mkdir(path.c_str(), 0700) == 0;
      // /dev/zero's numbers: what the settings once replaced.
      case Node::CharDevice: return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0;
      case Node::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.string().size() >= sizeof address.sun_path) {
          errno = ENAMETOOLONG;
          return false;
        }
        std::strcpy(address.sun_path, path.c_str());
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        return socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      }
    }
    return false;
  }
  int socket_ = -1;
};

TEST_F(SettingsFileTest, TheStartWritesTheSettingsOnceAfterTheFirstPaint) {
  WriteLog({"2024-06-18\tLunch\t5\tfood"});
  {
    MainWindow window(s, services, LogPath().string());
    EXPECT_FALSE(fs::exists(Conf()));  // the whole start ran, nothing written yet
    window.show();
    QElapsedTimer t;
    t.start();
    while (!fs::exists(Conf()) && t.elapsed() < 2000) QApplication::processEvents();
    EXPECT_TRUE(fs::exists(Conf()));
  }
  const std::string written = ReadFile(Conf());
  for (const char* line : {"WidthDate=dword:00000080\n", "lfHeight=dword:", "OpenFile=\"", "WDay=\"SunMon"})
    EXPECT_NE(written.find(line), std::string::npos) << line;
  EXPECT_EQ(fs::status(Conf()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // A start with every value in place writes nothing at all.
  const fs::file_time_type before = fs::last_write_time(Conf());
  const auto inode = [this] {
    struct stat st {};
    ::stat(Conf().c_str(), &st);
    return st.st_ino;
  };
  const ino_t inodeBefore = inode();
  FreshSession();
  Start();
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(fs::last_write_time(Conf()), before);
  EXPECT_EQ(inode(), inodeBefore);
}

struct SpecialCase {
  const char* name;
  SettingsFileTest::Node node;
  bool viaLink;
  const char* said;
};
void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }

class SpecialSettingsFileTest : public SettingsFileTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialSettingsFileTest, IsLeftAsItWasAndTheBarSaysWhy) {
  const SpecialCase c = GetParam();
  const fs::path node = c.viaLink ? TempDir() / "special" : Conf();
  if (!Make(c.node, node)) GTEST_SKIP() << "cannot make it here: " << std::strerror(errno);
  if (c.viaLink) fs::create_symlink(node, Conf());
  struct stat before {};
  ASSERT_EQ(::lstat(node.c_str(), &before), 0);

  const std::string said = StartAndQuit();
  EXPECT_EQ(said, "Settings not saved (" + std::string(c.said) + "): " + Conf().string());
  // The session has its settings all the same.
  EXPECT_EQ(s.options.WDay, "SunMonTueWedThuFriSat");
  struct stat after {};
  ASSERT_EQ(::lstat(node.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(fs::is_symlink(Conf()), c.viaLink);
  // Nothing of the settings' was left beside it.
  for (const auto& e : fs::directory_iterator(Conf().parent_path()))
    EXPECT_EQ(e.path().filename(), "Brivo.conf") << e.path();
}

using Node = SettingsFileTest::Node;
INSTANTIATE_TEST_SUITE_P(
    Nodes, SpecialSettingsFileTest,
    ::testing::Values(SpecialCase{"Device", Node::CharDevice, false, "not a regular file"},
                      SpecialCase{"LinkToADevice", Node::CharDevice, true, "not a regular file"},
                      SpecialCase{"Fifo", Node::Fifo, false, "not a regular file"},
                      SpecialCase{"LinkToAFifo", Node::Fifo, true, "not a regular file"},
                      SpecialCase{"Socket", Node::Socket, false, "not a regular file"},
                      SpecialCase{"Folder", Node::Folder, false, "a folder"},
                      SpecialCase{"LinkToAFolder", Node::Folder, true, "a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, ALinkOntoTheUsersOwnFileStaysALinkAndItsTargetHoldsTheSettings) {
  const fs::path target = TempDir() / "dotfiles" / "Brivo.conf";
  fs::create_directories(target.parent_path());
  WriteFile(target, "Mine=\"kept\"\n");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                  fs::perm_options::replace);
  fs::create_symlink(target, Conf());
  EXPECT_EQ(StartAndQuit(), "");
  EXPECT_TRUE(fs::is_symlink(Conf()));
  const std::string written = ReadFile(target);
  EXPECT_NE(written.find("Mine=\"kept\"\n"), std::string::npos);
  EXPECT_NE(written.find("WidthDate=dword:00000080\n"), std::string::npos);
  EXPECT_NE(written.find("WindowPlace=\""), std::string::npos);  // from the quit
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SettingsFileTest, ALinkOntoAnotherUsersFileIsNotFollowedForWriting) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user";
  const fs::path theirs = TempDir() / "theirs.conf";
  const std::string text = "WDay=\"MoTuWeThFrSaSu\"\n";
  WriteFile(theirs, text);
  ASSERT_EQ(::chown(theirs.c_str(), kOther, kOther), 0);
  fs::create_symlink(theirs, Conf());
  const std::string said = StartAndQuit();
  EXPECT_EQ(said, "Settings not saved (a link to what another user owns): " + Conf().string());
  EXPECT_EQ(ReadFile(theirs), text);
  struct stat st {};
  ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOther);
  EXPECT_TRUE(fs::is_symlink(Conf()));
}

}  // namespace
}  // namespace brivo::testing
