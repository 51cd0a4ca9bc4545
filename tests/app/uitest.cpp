#include "app/uitest.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>

#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/rows.h"
#include "core/session.h"
#include "app/commands.h"
#include "app/mainwindow.h"
#include "core/settings.h"

namespace brivo::testing {

UiTest::UiTest() = default;
UiTest::~UiTest() = default;

void UiTest::SetUp() {
  CoreTest::SetUp();
  InstallDialogRunner();
  menus.clear();
  OnMenu([](QMenu&) -> QAction* { return nullptr; });
}

void UiTest::TearDown() {
  window_.reset();
  RemoveDialogRunner();
  menuRunner() = nullptr;
  CoreTest::TearDown();
}

std::filesystem::path UiTest::LogPath() { return TempDir() / "Brivo.txt"; }

void UiTest::WriteLog(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  WriteFile(LogPath(), text);
}

void UiTest::FillKey(const std::string& openFile, int scale) {
  const Options d;
  key.exists = true;
  const std::pair<const char*, std::uint32_t> numbers[] = {
      {"lfHeight", static_cast<std::uint32_t>(d.lfHeight)},
      {"ClearType", static_cast<std::uint32_t>(d.ClearType)},
      {"DayCount", static_cast<std::uint32_t>(d.DayCount)},
      {"NumCount", static_cast<std::uint32_t>(d.NumCount)},
      {"Action", static_cast<std::uint32_t>(d.Action)},
      {"ActionTag", static_cast<std::uint32_t>(d.ActionTag)},
      {"WidthDate", static_cast<std::uint32_t>(d.WidthDate * scale)},
      {"WidthIval", static_cast<std::uint32_t>(d.WidthIval * scale)},
      {"WidthSubj", static_cast<std::uint32_t>(d.WidthSubj * scale)},
      {"WidthNum", static_cast<std::uint32_t>(d.WidthNum * scale)},
      {"WidthScrl", static_cast<std::uint32_t>(d.WidthScrl * scale)},
      {"EditMinus", static_cast<std::uint32_t>(d.EditMinus)},
      {"EditNext", static_cast<std::uint32_t>(d.EditNext)},
      {"CrListBk", d.CrListBk},
      {"CrDataBk0", d.CrDataBk0}, {"CrDataBk1", d.CrDataBk1}, {"CrDataBk2", d.CrDataBk2},
      {"CrDataBk3", d.CrDataBk3}, {"CrDataBk4", d.CrDataBk4}, {"CrDataBk5", d.CrDataBk5},
      {"CrDataTx0", d.CrDataTx0}, {"CrDataTx1", d.CrDataTx1}, {"CrDataTx2", d.CrDataTx2},
      {"CrDataTx3", d.CrDataTx3}, {"CrDataTx4", d.CrDataTx4}, {"CrDataTx5", d.CrDataTx5},
      {"CrTodayTx", d.CrTodayTx}, {"CrEndBk", d.CrEndBk},     {"CrEndTx", d.CrEndTx},
  };
  for (const auto& [name, value] : numbers) key.SetNumber(name, value);
  key.SetString("WDay", kDefaultWDay);
  key.SetString("NextHeader", d.NextHeader);
  key.SetString("OpenFile", openFile);
}

MainWindow& UiTest::Start() {
  window_.reset();
  window_ = std::make_unique<MainWindow>(s, LogPath().string());
  window_->show();
  QApplication::processEvents();
  return *window_;
}

MainWindow& UiTest::Restart() {
  window_.reset();
  s = Session{};
  s.RefreshToday();
  return Start();
}

MainWindow& UiTest::StartWith(const std::vector<std::string>& lines) {
  WriteLog(lines);
  return Start();
}

MainWindow& UiTest::Window() { return *window_; }
MainList& UiTest::List() { return *window_->List(); }
ListModel& UiTest::Model() { return *window_->Model(); }

void UiTest::Command(int id) { OnCommand(id); }

int UiTest::Focused() { return FocusedRow(); }

void UiTest::Focus(int row) {
  List().setCurrentIndex(Model().index(row, 3));
}

std::string UiTest::Cell(int row, int column) {
  return Model().data(Model().index(row, column), Qt::DisplayRole).toString().toStdString();
}

std::string UiTest::Header(int column) {
  return Model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
}

std::string UiTest::Headers() {
  return Header(1) + "|" + Header(2) + "|" + Header(3) + "|" + Header(4);
}

void UiTest::OnMenu(std::function<QAction*(QMenu&)> pick) {
  menuRunner() = [this, pick](QMenu& menu, const QPoint&) -> QAction* {
    menus.push_back(menu.title().toStdString());
    QAction* chosen = pick(menu);
    if (chosen) chosen->trigger();
    return chosen;
  };
}

QAction* UiTest::FindAction(QMenu& menu, const std::string& text) {
  for (QAction* a : menu.actions()) {
    if (a->menu()) {
      if (QAction* found = FindAction(*a->menu(), text)) return found;
    } else if (a->text().toStdString() == text) {
      return a;
    }
  }
  return nullptr;
}

}  // namespace brivo::testing
