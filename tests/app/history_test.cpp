// SPDX-License-Identifier: MIT
// The history window: opened by Chart from an entry, a tag view and a Next row; its
// series, the hover, the zoom, and how it follows a change of the log. Its picture for the
// documentation is made by scripts/screenshots.
#include <QApplication>
#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>
#include <QXYSeries>

#include <cmath>
#include <cstdlib>

#include "app/commands.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/tagchartwindow.h"
#include "app/uitest.h"
#include "core/base/calendar.h"
#include "core/model/session.h"
#include "core/rules/nextlist.h"

namespace brivo::testing {
namespace {

// Six haircuts, five intervals 26 27 28 29 33 (quartiles 27 and 29); sport twice.
const std::vector<std::string> kLog = {
    "2024-01-01\tcut\t25\thaircut", "2024-01-27\tcut\t25\thaircut\tshop", "2024-02-23\tcut\t27\thaircut",
    "2024-03-22\tcut\t0\thaircut",  "2024-04-20\tcut\t27\thaircut",       "2024-05-23\tcut\t28\thaircut",
    "2024-06-05\tSwim\t0\tsport",   "2024-06-10\tGroceries\t42",          "2024-06-12\tRun\t3\tsport",
};

class HistoryTest : public UiTest {
 protected:
  TagChartWindow* Chart() {
    Command(kCmdChart);
    QApplication::processEvents();
    return Commands().Chart();
  }
  static int Points(TagChartWindow* w, const char* series) {
    const QXYSeries* found = w->Series(QString::fromUtf8(series));
    return found ? static_cast<int>(found->count()) : -1;
  }
  std::string Status() {
    return Window().findChild<QLabel*>(QStringLiteral("statusText"))->toolTip().toStdString();
  }
  // Where entry day `day` with value y lies in view, in the view's coordinates.
  static QPoint At(QChartView* view, const char* series, int day, double y) {
    QChart* chart = view->chart();
    const double ms = (day - DayNumberOfKey(19700101)) * 86400000.0;
    // The series are drawn at local noon; find the x the window gave this day.
    const QXYSeries* s = nullptr;
    for (QAbstractSeries* a : chart->series())
      if (a->objectName() == series) s = qobject_cast<QXYSeries*>(a);
    double x = ms;
    for (const QPointF& p : s->points())
      if (std::abs(p.x() - ms) < 86400000.0 && std::abs(p.y() - y) < 1e-9) x = p.x();
    const QPointF inChart = chart->mapToPosition(QPointF(x, y), const_cast<QXYSeries*>(s));
    return view->mapFromScene(chart->mapToScene(inChart));
  }
};

TEST_F(HistoryTest, OpensOnTheFocusedEntrysFirstTagWithEverySeries) {
  StartWith(kLog);
  Focus(7);  // Groceries: no tag, no chart
  EXPECT_EQ(Chart(), nullptr);
  EXPECT_NE(Status().find("Chart"), std::string::npos);

  Focus(1);  // 01-27: haircut, then shop
  TagChartWindow* w = Chart();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->TagName(), "haircut");
  EXPECT_EQ(Points(w, "intervals"), 5);
  EXPECT_EQ(Points(w, "numbers"), 6);
  EXPECT_EQ(Points(w, "monthly"), 5 * 4);  // five months, a bar each
  EXPECT_EQ(Points(w, "average"), 2);
  EXPECT_EQ(Points(w, "median"), 2);
  EXPECT_EQ(Points(w, "next"), 2);
  EXPECT_EQ(Points(w, "window"), 2);
  EXPECT_EQ(
      w->SummaryText().toStdString(),
      "haircut: 6 entries from 2024/01/01 to 2024/05/23 · every 28.6 days on average, median 28 · next due "
      "2024/06/20 · usually every 27 to 29 days: due 06/19 to 06/21");
  // The window fits the screen.
  const QRect screen = Window().screen()->availableGeometry();
  EXPECT_LE(w->width(), screen.width());
  EXPECT_LE(w->height(), screen.height());
  // The list keeps working beside it.
  EXPECT_EQ(s.ViewMode, ViewKind::All);
}

TEST_F(HistoryTest, OpensOnATagViewsTagAndByItsShortcut) {
  StartWith(kLog);
  Focus(6);  // Swim: sport
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(List().viewport(), &press);
  QApplication::sendEvent(List().viewport(), &release);
  ASSERT_EQ(Header(3), "[sport]:2");
  Focus(2);  // the end row: still the view's tag
  QApplication::setActiveWindow(&Window());
  QTest::keyClick(&List(), Qt::Key_H, Qt::ControlModifier);
  QApplication::processEvents();
  TagChartWindow* w = Commands().Chart();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->TagName(), "sport");
  EXPECT_EQ(Points(w, "intervals"), 1);
  EXPECT_EQ(Points(w, "numbers"), 2);
  EXPECT_EQ(Points(w, "window"), -1);  // one interval: no spread
}

