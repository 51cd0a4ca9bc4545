// The modal dialogs the shell opens. The options dialog shows what it is given and hands
// back what the user chose, or nothing when it was cancelled; the caller applies it. The
// others read and set DialogMode (and CurrentEntry) as their command expects, and return
// true when they were closed with OK.
#pragma once

#include <optional>

#include "core/options.h"

class QWidget;

namespace brivo {

bool EntryDialog(QWidget* owner);             // template 108
bool FilterDialog(QWidget* owner);            // template 109
bool TagInsDialog(QWidget* owner);            // template 111
bool TagListDialog(QWidget* owner, int templateId);  // 112 all tags (sorted), 113 one entry's tags

// Template 110: the options shown, with the user's choices. Nothing on Cancel, nor after
// the settings key was deleted.
std::optional<Options> OptionDialog(QWidget* owner, const Options& shown);

}  // namespace brivo
