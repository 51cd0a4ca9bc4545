// SPDX-License-Identifier: MIT
// The Qt stand-ins: message boxes as asked, the clock, the string table and the menus.
#include <QAbstractButton>
#include <QDate>
#include <QMessageBox>
#include <QPushButton>

#include "app/apptest.h"
#include "app/menus.h"
#include "app/qt/hooks.h"
#include "app/strings.h"

namespace brivo::testing {
namespace {

TEST(MessageBoxTest, AsksWithTheRequestedCaptionButtonsIconAndDefault) {
  QMessageBox box;
  SetUpMessageBox(box, {"Delete the data.", "Warning", MsgButtons::OkCancel, MsgIcon::Warning, 1});
  EXPECT_EQ(box.windowTitle(), "Warning");
  EXPECT_EQ(box.text(), "Delete the data.");
  EXPECT_EQ(box.icon(), QMessageBox::Warning);
  ASSERT_EQ(box.buttons().size(), 2);
  EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Cancel));
  EXPECT_EQ(box.escapeButton(), box.button(QMessageBox::Cancel));

  QMessageBox plain;
  SetUpMessageBox(plain, {"Can't open 'x'", "error", MsgButtons::Ok, MsgIcon::None, 0});
  ASSERT_EQ(plain.buttons().size(), 1);
  EXPECT_EQ(plain.defaultButton(), plain.button(QMessageBox::Ok));
  EXPECT_EQ(plain.icon(), QMessageBox::NoIcon);
}

TEST(ClockTest, LocalTimeIsToday) {
  const SystemTime t = QtLocalTime();
  const QDate today = QDate::currentDate();
  if (t.day != today.day()) GTEST_SKIP() << "midnight passed";
  EXPECT_EQ(t.year, today.year());
  EXPECT_EQ(t.month, today.month());
  EXPECT_EQ(t.dayOfWeek, today.dayOfWeek() % 7);
}

TEST(ResourcesTest, StringsAndMenu101) {
  EXPECT_EQ(LoadString(kStrFile), "File");
  EXPECT_EQ(LoadString(kStrView), "View");
  EXPECT_EQ(LoadString(kStrOk), "OK");
  EXPECT_EQ(LoadString(kStrCancel), "Cancel");
  EXPECT_EQ(LoadString(kStrDeleteData), "Delete the data.");
  EXPECT_EQ(LoadString(kStrWeekdays), "SunMonTueWedThuFriSat");
  EXPECT_EQ(LoadString(1), "");

  const auto menu = Menu101();
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0].id, kCmdView);
  std::string file;
  for (const MenuItem& item : menu[1].sub) {
    file += std::string(item.text) + (item.id ? ":" + std::to_string(item.id) : "") + " ";
    for (const MenuItem& sub : item.sub)
      file += std::string("  ") + sub.text + ":" + std::to_string(sub.id) + (sub.checkable ? "v" : "") +
              (sub.grayed ? "g" : "") + " ";
  }
  EXPECT_EQ(file,
            "TagList:40030 TagIns:40027 Filter:40024 Next:40037 Chart:40050 Home:40026 Edit "
            "  Dupli:40019   Edit:40017   Add:40018   Del:40020   Copy:40051   Paste:40036   Out:40021 "
            "  Tag:40031   Chart:40050 Ext "
            "  Option:40025   WidthFix:40033v   WidthSave:40029   Reverse:40034 "
            "  SaveAs:40032   ver." BRIVO_VERSION ":40035g Open:40009 Help:40052 About:40053 Exit:40006 ");
  const auto bar = MenuBar101();
  ASSERT_EQ(bar.size(), 2u);
  EXPECT_EQ(bar[0].id, kCmdView);
  EXPECT_FALSE(bar[0].dropDown);
  EXPECT_EQ(bar[1].id, kCmdFile);
  EXPECT_TRUE(bar[1].dropDown);
  EXPECT_EQ(bar[1].submenu, 1);
}

}  // namespace
}  // namespace brivo::testing
