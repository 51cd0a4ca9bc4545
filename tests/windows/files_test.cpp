// SPDX-License-Identifier: MIT
// The file layer on Windows, with the real calls: what stands in for the POSIX rules
// (share modes for the lock, ReplaceFileW for the copy of the old file's access), paths
// past MAX_PATH and outside ASCII, and the failures a user meets there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include "core/file/fileaccess.h"
#include "core/file/localdirs.h"
#include "core/file/safefile.h"
#include "core/file/safefile_hooks.h"
#include "core/log/backups.h"
#include "core/log/logfile.h"
#include "core/log/sharedsave.h"
#include "core/model/changes.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/views.h"
#include "support/fakes.h"
#include "support/logbuilder.h"
#include "support/savedlog.h"
#include "windows/process.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::Wide;

constexpr const char* kOld = "2020-01-01\told\t1\r\n";
constexpr const char* kNew = "2024-03-07\tnew\t2\r\n";

std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return {s.begin(), s.end()};
}

// The names in a folder of any length (the runtime's directory_iterator takes none past
// MAX_PATH), less those of wine's own: its ReplaceFileW leaves a backup "rf*.tmp" behind
// when it fails, and while the old file is held open.
std::vector<std::string> NamesIn(const std::wstring& folder, bool folders = false) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((L"\\\\?\\" + folder + L"\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (name == L"." || name == L".." || folder != folders) continue;
    if (name.starts_with(L"rf") && name.ends_with(L".tmp")) continue;
    names.push_back(Utf8(fs::path(name)));
  } while (FindNextFileW(h, &found));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

// Removes a folder of any depth and length.
void RemoveTree(const std::wstring& folder) {
  for (const auto& name : NamesIn(folder, true)) RemoveTree(folder + L"\\" + fs::path(Wide(name)).wstring());
  for (const auto& name : NamesIn(folder)) DeleteFileW((L"\\\\?\\" + folder + L"\\" + Wide(name)).c_str());
  RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
}

class WindowsFilesTest : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    testing::AddEntry(s, 20240307, "new", 2);
    folder = TempDir() / "logs";
    fs::create_directories(folder);
    target = folder / "log.txt";
  }
  void TearDown() override {
    safeFileFault = nullptr;
    CoreTest::TearDown();
  }

  bool Save(const fs::path& path) {
    saved = SaveLogFile(s, Utf8(path), false);
    return saved.ok();
  }
  std::vector<std::string> Told() const {
    std::vector<std::string> texts;
    for (const Message& m : Messages(saved)) texts.push_back(m.text);
    return texts;
  }
  std::vector<std::string> Names() const { return NamesIn(folder.wstring()); }
  // The save failed with error: the old contents kept, no temporary file, one message.
  void ExpectNotReplaced(int error) {
    EXPECT_EQ(Told(),
              std::vector<std::string>{"Can't create " + Utf8(target) + " .(" + std::to_string(error) + ")"});
    EXPECT_EQ(ReadFile(target), kOld);
    EXPECT_EQ(Names(), std::vector<std::string>{"log.txt"});
  }
  // Another process holding target open, sharing it as share says ("rwd", any of them).
  std::unique_ptr<ChildProcess> HoldOpen(const std::string& share) {
    auto child =
        std::make_unique<ChildProcess>(BRIVO_HOLDFILE, std::vector<std::string>{"open", Utf8(target), share});
    EXPECT_TRUE(child->started());
    EXPECT_EQ(child->ReadLine(), "held");
    return child;
  }

  fs::path folder;
  fs::path target;
  Result saved;
};

TEST_F(WindowsFilesTest, ReadOnlyFileIsNotReplaced) {
  WriteFile(target, kOld);
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(Save(target));
  ExpectNotReplaced(ERROR_ACCESS_DENIED);
  EXPECT_NE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// ReplaceFileW gives the new file the old one's attributes and security descriptor, as the
// POSIX half copies the mode, owner and ACL.
TEST_F(WindowsFilesTest, AttributesAndAccessAreKept) {
  WriteFile(target, kOld);
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  // An explicit, protected ACL: the new file would otherwise inherit the folder's.
  PACL acl = nullptr;
  EXPLICIT_ACCESSW everyone{};
  wchar_t world[] = L"S-1-1-0";
  PSID sid = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidW(world, &sid));
  everyone.grfAccessPermissions = GENERIC_READ;
  everyone.grfAccessMode = SET_ACCESS;
  everyone.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  everyone.Trustee.ptstrName = static_cast<LPWSTR>(sid);
  ASSERT_EQ(SetEntriesInAclW(1, &everyone, nullptr, &acl), ERROR_SUCCESS);
  std::wstring name = target.wstring();
  ASSERT_EQ(SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, acl, nullptr),
            ERROR_SUCCESS);
  const auto daclOf = [&name] {
    PSECURITY_DESCRIPTOR sd = nullptr;
    PACL dacl = nullptr;
    std::wstring text;
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &sd) == ERROR_SUCCESS) {
      LPWSTR s = nullptr;
      if (ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                               &s, nullptr)) {
        text = s;
        LocalFree(s);
      }
      LocalFree(sd);
    }
    return std::string(text.begin(), text.end());
  };
  const std::string before = daclOf();
  ASSERT_NE(before, "");
  ASSERT_TRUE(Save(target));
  EXPECT_EQ(ReadFile(target), kNew);
  EXPECT_EQ(daclOf(), before);
  EXPECT_EQ(GetFileAttributesW(target.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
            DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE});
  LocalFree(acl);
  LocalFree(sid);
}

