// SPDX-License-Identifier: MIT
// The main list: the owner-data model, colours, header texts, keys and column sorting.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBrush>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <QToolTip>
#include <cstdlib>

#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/qt/services.h"
#include "app/rows.h"
#include "app/uitest.h"
#include "core/model/session.h"
#include "core/rules/matching.h"
#include "core/settings.h"

namespace brivo::testing {
namespace {

// Text and Back read a row's colours from the model's subject column and turn them into ColorRef,
// so they compare directly with the fields of Options. Press goes through the list widget as a
// real key event, so the list's own key handling takes part.
class ListTest : public UiTest {
 protected:
  ColorRef Text(int row) { return Colour(row, Qt::ForegroundRole); }
  ColorRef Back(int row) { return Colour(row, Qt::BackgroundRole); }
  // A role the model gives no brush for would come out as black here, since a default QBrush is
  // black; a missing colour therefore shows up as Rgb(0, 0, 0), not as an error.
  ColorRef Colour(int row, int role) {
    const QColor c = Model().data(Model().index(row, 3), role).value<QBrush>().color();
    return Rgb(c.red(), c.green(), c.blue());
  }
  void Press(int key) { QTest::keyClick(&List(), static_cast<Qt::Key>(key)); }
};

// The tester listens to the model's signals for as long as it lives and aborts at the first
// inconsistency, so each change of view below must be announced to attached views correctly, not
// just end with the right row count.
TEST_F(ListTest, ModelPassesTheTesterThroughViewChanges) {
  StartWith({"2024-06-01\tA\t1\tx", "2024-06-02\tB\t2\tx", "2024-06-03\tC\t3\ty"});
  QAbstractItemModelTester tester(&Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Three entries and the end row.
  EXPECT_EQ(Model().rowCount(), 4);
  EXPECT_EQ(Model().columnCount(), 5);
  // The model is a flat table: a valid index as parent has no children, and a tree-aware caller
  // would otherwise find rows nested in rows.
  EXPECT_EQ(Model().rowCount(Model().index(0, 0)), 0);
  Command(kCmdNext);  // Next: one row per tag plus today's
  EXPECT_EQ(Model().rowCount(), static_cast<int>(s.NextList.size()));
  Command(kCmdHome);
  EXPECT_EQ(Model().rowCount(), 4);
  FilterCriteria c;
  c.tag = s.TagMap.at("x");
  BuildView(s, c, false);
  Rows().ShowRows(0);
  // Two of the three entries carry x, and the end row follows them.
  EXPECT_EQ(Model().rowCount(), 3);
}

// Paints the same window over 1000 and then 100000 entries and compares how often the model was
// asked for display text. The counts can be equal only if painting does not depend on the length
// of the log.
TEST_F(ListTest, PaintingAsksOnlyForVisibleCells) {
  auto paintCalls = [this](int entries) {
    std::string text;
    // A line with a three-digit entry number takes 24 bytes; longer numbers merely let the string
    // grow.
    text.reserve(static_cast<std::size_t>(entries) * 24);
    for (int i = 0; i < entries; ++i)
      text += "2024-01-01\tEntry " + std::to_string(i) + "\t" + std::to_string(i % 10) + "\r\n";
    WriteFile(LogPath(), text);
    Restart();
    // Zeroed after the restart, so that calls made while loading do not count; grab then paints
    // before it returns.
    Model().displayCalls = 0;
    List().grab();
    return Model().displayCalls;
  };
  const long long small = paintCalls(1000);
  const long long large = paintCalls(100000);
  EXPECT_GT(small, 0);
  EXPECT_LT(small, 5 * 60);  // a screenful of rows, five columns
  EXPECT_EQ(small, large);
}

// The rows step through the classes from past to future: another month, this month before the
// week, the week, later this month, later this year, next year. Sunday the 16th is one day before
// the week's Monday and falls outside it, while Sunday the 23rd is still inside. Today has a text
// colour of its own on the week's background.
TEST_F(ListTest, RowColoursByDateClass) {
  // Now is Wednesday 2024-06-19; the week runs Monday 17 to Sunday 23.
  StartWith({"2024-03-01\tother month, past\t0", "2024-06-16\tSunday before\t0", "2024-06-19\ttoday\t0",
             "2024-06-23\tthis Sunday\t0", "2024-06-28\tlater this month\t0", "2024-12-01\tDecember\t0",
             "2025-01-05\tnext year\t0"});
  const Options d;
  struct Case {
    int row;
    ColorRef text, back;
  } cases[] = {
      {0, d.CrDataTx5, d.CrDataBk5}, {1, d.CrDataTx4, d.CrDataBk4}, {2, d.CrTodayTx, d.CrDataBk3},
      {3, d.CrDataTx3, d.CrDataBk3}, {4, d.CrDataTx2, d.CrDataBk2}, {5, d.CrDataTx1, d.CrDataBk1},
      {6, d.CrDataTx0, d.CrDataBk0}, {7, d.CrEndTx, d.CrEndBk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.row), c.text) << "row " << c.row;
    EXPECT_EQ(Back(c.row), c.back) << "row " << c.row;
  }
  EXPECT_EQ(List().palette().color(QPalette::Base), QColor(255, 255, 255));
}

TEST_F(ListTest, EmptyLogShowsTheEndRowOnly) {
  StartWith({});
  EXPECT_EQ(Model().rowCount(), 1);
  EXPECT_EQ(Cell(0, 3), "-Next-");
  EXPECT_EQ(Text(0), Options{}.CrEndTx);
  EXPECT_EQ(Back(0), Options{}.CrEndBk);
  // Column 0 is left out of this string: the model has five columns, and the subject is column 3.
  EXPECT_EQ(Headers(), "Date|Ival|Subj:0|Num");
  EXPECT_EQ(Cell(0, 0), "");
}

TEST_F(ListTest, HeaderTextsNameTheView) {
  StartWith({"2024-06-01\tA\t4\tx", "2024-06-11\tB\t5\tx", "2024-06-21\tC\t6\ty", "2024-05-01\tD\t7\ty"});
  EXPECT_EQ(Headers(), "Date|Ival|Subj:4|Num");
  FilterCriteria c;
  c.tag = s.TagMap.at("x");
  BuildView(s, c, false);
  Command(kCmdReverse);  // Reverse: the two entries tagged y
  EXPECT_EQ(Header(3), "[-Filter-]:2");
  // The reversed filter leaves C and D, and the number column's header gives their sum, 6 + 7.
  EXPECT_EQ(Header(4), "13");
  Command(kCmdNext);
  EXPECT_EQ(Header(2), "Ival");
  // Today's row is in the list but is no tag, so it is taken off the count.
  EXPECT_EQ(Header(3), "Tag:" + std::to_string(s.NextList.size() - 1));
  EXPECT_EQ(Header(4), "Total");
}

TEST_F(ListTest, KeysPageAndWrap) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 60; ++i) lines.push_back("2024-01-01\tE" + std::to_string(i) + "\t0");
  StartWith(lines);
  EXPECT_EQ(Focused(), 60);  // the end row
  Press(Qt::Key_Down);
  EXPECT_EQ(Focused(), 0);  // wrapped to the first row
  Press(Qt::Key_Up);
  EXPECT_EQ(Focused(), 60);  // and back to the last
  Focus(0);
  Press(Qt::Key_Right);
  const int paged = Focused();
  // How far a page goes depends on the window's height, so only a lower bound is checked; the page
  // back must still land exactly on row 0.
  EXPECT_GT(paged, 5);
  Press(Qt::Key_Left);
  EXPECT_EQ(Focused(), 0);
  Focus(10);
  Press(Qt::Key_Down);
  EXPECT_EQ(Focused(), 11);  // the list's own keys are untouched
  Press(Qt::Key_Up);
  EXPECT_EQ(Focused(), 10);
  // Moving by keys replaces the selection and never extends it.
  EXPECT_EQ(List().selectionModel()->selectedRows().size(), 1);
}

