// SPDX-License-Identifier: MIT
#include "app/dialogs/dialogframe.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTimeEdit>
#include <QValidator>

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

#include "app/qt/dialogrunner.h"
#include "app/qt/services.h"
#include "app/strings.h"
#include "core/base/calendar.h"
#include "core/model/session.h"

namespace brivo {

namespace {

constexpr char kIdProperty[] = "dialogId";
constexpr char kSpinIdProperty[] = "spinId";
constexpr char kSortedProperty[] = "sorted";
constexpr char kClientName[] = "dialogClient";

// The handheld's screen, for a dialog opened without an owner.
constexpr int kDefaultWidth = 480;
constexpr int kDefaultHeight = 640;

// Dates the pickers offer: every date the log can hold, so that editing an entry never
// moves its date.
const QDate kFirstDate(1, 1, 1);
const QDate kLastDate(4000, 12, 31);

QDate TodayDate() {
  const SystemTime t = LocalTime();
  return QDate(t.year, t.month, t.day);
}

bool IsSorted(const QWidget* box) { return box->property(kSortedProperty).toBool(); }

// Index before which text goes in a sorted box of n items read by at(i).
template <class At>
int SortedPosition(int n, const QString& text, At at) {
  int i = 0;
  while (i < n && QString::compare(at(i), text, Qt::CaseInsensitive) <= 0) ++i;
  return i;
}

class SmallMarkStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight: return 13;
      case PM_CheckBoxLabelSpacing:
      case PM_RadioButtonLabelSpacing: return 3;
      default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }
};

// Width a control needs to show its text whole (0: it shows none, or it scrolls).
int TextWidth(QWidget* w) {
  const QFontMetrics fm(w->font());
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    // A push button's hint has the style's minimum width; its text and margins are enough.
    return fm.horizontalAdvance(button->text()) +
           2 * w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
  }
  if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w))
    return w->sizeHint().width();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (edit->text().isEmpty()) return 0;
    // The hint holds room for 17 'x' besides the frame and margins; the text takes their place.
    return edit->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x')) +
           fm.horizontalAdvance(edit->text()) + fm.horizontalAdvance(QLatin1Char(' '));
  }
  return 0;
}

// Controls stretched to the dialog's margin: moved over, they keep their right edge.
bool Stretches(const QWidget* w) {
  return qobject_cast<const QComboBox*>(w) || qobject_cast<const QListWidget*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w);
}

// The desktop's fonts and marks are wider than the handheld's, and dialog units rounded to
// pixels can make neighbours meet: every control grows to its text, and what lies to its
// right on the same line moves over to keep a gap.
void FitControls(QWidget* client) {
  constexpr int kGap = 3;   // pixels between neighbours on a line
  constexpr int kEdge = 4;  // pixels kept free at the dialog's right edge
  const int limit = client->width() - kEdge;
  auto controls = client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* w : controls) {
    const int wanted = TextWidth(w);
    if (wanted > w->width()) w->resize(wanted, w->height());
    // A text longer than its box shows its beginning.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setCursorPosition(0);
  }
  std::stable_sort(controls.begin(), controls.end(),
                   [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
  for (qsizetype i = 0; i < controls.size(); ++i) {
    QWidget* w = controls[i];
    const QRect g = w->geometry();
    int left = g.left();
    for (qsizetype j = 0; j < i; ++j) {
      const QRect o = controls[j]->geometry();
      if (o.left() < g.left() && o.top() <= g.bottom() && g.top() <= o.bottom())
        left = std::max(left, o.right() + 1 + kGap);
    }
    QRect placed = g;
    if (left > g.left()) {
      placed.moveLeft(left);
      if (Stretches(w)) placed.setRight(std::max(g.right(), left + w->minimumSizeHint().width()));
    }
    if (placed.right() > limit && placed.left() >= 0) placed.setRight(std::max(placed.left(), limit));
    if (placed != g) w->setGeometry(placed);
  }
}

// Digits only, and no more than a signed 32-bit value holds: a longer number is refused as
// it is typed or pasted rather than cut when it is stored.
class MagnitudeValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    for (const QChar c : input)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
    bool ok = true;
    return input.isEmpty() || (input.toLongLong(&ok) <= INT_MAX && ok) ? Acceptable : Invalid;
  }
};

