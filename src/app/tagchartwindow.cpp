// SPDX-License-Identifier: MIT
#include "app/tagchartwindow.h"

#include <QApplication>
#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/palette.h"
#include "core/base/calendar.h"
#include "core/model/session.h"

namespace brivo {

namespace {

// Draws the history of one tag as two linked charts, the intervals between entries above and the
// numbers with monthly totals below. Refresh copies the history into plain vectors, Build makes
// new charts from them, and ShowDays sets the visible days. Zooming by mouse, keys or reset all
// ends in ShowDays, which moves both date axes together and has the lines reduced again to what
// the plot's width can show. Days are day numbers throughout and become milliseconds only at the
// chart's edge. While the code itself moves an axis, moving_ keeps the axis signals from coming
// back in.
constexpr double kMsPerDay = 86400000.0;
constexpr int kHoverRadius = 10;  // pixels from an entry that still show it
const int kEpochDay = DayNumberOfKey(19700101);

// A day's place on a date axis: its local noon, so that every time zone labels the date.
double LocalNoonOffset() {
  // Worked out once, so MsOfDay and DayOfMs use the same shift and undo each other exactly. At two
  // hours ahead of UTC it is 43200000 - 7200000 = 36000000 ms, 10:00 UTC, which is noon there.
  static const double offset = 43200000.0 - QDateTime::currentDateTime().offsetFromUtc() * 1000.0;
  return offset;
}
double MsOfDay(double day) { return (day - kEpochDay) * kMsPerDay + LocalNoonOffset(); }
double DayOfMs(double ms) { return (ms - LocalNoonOffset()) / kMsPerDay + kEpochDay; }

QString DayText(int day) {
  const SplitDate d = SplitDateKey(DateKeyOfDayNumber(day));
  return QString::asprintf("%04d/%02d/%02d", d.year, d.month, d.day);
}

// A value within 0.05 of a whole number loses its decimal: 8.97 gives "9" and 9.5 stays "9.5".
QString Decimal(double v) { return QString::number(v, 'f', std::abs(v - std::round(v)) < 0.05 ? 0 : 1); }

// A chart view that reports the pointer and resets on a double-click; drags zoom the days.
class ChartView : public QChartView {
 public:
  explicit ChartView(QWidget* parent) : QChartView(parent) {
    setRubberBand(QChartView::HorizontalRubberBand);
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);  // the window takes the keys
  }
  std::function<void(QPoint pos, QPoint globalPos)> onHover;
  std::function<void()> onLeave;
  std::function<void()> onReset;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    QChartView::mouseMoveEvent(event);
    if (onHover) onHover(event->position().toPoint(), event->globalPosition().toPoint());
  }
  // The base class is not called: a double-click means the reset and nothing else.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onReset) onReset();
    event->accept();
  }
  void leaveEvent(QEvent* event) override {
    QChartView::leaveEvent(event);
    if (onLeave) onLeave();
  }
};

// A colour of the charts on the desktop's palette: itself on a light one; on a dark one its
// counterpart, at least 3:1 against the chart's background, as lines and marks need.
QColor Ink(const QColor& light) {
  const QPalette p = QApplication::palette();
  if (!IsDarkPalette(p)) return light;
  return ReadableOn(OnPalette(light, p), p.color(QPalette::Base), 3.0);
}

QPen DashedPen(QColor colour, Qt::PenStyle style = Qt::DashLine) {
  QPen pen(colour);
  pen.setWidthF(1.5);
  pen.setStyle(style);
  return pen;
}

QChart* NewChart(const QString& name) {
  auto* chart = new QChart;
  if (IsDarkPalette(QApplication::palette())) {
    chart->setTheme(QChart::ChartThemeDark);
    chart->setBackgroundBrush(QApplication::palette().color(QPalette::Base));
  }
  // Named for a screen reader; no title drawn: the axis says it, and a short window needs
  // the room for the plot.
  chart->setObjectName(name);
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setMargins(QMargins(4, 4, 4, 4));
  chart->setBackgroundRoundness(0);
  return chart;
}

// The date axis: its ticks and labels on the starts of days, months or years (SetDateTicks).
QCategoryAxis* NewDateAxis(QChart* chart) {
  auto* axis = new QCategoryAxis;
  axis->setObjectName(QStringLiteral("dateAxis"));
  // With labels on the value, a category's end is the place of its tick and label, so SetDateTicks
  // can append each date at its own position.
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  chart->addAxis(axis, Qt::AlignBottom);
  return axis;
}

