// SPDX-License-Identifier: MIT
// The Qt stand-ins: message boxes as asked, the clock; the menus as they work on the window.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/apptest.h"
#include "app/dialogs/dialogframe.h"
#include "app/listmodel.h"
#include "app/mainwindow.h"
#include "app/qt/hooks.h"
#include "app/qt/services.h"
#include "app/strings.h"
#include "app/templates.h"
#include "app/uitest.h"

namespace brivo::testing {
namespace {

// Checks the Qt side of the program's hooks, then runs the whole menu on a live window. The
// message box, clock and string tests call one function each and compare what it returns or sets
// up. The menu test takes most of the file: its fixture swaps file prompts and dialogs for
// recorders, triggers one action at a time, compares the window before and after, and turns the
// difference into a line of text. Those lines are matched in menu order against a fixed list, so
// each item starts from the state the earlier ones left.
TEST(MessageBoxTest, AsksWithTheRequestedCaptionButtonsIconAndDefault) {
  QMessageBox box;
  // The last field picks the default button counting from zero, so 1 with OkCancel is Cancel and 0
  // with Ok alone is Ok.
  SetUpMessageBox(box, {"Delete the data.", "Warning", MsgButtons::OkCancel, MsgIcon::Warning, 1});
  EXPECT_EQ(box.windowTitle(), "Warning");
  EXPECT_EQ(box.text(), "Delete the data.");
  EXPECT_EQ(box.icon(), QMessageBox::Warning);
  ASSERT_EQ(box.buttons().size(), 2);
  EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Cancel));
  // Esc or closing the box has to answer Cancel, so a delete question that is dismissed deletes
  // nothing.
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
  // The two clocks are read one after the other; if midnight falls between them the dates differ
  // and the comparison means nothing.
  if (t.day != today.day()) GTEST_SKIP() << "midnight passed";
  EXPECT_EQ(t.year, today.year());
  EXPECT_EQ(t.month, today.month());
  // Qt numbers Monday 1 to Sunday 7, while SystemTime has Sunday as 0: 7 % 7 gives 0 and the other
  // days stay as they are.
  EXPECT_EQ(t.dayOfWeek, today.dayOfWeek() % 7);
}

