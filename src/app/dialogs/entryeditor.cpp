// SPDX-License-Identifier: MIT
#include "app/dialogs/entryeditor.h"

#include <QComboBox>
#include <QDate>
#include <QListWidget>
#include <QPlainTextEdit>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "app/dialogs/dialogframe.h"
#include "app/dialogs/dialogs.h"
#include "app/qt/services.h"
#include "core/base/calendar.h"
#include "core/base/text.h"
#include "core/log/logwriter.h"
#include "core/model/entries.h"
#include "core/model/session.h"

namespace brivo {

namespace {

struct Editor {
  DialogFrame& d;
  const Session& s;
  const EntryDraft* shown = nullptr;  // what Edit, Dupli and the read-only views show; Add none
  bool readOnly = false;
  int keptDate = 0;  // DateKey last put into the date picker
  std::optional<EntryDraft> stored;
};

QListWidget* TagList(const Editor& e) { return DialogItemAs<QListWidget>(&e.d, kEditTagList); }
QComboBox* TagCombo(const Editor& e) { return DialogItemAs<QComboBox>(&e.d, kEditTagCombo); }

void EditorInit(Editor& e) {
  DialogFrame& d = e.d;
  // The subject gets equal left and right margins; the tag list ends where it ends.
  QWidget* subject = DialogItem(&d, kEditSubject);
  WidenToMargin(subject);
  QWidget* list = DialogItem(&d, kEditTagList);
  const QRect g = list->geometry();
  list->setGeometry(g.x(), g.y(), std::max(0, subject->geometry().right() + 1 - g.x()), g.height());

  EnableItem(&d, kEditTime, false);
  if (e.s.options.EditMinus) SetChecked(&d, kEditMinusBox, true);
  SetItemText(&d, kEditNumber, QStringLiteral("0"));
  AddTagNames(TagCombo(e), e.s);
  if (!e.shown) return;  // Add

  const EntryDraft& shown = *e.shown;
  SetItemText(&d, kEditSubject, FromUtf8(shown.subject));
  for (const std::string& name : shown.tags) AddTagName(TagList(e), name);

  const SystemTime now = LocalTime();
  e.keptDate = MakeDateKey(now.year, now.month, now.day);
  if (shown.date > 0) {
    e.keptDate = shown.date;
    SetPickerDate(&d, kEditDate, shown.date);
  }
  if (shown.time >= 0 && shown.time < kMinutesPerDay) {
    SetChecked(&d, kEditHasTime, true);
    EnableItem(&d, kEditTime, true);
    SetPickerTime(&d, kEditTime, shown.time / 60, shown.time % 60);
  }
  SetChecked(&d, kEditMinusBox, shown.number <= 0);
  SetItemText(&d, kEditNumber, QString::number(shown.number < 0 ? -shown.number : shown.number));

  if (e.readOnly) {
    if (auto* edit = DialogItemAs<QPlainTextEdit>(&d, kEditSubject)) edit->setReadOnly(true);
    for (const int id : {kEditTagCombo, kEditIns, kEditDel, kEditUp, kEditDn, kEditHasTime, kEditMinusBox,
                         kEditNumber, kEditTime, kEditTagList})
      EnableItem(&d, id, false);
  }
}

// Adds the name typed into the tag box to the tag list, unless the list has it. Returns
// false when no name is typed.
bool InsertTypedTag(Editor& e) {
  QListWidget* list = TagList(e);
  QComboBox* combo = TagCombo(e);
  const QString text = combo->currentText();
  if (text.isEmpty()) return false;
  if (FindStringExact(list, text) >= 0) return true;
  const std::string stored = StoredName(combo, text);
  if (FromUtf8(stored) == text) {
    AddTagName(list, stored);
  } else {
    AddString(list, text);
  }
  if (FindStringExact(combo, text) < 0) AddString(combo, text);
  return true;
}

void InsertTag(Editor& e) {
  if (InsertTypedTag(e)) return;
  // No name typed: pick one of the known tags.
  QListWidget* list = TagList(e);
  const std::optional<TagChoice> picked = TagListDialog(&e.d, e.s);
  if (picked && picked->tag >= 1 && picked->tag < static_cast<int>(e.s.TagNames.size()))
    AddTagName(list, e.s.TagNames[picked->tag]);
}

void MoveTag(Editor& e, int by) {
  QListWidget* list = TagList(e);
  const int s = ListSelection(list);
  if (s < 0) return;
  const int to = s + by;
  if (to < 0 || to >= list->count()) return;
  QListWidgetItem* item = list->takeItem(s);
  list->insertItem(to, item);
  list->setCurrentRow(to);
}

EntryDraft ReadDraft(const Editor& e) {
  const DialogFrame& d = e.d;
  EntryDraft n;
  n.date = PickerDateKey(&d, kEditDate);
  n.time = IsChecked(&d, kEditHasTime) ? PickerMinutes(&d, kEditTime) : kNoTime;
  // A subject shown and left alone keeps its bytes, even those the screen cannot show.
  const QString subject = ItemText(&d, kEditSubject);
  n.subject = e.shown && subject == FromUtf8(e.shown->subject) ? e.shown->subject : ToUtf8(subject);
  const std::int64_t magnitude = ReadNumber(ToUtf8(ItemText(&d, kEditNumber))).value;
  n.number = IsChecked(&d, kEditMinusBox) ? -magnitude : magnitude;
  const QListWidget* list = TagList(e);
  for (int row = 0; row < list->count(); ++row) n.tags.push_back(StoredName(list, row));
  return n;
}

void EditorCommand(Editor& e, int id) {
  DialogFrame& d = e.d;
  switch (id) {
    case kEditHasTime: EnableItem(&d, kEditTime, IsChecked(&d, kEditHasTime)); break;
    case kEditIns: InsertTag(e); break;
    case kEditDel: {
      QListWidget* list = TagList(e);
      const int s = ListSelection(list);
      if (s >= 0) {
        delete list->takeItem(s);
        list->clearSelection();
      }
      break;
    }
    case kEditUp: MoveTag(e, -1); break;
    case kEditDn: MoveTag(e, 1); break;
    default:
      d.OkOrCancel(id, [&] {
        if (e.readOnly) return;
        InsertTypedTag(e);  // a name typed but not yet inserted is meant too
        e.stored = ReadDraft(e);
      });
      break;
  }
}

// A read-only date springs back to the one shown.
void EditorDateChange(Editor& e, int id) {
  if (e.readOnly && id == kEditDate) SetPickerDate(&e.d, kEditDate, e.keptDate);
}

std::optional<EntryDraft> RunEditor(QWidget* owner, const Session& s, const EntryDraft* shown, bool readOnly,
                                    const char* title, const std::string& note = {}) {
  DialogFrame d(owner, kTemplateEntry);
  d.setWindowTitle(QString::fromUtf8(title));
  d.SetNote(QString::fromStdString(note));
  Editor e{d, s, shown, readOnly, 0, std::nullopt};
  d.onInit = [&e] { EditorInit(e); };
  d.onCommand = [&e](int id) { EditorCommand(e, id); };
  d.onDateChange = [&e](int id) { EditorDateChange(e, id); };
  d.Run();
  return std::move(e.stored);
}

}  // namespace

std::optional<EntryDraft> EntryDialog(QWidget* owner, const Session& s) {
  return RunEditor(owner, s, nullptr, false, "Add");
}

std::optional<EntryDraft> EntryDialog(QWidget* owner, const Session& s, const Entry& entry, EditorKind kind) {
  const EntryDraft shown = DraftOf(s, entry);
  // An edit writes the entry in Brivo's form over a line kept as it was read: said first.
  return RunEditor(owner, s, &shown, false, kind == EditorKind::Duplicate ? "Duplicate" : "Edit",
                   kind == EditorKind::Duplicate ? std::string() : KeptLineNote(s, entry));
}

void ViewEntryDialog(QWidget* owner, const Session& s, const Entry& entry) {
  const EntryDraft shown = DraftOf(s, entry);
  RunEditor(owner, s, &shown, true, "View");
}

void ViewEntryDialog(QWidget* owner, const Session& s, const RowSummary& row) {
  // No time of day and no tags; the subject shows a number.
  EntryDraft shown;
  shown.date = row.date;
  shown.subject = std::to_string(row.subjectValue);
  shown.number = row.number;
  RunEditor(owner, s, &shown, true, "View");
}

}  // namespace brivo