// 1, 2 or 5 times a power of ten, at least raw and at least 1: whole numbers on every tick.
double WholeStep(double raw) {
  // The loop leaves step as the largest power of ten not above raw, or 1. A raw of 37 gives 10,
  // then 10 and 20 are too small and 50 is taken; a raw of 0.3 gives 1.
  double step = 1;
  while (step * 10 <= raw) step *= 10;
  for (const double f : {1.0, 2.0, 5.0, 10.0})
    if (step * f >= raw) return step * f;
  return step * 10;
}

// Whole-number ticks over the values' range, as many as `height` pixels hold readably.
void FitValueTicks(QValueAxis* axis, double height) {
  // The data's own range is kept in two properties, since the axis range is rounded outward and
  // would grow if it were read back. For 0 to 33 at a height of 120, four ticks ask for 8.25, the
  // step becomes 10 and the axis runs from 0 to 40.
  const double low = axis->property("low").toDouble(), high = axis->property("high").toDouble();
  const int ticks = std::clamp(static_cast<int>(height / 30), 1, 4);
  const double step = WholeStep((high - low) / ticks);
  // A new range can change the width of the labels and with it the plot area, whose signal calls
  // this again. Returning when the step already fits ends that circle.
  if (step == axis->tickInterval() && axis->min() <= low) return;  // as it is: no new layout
  axis->setRange(std::floor(low / step) * step, std::ceil(high / step) * step);
  axis->setTickInterval(step);
}

QValueAxis* NewValueAxis(QChart* chart, const QString& title, double low, double high, Qt::Alignment where) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  // Zero is always on the axis, and high is kept at least 1 above low, so the range is never empty
  // even without data.
  low = std::min(low, 0.0);
  axis->setProperty("low", low);
  axis->setProperty("high", std::max(high, low + 1));
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setLabelFormat(QStringLiteral("%d"));
  // The plot has no size yet, so a height of 120 stands in for it; plotAreaChanged, connected in
  // ShowCharts, fits the ticks to the real one.
  FitValueTicks(axis, 120);
  chart->addAxis(axis, where);
  return axis;
}

// Ticks on the first days of years, months or days between from and to (day numbers), as
// many as fit in `width` pixels.
void SetDateTicks(QCategoryAxis* axis, double from, double to, int width) {
  // The old labels go first: a category axis wants its labels unique and their values rising, and
  // the ticks below are appended in that order to an empty axis.
  for (const QString& label : axis->categoriesLabels()) axis->remove(label);
  // About 80 pixels for each label, so 800 pixels hold 10, and never fewer than 2 are aimed at.
  const int most = std::max(2, width / 80);
  const double span = to - from;
  std::vector<std::pair<int, QString>> ticks;  // day, label
  const SplitDate a = SplitDateKey(DateKeyOfDayNumber(std::max(1, static_cast<int>(std::floor(from)))));
  const int firstDay = static_cast<int>(std::ceil(from)), lastDay = static_cast<int>(std::floor(to));
  if (span > 3 * 365) {
    const int years = static_cast<int>(span / 365) + 1;
    int step = 1;
    // The condition assigns step as it tests, so the largest step remains if none is enough. With
    // 13 years and room for 10 ticks, 1 is too small and 2 is taken.
    for (const int s : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000})
      if ((step = s) * most >= years) break;
    // Starts with the following year, because January 1 of the first year is not after the left
    // edge. Testing the year itself against step keeps the ticks on the same years while the view
    // moves.
    for (int y = a.year + 1; y <= 9999; ++y) {
      const int day = DayNumberOfKey(MakeDateKey(y, 1, 1));
      if (day > lastDay) break;
      if (y % step == 0) ticks.emplace_back(day, QString::number(y));
    }
  } else if (span > 60) {
    const int months = static_cast<int>(span / 30) + 1;
    int step = 1;
    for (const int s : {1, 2, 3, 4, 6, 12})
      if ((step = s) * most >= months) break;
    int y = a.year, m = a.month;
    for (;;) {
      // The month moves on before it is used, for the same reason as the year above.
      if (++m > 12) m = 1, ++y;
      const int day = DayNumberOfKey(MakeDateKey(y, m, 1));
      if (day > lastDay || y > 9999) break;
      // Counted from January, so a step of 3 marks January, April, July and October.
      if ((m - 1) % step == 0) ticks.emplace_back(day, QString::asprintf("%04d/%02d", y, m));
    }
  } else {
    const int days = static_cast<int>(span) + 1;
    int step = 1;
    for (const int s : {1, 2, 7, 14, 30})
      if ((step = s) * most >= days) break;
    const int weekday = 1;  // weekly ticks on Mondays
    for (int day = firstDay; day <= lastDay; ++day) {
      if (step == 7 || step == 14) {
        // Every second Monday is chosen by the parity of the week number. As this and the other
        // day steps depend on the day number alone and not on the left edge, a tick keeps its date
        // when the view is moved.
        if (day % 7 != weekday || (step == 14 && (day / 7) % 2 != 0)) continue;
      } else if (day % step != 0) {
        continue;
      }
      const SplitDate d = SplitDateKey(DateKeyOfDayNumber(day));
      ticks.emplace_back(day, QString::asprintf("%02d/%02d", d.month, d.day));
    }
  }
  // A month's or a year's tick where its first day begins; a day's at its middle, where its
  // entries are drawn.
  const double at = span > 60 ? -0.5 : 0;
  axis->setStartValue(MsOfDay(from));
  for (const auto& [day, label] : ticks) axis->append(label, MsOfDay(day + at));
}

void Attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y,
            bool inLegend = true) {
  // The order matters: a series can take an axis only once it is in the chart, and it has no
  // legend markers before that either. The chart owns the series from here on.
  chart->addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
  if (!inLegend)
    for (QLegendMarker* m : chart->legend()->markers(series)) m->setVisible(false);
}

QLineSeries* NewLine(const QString& name, const QString& objectName, const QList<QPointF>& points) {
  auto* series = new QLineSeries;
  series->setName(name);
  series->setObjectName(objectName);
  series->replace(points);
  return series;
}

// The area between upper and lower (which it takes), named `name` in the legend.
QAreaSeries* NewArea(QLineSeries* upper, QLineSeries* lower, const QString& name, const QString& objectName,
                     const QColor& fill, const QColor& border) {
  auto* area = new QAreaSeries(upper, lower);
  // An area series does not own its two edge lines; as its children they go when the chart deletes
  // the area.
  upper->setParent(area);
  lower->setParent(area);
  area->setObjectName(objectName);
  area->setName(name);
  area->setColor(Ink(fill));
  area->setBorderColor(Ink(border));
  return area;
}

QScatterSeries* NewMark() {
  auto* mark = new QScatterSeries;
  mark->setObjectName(QStringLiteral("hover"));
  mark->setMarkerSize(10);
  mark->setColor(Ink(QColor(0xd0, 0x30, 0x30)));
  mark->setBorderColor(Qt::white);
  return mark;
}

}  // namespace

TagChartWindow::TagChartWindow(const Session& s, QWidget* parent) : QWidget(parent, Qt::Window), session_(s) {
  setObjectName(QStringLiteral("historyWindow"));
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  summary_ = new QLabel(this);
  summary_->setWordWrap(true);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(summary_);
  // Sets the member through the reference, while the handlers capture the view itself by value,
  // since they outlive this call.
  auto makeView = [this](QChartView*& view) {
    auto* v = new ChartView(this);
    v->onHover = [this, v](QPoint pos, QPoint global) {
      const QString text = HoverText(v, pos);
      if (text.isEmpty())
        QToolTip::hideText();
      else
        QToolTip::showText(global, text, v);
    };
    v->onLeave = [] { QToolTip::hideText(); };
    v->onReset = [this] { ResetZoom(); };
    view = v;
  };
  makeView(intervalView_);
  makeView(numberView_);
  // Both charts get room of their own: at a large scale a short window would squash one.
  for (QChartView* view : {intervalView_, numberView_}) {
    view->setMinimumHeight(150);
    layout->addWidget(view, 1);
  }
}

void TagChartWindow::ShowTag(const std::string& name) {
  tag_ = name;
  // Equal ends count as not zoomed in Refresh, which then shows the new tag's full span.
  from_ = to_ = 0;  // a new tag starts unzoomed
  Refresh();
}