// The bar and its File menu on a real window: each item's text, key, and what triggering it
// does, seen from outside (the dialog it opens, the message or file prompt it shows, the
// window it opens, the status, the view), walked in menu order on one log.
class MenuTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The real clipboard is read here, so that Paste in the walk gets the line that Copy put there
    // just before it.
    services.clipboardText = [] {
      return std::optional<std::string>(QApplication::clipboard()->text().toStdString());
    };
    // Returning false answers as a cancelled prompt: the command is seen to ask for a file, but no
    // log is opened or saved.
    services.fileDialog = [this](FileNameRecord&, bool save) {
      effects_.push_back(save ? "save prompt" : "open prompt");
      return false;
    };
    // Runs for each dialog a command opens. It notes the title and template, then rejects, so the
    // dialog changes no entry and the walk goes on without a user.
    OnDialog([this](QDialog& d, int templateId) {
      effects_.push_back("dialog " + d.windowTitle().toStdString() + " (" + TemplateName(templateId) + ")");
      // The bar's buttons, read from the string table.
      QStringList bar;
      // Buttons inside the client area belong to the dialog's own template; those left over are
      // the bar's. The cast holds only while every dialog opened here is a DialogFrame.
      for (auto* button : d.findChildren<QPushButton*>())
        if (!static_cast<DialogFrame&>(d).Client()->isAncestorOf(button)) bar << button->text();
      EXPECT_EQ(bar, (QStringList{"OK", "Cancel"})) << d.windowTitle().toStdString();
      d.reject();
      return static_cast<int>(QDialog::Rejected);
    });
  }

  // An id without a name here shows as its number, so an unexpected dialog can still be told from
  // the failure text.
  static std::string TemplateName(int id) {
    switch (id) {
      case kTemplateEntry: return "entry";
      case kTemplateFilter: return "filter";
      case kTemplateOptions: return "options";
      case kTemplateTagIns: return "tag insertion";
      case kTemplateTagList: return "every tag";
      case kTemplateEntryTags: return "the entry's tags";
      default: return std::to_string(id);
    }
  }

  // Names the visible windows below the main one. Menus are windows to Qt too, and are left out so
  // that an open popup doesn't count as an effect.
  QStringList OpenWindows() {
    QStringList open;
    for (QWidget* w : Window().findChildren<QWidget*>())
      if (w->isWindow() && w->isVisible() && !qobject_cast<QMenu*>(w)) open << w->objectName();
    return open;
  }

  // Runs what and says what it did.
  std::string Effect(const std::function<void()>& what) {
    // What the last item left is cleared and the state noted before the action runs, since the
    // text is built from differences alone. An action that changes nothing gives an empty string.
    effects_.clear();
    messages.shown.clear();
    const std::string status = Status();
    const std::string headers = Headers();
    const int rows = Model().rowCount();
    const QStringList windows = OpenWindows();
    what();
    // Work the action has queued must be done before the state is compared, or it would be put
    // down to the next item.
    QApplication::processEvents();
    for (const MessageRequest& m : messages.shown)
      effects_.push_back("message " + m.caption + ": " + m.text.substr(0, m.text.find('\n')));
    // A window is new when its object name wasn't open before. It is closed at once, so that a
    // second item opening the same one, as both chart items do, reports it again.
    for (QWidget* w : Window().findChildren<QWidget*>())
      if (w->isWindow() && w->isVisible() && !windows.contains(w->objectName()) && !qobject_cast<QMenu*>(w)) {
        effects_.push_back("window " + w->objectName().toStdString());
        w->close();
      }
    if (!Window().isVisible()) effects_.push_back("window closed");
    if (Headers() != headers) effects_.push_back("view " + Headers());
    if (Model().rowCount() != rows)
      effects_.push_back("rows " + std::to_string(rows) + " to " + std::to_string(Model().rowCount()));
    // The order of these checks is the order in the expected lines: prompts and dialogs as they
    // came, then messages, windows, view, rows and status.
    if (Status() != status) effects_.push_back("status " + Status());
    std::string said;
    for (const std::string& e : effects_) said += (said.empty() ? "" : "; ") + e;
    return said;
  }

  // One line an item: its path of texts as shown, its key, what triggering it did.
  void Walk(QMenu& menu, const std::string& path, std::vector<std::string>& lines) {
    // Goes depth first: a submenu gives a line ending in " >", then its items with that path in
    // front, as in "&Edit > &Copy".
    for (QAction* a : menu.actions()) {
      if (a->isSeparator()) continue;
      const std::string text = path + a->text().toStdString();
      if (a->menu()) {
        lines.push_back(text + " >");
        Walk(*a->menu(), text + " > ", lines);
        continue;
      }
      std::string line =
          text + " | " + a->shortcut().toString(QKeySequence::PortableText).toStdString() + " | ";
      // Disabled items are triggered as well: one that did something all the same would show its
      // effect after "grayed" and fail the match.
      const std::string effect = Effect([a] { a->trigger(); });
      line += a->isEnabled() ? effect : "grayed" + (effect.empty() ? "" : " " + effect);
      // Read after the trigger, so this is the state the click led to: WidthFix shows as checked
      // because it was just switched on.
      if (a->isCheckable()) line += a->isChecked() ? " (checked)" : " (unchecked)";
      lines.push_back(line);
      // Exit closes the window, and nothing after it could be compared.
      if (!Window().isVisible()) return;
      // Puts the focus back on the second row, as an item may have moved it or changed the view,
      // and the entry commands act on the focused row.
      Focus(1);
    }
  }

 private:
  std::vector<std::string> effects_;
};

