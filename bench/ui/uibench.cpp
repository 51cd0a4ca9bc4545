// SPDX-License-Identifier: MIT
// Whole-program figures of the real main window, offscreen:
//   --start FILE     starts as the program does on FILE and prints the CPU seconds of the
//                    process up to the list's first paint;
//   --blocking FILE  drives every command but Open, column clicks, the action key and
//                    page scrolling from the full list, a tag view and the Next view (Exit
//                    last, from the full list), printing the wall milliseconds of each
//                    until the window has repainted, then the slowest;
//   --page FILE      prints the median wall milliseconds of a page (down or up) and its
//                    repaint;
//   --qt-start       prints the CPU seconds of a bare Qt window holding an empty table up
//                    to its first paint: the part of --start that is Qt's own;
//   --add FILE       prints the median wall milliseconds of an Add of today's entry from
//                    the moment its dialog's OK is pressed until the window has repainted,
//                    then the median of appending one line to a copy of FILE and flushing
//                    it (open, write, fsync, close), taken in turn with the adds.
// Dialogs are accepted as they open and message boxes answered OK, through the same hooks
// the GUI tests use; the settings go to a folder of their own, never the user's.
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/qt/dialogrunner.h"
#include "app/qt/filedialog.h"
#include "app/qt/hooks.h"
#include "app/rows.h"
#include "core/model/session.h"
#include "core/settings.h"

namespace {

using brivo::MainWindow;

// Quits the event loop right after the watched widget's first paint has run.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen) {
      seen = true;
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }
    return QObject::eventFilter(watched, event);
  }
  bool seen = false;
};

// What main.cpp does before its window, less the single-instance claim.
void InstallHooks(brivo::Services& services) {
  brivo::InstallQtHooks(services);
  brivo::InstallFileDialogHooks(services);
}