// A date or time field takes typed digits from its first section whenever it gets the
// focus, a click included (the click would leave the cursor where it landed).
class FirstSectionOnFocus : public QObject {
 public:
  explicit FirstSectionOnFocus(QDateTimeEdit* picker) : QObject(picker), picker_(picker) {
    picker->installEventFilter(this);
    if (auto* edit = picker->findChild<QLineEdit*>()) edit->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == picker_ && event->type() == QEvent::FocusIn) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::MouseFocusReason) {
        clicked_ = true;
      } else if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
        // The picker's own focus handling first (a back-tab would pick the last section).
        static_cast<QObject*>(picker_)->event(event);
        SelectFirst();
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonRelease && clicked_) {
      clicked_ = false;
      if (watched != picker_) SelectFirst();  // not for a click on the arrows
    } else if (watched == picker_ && event->type() == QEvent::FocusOut) {
      clicked_ = false;
    }
    return false;
  }

 private:
  void SelectFirst() {
    if (picker_->hasFocus() && picker_->sectionCount() > 0)
      picker_->setSelectedSection(picker_->sectionAt(0));
  }
  QDateTimeEdit* picker_;
  bool clicked_ = false;
};

// An edit and its up-down buddy: one spin box, answering to the edit's id and the buddy's.
QSpinBox* CreateSpin(QWidget* client, const ControlTemplate& edit, const ControlTemplate& buddy) {
  auto* spin = new QSpinBox(client);
  spin->setRange(0, 100);
  spin->setProperty(kSpinIdProperty, buddy.id);
  spin->setAlignment((edit.style & kRightAlign) ? Qt::AlignRight : Qt::AlignLeft);
  return spin;
}

}  // namespace

void Describe(QWidget* w, const QString& name, const char* tip) {
  if (!name.isEmpty()) w->setAccessibleName(name);
  w->setToolTip(QString::fromUtf8(tip));
  w->setAccessibleDescription(QString::fromUtf8(tip));
  // The edit inside a combo box or a date field is what holds the keyboard.
  for (QLineEdit* inside : w->findChildren<QLineEdit*>()) {
    if (!name.isEmpty()) inside->setAccessibleName(name);
    inside->setAccessibleDescription(QString::fromUtf8(tip));
  }
}

DialogFrame::DialogFrame(QWidget* owner, int templateId) : QDialog(owner), templateId_(templateId) {
  setWindowTitle(QStringLiteral("Brivo"));
  if (owner) {
    setGeometry(owner->window()->geometry());
  } else {
    resize(kDefaultWidth, kDefaultHeight);
  }
  if (const DialogTemplate* t = FindDialogTemplate(templateId)) Build(*t);
}

// Dialog units to pixels for the template's font, rounded as the platform's MulDiv.
struct DialogFrame::Units {
  int baseX;  // the platform's base unit: the mean width of the 52 Latin letters
  int baseY;  // the font's height
  int X(int units) const { return (units * baseX + 2) / 4; }
  int Y(int units) const { return (units * baseY + 4) / 8; }
  QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }
};

void DialogFrame::Build(const DialogTemplate& t) {
  const Units units = UseTemplateFont(t);
  // Check boxes and radio buttons with the handheld's small marks, so their texts fit.
  auto* marks = new SmallMarkStyle;
  marks->setParent(this);

  client_ = new QWidget(this);
  client_->setObjectName(kClientName);
  BuildBar();
  BuildControls(t.controls, units, marks);
  // Ctrl+Return is OK wherever the focus is, as in other programs' dialogs.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] { Command(kIdOk); });
  resizeEvent(nullptr);  // the client above the bar
  ensurePolished();      // sizes as the controls will show
  FitControls(client_);
}

