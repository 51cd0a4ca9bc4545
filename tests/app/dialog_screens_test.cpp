// Pictures of every dialog, made offscreen, for the documentation. Runs only when
// BRIVO_SCREENSHOTS names the folder to write them to.
#include <QApplication>
#include <QPixmap>

#include <cstdlib>

#include "app/dialog_fixture.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/entryeditor.h"
#include "app/dialogs/filter.h"
#include "app/mainlist.h"
#include "core/settings.h"

namespace brivo::testing {
namespace {

class DialogScreens : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    const char* dir = std::getenv("BRIVO_SCREENSHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "BRIVO_SCREENSHOTS is not set";
    folder = dir;
    const int car = Tag("Car"), health = Tag("Health");
    Tag("Town");
    AddEntry(20240307, "Dentist", 120, {health, car}, 8 * 60 + 15);
  }
  Script Shoot(const char* name, std::function<void(QDialog&)> fill = {}) {
    return [this, name, fill](QDialog& d) {
      if (fill) fill(d);
      d.show();
      QApplication::processEvents();
      EXPECT_TRUE(d.grab().save(QString::fromStdString(folder + "/dialog-" + name + ".png")));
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
  mainList.ListWidth = 480;
  mainList.ListHeight = 600;
  OnDialog(kTemplateTagList, Shoot("taglist"));
  TagListDialog(nullptr, s);
  mainList = saved;
}

}  // namespace
}  // namespace brivo::testing
