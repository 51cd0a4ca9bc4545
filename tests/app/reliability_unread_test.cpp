// SPDX-License-Identifier: MIT
// Logs that are not what they should be: a file that cannot be read, one that is gone, a
// text that is no log, a log with lines that do not read as written, a pipe, socket,
// folder or device; and a save that keeps failing until Exit. The window and brivo-cli
// answer at once, say why, and change nothing on disk.
#include <QElapsedTimer>
#include <QLabel>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/askedboxes.h"
#include "app/cliprocess.h"
#include "app/dialogs/entryeditor.h"
#include "app/listmodel.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/programprocess.h"
#include "app/qt/singleinstance.h"
#include "app/uitest.h"
#include "core/model/session.h"
#include "support/immutable.h"

namespace brivo::testing {
namespace {

namespace fs = std::filesystem;

// The file-system user of the calling thread for the object's life, so that root meets
// the permission bits as any other user does.
class FileSystemUser {
 public:
  explicit FileSystemUser(uid_t uid) : was_(static_cast<uid_t>(::setfsuid(uid))) {
    held_ = static_cast<uid_t>(::setfsuid(uid)) == uid;  // answers the one now in force
  }
  ~FileSystemUser() { ::setfsuid(was_); }
  bool held() const { return held_; }

 private:
  uid_t was_;
  bool held_ = false;
};

constexpr uid_t kNobody = 65534;

enum class Kind { NoReadPermission, Folder, Fifo, Socket, DeviceLink };

const std::string kLogBytes = "2024-06-01\tA\t1\r\n2024-06-02\tB\t2\r\n";

// Makes p a file of this kind (a regular one holds kLogBytes); false where this machine
// does not allow it.
bool Make(Kind kind, const fs::path& p) {
  switch (kind) {
    case Kind::NoReadPermission: {
      std::ofstream(p, std::ios::binary) << kLogBytes;
      fs::permissions(p, fs::perms::none);
      return true;
    }
    case Kind::Folder: return fs::create_directory(p);
    case Kind::Fifo: return ::mkfifo(p.c_str(), 0600) == 0;
    case Kind::Socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (p.string().size() >= sizeof address.sun_path) return false;
      std::strcpy(address.sun_path, p.c_str());
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      if (fd >= 0) ::close(fd);  // the socket file stays
      return bound;
    }
    case Kind::DeviceLink: {
      std::error_code ec;
      fs::create_symlink("/dev/zero", p, ec);
      return !ec;
    }
  }
  return false;
}

// True iff p is still the file Make made.
bool StillAsMade(Kind kind, const fs::path& p) {
  const fs::file_status st = fs::symlink_status(p);
  switch (kind) {
    case Kind::NoReadPermission: {
      if (st.type() != fs::file_type::regular || st.permissions() != fs::perms::none) return false;
      fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
      std::ifstream in(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {}) == kLogBytes;
    }
    case Kind::Folder: return st.type() == fs::file_type::directory && fs::is_empty(p);
    case Kind::Fifo: return st.type() == fs::file_type::fifo;
    case Kind::Socket: return st.type() == fs::file_type::socket;
    case Kind::DeviceLink: return st.type() == fs::file_type::symlink && fs::read_symlink(p) == "/dev/zero";
  }
  return false;
}

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

std::string NotRegularText(const fs::path& p) {
  return "Can't open '" + p.string() + "': it is not a regular file.";
}

MessageRequest NotWritableBox(const fs::path& p) {
  return {
      "'" + p.string() +
          "' was not read as a log, so the change is not saved over it. Choose a file to save the log to.",
      "Warning", MsgButtons::OkCancel, MsgIcon::Warning, 0};
}

MessageRequest QuitAnywayBox(const fs::path& p) {
  return {"The last change could not be saved to '" + p.string() + "'. Quit anyway?", "Warning",
          MsgButtons::YesNo, MsgIcon::Warning, 1};
}

std::string LossyText(const fs::path& p) {
  return "2 of 4 lines could not be read as written; they show as 2001-01-01 or with a cut number, and "
         "each stays in " +
         p.string() +
         " as it is until its entry is changed\n\nline 2: 07.03.2024  Dentist  80\nline 3: 2024-03-08  Fuel  "
         "45.80";
}

// A date in a form of another country, and a number with decimals.
const std::string kLossyLog =
    "2024-03-01\tA\t1\r\n07.03.2024\tDentist\t80\r\n2024-03-08\tFuel\t45.80\r\n2024-03-09\tB\t2\r\n";

class WindowFileTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    services.clipboardText = []() -> std::optional<std::string> { return "2024-06-15\tPasted\t3"; };
    services.fileDialog = [this](FileNameRecord&, bool) {
      ++fileDialogs;
      return false;
    };
  }
  int fileDialogs = 0;
};

