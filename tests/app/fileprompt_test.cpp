// SPDX-License-Identifier: MIT
// The file-name prompts of Open and Save As: the record the program's own dialog gets,
// paths through the wide buffer, and the outside library, loaded for real.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include "app/askedboxes.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/qt/fileprompt.h"
#include "app/uitest.h"
#include "core/model/session.h"

namespace brivo::testing {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// The filter list up to and including its closing empty string.
std::u16string FilterList(const char16_t* f) {
  std::u16string out;
  // Each item ends with a zero and an empty item closes the list. Its zero is added before the
  // return, so a list of "a" and "b" comes back as a, zero, b, zero, zero. A list without the
  // empty item would be read past its end.
  while (true) {
    const std::u16string item(f);
    out += item;
    out.push_back(u'\0');
    if (item.empty()) return out;
    // Steps over the item and its zero.
    f += item.size() + 1;
  }
}

// What the program's own dialog was given.
struct DialogCall {
  bool save = false;
  void* owner = nullptr;
  std::u16string filters;
  std::u16string buffer;
  std::uint32_t lStructSize = 0, nMaxFile = 0, nFilterIndex = 0, Flags = 0;
};

// Drives AskOpenPath and AskSavePath with stubs in place of the library loader and the program's
// own file dialog. Here no library loads, so a prompt reaches fileDialog, which records the
// request in calls and delivers answer, or cancels when answer is unset. Tests set answer or
// replace a service, run a prompt, and compare the path it returns with the recorded call. The
// library fixture below builds on this one: it puts in a real loader and keeps the stub dialog to
// show when that is asked.
class FilePromptTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    programDir = TempDir() / "program";  // holds no outside library
    fs::create_directories(programDir);
    services.programFolder = [this] { return programDir.string(); };
    services.loadLibrary = [this](const std::string& path) -> void* {
      loadAttempts.push_back(path);
      return nullptr;
    };
    services.librarySymbol = [](void*, const char*) -> void* { return nullptr; };
    services.freeLibrary = [](void*) {};
    services.fileDialog = [this](FileNameRecord& r, bool save) {
      DialogCall c;
      c.save = save;
      c.owner = r.hwndOwner;
      c.filters = FilterList(r.lpstrFilter);
      // Copied before the answer overwrites the same buffer; this is the path the prompt offered.
      c.buffer = r.lpstrFile;
      c.lStructSize = r.lStructSize;
      c.nMaxFile = r.nMaxFile;
      c.nFilterIndex = r.nFilterIndex;
      c.Flags = r.Flags;
      calls.push_back(c);
      if (!answer) return false;
      // The copy checks no length, so a test must keep answer within nMaxFile units.
      std::copy(answer->begin(), answer->end(), r.lpstrFile);
      // An answer of exactly nMaxFile units leaves no room for the zero; the test of paths that do
      // not fit depends on this.
      if (answer->size() < r.nMaxFile) r.lpstrFile[answer->size()] = u'\0';
      return true;
    };
  }

  void Answer(const fs::path& p) { answer = p.u16string(); }

  fs::path programDir;
  std::vector<std::string> loadAttempts;
  std::vector<DialogCall> calls;
  std::optional<std::u16string> answer;
  int owner = 0;  // stands for the main window
};

TEST_F(FilePromptTest, OpenPromptOffersTheOpenFiltersAndAnEmptyPath) {
  EXPECT_EQ(AskOpenPath(services, &owner), "");  // cancelled
  ASSERT_EQ(calls.size(), 1u);
  const DialogCall& c = calls[0];
  EXPECT_FALSE(c.save);
  EXPECT_EQ(c.owner, &owner);
  // The s suffix keeps the zeros inside the literal; without it the comparison would end at the
  // first one.
  EXPECT_EQ(c.filters, u"text file (*.txt)\0*.txt\0TSV file (*.tsv)\0*.tsv\0all file (*.*)\0*.*\0\0"s);
  EXPECT_EQ(c.buffer, u"");
  EXPECT_EQ(c.lStructSize, sizeof(FileNameRecord));
  // Room for 259 characters and the terminator.
  EXPECT_EQ(c.nMaxFile, 260u);
  EXPECT_EQ(c.nFilterIndex, 0u);
  EXPECT_EQ(c.Flags, 0u);
}

TEST_F(FilePromptTest, SaveAsPromptOffersTheSaveFiltersAndTheGivenPath) {
  EXPECT_EQ(AskSavePath(services, &owner, "/data/current.txt").path, "");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].save);
  EXPECT_EQ(calls[0].owner, &owner);
  EXPECT_EQ(calls[0].filters, u"Text File (*.txt)\0*.txt\0All Files (*.*)\0*.*\0\0"s);
  EXPECT_EQ(calls[0].buffer, u"/data/current.txt");
  EXPECT_EQ(calls[0].nMaxFile, 260u);
  EXPECT_EQ(calls[0].Flags, 0u);
}