TEST_F(ListTest, HomeAndEndGoToTheFirstAndLastRowSelected) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 60; ++i) lines.push_back("2024-01-01\tE" + std::to_string(i) + "\t0");
  StartWith(lines);
  struct Case {
    Qt::KeyboardModifiers mods;
    int key, row;
  } cases[] = {{Qt::NoModifier, Qt::Key_Home, 0},
               {Qt::NoModifier, Qt::Key_End, 60},
               {Qt::ControlModifier, Qt::Key_Home, 0},
               {Qt::ControlModifier, Qt::Key_End, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Row 30 is neither target, so a key that does nothing fails in every case.
    Focus(30);
    QTest::keyClick(&List(), static_cast<Qt::Key>(c.key), c.mods);
    EXPECT_EQ(Focused(), c.row);
    const auto selected = List().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), c.row);
    // The row must also have been scrolled into view, not only made current.
    EXPECT_TRUE(List().viewport()->rect().intersects(List().visualRect(Model().index(c.row, 3))));
  }
}

TEST_F(ListTest, ColumnSortKeepsTheFocusedEntry) {
  StartWith({"2024-06-01\tcherry\t1", "2024-06-02\tapple\t2", "2024-06-03\tbanana\t3"});
  Focus(0);  // cherry
  // Emits the header's signal directly, which runs the sort without a mouse click.
  List().horizontalHeader()->sectionClicked(3);
  // Ascending order is apple, banana, cherry, so the focus has moved from row 0 to row 2 along
  // with its entry.
  EXPECT_EQ(Cell(Focused(), 3), "cherry");
  EXPECT_EQ(Cell(0, 3), "apple");
  EXPECT_EQ(List().selectionModel()->selectedRows().size(), 1);
  // Without a current row there is no entry for the sort to follow.
  List().selectionModel()->clearCurrentIndex();
  List().horizontalHeader()->sectionClicked(3);  // descending now
  EXPECT_EQ(Cell(0, 3), "cherry");
  EXPECT_EQ(Focused(), 3);  // nothing focused: the end row
  // No sorting in the Next view.
  StartWith({"2024-06-01\tb\t1\tx", "2024-06-05\ta\t1\tx"});
  Command(kCmdNext);
  const std::string before = Cell(0, 3);
  List().horizontalHeader()->sectionClicked(3);
  EXPECT_EQ(Cell(0, 3), before);
}

