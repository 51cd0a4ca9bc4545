// SPDX-License-Identifier: MIT
#include "app/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <span>
#include <string_view>

#include "app/appicon.h"
#include "app/columns.h"
#include "app/commands.h"
#include "app/listmodel.h"
#include "app/loadprogress.h"
#include "app/mainlist.h"
#include "app/menus.h"
#include "app/palette.h"
#include "app/qt/fileprompt.h"
#include "app/qt/hooks.h"
#include "app/qt/registry.h"
#include "app/reminders.h"
#include "app/rows.h"
#include "app/strings.h"
#include "app/tagchartwindow.h"
#include "app/undo.h"
#include "core/filecommands.h"
#include "core/log/logfile.h"
#include "core/log/sharedsave.h"
#include "core/model/session.h"
#include "core/settings.h"
#include "core/views.h"

namespace brivo {

namespace {

// text with an underlined letter (&) that no other item of its menu has yet, where one is left.
QString WithMnemonic(const char* text, QString& used) {
  QString shown = QString::fromUtf8(text);
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const QChar c = shown[i].toLower();
    if (!c.isLetter() || used.contains(c)) continue;
    used += c;
    return shown.insert(i, QLatin1Char('&'));
  }
  return shown;
}

// Keeps the settings' writes in memory from the start until the list's first paint has
// run: the start then writes the settings file once, after the window is seen.
class SettingsAfterFirstPaint : public QObject {
 public:
  SettingsAfterFirstPaint(QWidget* watched, Services& services) : QObject(watched), services_(services) {
    HoldRegistryWrites(services_);
    watched->installEventFilter(this);
  }
  ~SettingsAfterFirstPaint() override { Release(); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && held_) QTimer::singleShot(0, this, [this] { Release(); });
    return QObject::eventFilter(watched, event);
  }

 private:
  void Release() {
    if (!held_) return;
    held_ = false;
    ReleaseRegistryWrites(services_);
  }
  Services& services_;
  bool held_ = true;
};

}  // namespace

// The bar's status text: cut with "…" to the room it has, whole in its tooltip.
class StatusLabel : public QLabel {
 public:
  using QLabel::QLabel;
  void SetWhole(const QString& text) {
    whole_ = text;
    setToolTip(text);
    Elide();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    Elide();
  }

 private:
  void Elide() {
    const int room = contentsRect().width();
    setText(room > 0 ? fontMetrics().elidedText(whole_, Qt::ElideRight, room) : whole_);
  }
  QString whole_;
};

std::string DocumentsLogPath() {
  QString docs = DocumentsLocation();
  if (docs.isEmpty()) docs = QDir::homePath();
  return QDir(docs).filePath(QStringLiteral("Brivo.txt")).toStdString();
}

MainWindow::MainWindow(Session& s, Services& services, std::string defaultLogFile,
                       const std::string& openFile, QWidget* parent)
    : QMainWindow(parent),
      session_(s),
      services_(services),
      defaultLogFile_(std::move(defaultLogFile)),
      reads_(std::make_unique<ProgressReads>(*this)) {
  // The window never blocks on another writer: a save that finds the lock held waits in
  // the background (WaitForLock).
  s.file.lockWaitMs = 0;
  setWindowTitle(QStringLiteral("Brivo"));
  setWindowIcon(AppIcon());
  setAcceptDrops(true);  // a log file dropped opens, a line of text is pasted
  PlaceWindow();

  CreateMenuBar();
  CreateList();
  MainList* list = list_;
  StartupLoadWidths(s, list->area.DisplayScale);
  columns_->CreateColumns();
  ConnectList();

  baseFont_ = list->font();
  StartupLoadSettings(s, QFontMetrics(baseFont_).height(), defaultLogFile_);
  RebuildFont();
  FollowPalette();

  OpenFirstLog(openFile);
  StartupSaveSettings(s);
  CreateShortcuts();
  CreateWatcher();
  CreateClock();
  reminders_ = new Reminders(*this, s, *list, *commands_);
  // After the first paint: the list comes first.
  QTimer::singleShot(0, this, [this] { SyncWithOtherDevices(); });
}