void TagChartWindow::Refresh() {
  const Session& s = session_;
  // Decided against the old full span, before Build works out the new one. A view of days 150 to
  // 170 within 100 to 200 is kept when an entry is added, while a view of the whole span grows
  // with it.
  const bool zoomed = to_ > from_ && (from_ > fullFrom_ || to_ < fullTo_);
  const double keepFrom = from_, keepTo = to_;
  const auto it = s.TagMap.find(tag_);
  // A name that is no longer in the map is looked up as tag 0.
  const int tag = it == s.TagMap.end() ? 0 : it->second;
  history_ = HistoryOfTag(s, tag);
  stats_ = StatsOfHistory(s, tag, history_);
  const std::size_t n = history_.days.size();
  days_.assign(history_.days.begin(), history_.days.end());
  numbers_.assign(history_.numbers.begin(), history_.numbers.end());
  // The first entry has no interval, so its day is left out: days 10, 19, 27 give interval days
  // 19, 27 and intervals 9, 8. The interval of days_[k] is therefore intervals_[k - 1], which
  // NearestEntry and HoverText rely on. The test of n keeps begin() + 1 off an empty vector.
  intervalDays_.assign(days_.begin() + (n > 0 ? 1 : 0), days_.end());
  intervals_.clear();
  intervals_.reserve(intervalDays_.size());
  for (std::size_t k = 1; k < n; ++k) intervals_.push_back(days_[k] - days_[k - 1]);
  setWindowTitle(QString::fromStdString(tag_) + QStringLiteral(" - History"));
  Build();
  if (zoomed)
    ShowDays(std::max(keepFrom, fullFrom_), std::min(keepTo, fullTo_));
  else
    ResetZoom();
}

QString TagChartWindow::SummaryText() const { return summary_->text(); }

void TagChartWindow::Build() {
  summary_->setText(SummaryLine());
  // Has to come before the charts are built: the level lines and the axes run from fullFrom_ to
  // fullTo_.
  SetFullSpan();
  const DateChart intervals = BuildIntervalChart();
  const DateChart numbers = BuildNumberChart();
  ShowCharts(intervals, numbers);
}

// "Name: 12 entries from … to … · every 9 days on average, median 8 · next due …".
QString TagChartWindow::SummaryLine() const {
  const TagStats& st = stats_;
  const QString name = QString::fromStdString(tag_);
  QString summary;
  // An average needs two entries, so no entry and a single one have sentences of their own.
  if (st.count == 0) {
    summary = name + QStringLiteral(": no entries");
  } else if (st.count == 1) {
    summary = name + QStringLiteral(": 1 entry, on ") + DayText(st.firstDay);
  } else {
    summary =
        QStringLiteral("%1: %2 entries from %3 to %4 · every %5 days on average, median %6 · next due %7")
            .arg(name)
            .arg(st.count)
            .arg(DayText(st.firstDay), DayText(st.lastDay), Decimal(st.intervals.mean),
                 Decimal(st.intervals.median), DayText(st.predictedDay));
    const std::string window = DueWindowText(st, session_.Today);
    if (!window.empty()) summary += QStringLiteral(" · ") + QString::fromStdString(window);
  }
  return summary;
}

// Everything from the first entry to the end of the due window, with a margin.
void TagChartWindow::SetFullSpan() {
  const TagStats& st = stats_;
  // Without entries the span is the last 30 days. The margin is 3 percent of the span but at least
  // a day: entries and dates from 100 to 400 show as 91 to 409.
  double first = st.count ? st.firstDay : session_.Today - 30;
  double last = std::max({static_cast<double>(st.count ? st.lastDay : session_.Today),
                          double(st.predictedDay), double(st.windowLastDay)});
  const double margin = std::max(1.0, (last - first) * 0.03);
  fullFrom_ = first - margin;
  fullTo_ = last + margin;
}