// An entry's days since its first tag's previous entry are its own, in any order of rows.
TEST_F(ListTest, IntervalsStayInEveryOrderOfAllEntries) {
  StartWith({"2024-06-01\ta\t3\tx", "2024-06-05\tb\t1\tx", "2024-06-12\tc\t2\tx"});
  // Covers the three entries only; the end row has no interval to show.
  auto ivals = [this] {
    std::string out;
    for (int row = 0; row < 3; ++row) out += Cell(row, kColSubj) + "=" + Cell(row, kColIval) + " ";
    return out;
  };
  // From the 1st to the 5th is 4 days, from the 5th to the 12th is 7; the first entry has none
  // before it and shows a dash. The later orders must move these values with their entries, not
  // work them out from neighbouring rows.
  EXPECT_EQ(ivals(), "a=- b=4 c=7 ");
  List().horizontalHeader()->sectionClicked(kColNum);
  EXPECT_EQ(ivals(), "b=4 c=7 a=- ");
  List().horizontalHeader()->sectionClicked(kColDate);  // newest first
  EXPECT_EQ(ivals(), "c=7 b=4 a=- ");
}

TEST_F(ListTest, ShowRowsSelectsFocusesAndCentres) {
  std::vector<std::string> lines;
  for (int i = 0; i < 200; ++i) lines.push_back("2024-01-01\tE" + std::to_string(i) + "\t0");
  StartWith(lines);
  // Row 100 of 200 is far from both ends, so the scroll range does not keep it from the middle.
  Rows().ShowRows(100);
  EXPECT_EQ(Focused(), 100);
  const auto selected = List().selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected[0].row(), 100);
  const QRect r = List().visualRect(Model().index(100, 3));
  const int middle = List().viewport()->height() / 2;
  // One row's height of tolerance, as scrolling need not put a row exactly on the middle.
  EXPECT_LE(std::abs(r.center().y() - middle), r.height());
  // Where no window of the application has the focus, the list cannot have it either, and the
  // check is passed over.
  EXPECT_TRUE(List().hasFocus() || !QApplication::focusWindow());
}