// The list, its model and what works on them; laid out in the window.
void MainWindow::CreateList() {
  Session& s = session_;
  auto* list = new MainList(this);
  list->setAccessibleName(QStringLiteral("Entries"));
  list->setAccessibleDescription(QStringLiteral(
      "The log, one entry a row; Return walks the focused entry's tags, the Menu key opens the "
      "Edit menu"));
  auto* model = new ListModel(s, list);
  list->setModel(model);
  setCentralWidget(list);
  list_ = list;
  model_ = model;
  columns_ = std::make_unique<ListColumns>(s, *list, *model);
  rows_ = std::make_unique<ListRows>(s, *list, *model, *columns_, *this);
  commands_ = std::make_unique<WindowCommands>(s, *rows_, *columns_, *undo_, *this);
  commands_->SetMenus(editMenu_, widthFixItem_);
  Layout();
  new SettingsAfterFirstPaint(list->viewport(), services_);
  OnRegistryNotice(services_, [window = QPointer<MainWindow>(this)](const QString& text) {
    if (window) window->ShowStatus(text);
  });
}

// The list's header, keys and mouse run their commands.
void MainWindow::ConnectList() {
  MainList* list = list_;
  connect(list->horizontalHeader(), &QHeaderView::sectionClicked, list,
          [this](int section) { rows_->OnColumnClick(section); });
  WindowCommands& commands = *commands_;
  list->onActionDown = [&commands] { commands.ActionKeyDown(); };
  list->onActionUp = [&commands] { commands.ActionKeyUp(); };
  list->onActionHeld = [&commands, list] {
    const QPoint at = list->FocusedRowPoint();
    commands.ActionKeyHeld(at.x(), at.y());
  };
  list->onContextMenu = [&commands](QPoint at) { commands.OnContextMenu(at.x(), at.y()); };
  list->onDoubleClick = [&commands](int row) { commands.OnRowDoubleClick(row); };
  list->onEscape = [this] {
    if (session_.ViewMode != ViewKind::All) commands_->Run(kCmdHome);
  };
}

// The log the start opens: openFile (brivo FILE) as Open would, else the log of the
// settings; a missing one starts empty, one that cannot be read is kept and never written.
void MainWindow::OpenFirstLog(const std::string& openFile) {
  static constexpr StartRules kWindowStart{
      .namedFallsBack = true, .missingStartsEmpty = true, .tellStartedEmpty = true, .keepUnread = true};
  Session& s = session_;
  s.RefreshToday();
  if (!openFile.empty()) {
    const StartLog named = ChooseStartLog({openFile}, s.CurrentFile, defaultLogFile_);
    const StartOutcome asked = AfterStartRead(reads_->Open(s, named.path), named, kWindowStart);
    if (asked.action == StartAction::Use) {
      // The file named on the command line is the log in use.
      FinishFileSwitch(s);
      rows_->ResetView();
      rows_->ShowRows(static_cast<int>(s.EntryList.size()));
      ShowResult(LoadNotices(s));
      return;
    }
    ShowResult(asked.tell);
  }
  const StartLog log = ChooseStartLog({}, s.CurrentFile, defaultLogFile_);
  const StartOutcome loaded = AfterStartRead(reads_->Open(s, log.path), log, kWindowStart);
  switch (loaded.action) {
    case StartAction::Use:
      ArrangeLoadedLog(s);
      rows_->ResetView();
      rows_->ShowRows(static_cast<int>(s.EntryList.size()));
      ShowResult(LoadNotices(s));
      return;
    case StartAction::StartEmpty:
      ShowResult(loaded.tell);
      StartNewFile(s, log.path);
      break;
    default:  // KeepUnread: the window's start never stops
      ShowResult(loaded.tell);
      KeepUnreadFile(s, log.path);
      break;
  }
  rows_->ShowRows(0);
}

