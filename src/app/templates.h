// SPDX-License-Identifier: MIT
// Dialog templates 108 to 113 and menu bar 102, kept as data: each control's id, kind,
// text, style and rectangle in dialog units, as the handheld's resources define them.
#pragma once

#include <span>

namespace brivo {

enum class ControlKind {
  Label,
  Edit,
  MultiLineEdit,
  CheckBox,
  RadioButton,
  PushButton,
  Combo,  // drop-down combo box: an edit with a list
  ListBox,
  DatePicker,  // "yyyy/MM/dd" with a calendar
  TimePicker,  // "HH:mm"
  Spin,        // up-down control; its buddy is the edit just before it in the template
};

// Style bits of a control.
enum ControlStyle : unsigned {
  kStyleNone = 0,
  kSorted = 1,  // combo or list box keeps its items in case-insensitive order
  kReadOnly = 2,
  kDigitsOnly = 4,  // an edit that takes only digits from the keyboard
  kRightAlign = 8,
  kGroup = 16,  // first radio button of a group
};

struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;
  unsigned style;
  int x, y, width, height;  // dialog units
};

struct DialogTemplate {
  int id;
  int width, height;  // dialog units
  const char* fontName;
  int pointSize;
  std::span<const ControlTemplate> controls;  // in tab order
};

// Template ids.
inline constexpr int kTemplateEntry = 108;
inline constexpr int kTemplateFilter = 109;
inline constexpr int kTemplateOptions = 110;
inline constexpr int kTemplateTagIns = 111;
inline constexpr int kTemplateTagList = 112;    // every tag, sorted
inline constexpr int kTemplateEntryTags = 113;  // one entry's tags, in its order

// The template with that id, or nullptr.
const DialogTemplate* FindDialogTemplate(int id);

// What a screen reader calls a dialog's control, and what its tooltip says it does; the
// handheld's short labels (Num0Count, ActTag) stay on screen.
struct ControlHelp {
  const char* name;
  const char* tip;
};
// The help of control id of template templateId, or nullptr.
const ControlHelp* FindControlHelp(int templateId, int id);

// Command ids that close a dialog: the platform's OK and Cancel, and menu bar 102's two.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kCmdDialogOk = 40010;
inline constexpr int kCmdDialogCancel = 40016;

// A button of a dialog's bottom bar.
struct DialogBarButton {
  int command;
  int stringId;
  const char* text;
};

// Menu bar 102, the bottom bar of every dialog: "OK" then "Cancel".
std::span<const DialogBarButton> DialogMenuBar();

}  // namespace brivo