// A window left open: relative times and today's colours follow the clock, every minute
// and when the window is activated again.
TEST_F(ListTest, NowIsReadAgainEveryMinuteAndOnActivation) {
  now = MakeTime(2024, 6, 19, 4, 39);
  StartWith({"2024-06-19T04:00\tcoffee\t0", "2024-06-20\ttomorrow\t0"});
  ASSERT_EQ(Cell(0, 1), "[39m]04:00");
  auto* minute = Window().findChild<QTimer*>(QStringLiteral("minuteTimer"));
  ASSERT_NE(minute, nullptr);
  EXPECT_TRUE(minute->isActive());
  // A minute at most, with 100 ms to spare.
  EXPECT_LE(minute->remainingTime(), 60100);
  now = MakeTime(2024, 6, 19, 4, 40);
  // Fires the timer's signal by name instead of waiting a minute; timeout takes a private argument
  // and cannot be emitted from outside QTimer.
  QMetaObject::invokeMethod(minute, "timeout", Qt::DirectConnection);
  EXPECT_EQ(Cell(0, 1), "[40m]04:00");
  EXPECT_TRUE(minute->isActive());  // and again a minute later

  // Overnight: tomorrow's entry is today's now, with today's colour.
  now = MakeTime(2024, 6, 20, 8, 0);
  QEvent activated(QEvent::WindowActivate);
  QApplication::sendEvent(&Window(), &activated);
  EXPECT_EQ(Cell(1, 1), "[0]06/20Thu");
  EXPECT_EQ(Text(1), Options{}.CrTodayTx);
}

TEST_F(ListTest, LongCellTextShowsEmpty) {
  StartWith({"2024-06-01\t" + std::string(1100, 'a') + "\t1", "2024-06-02\tshort\t1"});
  EXPECT_EQ(Cell(0, 3), "");
  EXPECT_EQ(Cell(1, 3), "short");
}

// The part of the list below its last row, as painted: blank but for a hint.
int InkBelowTheRows(MainList& list) {
  const int rows = list.model()->rowCount();
  const int top = list.rowViewportPosition(rows - 1) + list.rowHeight(rows - 1) + 1;
  const QImage shot = list.viewport()->grab().toImage();
  const QRgb base = list.palette().color(QPalette::Base).rgb();
  int ink = 0;
  for (int y = top; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixel(x, y) != base) ++ink;
  return ink;
}

