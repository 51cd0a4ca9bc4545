// SPDX-License-Identifier: MIT
// brivo_screenshots FOLDER: the pictures of the documentation, made offscreen on the real
// widgets (every dialog, the history window) and written to FOLDER; scripts/screenshots
// runs it. It fails when a picture could not be made or written. Not a test: it checks
// nothing about the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/commands.h"
#include "app/dialog_fixture.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/entryeditor.h"
#include "app/dialogs/filter.h"
#include "app/mainlist.h"
#include "app/menus.h"
#include "app/tagchartwindow.h"
#include "app/uitest.h"
#include "core/settings.h"

namespace brivo::testing {
namespace {

// Where the pictures go: the program's argument.
std::string& Folder() {
  static std::string folder;
  return folder;
}

// The dialog under a title bar drawn by the style, as a window manager shows its title.
QPixmap WithTitle(QDialog& d) {
  QStyle* style = d.style();
  QStyleOptionTitleBar bar;
  bar.initFrom(&d);
  bar.text = d.windowTitle();
  bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  bar.titleBarState = Qt::WindowActive;
  bar.state |= QStyle::State_Active;
  bar.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarCloseButton;  // no icon: the desktop's
  const int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &d);
  bar.rect = QRect(0, 0, d.width(), height);
  QPixmap picture(d.width(), height + d.height());
  picture.fill(d.palette().window().color());
  QPainter painter(&picture);
  style->drawComplexControl(QStyle::CC_TitleBar, &bar, &painter, &d);
  painter.drawPixmap(0, height, d.grab());
  return picture;
}

class DialogScreens : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    const int car = Tag("Car"), health = Tag("Health");
    Tag("Town");
    AddEntry(20240307, "Dentist", 120, {health, car}, 8 * 60 + 15);
  }
  Script Shoot(const char* name, std::function<void(QDialog&)> fill = {}) {
    return [this, name, fill](QDialog& d) {
      if (fill) fill(d);
      d.show();
      QApplication::processEvents();
      EXPECT_TRUE(WithTitle(d).save(QString::fromStdString(Folder() + "/dialog-" + name + ".png"))) << name;
      return false;
    };
  }
};

TEST_F(DialogScreens, EveryDialog) {
  OnDialog(kTemplateEntry, Shoot("entry", [](QDialog& d) {
             auto* list = ItemAs<QListWidget>(d, kEditTagList);
             list->setCurrentRow(0);
           }));
  EntryDialog(nullptr, s, s.EntryList.Get(0));

  OnDialog(kTemplateFilter, Shoot("filter", [](QDialog& d) {
             Type(d, kFilterText, "Car");
             Check(d, kFilterSubj, false);
             Check(d, kFilterUseFrom, true);
             Check(d, kFilterUseMin, true);
             Type(d, kFilterMin, "10");
           }));
  FilterDialog(nullptr, s);

  OnDialog(kTemplateOptions, Shoot("options"));
  OptionDialog(services, nullptr, s.options);

  OnDialog(kTemplateTagIns, Shoot("tagins"));
  TagInsDialog(nullptr, s);

  // The list lies over the main list of a 480 x 640 window.
  ListOwner owner({.ListWidth = 480, .ListHeight = 600});
  OnDialog(kTemplateTagList, Shoot("taglist"));
  TagListDialog(&owner, s);
}

class HistoryScreen : public UiTest {};

TEST_F(HistoryScreen, HistoryWindow) {
  std::filesystem::copy_file(std::filesystem::path(BRIVO_SOURCE_DIR) / "examples" / "history.txt", LogPath());
  Start();
  int row = 0;
  while (s.EntryList.Get(static_cast<std::size_t>(row)).subject.rfind("Haircut", 0) != 0) ++row;
  Focus(row);
  Command(kCmdChart);
  QApplication::processEvents();
  TagChartWindow* w = Commands().Chart();
  ASSERT_NE(w, nullptr);
  w->resize(860, 600);
  QApplication::processEvents();
  const QPixmap shot = w->grab();
  EXPECT_TRUE(shot.save(QString::fromStdString(Folder()) + QStringLiteral("/history-window.png"), "PNG"));
}

}  // namespace
}  // namespace brivo::testing

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  std::error_code error;
  if (argc != 2 || !std::filesystem::is_directory(argv[1], error)) {
    std::fprintf(stderr, "usage: brivo_screenshots FOLDER (a folder that exists)\n");
    return 2;
  }
  brivo::testing::Folder() = std::filesystem::absolute(argv[1], error).string();
  return RUN_ALL_TESTS();
}
