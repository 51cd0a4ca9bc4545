#include "app/dialogs/entryeditor.h"

#include <QComboBox>
#include <QDate>
#include <QListWidget>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "app/dialogs/dialogframe.h"
#include "app/dialogs/dialogs.h"
#include "core/calendar.h"
#include "app/shellstate.h"
#include "core/session.h"
#include "core/services.h"
#include "core/settings.h"

#include "app/shell.h"
#include "core/session.h"

namespace brivo {

namespace {

constexpr int kTagPickerTemplate = 112;

struct Editor {
  DialogFrame& d;
  int EditorMode = 0;
  int keptDate = 0;             // DateKey last put into the date picker
  std::string shownSubject;     // the subject as stored, when it came from an entry
  bool subjectFromEntry = false;
};

QListWidget* TagList(const Editor& e) { return DialogItemAs<QListWidget>(&e.d, kEditTagList); }
QComboBox* TagCombo(const Editor& e) { return DialogItemAs<QComboBox>(&e.d, kEditTagCombo); }

void ShowEntry(Editor& e, const Entry& entry, int& date, int& time, long long& number) {
  Session& s = *shell.session;
  e.shownSubject = entry.subject;
  e.subjectFromEntry = true;
  SetItemText(&e.d, kEditSubject, FromUtf8(entry.subject));
  for (const int index : entry.tags) {
    if (index < 0 || index >= static_cast<int>(s.TagNames.size())) continue;
    const std::string& name = s.TagNames[index];
    if (!name.empty()) AddTagName(TagList(e), name);
  }
  date = entry.date;
  time = entry.time;
  number = entry.number;
}

// The read-only view of a Next row or of a view's end row (its predicted date).
void ShowSummary(Editor& e, int& date, long long& number) {
  Session& s = *shell.session;
  long long subjectValue = 0;
  if (s.ViewMode >= kViewNext) {
    const NextRow& r = s.NextList[CurrentEntry];
    date = DateKeyOfDayNumber(r.day);
    number = r.numberSum;
    subjectValue = s.options.EditNext ? r.numberSum : r.interval;
  } else {
    date = -DialogMode;
    number = s.ViewCount != 0 ? s.ViewSum / s.ViewCount : 0;
    subjectValue = s.options.EditNext ? s.ViewSum : s.ViewAverage;
  }
  SetItemText(&e.d, kEditSubject, QString::number(subjectValue));
}

void EditorInit(Editor& e) {
  Session& s = *shell.session;
  DialogFrame& d = e.d;
  // The subject gets equal left and right margins; the tag list ends where it ends.
  QWidget* subject = DialogItem(&d, kEditSubject);
  WidenToMargin(subject);
  QWidget* list = DialogItem(&d, kEditTagList);
  const QRect g = list->geometry();
  list->setGeometry(g.x(), g.y(), std::max(0, subject->geometry().right() + 1 - g.x()), g.height());

  EnableItem(&d, kEditTime, false);
  if (s.options.EditMinus) SetChecked(&d, kEditMinusBox, true);
  SetItemText(&d, kEditNumber, QStringLiteral("0"));
  AddTagNames(TagCombo(e), s);

  int date = 0;
  int time = kNoTime;
  long long number = 0;
  if (DialogMode < -1) {
    e.EditorMode = -2;
    ShowSummary(e, date, number);
  } else {
    e.EditorMode = DialogMode;
    if (e.EditorMode == 0) return;
    ShowEntry(e, s.EntryList[CurrentEntry], date, time, number);
  }

  const SystemTime now = LocalTime();
  e.keptDate = MakeDateKey(now.year, now.month, now.day);
  if (date > 0) {
    e.keptDate = date;
    SetPickerDate(&d, kEditDate, date);
  }
  if (time >= 0 && time < 1440) {
    SetChecked(&d, kEditHasTime, true);
    EnableItem(&d, kEditTime, true);
    SetPickerTime(&d, kEditTime, time / 60, time % 60);
  }
  SetChecked(&d, kEditMinusBox, number <= 0);
  SetItemText(&d, kEditNumber, QString::number(number < 0 ? -number : number));

  if (e.EditorMode < 0) {
    if (auto* edit = DialogItemAs<QPlainTextEdit>(&d, kEditSubject)) edit->setReadOnly(true);
    for (const int id : {kEditTagCombo, kEditIns, kEditDel, kEditUp, kEditDn, kEditHasTime, kEditMinusBox,
                         kEditNumber, kEditTime, kEditTagList})
      EnableItem(&d, id, false);
  }
}

void InsertTag(Editor& e) {
  Session& s = *shell.session;
  QListWidget* list = TagList(e);
  QComboBox* combo = TagCombo(e);
  const QString text = combo->currentText();
  if (!text.isEmpty()) {
    if (FindStringExact(list, text) >= 0) return;
    const std::string stored = StoredName(combo, text);
    if (FromUtf8(stored) == text) {
      AddTagName(list, stored);
    } else {
      AddString(list, text);
    }
    if (FindStringExact(combo, text) < 0) AddString(combo, text);
    return;
  }
  // No name typed: pick one of the known tags.
  DialogMode = -1;
  TagListDialog(&e.d, kTagPickerTemplate);
  if (DialogMode >= 1 && DialogMode < static_cast<int>(s.TagNames.size()))
    AddTagName(list, s.TagNames[DialogMode]);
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

void StoreEntry(Editor& e) {
  Session& s = *shell.session;
  DialogFrame& d = e.d;
  if (e.EditorMode < 0) {
    DialogMode = 0;
    return;
  }
  Entry n;
  n.date = PickerDateKey(&d, kEditDate);
  n.time = IsChecked(&d, kEditHasTime) ? PickerMinutes(&d, kEditTime) : kNoTime;
  n.day = DayNumberOfKey(n.date);

  const QString subject = ItemText(&d, kEditSubject);
  n.subject = e.subjectFromEntry && subject == FromUtf8(e.shownSubject) ? FieldText(e.shownSubject)
                                                                        : FieldText(subject);
  const long long magnitude = LeadingValue(ToUtf8(ItemText(&d, kEditNumber)));
  n.number = Saturate(IsChecked(&d, kEditMinusBox) ? -magnitude : magnitude);

  const QListWidget* list = TagList(e);
  for (int row = 0; row < list->count(); ++row) {
    const int index = s.FindOrAddTag(StoredName(list, row));
    if (index != 0 && std::find(n.tags.begin(), n.tags.end(), index) == n.tags.end()) n.tags.push_back(index);
  }
  n.mark = 1;

  if (e.EditorMode == 1) {
    s.EntryList[CurrentEntry] = std::move(n);
  } else {
    s.AppendEntry(std::move(n));
  }
  DialogMode = 1;
}

void EditorCommand(Editor& e, int id) {
  DialogFrame& d = e.d;
  switch (id) {
    case kEditHasTime:
      EnableItem(&d, kEditTime, IsChecked(&d, kEditHasTime));
      break;
    case kEditIns:
      InsertTag(e);
      break;
    case kEditDel: {
      QListWidget* list = TagList(e);
      const int s = ListSelection(list);
      if (s >= 0) {
        delete list->takeItem(s);
        list->clearSelection();
      }
      break;
    }
    case kEditUp:
      MoveTag(e, -1);
      break;
    case kEditDn:
      MoveTag(e, 1);
      break;
    case kIdOk:
    case kCmdDialogOk:
      StoreEntry(e);
      d.EndDialog(id);
      break;
    case kIdCancel:
    case kCmdDialogCancel:
      DialogMode = 0;
      d.EndDialog(id);
      break;
    default:
      break;
  }
}

// A read-only date springs back to the one shown.
void EditorDateChange(Editor& e, int id) {
  if (e.EditorMode < 0 && id == kEditDate) SetPickerDate(&e.d, kEditDate, e.keptDate);
}

// True when the row or entry the mode names exists.
bool ModeHasItsRow() {
  Session& s = *shell.session;
  if (DialogMode == 0) return true;
  if (DialogMode < -1) {
    if (s.ViewMode < kViewNext) return true;
    return CurrentEntry >= 0 && CurrentEntry < static_cast<int>(s.NextList.size());
  }
  return CurrentEntry >= 0 && CurrentEntry < static_cast<int>(s.EntryList.size());
}

}  // namespace

bool EntryDialog(QWidget* owner) {
  if (!ModeHasItsRow() || DialogMode > 2) {
    DialogMode = 0;
    return false;
  }
  DialogFrame d(owner, 108);
  Editor e{d, 0, 0, {}, false};
  d.onInit = [&e] { EditorInit(e); };
  d.onCommand = [&e](int id) { EditorCommand(e, id); };
  d.onDateChange = [&e](int id) { EditorDateChange(e, id); };
  d.Run();
  return DialogMode == 1;
}

}  // namespace brivo