// The intervals, with the average, the median, the next date and the usual window.
TagChartWindow::DateChart TagChartWindow::BuildIntervalChart() {
  const TagStats& st = stats_;
  QChart* intervals = NewChart(QStringLiteral("intervalChart"));
  QCategoryAxis* x = NewDateAxis(intervals);
  double top = 1;
  for (const double v : intervals_) top = std::max(top, v);
  // The third quartile counts towards the top when there is a spread, and the axis then gets a
  // tenth more as headroom.
  if (st.intervals.hasSpread) top = std::max(top, st.intervals.thirdQuartile);
  QValueAxis* y = NewValueAxis(intervals, QStringLiteral("days"), 0, top * 1.1, Qt::AlignLeft);
  // Rounding can raise the axis well above the data: a high of 22 with room for one tick ends at
  // 50. Ten times the high, 220, still lies beyond that, so the band and the next line reach the
  // top of the plot.
  const double yTop = y->property("high").toDouble() * 10;  // past the top whatever its ticks: the plot clips
  if (st.intervals.hasSpread) {
    // At least a day wide, so that a window of one day still shows.
    const double lo = st.windowFirstDay - (st.windowFirstDay == st.windowLastDay ? 0.5 : 0);
    const double hi = st.windowLastDay + (st.windowFirstDay == st.windowLastDay ? 0.5 : 0);
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    upper->append({QPointF(MsOfDay(lo), yTop), QPointF(MsOfDay(hi), yTop)});
    lower->append({QPointF(MsOfDay(lo), 0), QPointF(MsOfDay(hi), 0)});
    Attach(intervals,
           NewArea(upper, lower, QStringLiteral("usual"), QStringLiteral("window"), QColor(255, 160, 40, 120),
                   QColor(230, 130, 20)),
           x, y);
  }
  // Left empty here: Redraw fills it with the points reduced to the visible days.
  intervalSeries_ = NewLine(QStringLiteral("interval"), QStringLiteral("intervals"), {});
  intervalSeries_->setPen(QPen(Ink(QColor(0x20, 0x60, 0xb0)), 1.5));
  Attach(intervals, intervalSeries_, x, y);
  if (st.intervals.count > 0) {
    const QPointF from(MsOfDay(fullFrom_), 0), to(MsOfDay(fullTo_), 0);
    // Two points are enough for a level line, and they lie at the ends of the full span so that it
    // crosses every zoomed view within it.
    auto level = [&](double v) { return QList<QPointF>{QPointF(from.x(), v), QPointF(to.x(), v)}; };
    QLineSeries* mean =
        NewLine(QStringLiteral("average"), QStringLiteral("average"), level(st.intervals.mean));
    mean->setPen(DashedPen(Ink(QColor(0x30, 0x90, 0x30))));
    Attach(intervals, mean, x, y);
    QLineSeries* median =
        NewLine(QStringLiteral("median"), QStringLiteral("median"), level(st.intervals.median));
    median->setPen(DashedPen(Ink(QColor(0x80, 0x40, 0xa0)), Qt::DotLine));
    Attach(intervals, median, x, y);
    QLineSeries* next =
        NewLine(QStringLiteral("next"), QStringLiteral("next"),
                {QPointF(MsOfDay(st.predictedDay), 0), QPointF(MsOfDay(st.predictedDay), yTop)});
    next->setPen(DashedPen(Ink(QColor(0xd0, 0x30, 0x30))));
    Attach(intervals, next, x, y);
  }
  intervalMark_ = NewMark();
  Attach(intervals, intervalMark_, x, y, false);
  return {intervals, x};
}

// The numbers of the entries, and their monthly totals as bars.
TagChartWindow::DateChart TagChartWindow::BuildNumberChart() {
  QChart* numbers = NewChart(QStringLiteral("numberChart"));
  QCategoryAxis* nx = NewDateAxis(numbers);
  // Starting from 0 and 1 keeps zero in view and gives a range even when there are no numbers.
  double low = 0, high = 1;
  for (const double v : numbers_) low = std::min(low, v), high = std::max(high, v);
  const std::vector<MonthTotal> months = MonthlyTotals(history_);
  double monthLow = 0, monthHigh = 1;
  for (const MonthTotal& m : months)
    monthLow = std::min(monthLow, m.total), monthHigh = std::max(monthHigh, m.total);
  QValueAxis* ny = NewValueAxis(numbers, QStringLiteral("number"), low, high * 1.1, Qt::AlignLeft);
  // The totals have an axis of their own on the right, as a month's sum can be far larger than a
  // single number and would flatten the line of entries.
  QValueAxis* my = NewValueAxis(numbers, QStringLiteral("total"), monthLow, monthHigh * 1.1, Qt::AlignRight);
  // Each month adds four points: up from zero, across at the total and down again. Between two
  // bars the edge runs along zero, where the area has no height, so one area series draws all the
  // bars.
  QList<QPointF> steps;
  steps.reserve(static_cast<qsizetype>(months.size()) * 4);
  for (const auto& [start, total] : months) {
    const SplitDate d = SplitDateKey(DateKeyOfDayNumber(start));
    // The table holds the twelve months of a common year and then those of a leap year: February
    // of a leap year is index 1 + 12 = 13.
    const int length = MonthLength[(d.month - 1) + 12 * (IsLeapYear(d.year) ? 1 : 0)];
    // A little gap on each side keeps neighbouring months apart.
    const double a = MsOfDay(start + 0.1 * length - 0.5), b = MsOfDay(start + 0.9 * length - 0.5);
    steps.append({QPointF(a, 0), QPointF(a, total), QPointF(b, total), QPointF(b, 0)});
  }
  auto* monthUpper = NewLine(QString(), QStringLiteral("monthly"), steps);
  // From 0, not from the foot of the axis: a negative total hangs below the line.
  QList<QPointF> zero = steps;
  for (QPointF& p : zero) p.setY(0);
  auto* monthLower = NewLine(QString(), QStringLiteral("monthlyZero"), zero);
  Attach(numbers,
         NewArea(monthUpper, monthLower, QStringLiteral("monthly total"), QStringLiteral("monthlyBars"),
                 QColor(0x90, 0xb0, 0xd8, 150), QColor(0x60, 0x80, 0xb0)),
         nx, my);
  numberSeries_ = NewLine(QStringLiteral("each entry"), QStringLiteral("numbers"), {});
  numberSeries_->setPen(QPen(Ink(QColor(0x20, 0x20, 0x20)), 1.2));
  Attach(numbers, numberSeries_, nx, ny);
  numberMark_ = NewMark();
  Attach(numbers, numberMark_, nx, ny, false);
  return {numbers, nx};
}