DialogFrame::Units DialogFrame::UseTemplateFont(const DialogTemplate& t) {
  QFont font = QApplication::font();
  font.setPointSize(t.pointSize);
  setFont(font);
  const QFontMetrics fm(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return Units{(fm.horizontalAdvance(letters) + 26) / 52, fm.height()};
}

void DialogFrame::BuildBar() {
  bar_ = new QWidget(this);
  auto* barLayout = new QHBoxLayout(bar_);
  barLayout->setContentsMargins(2, 2, 2, 2);
  for (const DialogBarButton& b : DialogMenuBar()) {
    const std::string label = LoadString(b.stringId);
    auto* button = new QPushButton(QString::fromUtf8(label.empty() ? b.text : label.c_str()), bar_);
    button->setAutoDefault(false);
    button->setProperty(kIdProperty, b.command);
    Describe(button, QString(),
             b.command == kCmdDialogOk ? "Accepts the dialog (Return, Ctrl+Return)"
                                       : "Closes the dialog without a change (Esc)");
    barButtons_ << button;
    const int command = b.command;
    connect(button, &QPushButton::clicked, this, [this, command] { Command(command); });
    barLayout->addWidget(button);
  }
}

void DialogFrame::SetNote(const QString& text) {
  if (text.isEmpty() || !bar_) return;
  auto* note = new QLabel(text, bar_);
  note->setObjectName(QStringLiteral("dialogNote"));
  note->setWordWrap(true);
  note->setToolTip(text);
  static_cast<QHBoxLayout*>(bar_->layout())->insertWidget(0, note, 1);
}

void DialogFrame::BuildControls(std::span<const ControlTemplate> controls, const Units& units,
                                QStyle* marks) {
  QWidget* previous = nullptr;
  QButtonGroup* group = nullptr;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlTemplate& c = controls[i];
    QRect r = units.Rect(c.x, c.y, c.width, c.height);
    QWidget* w = nullptr;
    if (c.kind == ControlKind::Edit && i + 1 < controls.size() && controls[i + 1].kind == ControlKind::Spin) {
      // The edit and its up-down control are one spin box over both rectangles.
      const ControlTemplate& s = controls[++i];
      w = CreateSpin(client_, c, s);
      r = units.Rect(c.x, c.y, s.x + s.width - c.x, c.height);
    } else {
      w = CreateControl(c, units, group);
      // The template's height of a combo is that of the dropped-down list; the edit part is one line.
      if (c.kind == ControlKind::Combo) r.setHeight(units.Y(12));
    }
    if (!w) continue;  // a spin without a buddy edit has nothing to show
    w->setProperty(kIdProperty, c.id);
    if (const ControlHelp* help = FindControlHelp(templateId_, c.id)) Describe(w, help->name, help->tip);
    if (qobject_cast<QAbstractButton*>(w)) w->setStyle(marks);
    w->setGeometry(r);
    if (w->focusPolicy() != Qt::NoFocus) {
      if (previous) QWidget::setTabOrder(previous, w);
      previous = w;
    }
  }
  // OK and Cancel close the tab order.
  for (QWidget* button : barButtons_) {
    if (previous) QWidget::setTabOrder(previous, button);
    previous = button;
  }
}

QWidget* DialogFrame::CreateControl(const ControlTemplate& c, const Units& units, QButtonGroup*& group) {
  const QString text = QString::fromUtf8(c.text);
  const int id = c.id;
  switch (c.kind) {
    case ControlKind::Label: return new QLabel(text, client_);
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(text, client_);
      if (c.style & kDigitsOnly) edit->setValidator(new MagnitudeValidator(edit));
      if (c.style & kRightAlign) edit->setAlignment(Qt::AlignRight);
      edit->setReadOnly(c.style & kReadOnly);
      return edit;
    }
    case ControlKind::MultiLineEdit: {
      auto* edit = new QPlainTextEdit(text, client_);
      edit->setTabChangesFocus(true);  // TAB moves on, as in every other control
      edit->setReadOnly(c.style & kReadOnly);
      edit->installEventFilter(this);  // Return is OK
      return edit;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(text, client_);
      connect(box, &QCheckBox::toggled, this, [this, id] { Command(id); });
      return box;
    }
    case ControlKind::RadioButton: {
      auto* radio = new QRadioButton(text, client_);
      if ((c.style & kGroup) || !group) group = new QButtonGroup(client_);
      group->addButton(radio);
      connect(radio, &QRadioButton::toggled, this, [this, id](bool on) {
        if (on) Command(id);
      });
      return radio;
    }
    case ControlKind::PushButton: {
      auto* button = new QPushButton(text, client_);
      button->setAutoDefault(false);  // Return is OK unless a button has the focus
      connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
      return button;
    }
    case ControlKind::Combo: {
      auto* combo = new QComboBox(client_);
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);
      combo->setCompleter(nullptr);  // the platform's combo does not complete as one types
      combo->setProperty(kSortedProperty, (c.style & kSorted) != 0);
      combo->setMaxVisibleItems(std::max(1, units.Y(c.height) / std::max(1, units.baseY) - 1));
      return combo;
    }
    case ControlKind::ListBox: {
      auto* list = new QListWidget(client_);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setProperty(kSortedProperty, (c.style & kSorted) != 0);
      return list;
    }
    case ControlKind::DatePicker: {
      auto* picker = new QDateEdit(client_);
      picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
      picker->setCalendarPopup(true);
      picker->setDateRange(kFirstDate, kLastDate);
      picker->setDate(TodayDate());
      new FirstSectionOnFocus(picker);
      connect(picker, &QDateEdit::dateChanged, this, [this, id] { DateChange(id); });
      return picker;
    }
    case ControlKind::TimePicker: {
      auto* picker = new QTimeEdit(client_);
      picker->setDisplayFormat(QStringLiteral("HH:mm"));
      const SystemTime now = LocalTime();
      picker->setTime(QTime(now.hour, now.minute));
      new FirstSectionOnFocus(picker);
      return picker;
    }
    case ControlKind::Spin: return nullptr;
  }
  return nullptr;
}

