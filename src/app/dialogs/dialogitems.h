// SPDX-License-Identifier: MIT
// The small control operations the dialog procedures use, each control addressed by its
// template id.
#pragma once

#include <QString>
#include <QWidget>

#include <string>
#include <string_view>

namespace brivo {

// The control with that id in a dialog built from a template (a spin box answers to both
// its own id and its buddy edit's), or nullptr.
QWidget* DialogItem(const QWidget* dialog, int id);

template <class W>
W* DialogItemAs(const QWidget* dialog, int id) {
  return qobject_cast<W*>(DialogItem(dialog, id));
}

// Text of an edit, multi-line edit, combo box (its edit part) or spin box; empty otherwise.
QString ItemText(const QWidget* dialog, int id);
void SetItemText(const QWidget* dialog, int id, const QString& text);
bool IsChecked(const QWidget* dialog, int id);
void SetChecked(const QWidget* dialog, int id, bool checked);
void EnableItem(const QWidget* dialog, int id, bool enabled);

// Sets the control's width so that its right margin in the client equals its left one.
void WidenToMargin(QWidget* control);

// The date shown by a date picker as a DateKey.
int PickerDateKey(const QWidget* dialog, int id);
void SetPickerDate(const QWidget* dialog, int id, int dateKey);
// Minutes since midnight shown by a time picker.
int PickerMinutes(const QWidget* dialog, int id);
void SetPickerTime(const QWidget* dialog, int id, int hour, int minute);

std::string ToUtf8(const QString& text);
QString FromUtf8(std::string_view text);
// The text as it may be stored in one field of the log (FieldText of its UTF-8 bytes).
std::string FieldText(const QString& text);

}  // namespace brivo
