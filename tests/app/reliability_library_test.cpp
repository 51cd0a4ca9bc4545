// SPDX-License-Identifier: MIT
// The outside dialog library through the program's real loader (QLibrary): a decoy of the
// same name in the working directory and on the library search path is never loaded.
// Run as its own ctest entry, which plants the decoy and sets the search path.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "app/apptest.h"
#include "app/qt/filedialog.h"
#include "app/qt/fileprompt.h"

namespace brivo::testing {
namespace {

namespace fs = std::filesystem;

class DecoyLibraryTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    const char* libs = std::getenv("BRIVO_DECOY_DIR");
    if (!libs) GTEST_SKIP() << "runs as the ctest entry that plants the decoy";
    decoy = fs::path(libs) / kFileDialogLibrary;
    ASSERT_TRUE(fs::exists(decoy));
    savedCwd = fs::current_path();
    fs::current_path(libs);
    InstallFileDialogHooks(services);  // the real loader; the program folder is the tests' own
    services.fileDialog = [this](FileNameRecord& r, bool) {
      ++asked;
      const std::u16string answer = u"/from/dialog.txt";
      std::copy(answer.begin(), answer.end(), r.lpstrFile);
      r.lpstrFile[answer.size()] = 0;
      return true;
    };
  }
  void TearDown() override {
    if (!savedCwd.empty()) fs::current_path(savedCwd);
    AppTest::TearDown();
  }
  bool DecoyLoaded() const {
    void* h = ::dlopen(decoy.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) ::dlclose(h);
    return h != nullptr;
  }

  fs::path decoy, savedCwd;
  int asked = 0;
};

TEST_F(DecoyLibraryTest, PromptsUseTheProgramsDialogAndNeverLoadTheDecoy) {
  EXPECT_EQ(AskOpenPath(services, nullptr), "/from/dialog.txt");
  EXPECT_EQ(AskSavePath(services, nullptr, "/data/log.txt").path, "/from/dialog.txt");
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(DecoyLoaded());
  // Not by a bare or relative name either, which a search would resolve.
  for (const std::string& name :
       {std::string(kFileDialogLibrary), "./" + std::string(kFileDialogLibrary), std::string("gsgetfile")})
    EXPECT_EQ(services.loadLibrary(name), nullptr) << name;
  EXPECT_FALSE(DecoyLoaded());
}

}  // namespace
}  // namespace brivo::testing