TEST_F(HistoryTest, OpensOnANextRowWhoseTooltipGivesTheWindow) {
  StartWith(kLog);
  Command(kCmdNext);
  const int haircut = FindNextRow(s, s.TagMap.at("haircut"));
  const int today = FindNextRow(s, 0);
  auto tip = [&](int row) { return Model().data(Model().index(row, kColSubj), Qt::ToolTipRole); };
  EXPECT_EQ(tip(haircut).toString().toStdString(), "usually every 27 to 29 days: due 06/19 to 06/21");
  EXPECT_FALSE(tip(today).isValid());
  EXPECT_FALSE(tip(FindNextRow(s, s.TagMap.at("sport"))).isValid());  // too few intervals

  Focus(today);
  EXPECT_EQ(Chart(), nullptr);
  Focus(haircut);
  TagChartWindow* w = Chart();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->TagName(), "haircut");
  EXPECT_EQ(Points(w, "intervals"), 5);
  // A second Chart reuses the window for another tag.
  Focus(FindNextRow(s, s.TagMap.at("shop")));
  EXPECT_EQ(Chart(), w);
  EXPECT_EQ(w->TagName(), "shop");
  EXPECT_EQ(Points(w, "intervals"), 0);
  EXPECT_EQ(Points(w, "numbers"), 1);
}

TEST_F(HistoryTest, FollowsAnAddedEntryAndAReload) {
  StartWith(kLog);
  Focus(0);
  TagChartWindow* w = Chart();
  ASSERT_NE(w, nullptr);
  services.clipboardText = []() -> std::optional<std::string> { return "2024-06-18\tcut\t30\thaircut"; };
  Command(kCmdPaste);
  QApplication::processEvents();
  EXPECT_EQ(Points(w, "intervals"), 6);
  EXPECT_EQ(Points(w, "numbers"), 7);
  EXPECT_NE(w->SummaryText().indexOf(QStringLiteral("7 entries")), -1);

  // Another program's version of the file, with the haircuts gone but one.
  WriteLog({"2024-06-01\tcut\t25\thaircut", "2024-06-02\tSwim\t0\tsport"});
  Window().ReloadChangedLog();
  QApplication::processEvents();
  EXPECT_EQ(w->TagName(), "haircut");
  EXPECT_EQ(Points(w, "intervals"), 0);
  EXPECT_EQ(Points(w, "numbers"), 1);
}

TEST_F(HistoryTest, HoverShowsTheEntryDragZoomsDoubleClickResets) {
  StartWith(kLog);
  Focus(5);
  TagChartWindow* w = Chart();
  ASSERT_NE(w, nullptr);
  w->resize(800, 600);
  QApplication::processEvents();
  QChartView* view = w->IntervalView();
  const int last = DayNumberOfKey(20240523);
  const QString text = w->HoverText(view, At(view, "intervals", last, 33));
  EXPECT_EQ(text.toStdString(), "2024/05/23  cut\nnumber 28 · 33 days after the one before");
  EXPECT_EQ(w->HoverText(w->NumberView(), At(w->NumberView(), "numbers", DayNumberOfKey(20240322), 0))
                .toStdString(),
            "2024/03/22  cut\nnumber 0 · 28 days after the one before");
  // Far from every point: nothing.
  EXPECT_TRUE(w->HoverText(view, QPoint(2, 2)).isEmpty());

  const double fullFrom = w->FromDay(), fullTo = w->ToDay();
  const QPoint a = At(view, "intervals", DayNumberOfKey(20240223), 27);
  const QPoint b = At(view, "intervals", DayNumberOfKey(20240420), 29);
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, a);
  QTest::mouseMove(view->viewport(), b);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, b);
  QApplication::processEvents();
  EXPECT_GT(w->FromDay(), fullFrom + 30);
  EXPECT_LT(w->ToDay(), fullTo - 20);
  // Both charts show the same days.
  EXPECT_EQ(w->NumberView()->chart()->axes(Qt::Horizontal).value(0)->property("min"),
            view->chart()->axes(Qt::Horizontal).value(0)->property("min"));

  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, a);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(w->FromDay(), fullFrom);
  EXPECT_DOUBLE_EQ(w->ToDay(), fullTo);
}

// A tag of many entries is drawn as about a point per pixel column, its extremes kept.
TEST_F(HistoryTest, ManyEntriesAreDrawnReduced) {
  std::vector<std::string> lines;
  for (int i = 0; i < 20000; ++i) {
    const int key = DateKeyOfDayNumber(DayNumberOfKey(19900101) + i / 2);
    lines.push_back(std::to_string(key / 10000) + "-" + std::to_string(key / 100 % 100 + 100).substr(1) +
                    "-" + std::to_string(key % 100 + 100).substr(1) + "\tx\t" +
                    std::to_string(i == 7777 ? 9999 : i % 10) + "\tmany");
  }
  StartWith(lines);
  Focus(0);
  TagChartWindow* w = Chart();
  ASSERT_NE(w, nullptr);
  EXPECT_LT(Points(w, "numbers"), 4 * 2000);
  double high = 0;
  for (const QPointF& p : w->Series(QStringLiteral("numbers"))->points()) high = std::max(high, p.y());
  EXPECT_EQ(high, 9999);
}

