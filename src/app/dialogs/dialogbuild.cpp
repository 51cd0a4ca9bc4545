// SPDX-License-Identifier: MIT
// Building a dialog from its template: the controls in dialog units, the bottom bar, the tab
// order, and every control grown to its text.
#include "app/dialogs/dialogframe.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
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

#include "app/dialogs/controlproperties.h"
#include "app/strings.h"

namespace brivo {

using namespace dialog_properties;

namespace {

// The handheld's screen, for a dialog opened without an owner.
constexpr int kDefaultWidth = 480;
constexpr int kDefaultHeight = 640;

// Dates the pickers offer: every date the log can hold, so that editing an entry never
// moves its date.
const QDate kFirstDate(1, 1, 1);
const QDate kLastDate(4000, 12, 31);

QDate TodayDate(const Platform* platform) {
  const SystemTime t = DialogLocalTime(platform);
  return QDate(t.year, t.month, t.day);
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
void FitToTexts(QWidget* client) {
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

SystemTime DialogLocalTime(const Platform* platform) {
  return platform ? LocalTime(*platform) : SystemLocalTime();
}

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

DialogFrame::DialogFrame(QWidget* owner, int templateId, const Platform* platform)
    : QDialog(owner), templateId_(templateId), platform_(platform) {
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
  FitControls();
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
  switch (c.kind) {
    case ControlKind::Label:
    case ControlKind::Edit:
    case ControlKind::MultiLineEdit: return CreateText(c);
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::PushButton: return CreateButton(c, group);
    case ControlKind::Combo:
    case ControlKind::ListBox: return CreateBox(c, units);
    case ControlKind::DatePicker:
    case ControlKind::TimePicker: return CreatePicker(c);
    case ControlKind::Spin: return nullptr;
  }
  return nullptr;
}

QWidget* DialogFrame::CreateText(const ControlTemplate& c) {
  const QString text = QString::fromUtf8(c.text);
  if (c.kind == ControlKind::Label) return new QLabel(text, client_);
  if (c.kind == ControlKind::Edit) {
    auto* edit = new QLineEdit(text, client_);
    if (c.style & kDigitsOnly) edit->setValidator(new MagnitudeValidator(edit));
    if (c.style & kRightAlign) edit->setAlignment(Qt::AlignRight);
    edit->setReadOnly(c.style & kReadOnly);
    return edit;
  }
  auto* edit = new QPlainTextEdit(text, client_);
  edit->setTabChangesFocus(true);  // TAB moves on, as in every other control
  edit->setReadOnly(c.style & kReadOnly);
  edit->installEventFilter(this);  // Return is OK
  return edit;
}

QWidget* DialogFrame::CreateButton(const ControlTemplate& c, QButtonGroup*& group) {
  const QString text = QString::fromUtf8(c.text);
  const int id = c.id;
  if (c.kind == ControlKind::CheckBox) {
    auto* box = new QCheckBox(text, client_);
    connect(box, &QCheckBox::toggled, this, [this, id] { Command(id); });
    return box;
  }
  if (c.kind == ControlKind::RadioButton) {
    auto* radio = new QRadioButton(text, client_);
    if ((c.style & kGroup) || !group) group = new QButtonGroup(client_);
    group->addButton(radio);
    connect(radio, &QRadioButton::toggled, this, [this, id](bool on) {
      if (on) Command(id);
    });
    return radio;
  }
  auto* button = new QPushButton(text, client_);
  button->setAutoDefault(false);  // Return is OK unless a button has the focus
  connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
  return button;
}

QWidget* DialogFrame::CreateBox(const ControlTemplate& c, const Units& units) {
  if (c.kind == ControlKind::Combo) {
    auto* combo = new QComboBox(client_);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);  // the platform's combo does not complete as one types
    combo->setProperty(kSortedProperty, (c.style & kSorted) != 0);
    combo->setMaxVisibleItems(std::max(1, units.Y(c.height) / std::max(1, units.baseY) - 1));
    return combo;
  }
  auto* list = new QListWidget(client_);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setProperty(kSortedProperty, (c.style & kSorted) != 0);
  return list;
}

QWidget* DialogFrame::CreatePicker(const ControlTemplate& c) {
  const int id = c.id;
  if (c.kind == ControlKind::DatePicker) {
    auto* picker = new QDateEdit(client_);
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    picker->setCalendarPopup(true);
    picker->setDateRange(kFirstDate, kLastDate);
    picker->setDate(TodayDate(platform_));
    new FirstSectionOnFocus(picker);
    connect(picker, &QDateEdit::dateChanged, this, [this, id] { DateChange(id); });
    return picker;
  }
  auto* picker = new QTimeEdit(client_);
  picker->setDisplayFormat(QStringLiteral("HH:mm"));
  const SystemTime now = DialogLocalTime(platform_);
  picker->setTime(QTime(now.hour, now.minute));
  new FirstSectionOnFocus(picker);
  return picker;
}

void DialogFrame::FitControls() { FitToTexts(client_); }

void DialogFrame::resizeEvent(QResizeEvent* event) {
  if (event) QDialog::resizeEvent(event);
  if (!client_ || !bar_) return;
  const int barHeight = bar_->sizeHint().height();
  client_->setGeometry(0, 0, width(), std::max(0, height() - barHeight));
  bar_->setGeometry(0, height() - barHeight, width(), barHeight);
}

}  // namespace brivo