void DialogFrame::resizeEvent(QResizeEvent* event) {
  if (event) QDialog::resizeEvent(event);
  if (!client_ || !bar_) return;
  const int barHeight = bar_->sizeHint().height();
  client_->setGeometry(0, 0, width(), std::max(0, height() - barHeight));
  bar_->setGeometry(0, height() - barHeight, width(), barHeight);
}

void DialogFrame::Dispatch(const std::function<void()>& handler) {
  if (!handler) return;
  ++depth_;
  handler();
  --depth_;
}

int DialogFrame::Run() {
  Dispatch(onInit);
  FitControls(client_);  // for the texts the procedure put in
  // The platform gives the focus to the first control that takes it.
  for (QWidget* w : client_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
      w->setFocus();
      break;
    }
  }
  if (ended_) return closedBy_;
  const int answer = RunDialog(*this, templateId_);
  if (!ended_) Command(answer == QDialog::Accepted ? kIdOk : kIdCancel);
  if (!ended_) EndDialog(kIdCancel);
  return closedBy_;
}

void DialogFrame::EndDialog(int commandId) {
  if (ended_) return;
  ended_ = true;
  closedBy_ = commandId;
  const bool ok = commandId == kIdOk || commandId == kCmdDialogOk;
  QDialog::done(ok ? QDialog::Accepted : QDialog::Rejected);
}

bool DialogFrame::OkOrCancel(int id, const std::function<void()>& takeAnswer) {
  switch (id) {
    case kIdOk:
    case kCmdDialogOk:
      takeAnswer();
      EndDialog(id);
      return true;
    case kIdCancel:
    case kCmdDialogCancel: EndDialog(id); return true;
    default: return false;
  }
}

void DialogFrame::Command(int id) {
  if (depth_ > 0 || ended_ || !onCommand) return;
  Dispatch([&] { onCommand(id); });
}

void DialogFrame::DateChange(int id) {
  if (depth_ > 0 || ended_ || !onDateChange) return;
  Dispatch([&] { onDateChange(id); });
}

void DialogFrame::done(int r) {
  if (ended_) {
    QDialog::done(r);
    return;
  }
  Command(r == QDialog::Accepted ? kIdOk : kIdCancel);
}

// A field of the log holds no line break: Return in a multi-line edit is OK, not a new line.
bool DialogFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit*>(watched)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Command(kIdOk);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void DialogFrame::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && isAncestorOf(button)) {
      button->click();
    } else {
      Command(kIdOk);
    }
    return;
  }
  // The shortcut's work when it could not see the key (the dialog not the active window).
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
    Command(kIdOk);
    return;
  }
  if (key == Qt::Key_Escape && plain) {
    Command(kIdCancel);
    return;
  }
  QDialog::keyPressEvent(event);
}

