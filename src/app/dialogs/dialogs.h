// The modal dialogs the shell opens. The filter and options dialogs show what they are
// given and hand back what the user chose, or nothing when they were cancelled; the caller
// applies it. The others read and set DialogMode (and CurrentEntry) as their command
// expects, and return true when they were closed with OK.
#pragma once

#include <optional>

#include "core/matching.h"
#include "core/options.h"

class QWidget;

namespace brivo {

struct Session;

bool EntryDialog(QWidget* owner);             // template 108
bool TagInsDialog(QWidget* owner);            // template 111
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

}  // namespace brivo