int Start(const std::string& log) {
  brivo::Services services;
  InstallHooks(services);
  brivo::Session session;
  session.platform = &services;
  MainWindow window(session, services, log);
  FirstPaint watch;
  window.List()->viewport()->installEventFilter(&watch);
  window.show();
  window.Raise();
  QApplication::exec();
  std::printf("%.6f\n", static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
  return watch.seen ? 0 : 1;
}

int QtStart() {
  QMainWindow window;
  auto* table = new QTableView(&window);
  QStandardItemModel model(0, brivo::kColumnCount);
  table->setModel(&model);
  window.setCentralWidget(table);
  window.resize(480, 640);
  FirstPaint watch;
  table->viewport()->installEventFilter(&watch);
  window.show();
  QApplication::exec();
  std::printf("%.6f\n", static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
  return watch.seen ? 0 : 1;
}

void Key(QWidget* to, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(to, &press);
  QApplication::sendEvent(to, &release);
}

// Wall milliseconds of step and the repaint it causes.
template <typename Step>
double Timed(Step step) {
  QApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  step();
  QApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct Driver {
  MainWindow* window = nullptr;
  QTemporaryDir temp;

  brivo::MainList* List() { return window->List(); }

  void Focus(int row) {
    List()->setCurrentIndex(window->Model()->index(row, 3));
    QApplication::processEvents();
  }

  // The starting state of a step: the full list, a tag view (the action key on an entry
  // with a tag) or the Next view; a middle row focused.
  void Enter(const std::string& state) {
    const brivo::Session& s = window->session();
    window->Commands().Run(brivo::kCmdHome);
    const int middle = static_cast<int>(s.EntryList.size()) / 2;
    int row = middle;
    while (row < static_cast<int>(s.EntryList.size()) && s.Tags(static_cast<std::size_t>(row)).empty()) ++row;
    Focus(row);
    if (state == "tag") {
      Key(List(), Qt::Key_Return);
      Focus(s.ViewRowCount() / 2);
    } else if (state == "next") {
      window->Commands().Run(brivo::kCmdNext);
      Focus(s.RowCount() / 2);
    }
  }
};

struct Step {
  std::string name;
  std::function<void(Driver&)> run;
};

std::vector<Step> Steps() {
  std::vector<Step> steps;
  const std::pair<const char*, int> commands[] = {
      {"View", brivo::kCmdView},
      {"Edit", brivo::kCmdEdit},
      {"Add", brivo::kCmdAdd},
      {"Dupli", brivo::kCmdDupli},
      {"Del", brivo::kCmdDel},
      {"Out", brivo::kCmdOut},
      {"Filter", brivo::kCmdFilter},
      {"Option", brivo::kCmdOption},
      {"Home", brivo::kCmdHome},
      {"TagIns", brivo::kCmdTagIns},
      {"WidthSave", brivo::kCmdWidthSave},
      {"TagList", brivo::kCmdTagList},
      {"Tag", brivo::kCmdTag},
      {"SaveAs", brivo::kCmdSaveAs},
      {"WidthFix", brivo::kCmdWidthFix},
      {"Reverse", brivo::kCmdReverse},
      {"Paste", brivo::kCmdPaste},
      {"Next", brivo::kCmdNext},
      {"Version", brivo::kCmdVersion},
      {"File", brivo::kCmdFile},
  };
  for (const auto& [name, id] : commands) {
    const int command = id;
    steps.push_back({name, [command](Driver& d) { d.window->Commands().Run(command); }});
  }
  for (int column = 1; column <= 4; ++column)
    steps.push_back({"column " + std::to_string(column),
                     [column](Driver& d) { emit d.List()->horizontalHeader()->sectionClicked(column); }});
  steps.push_back({"action key", [](Driver& d) { Key(d.List(), Qt::Key_Return); }});
  steps.push_back({"page down", [](Driver& d) { Key(d.List(), Qt::Key_Right); }});
  steps.push_back({"page up", [](Driver& d) { Key(d.List(), Qt::Key_Left); }});
  return steps;
}

void Answering(Driver& driver, brivo::Services& services) {
  services.messageBox = [](const brivo::MessageRequest&) { return brivo::MsgResult::Ok; };
  services.clipboardText = []() -> std::optional<std::string> {
    return std::string("2024-06-19T08:30\tpasted\t5\tt001_pasted");
  };
  const std::string saveAs = QDir(driver.temp.path()).filePath("saved-as.txt").toStdString();
  services.fileDialog = [saveAs](brivo::FileNameRecord& record, bool) {
    const std::u16string path(saveAs.begin(), saveAs.end());
    if (path.size() + 1 > record.nMaxFile) return false;
    std::copy(path.begin(), path.end(), record.lpstrFile);
    record.lpstrFile[path.size()] = u'\0';
    record.nFilterIndex = 1;
    return true;
  };
  brivo::dialogRunner() = [](QDialog&, int) { return static_cast<int>(QDialog::Accepted); };
  brivo::menuRunner() = [](QMenu&, const QPoint&) -> QAction* { return nullptr; };
}

// The log is copied first: the commands save it.
std::string CopyOf(const std::string& log, QTemporaryDir& temp) {
  const QString copy = QDir(temp.path()).filePath("Brivo.txt");
  QFile::copy(QString::fromStdString(log), copy);
  return copy.toStdString();
}

int Blocking(const std::string& log) {
  Driver driver;
  const std::string copy = CopyOf(log, driver.temp);
  brivo::Services services;
  InstallHooks(services);
  Answering(driver, services);
  brivo::Session session;
  session.platform = &services;
  MainWindow window(session, services, copy);
  driver.window = &window;
  window.show();
  QApplication::processEvents();

  double slowest = 0;
  std::string worst;
  for (const char* state : {"all", "tag", "next"}) {
    for (const Step& step : Steps()) {
      driver.Enter(state);
      const double ms = Timed([&] { step.run(driver); });
      std::printf("%-6s %-10s %8.2f ms\n", state, step.name.c_str(), ms);
      if (ms > slowest) slowest = ms, worst = std::string(state) + " " + step.name;
    }
  }
  // Exit closes the window: the last step.
  driver.Enter("all");
  const double exitMs = Timed([&driver] { driver.window->Commands().Run(brivo::kCmdExit); });
  std::printf("%-6s %-10s %8.2f ms\n", "all", "Exit", exitMs);
  if (exitMs > slowest) slowest = exitMs, worst = "all Exit";
  std::printf("slowest: %.2f ms (%s)\n", slowest, worst.c_str());
  return 0;
}

int Page(const std::string& log) {
  Driver driver;
  const std::string copy = CopyOf(log, driver.temp);
  brivo::Services services;
  InstallHooks(services);
  Answering(driver, services);
  brivo::Session session;
  session.platform = &services;
  MainWindow window(session, services, copy);
  driver.window = &window;
  window.show();
  QApplication::processEvents();
  driver.Focus(static_cast<int>(session.EntryList.size()) / 2);
  std::vector<double> times;
  // Ten pages down and back from the middle: the list moves on every key even at 1k rows.
  for (int round = 0; round < 4; ++round)
    for (const int key : {Qt::Key_Right, Qt::Key_Left})
      for (int i = 0; i < 10; ++i) times.push_back(Timed([&] { Key(driver.List(), key); }));
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  std::printf("%.4f\n", times[times.size() / 2]);
  return 0;
}

// Wall milliseconds of appending line to path and flushing it, as a program that only
// appends would.
double AppendAndSync(const std::string& path, const std::string& line) {
  QElapsedTimer timer;
  timer.start();
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
      ::fsync(fd) != 0)
    std::exit(1);
  ::close(fd);
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

int Add(const std::string& log) {
  Driver driver;
  const std::string copy = CopyOf(log, driver.temp);
  const QString appended = QDir(driver.temp.path()).filePath("appended.txt");
  QFile::copy(QString::fromStdString(log), appended);
  ::sync();  // no flush of the copies' pages falls on the first steps
  brivo::Services services;
  InstallHooks(services);
  Answering(driver, services);
  QElapsedTimer timer;
  // The dialog as it comes (today's date, the dialog's defaults), OK pressed at once.
  brivo::dialogRunner() = [&timer](QDialog&, int) {
    timer.start();
    return static_cast<int>(QDialog::Accepted);
  };
  brivo::Session session;
  session.platform = &services;
  MainWindow window(session, services, copy);
  driver.window = &window;
  window.show();
  QApplication::processEvents();
  const std::string line = QDate::currentDate().toString(Qt::ISODate).toStdString() + "\t\t0\r\n";
  std::vector<double> adds, appends;
  // A pause before each: the disk's flush of one must not fall on the other.
  const auto settle = [] {
    QApplication::processEvents();
    QThread::msleep(30);
  };
  for (int round = 0; round < 9; ++round) {
    settle();
    window.Commands().Run(brivo::kCmdAdd);
    QApplication::processEvents();
    adds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    settle();
    appends.push_back(AppendAndSync(appended.toStdString(), line));
  }
  if (session.EntryList.size() < 9) return 1;
  std::printf("%.4f %.4f\n", Median(adds), Median(appends));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool bare = argc == 2 && std::strcmp(argv[1], "--qt-start") == 0;
  if (argc != 3 && !bare) {
    std::fprintf(stderr, "usage: %s --start|--blocking|--page|--add FILE, or %s --qt-start\n", argv[0],
                 argv[0]);
    return 2;
  }
  // The settings of a bench run live and die with it.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Brivo"));
  QApplication::setOrganizationName(QStringLiteral("ovanta"));
  if (bare) return QtStart();
  const std::string mode = argv[1], log = argv[2];
  if (mode == "--start") return Start(log);
  if (mode == "--blocking") return Blocking(log);
  if (mode == "--page") return Page(log);
  if (mode == "--add") return Add(log);
  std::fprintf(stderr, "unknown mode %s\n", argv[1]);
  return 2;
}