// The new charts replace the ones shown, over the whole span.
void TagChartWindow::ShowCharts(const DateChart& intervalChart, const DateChart& numberChart) {
  QChart* intervals = intervalChart.chart;
  QChart* numbers = numberChart.chart;
  QCategoryAxis* x = intervalChart.days;
  QCategoryAxis* nx = numberChart.days;
  // Set before the signals are connected below, so these first ranges do not count as a zoom.
  for (QCategoryAxis* axis : {x, nx}) axis->setRange(MsOfDay(fullFrom_), MsOfDay(fullTo_));
  QChart* oldIntervals = intervalView_->chart();
  QChart* oldNumbers = numberView_->chart();
  moving_ = true;
  intervalView_->setChart(intervals);
  numberView_->setChart(numbers);
  moving_ = false;
  // setChart hands the previous chart back to the caller, so it is deleted here, after the view
  // has let go of it. Its series and axes go with it.
  delete oldIntervals;
  delete oldNumbers;
  intervalChart_ = intervals;
  numberChart_ = numbers;
  // A short plot gets fewer ticks: labels closer than their height would be cut to "…".
  for (QChart* chart : {intervals, numbers})
    connect(chart, &QChart::plotAreaChanged, chart, [chart](const QRectF& area) {
      for (QAbstractAxis* axis : chart->axes(Qt::Vertical))
        FitValueTicks(static_cast<QValueAxis*>(axis), area.height());
    });
  // A drag in a chart view moves only that chart's axis; this signal is how the other chart
  // follows.
  connect(x, &QValueAxis::rangeChanged, this, [this, intervals] { AxisMoved(intervals); });
  connect(nx, &QValueAxis::rangeChanged, this, [this, numbers] { AxisMoved(numbers); });
}

// An area is found by its own name or by that of its upper line, and either way the upper line is
// returned. Before any chart exists the result is nullptr.
QXYSeries* TagChartWindow::Series(const QString& name) const {
  for (QChart* chart : {intervalChart_, numberChart_}) {
    if (!chart) continue;
    for (QAbstractSeries* series : chart->series()) {
      if (auto* area = qobject_cast<QAreaSeries*>(series)) {
        if (area->objectName() == name) return area->upperSeries();
        if (area->upperSeries()->objectName() == name) return area->upperSeries();
      } else if (series->objectName() == name) {
        return qobject_cast<QXYSeries*>(series);
      }
    }
  }
  return nullptr;
}

void TagChartWindow::AxisMoved(QChart* chart) {
  // Without this test the setRange calls in ShowDays would lead back into ShowDays.
  if (moving_) return;
  const auto* axis = static_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
  if (!axis) return;
  ShowDays(DayOfMs(axis->min()), DayOfMs(axis->max()));
}

void TagChartWindow::ShowDays(double from, double to) {
  if (to - from < 2) {  // no closer than two days
    // Widened around the middle: 100 to 100.5 becomes 99.25 to 101.25.
    const double middle = (from + to) / 2;
    from = middle - 1, to = middle + 1;
  }
  from_ = from, to_ = to;
  // The flag covers both charts, as each setRange emits rangeChanged at once. Redraw follows
  // because the points were reduced for the old range.
  moving_ = true;
  for (QChart* chart : {intervalChart_, numberChart_}) {
    auto* axis = static_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    axis->setRange(MsOfDay(from), MsOfDay(to));
    SetDateTicks(axis, from, to, intervalView_->width());
  }
  moving_ = false;
  Redraw();
}