// ---------------------------------------------------------------------------------------
// A log that exists but was not read

struct UnreadCase {
  const char* name;
  Kind kind;
  bool notRegular;  // said so; else only that it cannot be opened
};

void PrintTo(const UnreadCase& c, std::ostream* os) { *os << c.name; }

class UnreadLogTest : public WindowFileTest, public ::testing::WithParamInterface<UnreadCase> {};

// The window starts empty; a change asks for another file (cancelled here), and Exit says
// that the change is in no file. The file named in the settings stays as it was, and named.
TEST_P(UnreadLogTest, WindowStartsEmptyAndNeverWritesIt) {
  const fs::path log = LogPath();
  ASSERT_TRUE(Make(GetParam().kind, log)) << "cannot make such a file here";
  FillKey(log.string());
  {
    // Root reads any file; as nobody the missing permission is a fault again.
    std::optional<FileSystemUser> nobody;
    if (GetParam().kind == Kind::NoReadPermission) {
      nobody.emplace(kNobody);
      // access() would ask for the real user, not the one files are opened as.
      if (const int fd = ::open(log.c_str(), O_RDONLY); fd >= 0) {
        ::close(fd);
        GTEST_SKIP() << "the file stays readable here";
      }
    }
    Start();
  }
  ExpectAsked(messages,
              {ErrorBox(GetParam().notRegular ? NotRegularText(log) : "Can't open '" + log.string() + "'")});
  EXPECT_EQ(Model().rowCount(), 1);

  messages.shown.clear();
  messages.answers = {MsgResult::Cancel};
  Command(kCmdPaste);
  ExpectAsked(messages, {NotWritableBox(log)});
  EXPECT_EQ(fileDialogs, 0);
  EXPECT_EQ(Model().rowCount(), 2);  // the entry is in the list, in no file

  messages.shown.clear();
  messages.answers = {MsgResult::Ok};
  Command(kCmdExit);
  ExpectAsked(messages, {QuitAnywayBox(log)});
  EXPECT_FALSE(Window().isVisible());

  EXPECT_EQ(key.values["OpenFile"].text, log.string());
  EXPECT_EQ(NamesIn(TempDir()), std::set<std::string>{"Brivo.txt"});  // no lock, backup or temporary file
  EXPECT_TRUE(StillAsMade(GetParam().kind, log));
}

