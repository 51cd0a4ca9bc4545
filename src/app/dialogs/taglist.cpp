#include "app/dialogs/taglist.h"

#include <QListWidget>

#include "app/dialogs/dialogframe.h"
#include "app/dialogs/dialogs.h"
#include "app/mainlist.h"
#include "app/shellstate.h"
#include "core/session.h"
#include "core/matching.h"

#include "app/shell.h"
#include "core/session.h"

namespace brivo {

namespace {

// The box lies over the main list, its border just outside the visible area.
void CoverList(QListWidget* box) {
  const int scale = mainList.DisplayScale;
  box->setGeometry(-scale, -scale, mainList.ListWidth + 2 * scale, mainList.ListHeight + 2 * scale);
}

void TagListInit(DialogFrame& d) {
  Session& s = *shell.session;
  auto* box = DialogItemAs<QListWidget>(&d, kTagListBox);
  CoverList(box);
  if (DialogMode >= 1) {
    for (const int index : s.EntryList[CurrentEntry].tags) {
      if (index < 0 || index >= static_cast<int>(s.TagNames.size())) continue;
      const std::string& name = s.TagNames[index];
      if (!name.empty()) AddTagName(box, name);
    }
  } else {
    AddTagNames(box, s);
  }
  if (box->count() > 0) box->setCurrentRow(0);
}

void PickTag(const DialogFrame& d) {
  Session& s = *shell.session;
  const auto* box = DialogItemAs<QListWidget>(&d, kTagListBox);
  const int row = ListSelection(box);
  const std::string name = row >= 0 ? StoredName(box, row) : std::string();
  const auto it = s.TagMap.find(name);
  const int index = it != s.TagMap.end() ? it->second : 0;
  if (DialogMode <= -1) {
    DialogMode = index;
    return;
  }
  FilterCriteria c;
  c.tag = index;
  c.pattern = name;
  s.ViewIndex.clear();
  BuildView(s, c, false);
}

void TagListCommand(DialogFrame& d, int id) {
  switch (id) {
    case kIdOk:
    case kCmdDialogOk:
      PickTag(d);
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

bool TagListDialog(QWidget* owner, int templateId) {
  Session& s = *shell.session;
  if (templateId != 112 && templateId != 113) return false;
  if (DialogMode >= 1 && (CurrentEntry < 0 || CurrentEntry >= static_cast<int>(s.EntryList.size()))) {
    DialogMode = 0;
    return false;
  }
  DialogFrame d(owner, templateId);
  d.onInit = [&d] { TagListInit(d); };
  d.onCommand = [&d](int id) { TagListCommand(d, id); };
  const int closedBy = d.Run();
  return closedBy == kIdOk || closedBy == kCmdDialogOk;
}

}  // namespace brivo