// What another program's open handle allows: a reader that shares deletion (as our own
// reads do) lets the save replace the file; one that does not keeps the file as it is, and
// the save says so.
struct HeldCase {
  const char* name;
  const char* share;
  bool replaced;
  bool readable;
};

class HeldOpenTest : public WindowsFilesTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldOpenTest, SaveReplacesOnlyWhatTheHolderShares) {
  const HeldCase c = GetParam();
  WriteFile(target, kOld);
  auto holder = HoldOpen(c.share);
  const bool replaced = Save(target);
  Session other;
  const bool readable = static_cast<bool>(LoadLogFile(other, Utf8(target)));
  holder->CloseInput();
  EXPECT_EQ(holder->Wait(), 0);
  holder.reset();

  EXPECT_EQ(replaced, c.replaced);
  EXPECT_EQ(readable, c.readable);
  if (c.replaced) {
    EXPECT_EQ(ReadFile(target), kNew);
    EXPECT_EQ(Names(), std::vector<std::string>{"log.txt"});
  } else {
    ExpectNotReplaced(ERROR_SHARING_VIOLATION);
  }
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldOpenTest,
                         ::testing::Values(HeldCase{"SharesAll", "rwd", true, true},
                                           HeldCase{"SharesReadAndWrite", "rw", false, true},
                                           HeldCase{"SharesRead", "r", false, true},
                                           HeldCase{"SharesNothing", "-", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An add that sorts last is appended in place: another program's handle that shares writes
// allows it even where it keeps the file from being replaced; one that shares only
// deletion makes it a whole write.
TEST_F(WindowsFilesTest, AnAppendNeedsTheHolderToShareWritesAndFallsBackToTheWholeWrite) {
  for (const std::string share : {"rw", "rd"}) {
    SCOPED_TRACE(share);
    WriteFile(target, kOld);
    Session log;
    ASSERT_TRUE(LoadLogFile(log, Utf8(target)));
    SortByDate(log);
    const std::uint64_t index = IdentityOf(Utf8(target)).inode;
    auto holder = HoldOpen(share);
    Change c;
    AddEntry(log, testing::Draft(20240307, "new"), &c);
    EXPECT_TRUE(RefreshAfterEntryChange(log, c).saved);
    holder->CloseInput();
    EXPECT_EQ(holder->Wait(), 0);
    holder.reset();
    EXPECT_EQ(ReadFile(target), std::string(kOld) + "2024-03-07\tnew\t7\r\n");
    EXPECT_EQ(IdentityOf(Utf8(target)).inode == index, share == "rw");
    fs::remove(target);
  }
}

// The writers' lock is LockFileEx on the lock file, held across processes as flock is.
TEST_F(WindowsFilesTest, AnotherProcessHoldingTheLockMakesTheWriterWait) {
  WriteFile(target, kOld);
  {
    ChildProcess holder(BRIVO_HOLDFILE, {"lock", Utf8(target)});
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.ReadLine(), "held");
    LogLock lock;
    EXPECT_FALSE(LockLog(lock, Utf8(target), 50));
    EXPECT_TRUE(lock.busy);
    EXPECT_EQ(lock.error, ERROR_LOCK_VIOLATION);
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
  }
  LogLock lock;
  EXPECT_TRUE(LockLog(lock, Utf8(target), 0)) << lock.error;
  // In the user's local folder, not beside the log.
  EXPECT_EQ(Utf8(fs::path(lock.path).filename()), LogKey(Utf8(target)) + ".lock");
  EXPECT_EQ(fs::path(lock.path).parent_path().filename(), "run");
}

// Names outside ASCII (one beyond the BMP, as a surrogate pair) and paths past MAX_PATH go
// through every call of a load and a save: the lock, the temporary file and its
// replacement, the backup and the identity.
struct PathCase {
  const char* name;
  std::u8string segment;
  int depth;
};

class PathTest : public WindowsFilesTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathTest, LoadSaveAndBackupWork) {
  const PathCase c = GetParam();
  fs::path dir = folder;
  for (int i = 0; i < c.depth; ++i) dir /= c.segment;
  for (fs::path d = folder; d != dir;) {
    d /= c.segment;
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + d.wstring()).c_str(), nullptr));
  }
  const fs::path log = dir / (c.segment + u8".txt");
  const std::string path = Utf8(log);
  if (c.depth > 1) {
    ASSERT_GT(log.wstring().size(), std::size_t{MAX_PATH});
  }
  const std::string bytes = "2024-03-01\tÉcole 日本 😀\t5\tTag\r\n";
  {
    SafeFile f;  // CoreTest::WriteFile's stream takes no path past MAX_PATH
    ASSERT_TRUE(OpenSafeFile(f, path) && WriteSafeFile(f, bytes) && CommitSafeFile(f)) << f.error;
  }

  Session log1;
  log1.file.lock = std::make_shared<LogLock>();
  ASSERT_TRUE(LockLog(*log1.file.lock, path, 0)) << log1.file.lock->error;
  ASSERT_TRUE(LoadLogFile(log1, path));
  ASSERT_EQ(log1.EntryList.size(), 1u);
  EXPECT_EQ(log1.EntryList.Get(0).subject, "École 日本 😀");
  EXPECT_TRUE(IdentityOf(path).exists);
  EXPECT_TRUE(KeepBackup(path));
  log1.EntryList[0].number = 6;
  EXPECT_EQ(SaveLogFile(log1, path, false).ok(), true);
  Session back;
  ASSERT_EQ(ListBackups(path).size(), 1u);
  ASSERT_TRUE(LoadLogFile(back, ListBackups(path)[0].path));
  ASSERT_EQ(back.EntryList.size(), 1u);
  EXPECT_EQ(back.EntryList[0].number, 5);
  ASSERT_TRUE(LoadLogFile(back, path));
  ASSERT_EQ(back.EntryList.size(), 1u);
  EXPECT_EQ(back.EntryList.Get(0).subject, "École 日本 😀");
  EXPECT_EQ(back.EntryList[0].number, 6);

  const std::string name = Utf8(log.filename());
  EXPECT_EQ(NamesIn(dir.wstring()), (std::vector<std::string>{name}));
  log1.file.lock.reset();
  RemoveTree((folder / c.segment).wstring());
}

