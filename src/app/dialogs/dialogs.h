// The modal dialogs the shell opens. Each reads and sets DialogMode (and CurrentEntry)
// as its command expects, and returns true when it was closed with OK.
#pragma once

class QWidget;

namespace brivo {

bool EntryDialog(QWidget* owner);             // template 108
bool FilterDialog(QWidget* owner);            // template 109
bool OptionDialog(QWidget* owner);            // template 110
bool TagInsDialog(QWidget* owner);            // template 111
bool TagListDialog(QWidget* owner, int templateId);  // 112 all tags (sorted), 113 one entry's tags

}  // namespace brivo
