// SPDX-License-Identifier: MIT
// Every dialog as it opens: each control shows its whole text, lies inside the dialog, and
// keeps clear of its neighbours. CTest runs this suite a second time at 2x scale.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QStyle>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/dialog_fixture.h"
#include "app/dialogs/dialogs.h"
#include "app/mainlist.h"

namespace brivo::testing {
namespace {

// Free pixels kept between two controls on a line, and between two lines; fewer reads as
// one control running into the next.
constexpr int kGap = 2;
constexpr int kLineGap = 1;

// Room the text of a line edit needs: its size hint holds room for 17 'x' besides the frame.
int LineEditWanted(const QLineEdit* e) {
  const QFontMetrics fm(e->font());
  return e->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x')) +
         fm.horizontalAdvance(e->text()) + fm.horizontalAdvance(QLatin1Char(' '));
}

// The size a control needs to show its text whole; an empty size for controls without one.
QSize Wanted(QWidget* w) {
  const QFontMetrics fm(w->font());
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    // A push button's hint has a minimum width of the style's; only its text matters here.
    const int margin = 2 * w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
    return QSize(fm.horizontalAdvance(button->text()) + margin, fm.height());
  }
  if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w))
    return QSize(w->sizeHint().width(), fm.height());
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return QSize(LineEditWanted(edit), fm.height());
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    const QLineEdit* edit = combo->lineEdit();
    return QSize(w->width() - edit->width() + LineEditWanted(edit), fm.height());
  }
  return {};
}

std::string Describe(const QWidget* w) {
  const QRect g = w->geometry();
  char text[160];
  std::snprintf(text, sizeof text, "%s %d at %d,%d %dx%d", w->metaObject()->className(),
                w->property("dialogId").toInt(), g.x(), g.y(), g.width(), g.height());
  return text;
}

void ExpectTidy(QDialog& d, const char* name) {
  d.show();
  QApplication::processEvents();
  const QWidget* client = static_cast<DialogFrame&>(d).Client();
  QList<QWidget*> controls;
  for (QWidget* w : client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w->isVisible()) controls << w;
  ASSERT_FALSE(controls.empty()) << name;
  // CTest's second run sets the scale; it must have taken.
  if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
    EXPECT_EQ(d.devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()) << name;
  }
  for (QWidget* w : controls) {
    if (std::getenv("BRIVO_LAYOUT_DUMP"))
      std::printf("%s: %s wants %dx%d\n", name, Describe(w).c_str(), Wanted(w).width(), Wanted(w).height());
    // A text is made to fit by room, not by a smaller font.
    EXPECT_EQ(w->font(), d.font()) << name << ": " << Describe(w);
    const QSize wanted = Wanted(w);
    if (wanted.isEmpty()) continue;  // a list: it scrolls
    EXPECT_LE(wanted.width(), w->width()) << name << ": " << Describe(w);
    EXPECT_LE(wanted.height(), w->height()) << name << ": " << Describe(w);
    EXPECT_TRUE(client->rect().contains(w->geometry())) << name << ": " << Describe(w);
  }
  for (int i = 0; i < controls.size(); ++i)
    for (int j = i + 1; j < controls.size(); ++j) {
      const QRect a = controls[i]->geometry().adjusted(-kGap, -kLineGap, kGap, kLineGap);
      EXPECT_FALSE(a.intersects(controls[j]->geometry()))
          << name << ": " << Describe(controls[i]) << " and " << Describe(controls[j]);
    }
}

class DialogLayout : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    const int car = Tag("Car"), health = Tag("Health");
    AddEntry(20241222, "Dentist", -2147483647, {health, car}, 23 * 60 + 59);
  }
  // Opens one dialog with open and checks it as it shows.
  void Check(int templateId, const char* name, const std::function<void()>& open) {
    OnDialog(templateId, [name](QDialog& d) {
      ExpectTidy(d, name);
      return false;
    });
    open();
  }
  ListOwner owner{{.ListWidth = 480, .ListHeight = 600}};  // the tag lists lie over its list
};

TEST_F(DialogLayout, EveryControlShowsItsTextAndKeepsClearOfTheOthers) {
  Check(kTemplateEntry, "add", [&] { EntryDialog(nullptr, s); });
  Check(kTemplateEntry, "edit", [&] { EntryDialog(nullptr, s, s.EntryList.Get(0)); });
  Check(kTemplateFilter, "filter", [&] { FilterDialog(nullptr, s); });
  Check(kTemplateOptions, "options", [&] { OptionDialog(services, nullptr, s.options); });
  Check(kTemplateTagIns, "tag insertion", [&] { TagInsDialog(nullptr, s); });
  Check(kTemplateTagList, "tags", [&] { TagListDialog(&owner, s); });
  Check(kTemplateEntryTags, "entry tags", [&] { TagListDialog(&owner, s, s.EntryList.Get(0)); });
}

}  // namespace
}  // namespace brivo::testing