INSTANTIATE_TEST_SUITE_P(Paths, PathTest,
                         ::testing::Values(PathCase{"NonAscii", u8"Übersicht-日本-😀", 1},
                                           PathCase{"Long", std::u8string(60, u8'a'), 6},
                                           PathCase{"LongAndNonAscii",
                                                    u8"Übersicht-日本-😀-ĳĳĳĳĳĳĳĳĳĳĳĳĳĳĳĳĳĳĳĳ", 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// A long name of characters of three bytes is cut for the temporary name between two of
// them, never inside one.
TEST_F(WindowsFilesTest, LongNameOfWideCharactersGetsATemporaryName) {
  std::u8string name;
  for (int i = 0; i < 75; ++i) name += u8"日";
  target = folder / (name + u8".txt");
  WriteFile(target, kOld);
  ASSERT_TRUE(Save(target)) << (Told().empty() ? "" : Told()[0]);
  EXPECT_EQ(ReadFile(target), kNew);
}

// Windows has no interrupted write; short ones are retried as on POSIX.
TEST_F(WindowsFilesTest, ShortWritesStillWriteEverything) {
  WriteFile(target, kOld);
  std::string subject(100000, 'x');
  s.EntryList.SetSubject(0, subject);
  int calls = 0;
  safeFileFault = [&calls](SafeFileStep step) {
    SafeFileFault f;
    if (step == SafeFileStep::Write) {
      ++calls;
      f.writeLimit = 4093;
    }
    return f;
  };
  ASSERT_TRUE(Save(target));
  EXPECT_GT(calls, 20);
  EXPECT_EQ(ReadFile(target), "2024-03-07\t" + subject + "\t2\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"log.txt"});
}

TEST_F(WindowsFilesTest, DevicesAreNotLogs) {
  for (const char* device : {"NUL", "\\\\.\\NUL"}) {
    SCOPED_TRACE(device);
    Session other;
    EXPECT_TRUE(LoadLogFile(other, device).Has(Problem::Kind::NotRegular));
    SafeFile f;
    EXPECT_FALSE(OpenSafeFile(f, device));
    EXPECT_TRUE(f.temp.empty());
  }
}

}  // namespace
}  // namespace brivo