QWidget* DialogItem(const QWidget* dialog, int id) {
  if (!dialog) return nullptr;
  const QWidget* client = dialog->findChild<QWidget*>(kClientName, Qt::FindDirectChildrenOnly);
  if (!client) return nullptr;
  for (QWidget* w : client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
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

int AddString(QComboBox* box, const QString& text) {
  int at = box->count();
  if (IsSorted(box)) at = SortedPosition(box->count(), text, [box](int i) { return box->itemText(i); });
  // Adding to the list leaves the edit part as it was, as on the platform.
  const QString shown = box->currentText();
  box->insertItem(at, text);
  box->setCurrentIndex(-1);
  box->setEditText(shown);
  return at;
}

int AddString(QListWidget* box, const QString& text) {
  int at = box->count();
  if (IsSorted(box)) at = SortedPosition(box->count(), text, [box](int i) { return box->item(i)->text(); });
  box->insertItem(at, text);
  return at;
}

int FindStringExact(const QComboBox* box, const QString& text) {
  for (int i = 0; i < box->count(); ++i)
    if (QString::compare(box->itemText(i), text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int FindStringExact(const QListWidget* box, const QString& text) {
  for (int i = 0; i < box->count(); ++i)
    if (QString::compare(box->item(i)->text(), text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int ListSelection(const QListWidget* box) {
  const auto selected = box->selectedItems();
  return selected.isEmpty() ? -1 : box->row(selected.first());
}

namespace {

QByteArray Bytes(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

struct ShownName {
  QString text;
  std::string_view bytes;
};

// The names AddTagName would add one by one, in the order they would end up in: a stable
// sort by AddString's rule keeps equal names in TagMap order.
template <class Box>
std::vector<ShownName> TagNamesInBoxOrder(const Box* box, const Session& s) {
  std::vector<ShownName> names;
  names.reserve(s.TagMap.size());
  bool first = true;
  for (const auto& [name, index] : s.TagMap) {
    if (first) {  // the reserved name of index 0 sorts first
      first = false;
      continue;
    }
    if (!name.empty()) names.push_back({FromUtf8(name), name});
  }
  if (IsSorted(box))
    std::stable_sort(names.begin(), names.end(), [](const ShownName& a, const ShownName& b) {
      return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
  return names;
}

// A log of hundreds of tags: added one by one, each finding its sorted place, they made
// every dialog with a tag box slow to open.
void AddTagNamesTo(QComboBox* box, const Session& s) {
  if (box->count() > 0) {
    for (const ShownName& n : TagNamesInBoxOrder(box, s)) AddTagName(box, n.bytes);
    return;
  }
  const std::vector<ShownName> names = TagNamesInBoxOrder(box, s);
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(names.size()));
  for (const ShownName& n : names) texts.append(n.text);
  const QString shown = box->currentText();
  box->insertItems(0, texts);
  for (std::size_t i = 0; i < names.size(); ++i)
    box->setItemData(static_cast<int>(i), Bytes(names[i].bytes), Qt::UserRole);
  box->setCurrentIndex(-1);
  box->setEditText(shown);
}

void AddTagNamesTo(QListWidget* box, const Session& s) {
  if (box->count() > 0) {
    for (const ShownName& n : TagNamesInBoxOrder(box, s)) AddTagName(box, n.bytes);
    return;
  }
  for (const ShownName& n : TagNamesInBoxOrder(box, s)) {
    auto* item = new QListWidgetItem(n.text);
    item->setData(Qt::UserRole, Bytes(n.bytes));
    box->addItem(item);
  }
}

}  // namespace

int AddTagName(QComboBox* box, std::string_view name) {
  const int at = AddString(box, FromUtf8(name));
  box->setItemData(at, Bytes(name), Qt::UserRole);
  return at;
}

int AddTagName(QListWidget* box, std::string_view name) {
  const int at = AddString(box, FromUtf8(name));
  box->item(at)->setData(Qt::UserRole, Bytes(name));
  return at;
}

std::string StoredName(const QComboBox* box, const QString& text) {
  for (int i = 0; i < box->count(); ++i) {
    if (box->itemText(i) != text) continue;
    const QVariant bytes = box->itemData(i, Qt::UserRole);
    if (bytes.isValid()) return bytes.toByteArray().toStdString();
  }
  return FieldText(text);
}

std::string StoredName(const QListWidget* box, int row) {
  const QListWidgetItem* item = box->item(row);
  if (!item) return {};
  const QVariant bytes = item->data(Qt::UserRole);
  if (bytes.isValid()) return bytes.toByteArray().toStdString();
  return FieldText(item->text());
}

void AddTagNames(QComboBox* box, const Session& s) { AddTagNamesTo(box, s); }
void AddTagNames(QListWidget* box, const Session& s) { AddTagNamesTo(box, s); }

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

void SetPickerDate(const QWidget* dialog, int id, int dateKey) {
  auto* picker = DialogItemAs<QDateEdit>(dialog, id);
  if (!picker) return;
  const SplitDate s = SplitDateKey(dateKey);
  const QDate d(s.year, s.month, s.day);
  if (d.isValid()) picker->setDate(d);
}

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

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FieldText(const QString& text) { return FieldText(ToUtf8(text)); }

}  // namespace brivo
