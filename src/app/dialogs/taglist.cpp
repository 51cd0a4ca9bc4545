// SPDX-License-Identifier: MIT
#include "app/dialogs/taglist.h"

#include <QListWidget>

#include <optional>
#include <string>

#include "app/dialogs/dialogframe.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/tagboxes.h"
#include "app/mainlist.h"
#include "core/model/session.h"

namespace brivo {

namespace {

// The room of the main list of the window the dialog d opens over (through the dialogs it
// opens from), else that of a list on its own.
ListArea AreaUnder(const QWidget& d) {
  for (const QWidget* w = d.parentWidget(); w; w = w->parentWidget())
    if (const auto* list = w->findChild<MainList*>()) return list->area;
  return ListArea{};
}

// The box lies over the main list, its border just outside the visible area.
void CoverList(QListWidget* box, const ListArea& area) {
  const int scale = area.DisplayScale;
  box->setGeometry(-scale, -scale, area.ListWidth + 2 * scale, area.ListHeight + 2 * scale);
}

// The tags of entry in its order, or every tag (entry nullptr).
void TagListInit(DialogFrame& d, const Session& s, const Entry* entry) {
  auto* box = DialogItemAs<QListWidget>(&d, kTagListBox);
  CoverList(box, AreaUnder(d));
  if (entry) {
    for (const int index : entry->tags) {
      if (index < 0 || index >= static_cast<int>(s.TagNames.size())) continue;
      const std::string& name = s.TagNames[index];
      if (!name.empty()) AddTagName(box, name);
    }
  } else {
    AddTagNames(box, s);
  }
  if (box->count() > 0) box->setCurrentRow(0);
}

TagChoice ReadChoice(const DialogFrame& d, const Session& s) {
  const auto* box = DialogItemAs<QListWidget>(&d, kTagListBox);
  const int row = ListSelection(box);
  TagChoice c;
  c.name = row >= 0 ? StoredName(box, row) : std::string();
  const auto it = s.TagMap.find(c.name);
  c.tag = it != s.TagMap.end() ? it->second : 0;
  return c;
}

// A double-click picks the tag under the pointer, as OK on it does.
void PickOnDoubleClick(DialogFrame& d) {
  auto* box = DialogItemAs<QListWidget>(&d, kTagListBox);
  QObject::connect(box, &QListWidget::itemDoubleClicked, &d, [&d, box](QListWidgetItem* item) {
    box->setCurrentItem(item);
    d.Command(kIdOk);
  });
}

std::optional<TagChoice> RunTagList(QWidget* owner, const Session& s, const Entry* entry) {
  return RunProcedure<TagChoice>(owner, entry ? kTemplateEntryTags : kTemplateTagList, "Tags", s.platform,
                                 {.init =
                                      [&s, entry](DialogFrame& d) {
                                        PickOnDoubleClick(d);
                                        TagListInit(d, s, entry);
                                      },
                                  .answer = [&s](DialogFrame& d) { return ReadChoice(d, s); }});
}

}  // namespace

std::optional<TagChoice> TagListDialog(QWidget* owner, const Session& s) {
  return RunTagList(owner, s, nullptr);
}

std::optional<TagChoice> TagListDialog(QWidget* owner, const Session& s, const Entry& entry) {
  return RunTagList(owner, s, &entry);
}

}  // namespace brivo
