// SPDX-License-Identifier: MIT
// The tag chart window: one tag's intervals and numbers over time, drawn with Qt Charts,
// beside the list (not modal). It follows changes of the log.
#pragma once

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "core/rules/tagstats.h"

class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QXYSeries;
class QScatterSeries;

namespace brivo {

struct Session;

class TagChartWindow : public QWidget {
  Q_OBJECT
 public:
  TagChartWindow(const Session& s, QWidget* parent = nullptr);

  // Shows the history of the tag named `name`.
  void ShowTag(const std::string& name);
  // Reads the log again for the same tag (by name: a reload may renumber the tags). A zoom
  // stays where it was.
  void Refresh();
  const std::string& TagName() const { return tag_; }

  QChartView* IntervalView() const { return intervalView_; }
  QChartView* NumberView() const { return numberView_; }
  // A series of either chart by its object name: "intervals", "numbers", "monthly",
  // "average", "median", "next", "window"; nullptr when there is none.
  QXYSeries* Series(const QString& name) const;
  QString SummaryText() const;

  // What hovering at pos (in view's coordinates) shows: the nearest entry within a few
  // pixels, or nothing.
  QString HoverText(QChartView* view, QPoint pos) const;
  // The days the charts show; zooming sets them, ResetZoom shows everything.
  void ShowDays(double from, double to);
  void ResetZoom();
  double FromDay() const { return from_; }
  double ToDay() const { return to_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A chart and its axis of days.
  struct DateChart {
    QChart* chart;
    QCategoryAxis* days;
  };
  void Build();  // the charts from the data
  QString SummaryLine() const;
  void SetFullSpan();
  DateChart BuildIntervalChart();
  DateChart BuildNumberChart();
  void ShowCharts(const DateChart& intervals, const DateChart& numbers);
  void Redraw();  // the reduced series for the days shown
  void AxisMoved(QChart* chart);
  int NearestEntry(QChartView* view, QPoint pos) const;

  const Session& session_;
  std::string tag_;
  TagStats stats_;
  TagHistory history_;  // of the tag, in date order
  std::vector<double> days_;
  std::vector<double> intervalDays_, intervals_;  // from the second entry on
  std::vector<double> numbers_;
  double fullFrom_ = 0, fullTo_ = 1;
  double from_ = 0, to_ = 1;
  bool moving_ = false;  // an axis is being set: its signal is ours

  QLabel* summary_ = nullptr;
  QChartView* intervalView_ = nullptr;
  QChartView* numberView_ = nullptr;
  QChart* intervalChart_ = nullptr;
  QChart* numberChart_ = nullptr;
  QLineSeries* intervalSeries_ = nullptr;
  QLineSeries* numberSeries_ = nullptr;
  QScatterSeries* intervalMark_ = nullptr;  // the entry hovered
  QScatterSeries* numberMark_ = nullptr;
};

// Sizes w (the chart window) and answers where it opens: beside main (the main window's
// frame) where the screen's free area `room` has space for it, else within room.
QPoint ChartPlace(const QRect& main, const QRect& room, QWidget* w);

}  // namespace brivo