void MainWindow::OpenRequested(const std::string& path) {
  // Not under a dialog that holds an entry, nor a menu about to run a command.
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
    QTimer::singleShot(500, this, [this, path] { OpenRequested(path); });
    return;
  }
  if (SameFile(path, session_.CurrentFile)) return;
  commands_->OpenLogFile(path);
}

void MainWindow::ShowResult(const Result& result) const { brivo::ShowResult(services_, result); }

void MainWindow::ShowStatus(const QString& text) {
  if (!status_) return;
  status_->SetWhole(text);
  statusTimer_->start();
}

void MainWindow::WaitForLock() {
  if (!lockTimer_) return;
  if (statusTimer_) statusTimer_->stop();
  status_->SetWhole(QStringLiteral("Not saved yet: another program is writing the log."));
  lockCancelAction_->setVisible(true);
  lockTimer_->start();
}

bool MainWindow::WaitingForLock() const { return lockTimer_ && lockTimer_->isActive(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (reminders_ && reminders_->KeepInTray(*event)) return;
  if (lockTimer_) lockTimer_->stop();
  Session& s = session_;
  if (!s.file.unsaved.empty() && s.file.writable) {
    const SavedChange retry = SaveUnsaved(s);
    // The merged log is shown whole, as after any merged save.
    if (retry.merged) rows_->ApplyViewChange(BackToAllEntries(s, Result{}));
  }
  if (!s.file.unsaved.empty() &&
      ShowMessage(services_, "The last change could not be saved to '" + s.CurrentFile + "'. Quit anyway?",
                  "Warning", MsgButtons::YesNo, MsgIcon::Warning, 1) != MsgResult::Ok) {
    event->ignore();
    rows_->FocusList();
    return;
  }
  QMainWindow::closeEvent(event);
  if (!event->isAccepted()) return;
  SavePlace();
}

// Nothing is saved here: the log is written after every change, the settings when set.
MainWindow::~MainWindow() = default;

// The menu of items, each running its command; its "Edit" submenu and its WidthFix item
// are kept.
QMenu* MainWindow::BuildMenu(const QString& title, std::span<const MenuItem> items, QWidget* parent) {
  auto* menu = new QMenu(title, parent);
  QString used;
  for (const MenuItem& item : items) {
    if (item.id == 0) {
      QMenu* sub = BuildMenu(WithMnemonic(item.text, used), item.sub, menu);
      menu->addMenu(sub);
      if (std::string_view(item.text) == "Edit") editMenu_ = sub;
      continue;
    }
    QAction* action =
        menu->addAction(item.grayed ? QString::fromUtf8(item.text) : WithMnemonic(item.text, used));
    action->setData(item.id);
    action->setCheckable(item.checkable);
    action->setEnabled(!item.grayed);
    // The menu shows the key; the window's own action of the command answers it, so this one
    // only ever hears it while its menu has the focus.
    action->setShortcuts(KeysOf(item.id));
    action->setShortcutContext(Qt::WidgetShortcut);
    const int id = item.id;
    QObject::connect(action, &QAction::triggered, action, [this, id] { commands_->Run(id); });
    if (id == kCmdWidthFix) widthFixItem_ = action;
  }
  return menu;
}

void MainWindow::CreateMenuBar() {
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("menuBar101"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setContextMenuPolicy(Qt::PreventContextMenu);
  bar->toggleViewAction()->setEnabled(false);
  addToolBar(Qt::BottomToolBarArea, bar);
  menuBar_ = bar;
  CreateMenus();
  CreateBarButtons(bar);
  CreateStatusText(bar);
  CreateLockWait(bar);
}

// Menu 101 with Open Recent, and Undo and Redo on top of the Edit and File menus.
void MainWindow::CreateMenus() {
  fileMenu_ = BuildMenu(QStringLiteral("File"), Menu101()[1].sub, this);
  // Open Recent, after Open: the last logs in use, read when the menu opens.
  for (QAction* a : fileMenu_->actions())
    if (a->data().toInt() == kCmdOpen) {
      auto* recent = new QMenu(QStringLiteral("Open &Recent"), fileMenu_);
      recent->setObjectName(QStringLiteral("recentMenu"));
      const QList<QAction*> all = fileMenu_->actions();
      const qsizetype at = all.indexOf(a);
      fileMenu_->insertMenu(all.value(at + 1), recent);
      connect(recent, &QMenu::aboutToShow, this, [this, recent] { FillRecentMenu(recent); });
      FillRecentMenu(recent);
      break;
    }
  // Undo and Redo lead the Edit menu (the list's context menu) and the File menu.
  undo_ = std::make_unique<UndoHistory>(
      session_, this, [this](ViewChange change) { commands_->ShowEntryChange(std::move(change)); });
  for (QMenu* menu : {editMenu_, fileMenu_}) {
    if (!menu) continue;
    QAction* first = menu->actions().value(0);
    menu->insertAction(first, undo_->UndoAction());
    menu->insertAction(first, undo_->RedoAction());
    menu->insertSeparator(first);
  }
}

// The bar's "View" and "File" buttons.
void MainWindow::CreateBarButtons(QToolBar* bar) {
  for (const MenuBarButton& b : MenuBar101()) {
    auto* button = new QToolButton(bar);
    button->setText(QString::fromStdString(LoadString(b.stringId)));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    // The letter Alt opens underlined; the window's own keys answer it (CreateShortcuts).
    button->setText(QLatin1Char('&') + button->text());
    button->setShortcut(QKeySequence());
    button->setToolTip(b.dropDown ? QStringLiteral("Every command (Alt+F, F10)")
                                  : QStringLiteral("Views the focused row (Alt+V)"));
    button->setAccessibleDescription(button->toolTip());
    if (b.dropDown) {
      fileButton_ = button;
      button->setMenu(fileMenu_);
      button->setPopupMode(QToolButton::InstantPopup);
      button->setObjectName(QStringLiteral("fileButton"));
    } else {
      const int id = b.id;
      connect(button, &QToolButton::clicked, this, [this, id] { commands_->Run(id); });
    }
    bar->addWidget(button);
  }
}

// Brief news that needs no answer, such as a reload, at the bar's free end.
void MainWindow::CreateStatusText(QToolBar* bar) {
  status_ = new StatusLabel(bar);
  status_->setObjectName(QStringLiteral("statusText"));
  status_->setAccessibleName(QStringLiteral("Status"));
  status_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  status_->setMinimumWidth(1);  // a long text is cut, never widens the window
  status_->setContentsMargins(8, 0, 4, 0);
  bar->addWidget(status_);
  statusTimer_ = new QTimer(this);
  statusTimer_->setObjectName(QStringLiteral("statusTimer"));
  statusTimer_->setSingleShot(true);
  statusTimer_->setInterval(8000);
  connect(statusTimer_, &QTimer::timeout, status_, [this] { status_->SetWhole(QString()); });
}

// A save that found the log's lock held tries again here, a few times a second.
void MainWindow::CreateLockWait(QToolBar* bar) {
  lockCancel_ = new QToolButton(bar);
  lockCancel_->setObjectName(QStringLiteral("lockCancel"));
  lockCancel_->setText(QStringLiteral("Cancel"));
  lockCancelAction_ = bar->addWidget(lockCancel_);
  lockCancelAction_->setVisible(false);  // a tool bar shows its widgets through their actions
  lockTimer_ = new QTimer(this);
  lockTimer_->setObjectName(QStringLiteral("lockTimer"));
  lockTimer_->setInterval(200);
  connect(lockTimer_, &QTimer::timeout, this, [this] { RetryLockedSave(); });
  connect(lockCancel_, &QToolButton::clicked, this, [this] {
    lockTimer_->stop();
    lockCancelAction_->setVisible(false);
    ShowStatus(
        QStringLiteral("The change was not saved: it is saved with the next change, or with Save As."));
    rows_->FocusList();
  });
}

void MainWindow::RetryLockedSave() {
  Session& s = session_;
  if (s.file.unsaved.empty()) {
    lockTimer_->stop();
    lockCancelAction_->setVisible(false);
    return;
  }
  if (QApplication::activeModalWidget()) return;  // not under a dialog that holds an entry
  const SavedChange retry = SaveUnsaved(s);
  if (!retry.written && retry.result.Has(Problem::Kind::Busy)) return;
  lockTimer_->stop();
  lockCancelAction_->setVisible(false);
  if (retry.merged) {
    // The merged log is shown whole; the save's message follows, with the retry's status.
    rows_->ApplyViewChange(BackToAllEntries(s, Result{}));
    commands_->RefreshChart();
  }
  Result told = retry.result;
  ShowResult(told);
  const std::string status = StatusText(told);
  if (retry.written)
    ShowStatus(QStringLiteral("The change is saved.") +
               (status.empty() ? QString() : QStringLiteral(" ") + QString::fromStdString(status)));
}

void MainWindow::Layout() {
  if (!list_) return;
  const QScreen* s = screen();
  const QSize screenSize = s ? s->geometry().size() : QSize(240, 320);
  ListArea& area = list_->area;
  area.DisplayScale = screenSize.width() > 320 || screenSize.height() > 320 ? 2 : 1;
  area.ListWidth = width();
  const int bar = menuBar_ ? (menuBar_->isVisible() ? menuBar_->height() : menuBar_->sizeHint().height()) : 0;
  area.ListHeight = height() - bar;
}

void MainWindow::RebuildFont() {
  const Session& s = session_;
  QFont font = baseFont_;
  const int h = s.options.lfHeight;
  if (h < 0) {
    font.setPixelSize(-h);
  } else if (h > 0) {
    // A positive height is the character cell's, leading included; Qt sizes the em.
    font.setPixelSize(h);
    const int cell = QFontMetrics(font).height();
    if (cell > h) font.setPixelSize(std::max(1, h * h / cell));
  }
  font.setStyleStrategy(s.options.ClearType != 0 ? QFont::PreferAntialias : QFont::NoAntialias);
  MainList* list = list_;
  list->setFont(font);
  // The header does not always follow its view's font (it did not at start-up): set it too.
  list->horizontalHeader()->setFont(font);
  list->verticalHeader()->setMinimumSectionSize(1);
  list->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The new row height and scroll range now, not at the next paint: a row centred before
  // then would be centred by the old heights.
  list->doItemsLayout();
}

void MainWindow::Raise() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (!rows_) return;
  Layout();
  if (!columns_->WidthFix()) columns_->ApplyColumnWidths();
  rows_->FocusList();
}

void MainWindow::FollowPalette() {
  MainList* list = list_;
  if (!list) return;
  const QPalette desktop = QApplication::palette();
  QPalette palette = desktop;
  palette.setColor(QPalette::Base, OnPalette(ColorOf(session_.options.CrListBk), desktop));
  // The empty log's hint, readable on that base.
  palette.setColor(QPalette::PlaceholderText,
                   ReadableOn(desktop.color(QPalette::PlaceholderText), palette.color(QPalette::Base)));
  list->setPalette(palette);
  model_->SetPalette(desktop);
  if (TagChartWindow* chart = commands_ ? commands_->Chart() : nullptr) chart->Refresh();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  const bool file = data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile();
  if (file || data->hasText()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  event->acceptProposedAction();
  // After the drag has ended: Open may ask a question, and the source waits on the drop.
  if (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile()) {
    const std::string path = data->urls().first().toLocalFile().toStdString();
    QTimer::singleShot(0, this, [this, path] {
      if (!SameFile(path, session_.CurrentFile)) commands_->OpenLogFile(path);
    });
  } else if (data->hasText()) {
    const std::string text = data->text().toStdString();
    QTimer::singleShot(0, this, [this, text] { commands_->PasteLine(text); });
  }
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The desktop switched between a light and a dark palette.
  if (event->type() == QEvent::PaletteChange) FollowPalette();
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && rows_) rows_->FocusList();
}

}  // namespace brivo
