// SPDX-License-Identifier: MIT
#include "app/dialogs/entryeditor.h"

#include <QComboBox>
#include <QDate>
#include <QListWidget>
#include <QPlainTextEdit>

#include <algorithm>
#include <optional>
#include <string>

#include "app/dialogs/dialogframe.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/tagboxes.h"
#include "core/base/calendar.h"
#include "core/base/text.h"
#include "core/log/logwriter.h"
#include "core/model/entries.h"
#include "core/model/session.h"

namespace brivo {

namespace {

struct Editor {
  const Session& s;
  const EntryDraft* shown = nullptr;  // what Edit, Dupli and the read-only views show; Add none
  bool readOnly = false;
  int keptDate = 0;  // DateKey last put into the date picker
};

QListWidget* TagList(const DialogFrame& d) { return DialogItemAs<QListWidget>(&d, kEditTagList); }
QComboBox* TagCombo(const DialogFrame& d) { return DialogItemAs<QComboBox>(&d, kEditTagCombo); }

void EditorInit(DialogFrame& d, Editor& e) {
  // The subject gets equal left and right margins; the tag list ends where it ends.
  QWidget* subject = DialogItem(&d, kEditSubject);
  WidenToMargin(subject);
  QWidget* list = DialogItem(&d, kEditTagList);
  const QRect g = list->geometry();
  list->setGeometry(g.x(), g.y(), std::max(0, subject->geometry().right() + 1 - g.x()), g.height());

  EnableItem(&d, kEditTime, false);
  if (e.s.options.EditMinus) SetChecked(&d, kEditMinusBox, true);
  SetItemText(&d, kEditNumber, QStringLiteral("0"));
  AddTagNames(TagCombo(d), e.s);
  if (!e.shown) return;  // Add

  const EntryDraft& shown = *e.shown;
  SetItemText(&d, kEditSubject, FromUtf8(shown.subject));
  for (const std::string& name : shown.tags) AddTagName(TagList(d), name);

  const SystemTime now = DialogLocalTime(e.s.platform);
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
bool InsertTypedTag(DialogFrame& d) {
  QListWidget* list = TagList(d);
  QComboBox* combo = TagCombo(d);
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

void InsertTag(DialogFrame& d, const Editor& e) {
  if (InsertTypedTag(d)) return;
  // No name typed: pick one of the known tags.
  QListWidget* list = TagList(d);
  const std::optional<TagChoice> picked = TagListDialog(&d, e.s);
  if (picked && picked->tag >= 1 && picked->tag < static_cast<int>(e.s.TagNames.size()))
    AddTagName(list, e.s.TagNames[picked->tag]);
}

void MoveTag(DialogFrame& d, int by) {
  QListWidget* list = TagList(d);
  const int s = ListSelection(list);
  if (s < 0) return;
  const int to = s + by;
  if (to < 0 || to >= list->count()) return;
  QListWidgetItem* item = list->takeItem(s);
  list->insertItem(to, item);
  list->setCurrentRow(to);
}

EntryDraft ReadDraft(const DialogFrame& d, const Editor& e) {
  EntryDraft n;
  n.date = PickerDateKey(&d, kEditDate);
  n.time = IsChecked(&d, kEditHasTime) ? PickerMinutes(&d, kEditTime) : kNoTime;
  // A subject shown and left alone keeps its bytes, even those the screen cannot show.
  const QString subject = ItemText(&d, kEditSubject);
  n.subject = e.shown && subject == FromUtf8(e.shown->subject) ? e.shown->subject : ToUtf8(subject);
  const std::int64_t magnitude = ReadNumber(ToUtf8(ItemText(&d, kEditNumber))).value;
  n.number = IsChecked(&d, kEditMinusBox) ? -magnitude : magnitude;
  const QListWidget* list = TagList(d);
  for (int row = 0; row < list->count(); ++row) n.tags.push_back(StoredName(list, row));
  return n;
}

bool EditorCommand(DialogFrame& d, const Editor& e, int id) {
  switch (id) {
    case kEditHasTime: EnableItem(&d, kEditTime, IsChecked(&d, kEditHasTime)); return true;
    case kEditIns: InsertTag(d, e); return true;
    case kEditDel: {
      QListWidget* list = TagList(d);
      const int s = ListSelection(list);
      if (s >= 0) {
        delete list->takeItem(s);
        list->clearSelection();
      }
      return true;
    }
    case kEditUp: MoveTag(d, -1); return true;
    case kEditDn: MoveTag(d, 1); return true;
    default: return false;
  }
}

std::optional<EntryDraft> ReadAnswer(DialogFrame& d, const Editor& e) {
  if (e.readOnly) return std::nullopt;
  InsertTypedTag(d);  // a name typed but not yet inserted is meant too
  return ReadDraft(d, e);
}

// A read-only date springs back to the one shown.
void EditorDateChange(DialogFrame& d, const Editor& e, int id) {
  if (e.readOnly && id == kEditDate) SetPickerDate(&d, kEditDate, e.keptDate);
}

std::optional<EntryDraft> RunEditor(QWidget* owner, const Session& s, const EntryDraft* shown, bool readOnly,
                                    const char* title, const std::string& note = {}) {
  Editor e{s, shown, readOnly, 0};
  return RunProcedure<EntryDraft>(
      owner, kTemplateEntry, title, s.platform,
      {.init =
           [&e, &note](DialogFrame& d) {
             d.SetNote(QString::fromStdString(note));
             EditorInit(d, e);
           },
       .command = [&e](DialogFrame& d, int id) { return EditorCommand(d, e, id); },
       .dateChange = [&e](DialogFrame& d, int id) { EditorDateChange(d, e, id); },
       .answer = [&e](DialogFrame& d) { return ReadAnswer(d, e); }});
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
