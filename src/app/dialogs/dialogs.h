// SPDX-License-Identifier: MIT
// The modal dialogs the shell opens. Each shows what it is given and hands back what the
// user chose, or nothing when it was cancelled; the caller applies the answer through the
// core.
#pragma once

#include <optional>
#include <string>

#include "core/base/options.h"
#include "core/model/entries.h"
#include "core/rules/matching.h"

class QWidget;

namespace brivo {

struct Entry;
struct Services;
struct Session;

// What the entry editor does with an entry it starts from; its title says so.
enum class EditorKind { Edit, Duplicate };
// kTemplateEntry. Add starts from the defaults, Edit and Dupli from the entry; the draft is
// what OK leaves.
std::optional<EntryDraft> EntryDialog(QWidget* owner, const Session& s);
std::optional<EntryDraft> EntryDialog(QWidget* owner, const Session& s, const Entry& entry,
                                      EditorKind kind = EditorKind::Edit);
// kTemplateEntry read-only: an entry, or the summary of a Next row or of a view's end row.
void ViewEntryDialog(QWidget* owner, const Session& s, const Entry& entry);
void ViewEntryDialog(QWidget* owner, const Session& s, const RowSummary& row);

// What the filter dialog asks for: the criteria, and whether they refine the view shown
// ("OR" off) or widen it.
struct FilterRequest {
  FilterCriteria criteria;
  bool refine = true;
};
// kTemplateFilter. Nothing on Cancel, nor when OK asks for no view.
std::optional<FilterRequest> FilterDialog(QWidget* owner, const Session& s);

// kTemplateOptions: the options shown, with the user's choices. Nothing on Cancel, nor after
// the settings key was deleted.
std::optional<Options> OptionDialog(Services& services, QWidget* owner, const Options& shown);

// What the tag insertion dialog asks for: put tag at position on the view's entries, or
// take it off (kTagRemove); tag 0 means name is a new tag.
struct TagInsRequest {
  int tag = 0;
  int position = 0;
  std::string name;
};
// kTemplateTagIns. Nothing on Cancel, for an empty name, or to take off a name that is no tag.
std::optional<TagInsRequest> TagInsDialog(QWidget* owner, const Session& s);

// The tag a tag list was closed on: tag 0 when its name is no tag or none was selected.
struct TagChoice {
  int tag = 0;
  std::string name;
};
// kTemplateTagList: every tag, sorted. Nothing on Cancel.
std::optional<TagChoice> TagListDialog(QWidget* owner, const Session& s);
// kTemplateEntryTags: the entry's tags in its order. Nothing on Cancel.
std::optional<TagChoice> TagListDialog(QWidget* owner, const Session& s, const Entry& entry);

}  // namespace brivo