INSTANTIATE_TEST_SUITE_P(UnreadFiles, UnreadLogTest,
                         ::testing::Values(UnreadCase{"NoReadPermission", Kind::NoReadPermission, false},
                                           UnreadCase{"Folder", Kind::Folder, true},
                                           UnreadCase{"Fifo", Kind::Fifo, true},
                                           UnreadCase{"Socket", Kind::Socket, true},
                                           UnreadCase{"DeviceLink", Kind::DeviceLink, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The log named in the settings is on a drive that is not there: said once, still the log
// in use, and a change is not written anywhere else (not to the default log).
TEST_F(WindowFileTest, MissingOpenFileStaysNamedAndNothingIsWrittenInItsPlace) {
  const fs::path gone = TempDir() / "drive" / "Brivo.txt";
  FillKey(gone.string());
  Start();
  ExpectAsked(messages, {ErrorBox("Can't open '" + gone.string() + "': there is no such file.")});
  messages.shown.clear();
  Command(kCmdPaste);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text.rfind("Can't create " + gone.string() + " .(", 0), 0u)
      << messages.shown[0].text;
  EXPECT_EQ(key.values["OpenFile"].text, gone.string());
  EXPECT_TRUE(fs::is_empty(TempDir()));  // neither the drive's folder nor the default log
}

// ---------------------------------------------------------------------------------------
// Files that are no log, and logs with lines that did not read as written

TEST_F(WindowFileTest, OpenedTextThatIsNoLogIsNeverWritten) {
  StartWith({"2024-06-01\tA\t1"});
  const std::string log = ReadFile(LogPath());
  const fs::path notes = TempDir() / "notes.txt";
  const std::string text = "Shopping list\r\nmilk\r\neggs, bread\r\n\r\nCall the dentist on Monday\r\n";
  WriteFile(notes, text);
  services.fileDialog = [&](FileNameRecord& r, bool) {
    const std::u16string path = notes.u16string();
    std::copy(path.begin(), path.end(), r.lpstrFile);
    r.lpstrFile[path.size()] = 0;
    return true;
  };
  Command(kCmdOpen);
  ExpectAsked(messages,
              {WarningBox("'" + notes.string() +
                          "' does not look like a Brivo log: 4 of 4 lines have no date. It is never written; "
                          "a change asks for a file to save to.\n\nline 1: Shopping list\nline 2: milk\nline "
                          "3: eggs, bread")});
  messages.shown.clear();
  messages.answers = {MsgResult::Cancel};
  Command(kCmdPaste);
  ExpectAsked(messages, {NotWritableBox(notes)});
  EXPECT_EQ(ReadFile(notes), text);
  EXPECT_EQ(ReadFile(LogPath()), log);
  std::set<std::string> names = NamesIn(TempDir());
  names.erase("state");  // the test's own state folder, not the log's
  EXPECT_EQ(names, (std::set<std::string>{"Brivo.txt", "notes.txt"}));
}

TEST_F(WindowFileTest, LossyLinesAreCountedAfterTheLoad) {
  WriteFile(LogPath(), kLossyLog);
  Start();
  ExpectAsked(messages, {WarningBox(LossyText(LogPath()))});
  EXPECT_EQ(Model().rowCount(), 5);
  EXPECT_EQ(ReadFile(LogPath()), kLossyLog);
}

// The Edit dialog of an entry whose line is kept as it was read says what OK replaces;
// that of an entry in Brivo's form says nothing. A paste keeps every such line.
TEST_F(WindowFileTest, AnEditSaysWhatItReplacesOfALineKeptAsRead) {
  WriteFile(LogPath(), kLossyLog);
  Start();
  messages.shown.clear();
  const struct {
    int row;
    const char* note;
  } rows[] = {{0, "The line '07.03.2024\tDentist\t80' is replaced by this entry."},  // shown at 2001-01-01
              {1, ""},
              {2, "The number 45.80 is stored as 45."}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    std::string shown = "(no dialog)";
    OnDialog(kTemplateEntry, [&](QDialog& d) {
      const auto* note = d.findChild<QLabel*>(QStringLiteral("dialogNote"));
      shown = note ? note->text().toStdString() : "";
      return false;
    });
    Focus(r.row);
    Command(kCmdEdit);
    EXPECT_EQ(shown, r.note);
  }
  Command(kCmdPaste);
  EXPECT_EQ(ReadFile(LogPath()), kLossyLog + "2024-06-15\tPasted\t3\r\n");
}

class CliFileTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    folder_ = TempDir() / "files";
    fs::create_directories(folder_);
    cli_ = std::make_unique<CliRunner>(TempDir() / "home");
  }
  fs::path folder_;
  std::unique_ptr<CliRunner> cli_;
};

