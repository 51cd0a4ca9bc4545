// SPDX-License-Identifier: MIT
// A dialog's controls addressed by their template ids, as the dialog procedures use them.
#include "app/dialogs/dialogitems.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimeEdit>

#include <algorithm>

#include "app/dialogs/controlproperties.h"
#include "core/base/calendar.h"
#include "core/base/text.h"

namespace brivo {

using namespace dialog_properties;

// Scans only the client's direct children, so a widget nested inside a control is not found. The
// first match in child order wins, and a null dialog or one without a client area gives nullptr,
// which the functions below take as nothing to do.
QWidget* DialogItem(const QWidget* dialog, int id) {
  if (!dialog) return nullptr;
  const QWidget* client = dialog->findChild<QWidget*>(kClientName, Qt::FindDirectChildrenOnly);
  if (!client) return nullptr;
  for (QWidget* w : client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // A widget without the property yields an invalid QVariant whose toInt() is 0; the isValid()
    // test keeps such a widget from matching id 0.
    const QVariant own = w->property(kIdProperty);
    if (own.isValid() && own.toInt() == id) return w;
    const QVariant spin = w->property(kSpinIdProperty);
    if (spin.isValid() && spin.toInt() == id) return w;
  }
  return nullptr;
}

QString ItemText(const QWidget* dialog, int id) {
  QWidget* w = DialogItem(dialog, id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* s = qobject_cast<QSpinBox*>(w)) return s->text();
  return {};
}

// A combo box takes the text only while it is editable, and a spin box clamps the number into its
// range, so ItemText may read back something else.
void SetItemText(const QWidget* dialog, int id, const QString& text) {
  QWidget* w = DialogItem(dialog, id);
  if (auto* e = qobject_cast<QLineEdit*>(w))
    e->setText(text);
  else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
    e->setPlainText(text);
  else if (auto* c = qobject_cast<QComboBox*>(w))
    c->setEditText(text);
  else if (auto* s = qobject_cast<QSpinBox*>(w))
    s->setValue(LeadingNumber(ToUtf8(text)));
}

bool IsChecked(const QWidget* dialog, int id) {
  auto* b = DialogItemAs<QAbstractButton>(dialog, id);
  return b && b->isChecked();
}

void SetChecked(const QWidget* dialog, int id, bool checked) {
  if (auto* b = DialogItemAs<QAbstractButton>(dialog, id)) b->setChecked(checked);
}

void EnableItem(const QWidget* dialog, int id, bool enabled) {
  if (QWidget* w = DialogItem(dialog, id)) w->setEnabled(enabled);
}

// Uses the parent's width at the time of the call: at x = 10 in a parent 200 wide the control
// becomes 180 wide. control must not be null.
void WidenToMargin(QWidget* control) {
  const QWidget* parent = control->parentWidget();
  if (!parent) return;
  const QRect g = control->geometry();
  control->setGeometry(g.x(), g.y(), std::max(0, parent->width() - 2 * g.x()), g.height());
}

int PickerDateKey(const QWidget* dialog, int id) {
  auto* picker = DialogItemAs<QDateEdit>(dialog, id);
  if (!picker) return 0;
  const QDate d = picker->date();
  return MakeDateKey(d.year(), d.month(), d.day());
}

// A key that splits into no real calendar date leaves the picker as it was.
void SetPickerDate(const QWidget* dialog, int id, int dateKey) {
  auto* picker = DialogItemAs<QDateEdit>(dialog, id);
  if (!picker) return;
  const SplitDate s = SplitDateKey(dateKey);
  const QDate d(s.year, s.month, s.day);
  if (d.isValid()) picker->setDate(d);
}

// 13:45 gives 13 * 60 + 45 = 825. A missing picker gives 0, the same as midnight.
int PickerMinutes(const QWidget* dialog, int id) {
  auto* picker = DialogItemAs<QTimeEdit>(dialog, id);
  if (!picker) return 0;
  const QTime t = picker->time();
  return t.hour() * 60 + t.minute();
}

void SetPickerTime(const QWidget* dialog, int id, int hour, int minute) {
  if (auto* picker = DialogItemAs<QTimeEdit>(dialog, id)) picker->setTime(QTime(hour, minute));
}

std::string ToUtf8(const QString& text) { return text.toStdString(); }

// The explicit size lets the view lack a terminating zero. Malformed UTF-8 turns into replacement
// characters, so ToUtf8 does not always restore the original bytes.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The std::string argument selects the other overload, so this does not call itself.
std::string FieldText(const QString& text) { return FieldText(ToUtf8(text)); }

}  // namespace brivo
