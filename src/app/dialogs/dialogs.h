// The modal dialogs the shell opens. The filter, options and tag insertion dialogs show
// what they are given and hand back what the user chose, or nothing when they were
// cancelled; the caller applies it. The others read and set DialogMode (and CurrentEntry)
// as their command expects, and return true when they were closed with OK.
#pragma once

#include <optional>
#include <string>

#include "core/matching.h"
#include "core/options.h"

class QWidget;

namespace brivo {

struct Session;

bool EntryDialog(QWidget* owner);             // template 108
bool TagListDialog(QWidget* owner, int templateId);  // 112 all tags (sorted), 113 one entry's tags

// What the filter dialog asks for: the criteria, and whether they refine the view shown
// ("OR" off) or widen it.
struct FilterRequest {
  FilterCriteria criteria;
  bool refine = true;
};
// Template 109. Nothing on Cancel, nor when OK asks for no view.
std::optional<FilterRequest> FilterDialog(QWidget* owner, const Session& s);

// Template 110: the options shown, with the user's choices. Nothing on Cancel, nor after
// the settings key was deleted.
std::optional<Options> OptionDialog(QWidget* owner, const Options& shown);

// What the tag insertion dialog asks for: put tag at position on the view's entries, or
// take it off (kTagRemove); tag 0 means name is a new tag.
struct TagInsRequest {
  int tag = 0;
  int position = 0;
  std::string name;
};
// Template 111. Nothing on Cancel, for an empty name, or to take off a name that is no tag.
std::optional<TagInsRequest> TagInsDialog(QWidget* owner, const Session& s);

}  // namespace brivo
