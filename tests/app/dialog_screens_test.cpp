// SPDX-License-Identifier: MIT
// Pictures of every dialog, made offscreen, for the documentation. Runs only when
// BRIVO_SCREENSHOTS names the folder to write them to.
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <cstdlib>

#include "app/dialog_fixture.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/entryeditor.h"
#include "app/dialogs/filter.h"
#include "app/mainlist.h"
#include "core/settings.h"

namespace brivo::testing {
namespace {

// The dialog under a title bar drawn by the style, as a window manager shows its title.
QPixmap WithTitle(QDialog& d) {
  // The style draws the title bar, because QWidget::grab() renders the dialog alone, without the
  // frame a window manager adds. Title text, button flags and the active state go into the option
  // first, as both the height query and the drawing read them.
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
  // The picture is the bar stacked on the dialog: a 300 x 200 dialog under a 24 pixel bar gives
  // 300 x 224, with the dialog drawn from y = 24.
  QPixmap picture(d.width(), height + d.height());
  // A new QPixmap holds undefined pixels, so anything the style leaves unpainted would show as
  // noise without this fill.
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
    const char* dir = std::getenv("BRIVO_SCREENSHOTS");
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so an unset or empty
    // variable leaves no pictures and no entries behind.
    if (!dir || !*dir) GTEST_SKIP() << "BRIVO_SCREENSHOTS is not set";
    folder = dir;
    const int car = Tag("Car"), health = Tag("Health");
    Tag("Town");
    AddEntry(20240307, "Dentist", 120, {health, car}, 8 * 60 + 15);
  }
  // Makes a script that fills the dialog, shows it and saves its picture. The name is captured as
  // a bare pointer, so pass a string literal.
  Script Shoot(const char* name, std::function<void(QDialog&)> fill = {}) {
    return [this, name, fill](QDialog& d) {
      if (fill) fill(d);
      d.show();
      // Pending layout and paint events are handled before the grab, so the picture has the final
      // sizes.
      QApplication::processEvents();
      EXPECT_TRUE(WithTitle(d).save(QString::fromStdString(folder + "/dialog-" + name + ".png")));
      // False cancels the dialog, so what fill typed or checked is not taken over as a result.
      return false;
    };
  }
  std::string folder;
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
  OptionDialog(nullptr, s.options);

  OnDialog(kTemplateTagIns, Shoot("tagins"));
  TagInsDialog(nullptr, s);

  // The list lies over the main list of a 480 x 640 window.
  const ListState saved = mainList;
  // mainList is shared by the whole test program, hence the copy taken before and put back after
  // the dialog.
  mainList.ListWidth = 480;
  mainList.ListHeight = 600;
  OnDialog(kTemplateTagList, Shoot("taglist"));
  TagListDialog(nullptr, s);
  mainList = saved;
}

}  // namespace
}  // namespace brivo::testing