TEST_F(ListTest, AnEmptyLogShowsAHintUntilItHasAnEntry) {
  StartWith({});
  EXPECT_EQ(List().Hint().toStdString(), "No entries yet: Insert adds one, Ctrl+V pastes a line");
  EXPECT_GT(InkBelowTheRows(List()), 0);
  EXPECT_EQ(Model().rowCount(), 1);  // the end row stays
  // With BRIVO_SCREENSHOTS set to a folder: docs/empty-log.png.
  if (const char* dir = std::getenv("BRIVO_SCREENSHOTS")) {
    EXPECT_TRUE(Window().grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/empty-log.png"), "PNG"));
  }
  // Paste reads its text from this replacement, so the test does not depend on the real clipboard.
  services.clipboardText = []() -> std::optional<std::string> { return "2024-06-20\tFirst\t1"; };
  Command(kCmdPaste);
  EXPECT_TRUE(List().Hint().isEmpty());
  EXPECT_EQ(InkBelowTheRows(List()), 0);
  // The entry is in row 0 and the end row below it, so the focus must be set for Del to act on the
  // entry.
  Focus(0);
  Command(kCmdDel);  // OK: empty again
  EXPECT_FALSE(List().Hint().isEmpty());
}

TEST_F(ListTest, TheSortArrowFollowsTheSort) {
  StartWith({"2024-06-01\tcherry\t1\tx", "2024-06-02\tapple\t2\tx", "2024-06-03\tbanana\t3"});
  QHeaderView& header = *List().horizontalHeader();
  // A real click in the middle of the section, so the header's own handling of its arrow runs too;
  // emitting sectionClicked would bypass that.
  auto click = [&header](int column) {
    const QPoint at(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                    header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, at);
  };
  auto arrow = [&header] {
    // Any section outside the columns counts as no arrow, whichever such value the header holds.
    if (header.sortIndicatorSection() < 0 || header.sortIndicatorSection() >= kColumnCount)
      return std::string("none");
    return std::to_string(header.sortIndicatorSection()) +
           (header.sortIndicatorOrder() == Qt::AscendingOrder ? " up" : " down");
  };
  EXPECT_TRUE(header.isSortIndicatorShown());
  EXPECT_EQ(arrow(), "1 up");  // by date
  click(kColSubj);
  EXPECT_EQ(Cell(0, kColSubj), "apple");
  EXPECT_EQ(arrow(), "3 up");
  click(kColSubj);
  EXPECT_EQ(Cell(0, kColSubj), "cherry");
  EXPECT_EQ(arrow(), "3 down");
  click(kColDate);
  // A first click on the date column sorts newest first, unlike the first click on the subject.
  EXPECT_EQ(arrow(), "1 down");
  click(kColIval);  // the intervals: by date, oldest first
  EXPECT_EQ(arrow(), "1 up");
  Command(kCmdNext);
  EXPECT_EQ(arrow(), "none");
  click(kColSubj);  // the Next view keeps its order, and no arrow
  EXPECT_EQ(arrow(), "none");
  Command(kCmdHome);
  EXPECT_EQ(arrow(), "1 up");
}

TEST_F(ListTest, ACutSubjectShowsWholeInATooltip) {
  const std::string whole = "A subject far too long for the column it is shown in, cut at its end";
  StartWith({"2024-06-01\t" + whole + "\t1", "2024-06-02\tShort\t2"});
  const QModelIndex cut = Model().index(0, kColSubj);
  const QModelIndex fits = Model().index(1, kColSubj);
  // The tip depends on the column's present width: the full text where it is cut, empty where it
  // fits.
  EXPECT_EQ(List().TipAt(cut).toStdString(), whole);
  EXPECT_EQ(List().TipAt(fits).toStdString(), "");
  EXPECT_EQ(List().TipAt(Model().index(1, kColNum)).toStdString(), "");
  // Resting on it shows the tooltip; wide enough, there is none.
  QHelpEvent rest(QEvent::ToolTip, List().visualRect(cut).center(),
                  List().viewport()->mapToGlobal(List().visualRect(cut).center()));
  QApplication::sendEvent(List().viewport(), &rest);
  EXPECT_EQ(QToolTip::text().toStdString(), whole);
  List().horizontalHeader()->resizeSection(kColSubj, 2000);
  // The same index now gives no tip, so the width is measured at each call and not remembered.
  EXPECT_EQ(List().TipAt(cut).toStdString(), "");
}

}  // namespace
}  // namespace brivo::testing