struct TextCase {
  const char* name;
  std::string bytes;
  int undated, lines;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class CliNoLogTest : public CliFileTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(CliNoLogTest, AddRefusesAndKeepsEveryByte) {
  const fs::path file = folder_ / "notes.txt";
  WriteFile(file, GetParam().bytes);
  const CliResult r = cli_->Run({"--file", file.string(), "add", "2024-06-19\tTea\t1"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "brivo-cli: '" + file.string() +
                       "' does not look like a Brivo log: " + std::to_string(GetParam().undated) + " of " +
                       std::to_string(GetParam().lines) + " lines have no date; nothing was written\n");
  EXPECT_EQ(ReadFile(file), GetParam().bytes);
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"notes.txt"}));  // no backup, no lock
}

INSTANTIATE_TEST_SUITE_P(
    NoLogTexts, CliNoLogTest,
    ::testing::Values(
        TextCase{"Notes", "Shopping list\nmilk\neggs, bread\n\nCall the dentist on Monday\n", 4, 4},
        TextCase{"SpreadsheetExport",
                 "Subject;Date;Amount\r\nDentist;07.03.2024;80\r\nFuel;08.03.2024;45\r\n", 3, 3},
        // A few dated lines among the text do not make it a log.
        TextCase{"MostlyText", "Plan\n2024-06-01\tA\t1\nfirst this\nthen that\n", 3, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Read as a log today: each line's date is taken and the rest of it, which has no TAB, is
// dropped at the save (the old file is only in the backup).
TEST_F(CliFileTest, AddKeepsEveryByteOfACsvWhoseLinesStartWithADate) {
  const fs::path file = folder_ / "data.csv";
  const std::string bytes =
      "date,subject,number\n2024-03-07,Dentist,80\n2024-03-08,Fuel,45\n2024-03-09,Gym,1\n";
  WriteFile(file, bytes);
  const CliResult r = cli_->Run({"--file", file.string(), "add", "2024-06-19\tTea\t1"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(ReadFile(file), bytes);
}

TEST_F(CliFileTest, ListCountsLossyLinesOnStderr) {
  const fs::path log = folder_ / "log.txt";
  WriteFile(log, kLossyLog);
  const CliResult r = cli_->Run({"--file", log.string(), "--format", "tsv", "list"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Warning: " + LossyText(log) + "\n");
  EXPECT_NE(r.out.find("\tFuel\t45\n"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFile(log), kLossyLog);
}

// ---------------------------------------------------------------------------------------
// Special files: answered at once, never waited on, never replaced

struct SpecialCase {
  const char* name;
  Kind kind;
  const char* command;
};

void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }

class CliSpecialFileTest : public CliFileTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(CliSpecialFileTest, AnswersNotRegularAndLeavesIt) {
  const fs::path log = folder_ / "log.txt";
  ASSERT_TRUE(Make(GetParam().kind, log)) << "cannot make such a file here";
  std::vector<std::string> args = {"--file", log.string(), GetParam().command};
  if (std::string(GetParam().command) == "add") args.push_back("2024-06-19\tTea\t1");
  const CliResult r = cli_->Run(args);
  ASSERT_TRUE(r.finished) << "still running after " << CliRunner::kLimitMs << " ms";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: " + NotRegularText(log) + "\n");
  EXPECT_TRUE(StillAsMade(GetParam().kind, log));
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"log.txt"});
}

// An add through a link to a device would put its lock beside the device, so only list
// runs on the link.
INSTANTIATE_TEST_SUITE_P(SpecialFiles, CliSpecialFileTest,
                         ::testing::Values(SpecialCase{"FifoList", Kind::Fifo, "list"},
                                           SpecialCase{"FifoAdd", Kind::Fifo, "add"},
                                           SpecialCase{"SocketList", Kind::Socket, "list"},
                                           SpecialCase{"SocketAdd", Kind::Socket, "add"},
                                           SpecialCase{"FolderList", Kind::Folder, "list"},
                                           SpecialCase{"FolderAdd", Kind::Folder, "add"},
                                           SpecialCase{"DeviceLinkList", Kind::DeviceLink, "list"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The real program started on a pipe named in its settings: it shows its message and runs
// on, so a second start is answered by it and exits, instead of both hanging on the pipe.
class WindowProcessTest : public ProgramProcessTest {
 protected:
  bool ConfNamesALog() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
      if (fs::is_regular_file(Conf()) && ReadFile(Conf()).find("OpenFile=") != std::string::npos) return true;
      QThread::msleep(50);
    }
    return false;
  }
  bool Listening() {
    const QString socket = Runtime() + "/BrivoWndClass";
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
      QLocalSocket s;
      s.connectToServer(socket);
      if (s.waitForConnected(100)) return true;
      QThread::msleep(50);
    }
    return false;
  }
};

TEST_F(WindowProcessTest, StartOnAFifoAnswersAndLeavesItAFifo) {
  const fs::path fifo = root_ / "home" / "log.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path documentsLog = root_ / "home" / "Documents" / "Brivo.txt";
  const std::string documents = ReadFile(documentsLog);
  // A whole settings file, as a first start leaves it, that names the pipe.
  QProcess& once = Launch();
  ASSERT_TRUE(ConfNamesALog());
  once.kill();
  once.waitForFinished(5000);
  std::string conf = ReadFile(Conf());
  const std::size_t at = conf.find("OpenFile=");
  conf.replace(at, conf.find('\n', at) - at, "OpenFile=\"" + fifo.string() + "\"");
  WriteFile(Conf(), conf);

  QProcess& first = Launch();
  ASSERT_TRUE(Listening());
  channels_ = QProcess::SeparateChannels;
  QProcess& second = Launch();
  ASSERT_TRUE(second.waitForFinished(10000)) << "the first start does not answer: it waits on the pipe";
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(second.readAllStandardError().contains(kInstanceNoAnswer));
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
  EXPECT_EQ(ReadFile(documentsLog), documents);
  EXPECT_EQ(NamesIn(root_ / "home" / "Documents"), std::set<std::string>{"Brivo.txt"});
}

// ---------------------------------------------------------------------------------------
// Exit after a save that failed

struct BrokenFolder {
  const char* name;
  bool remove;  // else made read-only, for root too
};

void PrintTo(const BrokenFolder& c, std::ostream* os) { *os << c.name; }

class ExitAfterFailedSaveTest : public WindowFileTest, public ::testing::WithParamInterface<BrokenFolder> {
 protected:
  void TearDown() override {
    if (!log_.empty()) SetImmutable(log_, false);
    SetImmutable(folder_, false);
    WindowFileTest::TearDown();
  }
  fs::path folder_, log_;
};

// Exit tries the save again and asks while it fails; No keeps the window; once the
// folder is back, Exit saves without a question and the file holds every entry.
TEST_P(ExitAfterFailedSaveTest, AsksUntilTheSaveWorks) {
  folder_ = TempDir() / "logs";
  fs::create_directories(folder_);
  const fs::path log = folder_ / "Brivo.txt";
  WriteFile(log, kLogBytes);
  FillKey(log.string());
  Start();
  ASSERT_TRUE(messages.shown.empty());
  if (GetParam().remove) {
    fs::remove_all(folder_);
  } else if (!SetImmutable(folder_, true) || !SetImmutable(log, true)) {
    GTEST_SKIP() << "cannot make a folder read-only for root here";
  } else {
    log_ = log;  // the log too: an add at its end would be appended in place
  }
  Command(kCmdPaste);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "error");
  EXPECT_EQ(messages.shown[0].text.rfind("Can't create ", 0), 0u) << messages.shown[0].text;

  messages.shown.clear();
  messages.answers = {MsgResult::Cancel};
  Command(kCmdExit);
  ExpectAsked(messages, {QuitAnywayBox(log)});
  EXPECT_TRUE(Window().isVisible());

  if (GetParam().remove) {
    fs::create_directories(folder_);
  } else {
    SetImmutable(log, false);
    SetImmutable(folder_, false);
  }
  messages.shown.clear();
  Command(kCmdExit);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(Window().isVisible());
  EXPECT_EQ(ReadFile(log), kLogBytes + "2024-06-15\tPasted\t3\r\n");
}

INSTANTIATE_TEST_SUITE_P(BrokenFolders, ExitAfterFailedSaveTest,
                         ::testing::Values(BrokenFolder{"Removed", true}, BrokenFolder{"ReadOnly", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brivo::testing