TEST_F(MenuTest, EveryItemOfTheBarAndItsMenuRunsItsCommand) {
  StartWith({"2024-06-01\tA\t4\tx", "2024-06-05\tB\t5\tx\ty", "2024-06-09\tC\t6\ty"});
  auto* bar = Window().findChild<QToolBar*>(QStringLiteral("menuBar101"));
  ASSERT_NE(bar, nullptr);
  QToolButton* view = nullptr;
  std::vector<std::string> shown;
  // A toolbar has an extension button of its own, hidden while everything fits, so only visible
  // buttons are compared.
  for (QToolButton* b : bar->findChildren<QToolButton*>()) {
    if (!b->isVisible()) continue;
    shown.push_back(b->text().toStdString());
    if (b->text() == "&View") view = b;
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"&View", "&File"}));
  ASSERT_NE(view, nullptr);
  Focus(1);
  // View opens the entry under the focus, which is why a row is focused first.
  EXPECT_EQ(Effect([view] { view->click(); }), "dialog View (entry)");

  auto* file = Window().findChild<QToolButton*>(QStringLiteral("fileButton"));
  ASSERT_NE(file, nullptr);
  ASSERT_NE(file->menu(), nullptr);
  EXPECT_EQ(file->popupMode(), QToolButton::InstantPopup);
  std::vector<std::string> lines;
  Focus(1);  // B, tags x and y
  Walk(*file->menu(), "", lines);
  // The row count is one more than the entries or tags, for the end row: three entries make 4
  // rows, the tags x and y make 3. Items build on each other: Del leaves two entries (4 to 3),
  // Copy takes one of them, and Paste adds it as a third (3 to 4). Moving an item in the menu can
  // therefore change the lines after it.
  const std::vector<std::string> want = {
      "Undo | Ctrl+Z | grayed",
      "Redo | Ctrl+Shift+Z | grayed",
      "&TagList | Ctrl+L | dialog Tags (every tag)",
      "T&agIns |  | dialog Tag insertion (tag insertion)",
      "&Filter | Ctrl+F | dialog Filter (filter)",
      "&Next | Ctrl+T | view Date|Ival|Tag:2|Total; rows 4 to 3",
      "&Chart | Ctrl+H | window historyWindow",
      "&Home | Alt+Home | view Date|Ival|Subj:3|Num; rows 3 to 4",
      "&Edit >",
      "&Edit > Undo | Ctrl+Z | grayed",
      "&Edit > Redo | Ctrl+Shift+Z | grayed",
      "&Edit > &Dupli | Ctrl+D | dialog Duplicate (entry)",
      "&Edit > &Edit | Ctrl+E | dialog Edit (entry)",
      "&Edit > &Add | Ins | dialog Add (entry)",
      "&Edit > De&l | Del | message Warning: Delete 'B' of 06/05?; view Date|Ival|Subj:2|Num; rows 4 to 3",
      "&Edit > &Copy | Ctrl+C | status Copied as a log line: Ctrl+V pastes it.",
      "&Edit > &Paste | Ctrl+V | view Date|Ival|Subj:3|Num; rows 3 to 4",
      "&Edit > &Out |  | status Out: takes rows out of a view (Filter, a tag), not of all entries.",
      "&Edit > &Tag |  | dialog Tags (the entry's tags)",
      "&Edit > C&hart | Ctrl+H | window historyWindow",
      "E&xt >",
      "E&xt > &Option | Ctrl+, | dialog Options (options)",
      "E&xt > &WidthFix |  | status WidthFix: the columns keep their widths. (checked)",
      "E&xt > W&idthSave |  | status Column widths saved.",
      "E&xt > &Reverse | Ctrl+R | status Reverse: works in a view of some entries (Filter, a tag).",
      "E&xt > &SaveAs | Ctrl+Shift+S | save prompt",
      "E&xt > ver." BRIVO_VERSION " |  | grayed",
      "&Open | Ctrl+O | open prompt",
      "Open &Recent >",
      "Open &Recent > No other log yet |  | grayed",
      "He&lp | F1 | window helpWindow",
      "A&bout |  | message About Brivo: Brivo " BRIVO_VERSION,
      "Ex&it | Ctrl+Q | window closed",
  };
  // Runs to the longer of the two lists, so a missing or an extra item is reported with its number
  // instead of being passed over.
  for (std::size_t i = 0; i < std::max(lines.size(), want.size()); ++i)
    EXPECT_EQ(i < lines.size() ? lines[i] : "(none)", i < want.size() ? want[i] : "(none)") << "item " << i;
}

// The strings no menu or dialog shows as they are: the delete question without an entry,
// the default names of the days, and an id the table lacks.
TEST(ResourcesTest, StringsNoWindowShowsWhole) {
  EXPECT_EQ(LoadString(kStrDeleteData), "Delete the data.");
  // Seven names of three letters without separators, Sunday first: the name of day n starts at 3 *
  // n, so Wednesday (3) is at 9.
  EXPECT_EQ(LoadString(kStrWeekdays), "SunMonTueWedThuFriSat");
  // An unknown id gives an empty string, not an error.
  EXPECT_EQ(LoadString(1), "");
}

}  // namespace
}  // namespace brivo::testing
