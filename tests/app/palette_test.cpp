// SPDX-License-Identifier: MIT
// The list and the chart on a light and on a dark desktop palette: today's colours as they
// are on a light one, the same hues readable on a dark one, the text of every row kind at
// WCAG's 4.5:1 against its background. With BRIVO_SCREENSHOTS set to a folder, the window
// on a dark palette is saved there as main-window-dark.png and empty-log-dark.png:
//   BRIVO_SCREENSHOTS=$PWD/docs build/brivo_ui_tests --gtest_filter='Palette*Screen*'
// (the light ones: sample_test.cpp and list_test.cpp).
#include <QApplication>
#include <QBrush>
#include <QPalette>
#include <QStyleFactory>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/palette.h"
#include "app/tagchartwindow.h"
#include "app/uitest.h"
#include "core/model/session.h"

namespace brivo::testing {
namespace {

// A dark palette as Fusion's dark scheme and qt6ct's "darker" give it.
QPalette DarkPalette() {
  QPalette p;
  const QColor window(53, 53, 53), base(35, 35, 35), text(240, 240, 240);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, Qt::black);
  p.setColor(QPalette::PlaceholderText, QColor(127, 127, 127));
  p.setColor(QPalette::ToolTipBase, window);
  p.setColor(QPalette::ToolTipText, text);
  return p;
}

// Now is Wednesday 2024-06-19 (the fixture's clock): one row of each kind of date.
const std::vector<std::string> kRows = {"2024-03-01\tother month, past\t0\tx",
                                        "2024-06-16\tSunday before\t0\tx",
                                        "2024-06-19\ttoday\t0\tx",
                                        "2024-06-23\tthis Sunday\t0\tx",
                                        "2024-06-28\tlater this month\t0",
                                        "2024-12-01\tDecember\t0",
                                        "2025-01-05\tnext year\t0",
                                        "2023-01-05\tlast year\t0"};

class PaletteTest : public UiTest {
 protected:
  void TearDown() override {
    UiTest::TearDown();
    QApplication::setPalette(light_);
  }
  QColor Colour(int row, int role) {
    return Model().data(Model().index(row, kColSubj), role).value<QBrush>().color();
  }
  const QPalette light_ = QApplication::palette();
};

TEST_F(PaletteTest, ALightPaletteKeepsTheStoredColoursByteForByte) {
  StartWith(kRows);
  ASSERT_FALSE(IsDarkPalette(QApplication::palette()));
  for (int row = 0; row < Model().rowCount(); ++row) {
    SCOPED_TRACE(row);
    const RowColour stored = RowColoursOfRow(s, row);
    EXPECT_EQ(Colour(row, Qt::ForegroundRole), ColorOf(stored.text));
    EXPECT_EQ(Colour(row, Qt::BackgroundRole), ColorOf(stored.background));
    // The handheld's faded greys (last year's rows, the end row) and red for today stay
    // as they were, below 4.5:1; every other row's text reads at 4.5:1 or more.
    const bool faded = stored.text == s.options.CrDataTx0 || stored.text == s.options.CrEndTx ||
                       stored.text == s.options.CrTodayTx;
    if (!faded) {
      EXPECT_GE(Contrast(ColorOf(stored.text), ColorOf(stored.background)), 4.5);
    }
  }
  EXPECT_EQ(List().palette().color(QPalette::Base), QColor(255, 255, 255));
}

TEST_F(PaletteTest, ADarkPaletteGivesTheSameHuesReadable) {
  StartWith(kRows);
  QApplication::setPalette(DarkPalette());  // as the desktop switches while the window is open
  QApplication::processEvents();
  const QColor base = List().palette().color(QPalette::Base);
  EXPECT_LT(Luminance(base), 0.05) << "the list follows the dark chrome";
  EXPECT_GE(Contrast(List().palette().color(QPalette::PlaceholderText), base), 4.5) << "the empty log's hint";
  for (int row = 0; row < Model().rowCount(); ++row) {
    SCOPED_TRACE(row);
    const RowColour stored = RowColoursOfRow(s, row);
    const QColor text = Colour(row, Qt::ForegroundRole), back = Colour(row, Qt::BackgroundRole);
    EXPECT_GE(Contrast(text, back), 4.5);
    EXPECT_LT(Luminance(back), 0.12);  // a dark shade
    // The shade keeps its hue.
    const QColor was = ColorOf(stored.background);
    if (was.hslSaturation() > 0) {
      EXPECT_NEAR(back.hslHue(), was.hslHue(), 2);
    }
  }
  // Back to light: the stored colours again.
  QApplication::setPalette(light_);
  QApplication::processEvents();
  for (int row = 0; row < Model().rowCount(); ++row) {
    EXPECT_EQ(Colour(row, Qt::ForegroundRole), ColorOf(RowColoursOfRow(s, row).text)) << row;
    EXPECT_EQ(Colour(row, Qt::BackgroundRole), ColorOf(RowColoursOfRow(s, row).background)) << row;
  }
  EXPECT_EQ(List().palette().color(QPalette::Base), QColor(255, 255, 255));
}

TEST_F(PaletteTest, AnEmptyLogsHintIsReadableOnBoth) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    QApplication::setPalette(dark ? DarkPalette() : light_);
    StartWith({});
    const QPalette p = List().palette();
    EXPECT_GE(Contrast(p.color(QPalette::PlaceholderText), p.color(QPalette::Base)), 4.5);
  }
}

TEST_F(PaletteTest, Screenshots) {
  const char* dir = std::getenv("BRIVO_SCREENSHOTS");
  if (!dir || !*dir) GTEST_SKIP() << "BRIVO_SCREENSHOTS is not set";
  QApplication::setPalette(DarkPalette());
  const QString folder = QString::fromLocal8Bit(dir) + QLatin1Char('/');
  StartWith({});
  EXPECT_TRUE(Window().grab().save(folder + QStringLiteral("empty-log-dark.png"), "PNG"));
  std::filesystem::remove(LogPath());
  std::filesystem::copy_file(std::filesystem::path(BRIVO_SOURCE_DIR) / "examples" / "sample.txt", LogPath());
  Start();
  Focus(12);  // as the light one: today's coffee
  QApplication::processEvents();
  EXPECT_TRUE(Window().grab().save(folder + QStringLiteral("main-window-dark.png"), "PNG"));
}

}  // namespace
}  // namespace brivo::testing
