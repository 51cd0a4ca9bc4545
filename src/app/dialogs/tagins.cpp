// SPDX-License-Identifier: MIT
#include "app/dialogs/tagins.h"

#include <QComboBox>

#include <cstdio>
#include <optional>

#include "app/dialogs/dialogframe.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/tagboxes.h"
#include "core/model/session.h"
#include "core/model/tagplacing.h"

namespace brivo {

std::string TimeStampTagName(const Platform* platform) {
  const SystemTime t = DialogLocalTime(platform);
  char text[40];
  std::snprintf(text, sizeof text, "_tmp%d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

namespace {

void TagInsInit(DialogFrame& d, const Session& s) {
  auto* combo = DialogItemAs<QComboBox>(&d, kTagInsName);
  WidenToMargin(combo);
  SetChecked(&d, kTagInsLast, true);
  AddTagNames(combo, s);
  combo->setEditText(FromUtf8(TimeStampTagName(s.platform)));
}

int CheckedPosition(const DialogFrame& d) {
  if (IsChecked(&d, kTagInsLast)) return kTagLast;
  if (IsChecked(&d, kTagInsThird)) return kTagThird;
  if (IsChecked(&d, kTagInsSecond)) return kTagSecond;
  if (IsChecked(&d, kTagInsFirst)) return kTagFirst;
  return kTagRemove;
}

std::optional<TagInsRequest> ReadRequest(const DialogFrame& d, const Session& s) {
  const auto* combo = DialogItemAs<QComboBox>(&d, kTagInsName);
  const QString text = combo->currentText();
  if (text.isEmpty()) return std::nullopt;
  // Only a name of the list is looked up, and then exactly as typed: a name that differs
  // in letter case becomes a tag of its own.
  const std::string name = StoredName(combo, text);
  int tag = 0;
  if (FindStringExact(combo, text) >= 0) {
    const auto it = s.TagMap.find(name);
    if (it != s.TagMap.end()) tag = it->second;
  }
  const int position = CheckedPosition(d);
  // There is nothing to take off with a name that is no tag.
  if (tag == 0 && position == kTagRemove) return std::nullopt;
  return TagInsRequest{tag, position, name};
}

}  // namespace

std::optional<TagInsRequest> TagInsDialog(QWidget* owner, const Session& s) {
  return RunProcedure<TagInsRequest>(owner, kTemplateTagIns, "Tag insertion", s.platform,
                                     {.init = [&s](DialogFrame& d) { TagInsInit(d, s); },
                                      .answer = [&s](DialogFrame& d) { return ReadRequest(d, s); }});
}

}  // namespace brivo
