// SPDX-License-Identifier: MIT
// The sample log in examples/ opens whole in the main window. With BRIVO_SCREENSHOT set to
// a file name, the window is also saved there as a PNG (docs/main-window.png):
//   BRIVO_SCREENSHOT=$PWD/docs/main-window.png build/brivo_ui_tests --gtest_filter='Sample*'
#include <QPixmap>

#include <cstdlib>
#include <filesystem>

#include "app/mainwindow.h"
#include "app/uitest.h"
#include "core/model/session.h"

namespace brivo::testing {
namespace {

class SampleTest : public UiTest {};

TEST_F(SampleTest, SampleLogOpensWhole) {
  const auto sample = std::filesystem::path(BRIVO_SOURCE_DIR) / "examples" / "sample.txt";
  ASSERT_TRUE(std::filesystem::exists(sample));
  std::filesystem::copy_file(sample, LogPath());
  Start();  // the fixture's clock: 2024-06-19 12:00
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(s.EntryList.size(), 17u);
  EXPECT_EQ(Header(3), "Subj:17");
  Focus(12);  // today's coffee
  if (const char* out = std::getenv("BRIVO_SCREENSHOT")) {
    const QPixmap shot = Window().grab();
    ASSERT_TRUE(shot.save(QString::fromLocal8Bit(out), "PNG"));
  }
}

}  // namespace
}  // namespace brivo::testing
