// SPDX-License-Identifier: MIT
// The one way tests drive the real dialogs: every modal dialog opens through the dialog
// runner, which records its template id and answers it with what the test queued for the
// next dialog of that template (fill its controls by id, then accept or not), else with the
// fallback runner (Cancel unless a test sets another). Nothing waits and nothing is exec()'d.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/apptest.h"
#include "app/dialogs/dialogframe.h"
#include "app/dialogs/tagboxes.h"
#include "app/mainlist.h"
#include "app/qt/dialogrunner.h"
#include "core/base/calendar.h"
#include "core/model/session.h"
#include "support/logbuilder.h"

namespace brivo::testing {

// The controls of an opened dialog, by id.
inline QWidget* Item(QDialog& d, int id) { return DialogItem(&d, id); }
template <class W>
W* ItemAs(QDialog& d, int id) {
  return DialogItemAs<W>(&d, id);
}
inline void Check(QDialog& d, int id, bool on) { ItemAs<QAbstractButton>(d, id)->setChecked(on); }
inline bool Checked(QDialog& d, int id) { return ItemAs<QAbstractButton>(d, id)->isChecked(); }
inline void Click(QDialog& d, int id) { ItemAs<QPushButton>(d, id)->click(); }
inline void Type(QDialog& d, int id, const QString& text) { SetItemText(&d, id, text); }
inline QString Text(QDialog& d, int id) { return ItemText(&d, id); }
inline void SetDate(QDialog& d, int id, int y, int m, int day) {
  ItemAs<QDateEdit>(d, id)->setDate(QDate(y, m, day));
}
inline QDate Date(QDialog& d, int id) { return ItemAs<QDateEdit>(d, id)->date(); }
inline QStringList Items(QListWidget* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->item(i)->text();
  return out;
}
inline QStringList Items(QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

// The runner of the dialog tests and of the window tests; a fixture installs it in SetUp
// and removes it in TearDown.
class DialogDriver {
 protected:
  // What a test does with one opened dialog; true presses OK, false Cancel. A dialog the
  // script already closed (Return, Escape, a button) stays as it closed.
  using Script = std::function<bool(QDialog&)>;

  void InstallDialogRunner() {
    dialogs.clear();
    scripts_.clear();
    otherwise_ = [](QDialog& d, int) {
      d.reject();
      return static_cast<int>(QDialog::Rejected);
    };
    dialogRunner() = [this](QDialog& d, int templateId) {
      dialogs.push_back(templateId);
      auto& queue = scripts_[templateId];
      if (queue.empty()) {
        const DialogRunner runner = otherwise_;  // it may set another
        return runner(d, templateId);
      }
      Script script = std::move(queue.front());
      queue.pop_front();
      if (script(d)) {
        d.accept();
      } else {
        d.reject();
      }
      return d.result();
    };
  }
  void RemoveDialogRunner() { dialogRunner() = nullptr; }

  // The next dialog of this template runs script.
  void OnDialog(int templateId, Script script) { scripts_[templateId].push_back(std::move(script)); }
  // Every dialog with no script queued for its template is answered by runner from now on.
  void OnDialog(DialogRunner runner) { otherwise_ = std::move(runner); }

  std::vector<int> dialogs;  // template ids in the order the dialogs opened

 private:
  std::map<int, std::deque<Script>> scripts_;
  DialogRunner otherwise_;
};

// A window of the dialogs' own default size whose main list has the room `area`: the owner
// that a dialog lying over the list takes its place from.
class ListOwner : public QWidget {
 public:
  explicit ListOwner(const ListArea& area) {
    resize(480, 640);
    (new MainList(this))->area = area;
  }
};

class DialogTest : public AppTest, protected DialogDriver {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    InstallDialogRunner();
  }

  void TearDown() override {
    RemoveDialogRunner();
    AppTest::TearDown();
  }

  // Entries and tags, as the log reader leaves them.
  int Tag(const std::string& name) { return s.FindOrAddTag(name); }
  void AddEntry(int date, const std::string& subject, int number = 0, std::vector<int> tags = {},
                int time = kNoTime) {
    s.AppendEntry(MakeEntry(date, subject, number, std::move(tags), time));
  }
};

}  // namespace brivo::testing
