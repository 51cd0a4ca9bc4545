// Drives the real dialogs through the dialog runner: a test queues, per template, what to
// do with the next dialog of that template (fill its controls by id, then accept or not).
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

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/dialogs/dialogframe.h"
#include "core/calendar.h"
#include "core/session.h"
#include "app/qt/dialogrunner.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo::testing {

class DialogTest : public CoreTest {
 protected:
  // What a test does with one opened dialog; true presses OK, false Cancel.
  using Script = std::function<bool(QDialog&)>;

  void SetUp() override {
    CoreTest::SetUp();
    dialogRunner() = [this](QDialog& d, int templateId) {
      opened.push_back(templateId);
      auto& queue = scripts[templateId];
      if (queue.empty()) {
        d.reject();
        return static_cast<int>(QDialog::Rejected);
      }
      Script script = std::move(queue.front());
      queue.pop_front();
      const bool ok = script(d);
      // A dialog the script already closed ignores this.
      if (ok) {
        d.accept();
      } else {
        d.reject();
      }
      return d.result();
    };
  }

  void TearDown() override {
    dialogRunner() = nullptr;
    CoreTest::TearDown();
  }

  void OnDialog(int templateId, Script script) { scripts[templateId].push_back(std::move(script)); }

  // Entries and tags, as the log reader leaves them.
  int Tag(const std::string& name) { return s.FindOrAddTag(name); }
  void AddEntry(int date, const std::string& subject, int number = 0, std::vector<int> tags = {},
                int time = kNoTime) {
    s.AppendEntry(MakeEntry(date, subject, number, std::move(tags), time));
  }

  static QWidget* Item(QDialog& d, int id) { return DialogItem(&d, id); }
  template <class W>
  static W* ItemAs(QDialog& d, int id) {
    return DialogItemAs<W>(&d, id);
  }
  static void Check(QDialog& d, int id, bool on) { ItemAs<QAbstractButton>(d, id)->setChecked(on); }
  static bool Checked(QDialog& d, int id) { return ItemAs<QAbstractButton>(d, id)->isChecked(); }
  static void Click(QDialog& d, int id) { ItemAs<QPushButton>(d, id)->click(); }
  static void Type(QDialog& d, int id, const QString& text) { SetItemText(&d, id, text); }
  static QString Text(QDialog& d, int id) { return ItemText(&d, id); }
  static void SetDate(QDialog& d, int id, int y, int m, int day) { ItemAs<QDateEdit>(d, id)->setDate(QDate(y, m, day)); }
  static QDate Date(QDialog& d, int id) { return ItemAs<QDateEdit>(d, id)->date(); }
  static QStringList Items(QListWidget* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->item(i)->text();
    return out;
  }
  static QStringList Items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  }

  std::map<int, std::deque<Script>> scripts;
  std::vector<int> opened;  // template ids in the order the dialogs opened
};

}  // namespace brivo::testing
