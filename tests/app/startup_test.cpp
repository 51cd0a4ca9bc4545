// SPDX-License-Identifier: MIT
// Start-up of the main window: settings groups, the log, layout and the bottom bar.
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>

#include "app/askedboxes.h"
#include "app/dialogs/options.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/uitest.h"
#include "core/model/session.h"
#include "core/settings.h"

namespace brivo::testing {
namespace {

class StartupTest : public UiTest {};

TEST_F(StartupTest, FirstStartWritesEveryValueWithScaledWidths) {
  StartWith({"2024-06-18\tLunch\t5\tfood"});
  EXPECT_EQ(Window().windowTitle().toStdString(), "Brivo.txt - Brivo");
  EXPECT_EQ(Window().size(), QSize(480, 640));
  ASSERT_EQ(List().area.DisplayScale, 2);  // the offscreen screen is larger than 320 pixels
  for (const char* name : {"lfHeight", "ClearType", "DayCount", "NumCount", "Action", "ActionTag", "WDay",
                           "EditMinus", "EditNext", "NextHeader", "CrListBk", "CrDataBk0", "CrDataBk5",
                           "CrDataTx0", "CrDataTx5", "CrTodayTx", "CrEndBk", "CrEndTx", "OpenFile"})
    EXPECT_TRUE(key.values.count(name)) << name;
  const std::pair<const char*, std::uint32_t> widths[] = {
      {"WidthDate", 128}, {"WidthIval", 56}, {"WidthSubj", 198}, {"WidthNum", 72}, {"WidthScrl", 26}};
  for (const auto& [name, value] : widths) EXPECT_EQ(key.values[name].number, value) << name;
  // No settings yet, so the default log is opened.
  EXPECT_EQ(key.values["OpenFile"].text, LogPath().string());
  EXPECT_EQ(key.values["WDay"].text, "SunMonTueWedThuFriSat");
  EXPECT_EQ(s.EntryList.size(), 1u);
  EXPECT_EQ(Focused(), 1);  // the end row
  EXPECT_EQ(Headers(), "Date|Ival|Subj:1|Num");
  // The options were not in the key, so the list font's own height became lfHeight.
  EXPECT_EQ(static_cast<int>(key.values["lfHeight"].number), s.options.lfHeight);
  EXPECT_GT(s.options.lfHeight, 0);
}

TEST_F(StartupTest, CompleteKeyIsTakenAsItIs) {
  WriteFile(TempDir() / "other.txt", "2024-06-01\tOne\t1\r\n2024-06-02\tTwo\t2\r\n");
  FillKey((TempDir() / "other.txt").string());
  key.SetNumber("WidthDate", 100);
  key.SetNumber("CrDataTx0", 0x123456);
  key.SetNumber("lfHeight", 20);
  Start();
  EXPECT_EQ(s.options.WidthDate, 100);
  EXPECT_EQ(s.options.CrDataTx0, 0x123456u);
  EXPECT_EQ(s.options.lfHeight, 20);
  EXPECT_EQ(List().horizontalHeader()->sectionSize(1), 100);
  EXPECT_EQ(s.CurrentFile, (TempDir() / "other.txt").string());
  EXPECT_EQ(s.EntryList.size(), 2u);
}

TEST_F(StartupTest, TheHeaderTakesTheListFontFromTheKey) {
  FillKey(LogPath().string());
  key.SetNumber("lfHeight", 32);
  StartWith({"2024-06-18\tLunch\t5"});
  const QFont rows = List().font();
  EXPECT_EQ(List().horizontalHeader()->font().pixelSize(), rows.pixelSize());
  EXPECT_GE(List().horizontalHeader()->height(), QFontMetrics(rows).height());
}

// Lines out of date order (a merge, an edit elsewhere): Ival is measured in the list's
// order at start-up as after any change, so a restart never changes it.
TEST_F(StartupTest, IvalAtStartUpIsTheIvalAfterAChange) {
  StartWith({"2024-01-01\tA\t0\tx", "2024-03-01\tC\t0\tx", "2024-02-01\tB\t0\tx", "2024-02-20\tD\t0\ty\tx"});
  auto ivals = [this] {
    std::string out;
    for (int row = 0; row < 4; ++row) out += Cell(row, 3) + ":" + Cell(row, 2) + " ";
    return out;
  };
  const std::string started = ivals();
  EXPECT_EQ(started, "A:- B:31 D:- C:29 ");
  s.RecomputeTagIntervals = true;
  Command(kCmdHome);
  EXPECT_EQ(ivals(), started);
}

TEST_F(StartupTest, OneMissingValueResetsOnlyItsGroup) {
  FillKey(LogPath().string());
  key.SetNumber("WidthDate", 100);
  key.SetNumber("CrDataTx0", 0x123456);
  key.values.erase("CrEndTx");
  StartWith({});
  EXPECT_EQ(s.options.WidthDate, 100);  // the widths group was complete
  EXPECT_EQ(s.options.CrDataTx0, Options{}.CrDataTx0);
  EXPECT_EQ(key.values["CrEndTx"].number, Options{}.CrEndTx);
  EXPECT_EQ(key.values["CrDataTx0"].number, Options{}.CrDataTx0);

  key.values.erase("WidthNum");
  key.SetNumber("WidthDate", 100);
  Restart();
  EXPECT_EQ(s.options.WidthDate, 128);  // all five back to the defaults, not a mixture
  EXPECT_EQ(key.values["WidthDate"].number, 128u);
  EXPECT_EQ(key.values["WidthNum"].number, 72u);
}

// A log named in the settings that is gone (an unplugged drive) is named and stays the
// log in use: nothing else is written in its place.
TEST_F(StartupTest, MissingLogShowsOneMessageAndOnlyTheEndRow) {
  const std::string gone = (TempDir() / "gone.txt").string();
  FillKey(gone);
  Start();
  ExpectAsked(messages, {ErrorBox("Can't open '" + gone + "': there is no such file.")});
  EXPECT_EQ(Model().rowCount(), 1);
  EXPECT_EQ(Focused(), 0);
  EXPECT_EQ(Cell(0, 3), "-Next-");
  EXPECT_EQ(key.values["OpenFile"].text, gone);
  EXPECT_EQ(s.CurrentFile, gone);
  EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(StartupTest, ColumnsAndBottomBar) {
  StartWith({"2024-06-18\tLunch\t5"});
  QHeaderView* header = List().horizontalHeader();
  EXPECT_TRUE(header->isSectionHidden(0));
  EXPECT_TRUE(header->sectionsMovable());
  EXPECT_FALSE(List().verticalHeader()->isVisible());
  EXPECT_FALSE(List().isSortingEnabled());
  EXPECT_EQ(List().selectionBehavior(), QAbstractItemView::SelectRows);
  // 480 wide: Subj gets 480 - (128 + 56 + 72 + 26).
  EXPECT_EQ(header->sectionSize(3), 198);
  EXPECT_EQ(Model().data(Model().index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
            Qt::AlignRight);
  EXPECT_EQ(Model().data(Model().index(0, 3), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft, Qt::AlignLeft);
  ASSERT_NE(Window().MenuBar(), nullptr);
  EXPECT_EQ(Window().toolBarArea(Window().MenuBar()), Qt::BottomToolBarArea);
  // The list fills the window above the bar.
  EXPECT_EQ(List().geometry().bottom() + 1, Window().MenuBar()->geometry().top());
  EXPECT_EQ(List().width(), Window().width());
}

TEST_F(StartupTest, ResizeRefitsSubjUnlessWidthFix) {
  StartWith({});
  Window().resize(800, 640);
  EXPECT_EQ(List().area.ListWidth, 800);
  EXPECT_EQ(List().horizontalHeader()->sectionSize(3), 800 - (128 + 56 + 72 + 26));
  Command(kCmdWidthFix);
  Window().resize(600, 640);
  EXPECT_EQ(List().horizontalHeader()->sectionSize(3), 800 - (128 + 56 + 72 + 26));
  EXPECT_EQ(List().area.ListWidth, 600);
}

// Widths saved in a 700 pixel window, then a start in the default 480 pixel one.
TEST_F(StartupTest, WidthsSavedWiderOpenAtTheLeftEdgeWithEveryColumnInTheWindow) {
  std::vector<std::string> lines;
  for (int i = 0; i < 100; ++i) lines.push_back("2024-06-18\tEntry " + std::to_string(i) + "\t5");
  FillKey(LogPath().string());
  key.SetNumber("WidthSubj", 700 - (128 + 56 + 72 + 26));
  StartWith(lines);
  QHeaderView* header = List().horizontalHeader();
  EXPECT_EQ(header->sectionSize(3), 480 - (128 + 56 + 72 + 26));
  EXPECT_EQ(List().horizontalScrollBar()->value(), 0);
  EXPECT_EQ(header->sectionViewportPosition(1), 0);
  EXPECT_LE(header->sectionViewportPosition(4) + header->sectionSize(4), List().viewport()->width());
  // A narrower window shrinks Subj; the others stay where they are.
  Window().resize(400, 640);
  EXPECT_EQ(header->sectionSize(3), 400 - (128 + 56 + 72 + 26));
  EXPECT_EQ(header->sectionSize(1), 128);
  Command(kCmdHome);
  EXPECT_EQ(List().horizontalScrollBar()->value(), 0);
}

TEST_F(StartupTest, FontFollowsLfHeightAndClearType) {
  StartWith({});
  s.options.lfHeight = -20;
  s.options.ClearType = 0;
  Window().RebuildFont();
  EXPECT_EQ(List().font().pixelSize(), 20);
  EXPECT_EQ(List().font().styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
  s.options.lfHeight = 24;
  s.options.ClearType = 1;
  Window().RebuildFont();
  EXPECT_LE(QFontMetrics(List().font()).height(), 24);  // a positive height is the whole cell
  EXPECT_GE(QFontMetrics(List().font()).height(), 18);
  EXPECT_EQ(List().font().styleStrategy() & QFont::PreferAntialias, QFont::PreferAntialias);
}

TEST_F(StartupTest, ExitClosesTheWindowAndSavesOnlyItsPlace) {
  StartWith({"2024-06-18\tLunch\t5"});
  const std::string before = ReadFile(LogPath());
  key.writes.clear();
  Command(kCmdExit);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_EQ(key.writes, (std::vector<std::string>{"WindowMaximized", "WindowPlace"}));
  EXPECT_EQ(ReadFile(LogPath()), before);
}

// Closed maximised, the window opens maximised, and unmaximises to where it was before.
TEST_F(StartupTest, AMaximisedWindowComesBackMaximised) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  StartWith({});
  Window().resize(300, 400);
  Window().move(room.topLeft() + QPoint(20, 30));
  QApplication::processEvents();
  Window().showMaximized();
  QApplication::processEvents();
  Window().close();
  EXPECT_EQ(key.values["WindowMaximized"].number, 1u);
  Restart();
  EXPECT_TRUE(Window().windowState() & Qt::WindowMaximized);
  Window().showNormal();
  QApplication::processEvents();
  EXPECT_EQ(Window().size(), QSize(300, 400));
  Window().close();
  EXPECT_EQ(key.values["WindowMaximized"].number, 0u);
  Restart();
  EXPECT_FALSE(Window().windowState() & Qt::WindowMaximized);
}

// The window fits the screen's free area whatever the size asked (a saved one, or the
// default at a large scale), and comes back where and as large as it was.
TEST_F(StartupTest, WindowPlaceFitsTheScreenAndComesBack) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  StartWith({});
  Window().resize(300, 400);
  Window().move(room.topLeft() + QPoint(20, 30));
  const QPoint at = Window().pos();
  Window().close();
  ASSERT_EQ(key.values["WindowPlace"].kind, RegValue::Kind::String);
  Restart();
  EXPECT_EQ(Window().size(), QSize(300, 400));
  EXPECT_EQ(Window().pos(), at);

  struct Case {
    const char* name;
    std::string value;
  } cases[] = {{"taller and wider than the screen",
                "0 0 " + std::to_string(room.width() * 2) + " " + std::to_string(room.height() * 2)},
               {"off every screen", "-100000 -100000 300 400"},
               {"not a place", "300 x 400"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    key.SetString("WindowPlace", c.value);
    Restart();
    EXPECT_LE(Window().frameGeometry().height(), room.height());
    EXPECT_LE(Window().height(), room.height() - 40);
    EXPECT_LE(Window().width(), room.width());
    EXPECT_TRUE(room.intersects(Window().frameGeometry()));
  }
}

// Screens of 1080 and 900 pixels at 200 % are 540 and 450 high to the window.
TEST(WindowPlace, FitsTheFreeAreaWithItsFrame) {
  struct Case {
    const char* name;
    std::optional<QRect> saved;
    QRect room, want;
  } cases[] = {
      {"default on a large screen", std::nullopt, QRect(0, 0, 1280, 800), QRect(0, 0, 480, 640)},
      {"default at 200 % of 1080", std::nullopt, QRect(0, 0, 960, 540), QRect(0, 0, 480, 500)},
      {"default at 200 % of 900, a panel on top", std::nullopt, QRect(0, 24, 720, 426),
       QRect(0, 24, 480, 386)},
      {"saved, fits", QRect(100, 50, 600, 700), QRect(0, 0, 1920, 1080), QRect(100, 50, 600, 700)},
      {"saved, too large", QRect(0, 0, 3000, 2000), QRect(0, 0, 1920, 1080), QRect(0, 0, 1912, 1040)},
      {"saved, over the right and bottom edges", QRect(1800, 1000, 400, 300), QRect(0, 0, 1920, 1080),
       QRect(1512, 740, 400, 300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitWindowPlace(c.saved, c.room), c.want);
  }
}

// DelReg removes the window's place with the settings, and closing does not bring it back.
TEST_F(StartupTest, DelRegLeavesNoWindowPlace) {
  StartWith({});
  Window().close();
  ASSERT_TRUE(key.values.count("WindowPlace"));
  Restart();
  OnDialog(kTemplateOptions, [](QDialog& d) {
    Click(d, kOptDelReg);
    return false;
  });
  Command(kCmdOption);
  ASSERT_FALSE(key.exists);
  Window().close();
  EXPECT_FALSE(key.exists);
  EXPECT_FALSE(key.values.count("WindowPlace"));
}

}  // namespace
}  // namespace brivo::testing