TEST_F(FilePromptTest, PathsCrossTheWideBufferUnchanged) {
  // U+1F600 is two units in UTF-16 and four bytes in UTF-8, so the pair must be joined on the way
  // out and split on the way in.
  answer = u"/tmp/日記/\U0001F600 notes.txt";
  EXPECT_EQ(AskOpenPath(services, &owner), "/tmp/日記/😀 notes.txt");
  // The stub now cancels; only the offered buffer matters here.
  answer.reset();
  EXPECT_EQ(AskSavePath(services, &owner, "/tmp/Ärger/😀.txt").path, "");
  EXPECT_EQ(calls.back().buffer, u"/tmp/Ärger/\U0001F600.txt");
}

// An ill-formed unit is one U+FFFD, but a byte that never occurs in UTF-8 is one alone.
TEST_F(FilePromptTest, IllFormedPathBytesBecomeReplacementCharacters) {
  // The literal is split because b to f are hex digits and would be read as part of the escape
  // before them. The cut-off E2 82, the surrogate ED A0 80 and the overlong F0 8F BF BF give one
  // U+FFFD each; C0 and F5 stand alone, so the 80 after each gives a second one.
  AskSavePath(services, &owner,
              "/a\xC0\x80"
              "b\xE2\x82"
              "c\xED\xA0\x80"
              "d\xF5\x80"
              "e\xF0\x8F\xBF\xBF"
              "f\xFF");
  EXPECT_EQ(calls.back().buffer, u"/a\uFFFD\uFFFDb\uFFFDc\uFFFDd\uFFFD\uFFFDe\uFFFDf\uFFFD");
  // The other way round, an unpaired surrogate becomes the three bytes of U+FFFD. The units are
  // added as numbers, since C++ has no universal character name for a surrogate.
  answer = u"/x"s + char16_t(0xD800) + u"y" + char16_t(0xDC00);
  EXPECT_EQ(AskOpenPath(services, &owner), "/x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

TEST_F(FilePromptTest, PathsThatDoNotFitTheBuffer) {
  // 259 characters fit with the terminator; 260 do not, and the prompt starts empty.
  AskSavePath(services, &owner, "/" + std::string(258, 'p'));
  EXPECT_EQ(calls.back().buffer.size(), 259u);
  AskSavePath(services, &owner, "/" + std::string(259, 'p'));
  EXPECT_EQ(calls.back().buffer, u"");
  // A dialog that fills the buffer without a terminator delivered no path.
  answer = std::u16string(260, u'q');
  EXPECT_EQ(AskOpenPath(services, &owner), "");
  answer = u"/" + std::u16string(258, u'q');
  // One unit is left for the zero, so the longest path comes through whole.
  EXPECT_EQ(AskOpenPath(services, &owner).size(), 259u);
}

TEST_F(FilePromptTest, WithoutAnyDialogThePromptIsCancelled) {
  services.fileDialog = nullptr;
  EXPECT_EQ(AskOpenPath(services, &owner), "");
  StartWith({"2024-03-07\tA\t1"});
  const std::string file = s.CurrentFile;
  // Open then acts like a cancelled prompt: the file and its entry stay, and no message appears.
  Command(kCmdOpen);
  EXPECT_EQ(s.CurrentFile, file);
  EXPECT_EQ(s.EntryList.size(), 1u);
  EXPECT_TRUE(messages.shown.empty());
}

#ifndef _WIN32

// The outside library, loaded for real. Each test runs in a working directory that holds a
// decoy of the same name (and, as the hostile ctest entry, with it on LD_LIBRARY_PATH).
class FileDialogLibraryTest : public FilePromptTest {
 protected:
  void SetUp() override {
    FilePromptTest::SetUp();
    libs = BRIVO_TESTLIB_DIR;
    // The working directory belongs to the whole process, so TearDown has to put it back for later
    // tests.
    savedCwd = fs::current_path();
    fs::current_path(libs / "decoy");
    services.loadLibrary = [this](const std::string& path) -> void* {
      loadAttempts.push_back(path);
      void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      // Counts successful loads only, while loadAttempts keeps the failed ones too.
      if (h) ++loaded;
      return h;
    };
    services.librarySymbol = [](void* h, const char* name) { return dlsym(h, name); };
    services.freeLibrary = [this](void* h) {
      ++freed;
      dlclose(h);
    };
    // A path that only the stub dialog gives, so the result of a prompt tells who answered it.
    answer = u"/from/dialog.txt";
  }
  void TearDown() override {
    fs::current_path(savedCwd);
    FilePromptTest::TearDown();
  }

  void UseFolder(const fs::path& folder) {
    services.programFolder = [folder] { return folder.string(); };
  }
  // True when no copy of the library stays loaded after a prompt.
  bool NothingStaysLoaded() const {
    for (const char* kind : {"full", "openonly", "decoy"}) {
      const std::string p = (libs / kind / kFileDialogLibrary).string();
      // RTLD_NOLOAD gives a handle only if the library is already resident. That handle adds a
      // reference, which dlclose must drop or the check itself would keep the library loaded.
      if (void* h = dlopen(p.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(h);
        return false;
      }
    }
    return true;
  }

  fs::path libs, savedCwd;
  int loaded = 0, freed = 0;
};

TEST_F(FileDialogLibraryTest, LibraryInTheProgramFolderAnswersBothPrompts) {
  UseFolder(libs / "full");
  EXPECT_EQ(AskOpenPath(services, &owner), "/from/library/open.txt");
  EXPECT_TRUE(NothingStaysLoaded());
  // The added ".lib" shows that the offered path reached the library and that its answer came
  // back.
  EXPECT_EQ(AskSavePath(services, &owner, "/data/log.txt").path, "/data/log.txt.lib");
  EXPECT_TRUE(NothingStaysLoaded());
  EXPECT_TRUE(calls.empty());
  // The file name is spelled out here, so a change to kFileDialogLibrary fails this test.
  const std::string expected = (libs / "full" / "libgsgetfile.so").string();
  EXPECT_EQ(loadAttempts, (std::vector<std::string>{expected, expected}));
  EXPECT_EQ(loaded, 2);  // anew for every prompt
  EXPECT_EQ(freed, 2);
}

TEST_F(FileDialogLibraryTest, MissingExportFallsBackForThatPromptAlone) {
  UseFolder(libs / "openonly");
  EXPECT_EQ(AskOpenPath(services, &owner), "/from/openonly.txt");
  // The library loads but has no export for saving; it is freed again and the program's dialog is
  // offered the same path.
  EXPECT_EQ(AskSavePath(services, &owner, "/data/log.txt").path, "/from/dialog.txt");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].save);
  EXPECT_EQ(calls[0].buffer, u"/data/log.txt");
  EXPECT_EQ(loaded, 2);
  EXPECT_EQ(freed, 2);
  EXPECT_TRUE(NothingStaysLoaded());
}

TEST_F(FileDialogLibraryTest, WithoutTheLibraryTheProgramsDialogAsks) {
  UseFolder(programDir);  // empty; the decoy sits in the working directory
  EXPECT_EQ(AskOpenPath(services, &owner), "/from/dialog.txt");
  EXPECT_EQ(AskSavePath(services, &owner, "").path, "/from/dialog.txt");
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(loaded, 0);
  // With a bare file name, dlopen would search folders of its own choosing, LD_LIBRARY_PATH among
  // them; the path tried must name the program folder.
  for (const std::string& p : loadAttempts) EXPECT_EQ(p, (programDir / "libgsgetfile.so").string());
}

TEST_F(FileDialogLibraryTest, NoFullProgramFolderMeansNoLoading) {
  // None of these is an absolute path, and "." would lead to the decoy in the working directory,
  // so the loader must not be called at all.
  for (const std::string folder : {"", ".", "decoy"}) {
    services.programFolder = [folder] { return folder; };
    EXPECT_EQ(AskOpenPath(services, &owner), "/from/dialog.txt") << folder;
  }
  EXPECT_TRUE(loadAttempts.empty());
  // Having no service to ask counts as having no folder.
  services.programFolder = nullptr;
  EXPECT_EQ(AskSavePath(services, &owner, "").path, "/from/dialog.txt");
  EXPECT_TRUE(loadAttempts.empty());
  EXPECT_TRUE(NothingStaysLoaded());
}

TEST_F(FileDialogLibraryTest, FolderWithATrailingSeparator) {
  UseFolder((libs / "full").string() + "/");
  EXPECT_EQ(AskOpenPath(services, &owner), "/from/library/open.txt");
  // The folder's own separator is not doubled in the path.
  EXPECT_EQ(loadAttempts, std::vector<std::string>{(libs / "full" / "libgsgetfile.so").string()});
}

TEST_F(FileDialogLibraryTest, OpenCommandThroughTheLibrary) {
  StartWith({"2024-03-07\tA\t1\tX", "2024-03-08\tB\t2\tY"});
  UseFolder(libs / "full");
  Command(kCmdOpen);  // the library's path does not exist
  // The message names the path the library answered, and the failed open leaves both entries in
  // place.
  ExpectAsked(messages, {ErrorBox("Can't open '/from/library/open.txt': there is no such file.")});
  EXPECT_EQ(s.EntryList.size(), 2u);
}

#endif

}  // namespace
}  // namespace brivo::testing
