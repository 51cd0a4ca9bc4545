#include "app/dialogs/tagins.h"

#include <QComboBox>

#include <cstdio>

#include "app/dialogs/dialogframe.h"
#include "app/dialogs/dialogs.h"
#include "app/shellstate.h"
#include "core/session.h"
#include "core/services.h"
#include "core/tagplacing.h"

#include "app/shell.h"
#include "core/session.h"

namespace brivo {

std::string TimeStampTagName() {
  const SystemTime t = LocalTime();
  char text[40];
  std::snprintf(text, sizeof text, "_tmp%d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

namespace {

void TagInsInit(DialogFrame& d) {
  auto* combo = DialogItemAs<QComboBox>(&d, kTagInsName);
  WidenToMargin(combo);
  SetChecked(&d, kTagInsLast, true);
  AddTagNames(combo, *shell.session);
  combo->setEditText(FromUtf8(TimeStampTagName()));
}

int CheckedPosition(const DialogFrame& d) {
  if (IsChecked(&d, kTagInsLast)) return kTagLast;
  if (IsChecked(&d, kTagInsThird)) return kTagThird;
  if (IsChecked(&d, kTagInsSecond)) return kTagSecond;
  if (IsChecked(&d, kTagInsFirst)) return kTagFirst;
  return kTagRemove;
}

void PlaceNamedTag(const DialogFrame& d) {
  Session& s = *shell.session;
  DialogMode = 0;
  const auto* combo = DialogItemAs<QComboBox>(&d, kTagInsName);
  const QString text = combo->currentText();
  if (text.isEmpty()) return;
  // Only a name of the list is looked up, and then exactly as typed: a name that differs
  // in letter case becomes a tag of its own.
  const std::string name = StoredName(combo, text);
  int tag = 0;
  if (FindStringExact(combo, text) >= 0) {
    const auto it = s.TagMap.find(name);
    if (it != s.TagMap.end()) tag = it->second;
  }
  const int position = CheckedPosition(d);
  if (tag != 0 || position != kTagRemove) DialogMode = ApplyTagToView(s, tag, position, name);
}

void TagInsCommand(DialogFrame& d, int id) {
  switch (id) {
    case kIdOk:
    case kCmdDialogOk:
      PlaceNamedTag(d);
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

}  // namespace

bool TagInsDialog(QWidget* owner) {
  DialogFrame d(owner, 111);
  d.onInit = [&d] { TagInsInit(d); };
  d.onCommand = [&d](int id) { TagInsCommand(d, id); };
  d.Run();
  return DialogMode != 0;
}

}  // namespace brivo