void TagChartWindow::ResetZoom() { ShowDays(fullFrom_, fullTo_); }

void TagChartWindow::Redraw() {
  // About one point per pixel column and series, however many entries the tag has.
  const int columns = std::max(100, static_cast<int>(intervalChart_->plotArea().width()));
  auto draw = [&](QLineSeries* series, const std::vector<double>& xs, const std::vector<double>& ys) {
    // Reduced from the full vectors each time and not from the points shown, so zooming in brings
    // back the detail that a wide view left out.
    const std::vector<SeriesPoint> reduced = ReduceToColumns(xs, ys, from_, to_, columns);
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(reduced.size()));
    for (const SeriesPoint& p : reduced) points.append(QPointF(MsOfDay(p.x), p.y));
    series->replace(points);
    // Single points are marked only where they have room, fewer than one for 8 columns: at 800
    // columns, up to 99 points.
    series->setPointsVisible(static_cast<int>(reduced.size()) * 8 < columns);
  };
  draw(intervalSeries_, intervalDays_, intervals_);
  draw(numberSeries_, days_, numbers_);
  // A dense line drawn smooth costs more than it shows.
  const bool smooth = intervalSeries_->count() + numberSeries_->count() < 4 * columns;
  intervalView_->setRenderHint(QPainter::Antialiasing, smooth);
  numberView_->setRenderHint(QPainter::Antialiasing, smooth);
  // The marks belong to the pointer's last place; the next move over a chart sets them again.
  intervalMark_->clear();
  numberMark_->clear();
}

// Returns an index into days_ for both charts, or -1 when no entry is within kHoverRadius pixels
// of the pointer.
int TagChartWindow::NearestEntry(QChartView* view, QPoint pos) const {
  QChart* chart = view->chart();
  const bool onIntervals = view == intervalView_;
  QXYSeries* series = onIntervals ? static_cast<QXYSeries*>(intervalSeries_) : numberSeries_;
  if (!series || days_.empty()) return -1;
  // The pointer comes in the view's coordinates and goes through the scene to the chart's, in
  // which plotArea and mapToPosition work.
  const QPointF at = chart->mapFromScene(view->mapToScene(pos));
  const QRectF area = chart->plotArea();
  if (!area.adjusted(-kHoverRadius, -kHoverRadius, kHoverRadius, kHoverRadius).contains(at)) return -1;
  const double day = DayOfMs(chart->mapToValue(at, series).x());
  // The hover radius in days: 400 days across 800 pixels give 5. The binary searches below need
  // days_ in rising order and leave only the entries close enough sideways.
  const double reach = kHoverRadius * (to_ - from_) / std::max(1.0, area.width());
  const auto begin = std::lower_bound(days_.begin(), days_.end(), day - reach);
  const auto end = std::upper_bound(begin, days_.end(), day + reach);
  int best = -1;
  // Distances are compared squared, so the limit is 100 and no root is needed.
  double bestDistance = kHoverRadius * kHoverRadius;
  // A dense stretch can hold thousands in reach: look at a bounded number of them.
  const std::ptrdiff_t step = std::max<std::ptrdiff_t>(1, (end - begin) / 4000);
  for (auto it = begin; it < end; it += step) {
    const auto k = static_cast<std::size_t>(it - days_.begin());
    // The first entry has no interval and so no point on that chart; the test also keeps k - 1
    // from going below zero.
    if (onIntervals && k == 0) continue;
    const double y = onIntervals ? intervals_[k - 1] : numbers_[k];
    const QPointF p = chart->mapToPosition(QPointF(MsOfDay(days_[k]), y), series);
    const double d = (p.x() - at.x()) * (p.x() - at.x()) + (p.y() - at.y()) * (p.y() - at.y());
    // With equal distances the later entry wins.
    if (d <= bestDistance) bestDistance = d, best = static_cast<int>(k);
  }
  return best;
}