// The date axis ticks the first day of each month (each year over a long history), every
// value axis whole numbers, and the monthly bars stand on 0 even below it.
TEST_F(HistoryTest, AxesTickWholeMonthsAndNumbersAndBarsStandOnZero) {
  std::vector<std::string> lines = kLog;
  lines.push_back("2024-06-20\tcut\t-80\thaircut");
  StartWith(lines);
  Focus(0);
  TagChartWindow* w = Chart();
  ASSERT_NE(w, nullptr);
  w->resize(800, 600);
  QApplication::processEvents();
  for (QChartView* view : {w->IntervalView(), w->NumberView()}) {
    auto* dates = qobject_cast<QCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(dates, nullptr);
    QStringList labels = dates->categoriesLabels();
    ASSERT_GE(labels.size(), 3);
    for (const QString& label : labels) {
      SCOPED_TRACE(label.toStdString());
      // The tick is where that month's first day begins, at local noon less half a day.
      const double day =
          (dates->endValue(label) - (43200000.0 - QDateTime::currentDateTime().offsetFromUtc() * 1000.0)) /
              86400000.0 +
          DayNumberOfKey(19700101) + 0.5;
      EXPECT_DOUBLE_EQ(day, std::round(day));
      const SplitDate d = SplitDateKey(DateKeyOfDayNumber(static_cast<int>(std::round(day))));
      EXPECT_EQ(d.day, 1);
      EXPECT_EQ(label, QString::asprintf("%04d/%02d", d.year, d.month));
    }
    EXPECT_EQ(labels.removeDuplicates(), 0);
    for (QAbstractAxis* a : view->chart()->axes(Qt::Vertical)) {
      auto* axis = qobject_cast<QValueAxis*>(a);
      ASSERT_NE(axis, nullptr);
      SCOPED_TRACE(axis->titleText().toStdString());
      EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
      EXPECT_GE(axis->tickInterval(), 1);
      EXPECT_EQ(std::fmod(axis->tickInterval(), 1.0), 0);
      EXPECT_EQ(std::fmod(axis->min() - axis->tickAnchor(), axis->tickInterval()), 0);
    }
  }
  QAreaSeries* bars = nullptr;
  for (QAbstractSeries* series : w->NumberView()->chart()->series())
    if (series->objectName() == QStringLiteral("monthlyBars")) bars = qobject_cast<QAreaSeries*>(series);
  ASSERT_NE(bars, nullptr);
  ASSERT_NE(bars->lowerSeries(), nullptr);
  for (const QPointF& p : bars->lowerSeries()->points()) EXPECT_EQ(p.y(), 0);
}

// At twice the scale a screen of 1280 x 900 gives the window 600 x 390: both charts keep a
// plot that shows something.
TEST_F(HistoryTest, AShortWindowKeepsRoomForBothPlots) {
  StartWith(kLog);
  Focus(0);
  TagChartWindow* w = Chart();
  ASSERT_NE(w, nullptr);
  w->resize(600, 390);
  QApplication::processEvents();
  for (QChartView* view : {w->IntervalView(), w->NumberView()}) {
    SCOPED_TRACE(view->chart()->objectName().toStdString());
    EXPECT_GE(view->chart()->plotArea().height(), 70);
  }
}

// Beside the list where the screen leaves room, narrower if need be; over it only where
// neither side has room.
TEST_F(HistoryTest, TheWindowOpensBesideTheListWhereThereIsRoom) {
  const struct {
    const char* name;
    QRect main, room;
    bool beside;
  } cases[] = {
      {"1280x900", QRect(0, 0, 488, 680), QRect(0, 0, 1280, 870), true},
      {"1024x768", QRect(0, 0, 488, 680), QRect(0, 0, 1024, 740), true},
      {"left side", QRect(780, 0, 488, 680), QRect(0, 0, 1280, 870), true},
      {"centred in 1280", QRect(396, 100, 488, 680), QRect(0, 0, 1280, 870), true},
      {"centred in 1024", QRect(268, 40, 488, 680), QRect(0, 0, 1024, 740), false},
  };
  QWidget w;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QPoint at = ChartPlace(c.main, c.room, &w);
    const QRect place(at, w.size());
    EXPECT_TRUE(c.room.contains(place))
        << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
    EXPECT_EQ(!place.adjusted(-4, 0, 4, 0).intersects(c.main), c.beside);
    EXPECT_GE(place.width(), 360);
  }
}

}  // namespace
}  // namespace brivo::testing
