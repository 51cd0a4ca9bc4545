// SPDX-License-Identifier: MIT
// The history window, offscreen: `brivo_chart_bench FILE` starts the main window on FILE,
// takes the tag with the number of entries nearest to 100,000, and prints the wall
// milliseconds of Chart on one of its entries up to the window's first painted charts:
// the first opening (a new window), then the median of five more (the window closed in
// between), and the number of entries of the tag.
#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/qt/hooks.h"
#include "app/tagchartwindow.h"
#include "core/model/session.h"

namespace {

// Counts the paints of the watched views.
class Paints : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return QObject::eventFilter(watched, event);
  }
  int count = 0;
};

// Wall milliseconds of Chart until both charts have painted.
double OpenChart(brivo::WindowCommands& commands) {
  QElapsedTimer timer;
  timer.start();
  commands.Run(brivo::kCmdChart);
  brivo::TagChartWindow* w = commands.Chart();
  if (!w) return -1;
  Paints paints;
  w->IntervalView()->viewport()->installEventFilter(&paints);
  w->NumberView()->viewport()->installEventFilter(&paints);
  while (paints.count < 2 && timer.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  w->IntervalView()->viewport()->removeEventFilter(&paints);
  w->NumberView()->viewport()->removeEventFilter(&paints);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  QTemporaryDir config;  // the settings of a bench run live and die with it
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Brivo"));
  QApplication::setOrganizationName(QStringLiteral("ovanta"));
  brivo::Services services;
  brivo::InstallQtHooks(services);
  brivo::Session session;
  session.platform = &services;
  brivo::MainWindow window(session, services, argv[1]);
  window.show();
  QApplication::processEvents();

  std::vector<int> counts(session.TagNames.size(), 0);
  for (std::size_t i = 0; i < session.EntryList.size(); ++i)
    for (const int t : session.Tags(i))
      if (t > 0) ++counts[static_cast<std::size_t>(t)];
  int tag = 1;
  for (std::size_t t = 1; t < counts.size(); ++t)
    if (std::abs(counts[t] - 100000) < std::abs(counts[static_cast<std::size_t>(tag)] - 100000))
      tag = static_cast<int>(t);
  int row = 0;
  while (row < static_cast<int>(session.EntryList.size()) &&
         session.EntryList.FirstTag(static_cast<std::size_t>(row)) != tag)
    ++row;
  window.List()->setCurrentIndex(window.Model()->index(row, 3));
  QApplication::processEvents();

  const double first = OpenChart(window.Commands());
  std::vector<double> again;
  for (int i = 0; i < 5; ++i) {
    window.Commands().Chart()->close();
    QApplication::processEvents();
    again.push_back(OpenChart(window.Commands()));
  }
  std::nth_element(again.begin(), again.begin() + 2, again.end());
  std::printf("first %.1f ms, again %.1f ms (median of 5), %d entries of %s\n", first, again[2],
              counts[static_cast<std::size_t>(tag)], session.TagNames[static_cast<std::size_t>(tag)].c_str());
  return first >= 0 ? 0 : 1;
}