QString TagChartWindow::HoverText(QChartView* view, QPoint pos) const {
  const int k = NearestEntry(view, pos);
  QScatterSeries* mark = view == intervalView_ ? intervalMark_ : numberMark_;
  // Cleared before the early return, so the mark disappears as soon as the pointer leaves an
  // entry.
  if (mark) mark->clear();
  if (k < 0) return {};
  const EntryView e = session_.View(static_cast<std::size_t>(history_.entries[static_cast<std::size_t>(k)]));
  const bool onIntervals = view == intervalView_;
  if (mark)
    mark->append(
        MsOfDay(days_[static_cast<std::size_t>(k)]),
        onIntervals ? intervals_[static_cast<std::size_t>(k) - 1] : numbers_[static_cast<std::size_t>(k)]);
  QString when = DayText(e.day);
  // A time of kMinutesPerDay or more is taken as no time of day and left out; 545 minutes show as
  // 09:05.
  if (e.time < kMinutesPerDay) when += QString::asprintf(" %02d:%02d", e.time / 60, e.time % 60);
  QString subject =
      QString::fromUtf8(e.subject.data(), static_cast<qsizetype>(e.subject.size())).simplified();
  if (subject.size() > 80) subject = subject.left(79) + QChar(0x2026);
  QString text =
      when + QStringLiteral("  ") + subject + QStringLiteral("\nnumber ") + QString::number(e.number);
  // The first entry has none before it, and intervals_ holds nothing for it.
  if (k > 0) {
    const int gap = static_cast<int>(intervals_[static_cast<std::size_t>(k) - 1]);
    text += QStringLiteral(" · %1 day%2 after the one before").arg(gap).arg(gap == 1 ? "" : "s");
  }
  return text;
}

void TagChartWindow::keyPressEvent(QKeyEvent* event) {
  const double span = to_ - from_, middle = (from_ + to_) / 2;
  const double fullSpan = fullTo_ - fullFrom_;
  auto show = [&](double from, double to) {
    // Never past the ends of the history.
    const double width = std::min(to - from, fullSpan);
    // Width is at most the full span, so the upper bound of the clamp is never below the lower.
    // With 0 to 100 in full and 80 to 100 shown, Right asks for 85 to 105 and the view stays at 80
    // to 100, its width unchanged.
    from = std::clamp(from, fullFrom_, fullTo_ - width);
    ShowDays(from, from + width);
  };
  if (event->matches(QKeySequence::Close) || event->key() == Qt::Key_Escape) {
    close();
  } else if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
    // A quarter of the span on each side of the middle halves the view; Minus takes a whole span
    // on each side and doubles it.
    show(middle - span / 4, middle + span / 4);
  } else if (event->key() == Qt::Key_Minus) {
    show(middle - span, middle + span);
  } else if (event->key() == Qt::Key_Left) {
    show(from_ - span / 4, to_ - span / 4);
  } else if (event->key() == Qt::Key_Right) {
    show(from_ + span / 4, to_ + span / 4);
  } else if (event->key() == Qt::Key_Home || event->key() == Qt::Key_0) {
    ResetZoom();
  } else {
    QWidget::keyPressEvent(event);
  }
}

void TagChartWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Put off until the event loop runs again, when the layout has given the charts their new size;
  // tick count and point reduction depend on it. With this as the context, the call is dropped if
  // the window has gone by then.
  if (intervalChart_) QTimer::singleShot(0, this, [this] { ShowDays(from_, to_); });
}

// Gives the window its size but only returns the place, so the caller has to move it. The side
// with more free width is used, and the right one when both are equal.
QPoint ChartPlace(const QRect& main, const QRect& room, QWidget* w) {
  constexpr int kGap = 8, kFrame = 8, kTitle = 40;  // a window manager's frame, as the main window allows
  constexpr int kNarrowest = 360;                   // a chart narrower than this says little
  const QSize most(std::min(860, room.width() - kFrame), std::min(600, room.height() - kTitle));
  // Beside the list, right or left, where the screen has room for a useful chart: narrower
  // then, but not over the list.
  const int right = room.right() - (main.right() + kGap) - kFrame;
  const int left = main.left() - kGap - room.left() - kFrame;
  QSize size = most;
  QPoint at = room.center() - QPoint(most.width() / 2, most.height() / 2);
  // Without a valid main rectangle, or with both sides too narrow, the centred place and the full
  // size stand. On a small screen the limit is the chart's own greatest width where that is below
  // kNarrowest.
  if (main.isValid() && std::max(right, left) >= std::min(kNarrowest, most.width())) {
    size.setWidth(std::min(most.width(), std::max(right, left)));
    at = right >= left ? QPoint(main.right() + kGap, main.top())
                       : QPoint(main.left() - kGap - size.width(), main.top());
  }
  // The inner max keeps the clamp's bounds in order when the window is too tall for the room; the
  // top edge then wins.
  at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - kTitle - size.height())));
  w->resize(size);
  return at;
}

}  // namespace brivo
