// SPDX-License-Identifier: MIT
#include "app/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIconEngine>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

#include "app/columns.h"
#include "app/commands.h"
#include "app/historywindow.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/menus.h"
#include "app/palette.h"
#include "app/qt/dialogrunner.h"
#include "app/qt/fileprompt.h"
#include "app/qt/hooks.h"
#include "app/qt/registry.h"
#include "app/qt/services.h"
#include "app/reminders.h"
#include "app/rows.h"
#include "app/shell.h"
#include "app/strings.h"
#include "app/undo.h"
#include "app/viewcommands.h"
#include "core/filecommands.h"
#include "core/log/logfile.h"
#include "core/log/logwriter.h"
#include "core/log/sharedsave.h"
#include "core/log/syncmerge.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/settings.h"

namespace brivo {

Shell shell;

namespace {

QList<QKeySequence> KeysOf(int id) {
  QList<QKeySequence> keys;
  for (const CommandKeys& k : CommandShortcuts())
    if (k.id == id)
      for (const char* key : k.keys)
        if (key) keys.append(QKeySequence(QString::fromLatin1(key), QKeySequence::PortableText));
  return keys;
}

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

QMenu* BuildMenu(const QString& title, std::span<const MenuItem> items, QWidget* parent) {
  auto* menu = new QMenu(title, parent);
  QString used;
  for (const MenuItem& item : items) {
    if (item.id == 0) {
      QMenu* sub = BuildMenu(WithMnemonic(item.text, used), item.sub, menu);
      menu->addMenu(sub);
      if (std::string_view(item.text) == "Edit") shell.editMenu = sub;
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
    QObject::connect(action, &QAction::triggered, action, [id] { OnCommand(id); });
    if (id == kCmdWidthFix) shell.widthFixItem = action;
  }
  return menu;
}

constexpr std::string_view kWindowPlace = "WindowPlace";  // "x y width height"
constexpr QSize kDefaultSize(480, 640);
constexpr QSize kFrameAllowance(8, 40);  // a window manager's borders and title bar

std::optional<QRect> SavedWindowPlace() {
  if (!services.regOpen || !services.regQuery || !services.regOpen()) return std::nullopt;
  const RegValue v = services.regQuery(kWindowPlace);
  if (services.regClose) services.regClose();
  if (v.kind != RegValue::Kind::String) return std::nullopt;
  const QStringList parts = QString::fromStdString(v.text).split(QLatin1Char(' '));
  if (parts.size() != 4) return std::nullopt;
  int n[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    n[i] = parts[i].toInt(&ok);
    if (!ok) return std::nullopt;
  }
  if (n[2] <= 0 || n[3] <= 0) return std::nullopt;
  return QRect(n[0], n[1], n[2], n[3]);
}

constexpr std::string_view kWindowMaximized = "WindowMaximized";  // 1: it was
constexpr std::string_view kRecentFiles = "RecentFiles";          // paths, newest first, one a line
constexpr int kRecentCount = 6;

QStringList SavedRecentFiles() {
  if (!services.regOpen || !services.regQuery || !services.regOpen()) return {};
  const RegValue v = services.regQuery(kRecentFiles);
  if (services.regClose) services.regClose();
  if (v.kind != RegValue::Kind::String) return {};
  return QString::fromStdString(v.text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool SavedMaximized() {
  if (!services.regOpen || !services.regQuery || !services.regOpen()) return false;
  const RegValue v = services.regQuery(kWindowMaximized);
  if (services.regClose) services.regClose();
  return v.kind == RegValue::Kind::Number && v.number == 1;
}

// Only into a key that exists: after DelReg the window leaves nothing behind.
void SaveWindowPlace(const QRect& place, bool maximized) {
  if (!services.regOpen || !services.regSetString || !services.regOpen()) return;
  if (services.regSetNumber) services.regSetNumber(kWindowMaximized, maximized ? 1 : 0);
  const std::string text = QStringLiteral("%1 %2 %3 %4")
                               .arg(place.x())
                               .arg(place.y())
                               .arg(place.width())
                               .arg(place.height())
                               .toStdString();
  services.regSetString(kWindowPlace, text);
  if (services.regClose) services.regClose();
}

// Keeps the settings' writes in memory from the start until the list's first paint has
// run: the start then writes the settings file once, after the window is seen.
class SettingsAfterFirstPaint : public QObject {
 public:
  explicit SettingsAfterFirstPaint(QWidget* watched) : QObject(watched) {
    HoldRegistryWrites();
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
    ReleaseRegistryWrites();
  }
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

namespace {

// Drawn sizes from packaging/brivo.svg: a PNG needs no SVG plugin, and small sizes stay sharp.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// The program's icon, each drawn size read when it is first drawn or measured: an icon
// given all its files at once decodes them all at start-up, the largest too, which no one
// may ever ask for.
class AppIconEngine : public QIconEngine {
 public:
  QIconEngine* clone() const override { return new AppIconEngine(*this); }
  bool isNull() override { return false; }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (mode == QIcon::Normal && state == QIcon::Off)
      for (int size : kIconSizes) sizes.append(QSize(size, size));
    return sizes;
  }
  // As an icon holding every size would: the drawn size picked is the smallest that covers
  // the one asked, else the largest, so only that one needs to be read.
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Loaded(size).actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Loaded(size).pixmap(size, mode, state);
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    Loaded((QSizeF(rect.size()) * scale).toSize()).paint(painter, rect, Qt::AlignCenter, mode, state);
  }

 private:
  const QIcon& Loaded(const QSize& size) {
    std::size_t pick = std::size(kIconSizes) - 1;
    for (std::size_t i = 0; i < std::size(kIconSizes); ++i)
      if (kIconSizes[i] * kIconSizes[i] >= size.width() * size.height()) {
        pick = i;
        break;
      }
    if (!(read_ & (1u << pick))) {
      read_ |= 1u << pick;
      const int drawn = kIconSizes[pick];
      drawn_.addFile(QStringLiteral(":/icons/brivo-%1.png").arg(drawn), QSize(drawn, drawn));
    }
    return drawn_;
  }
  QIcon drawn_;        // the sizes read so far
  unsigned read_ = 0;  // which of kIconSizes drawn_ holds
};

}  // namespace

QIcon AppIcon() { return QIcon(new AppIconEngine); }

std::string DocumentsLogPath() {
  QString docs = DocumentsLocation();
  if (docs.isEmpty()) docs = QDir::homePath();
  return QDir(docs).filePath(QStringLiteral("Brivo.txt")).toStdString();
}

MainWindow::MainWindow(Session& s, std::string defaultLogFile, const std::string& openFile, QWidget* parent)
    : QMainWindow(parent), session_(s), defaultLogFile_(std::move(defaultLogFile)) {
  shell = Shell{};
  shell.session = &s;
  shell.window = this;
  // The window never blocks on another writer: a save that finds the lock held waits in
  // the background (WaitForLock).
  s.file.lockWaitMs = 0;
  setWindowTitle(QStringLiteral("Brivo"));
  setWindowIcon(AppIcon());
  setAcceptDrops(true);  // a log file dropped opens, a line of text is pasted
  PlaceWindow();

  CreateMenuBar();
  auto* list = new MainList(this);
  list->setAccessibleName(QStringLiteral("Entries"));
  list->setAccessibleDescription(QStringLiteral(
      "The log, one entry a row; Return walks the focused entry's tags, the Menu key opens the "
      "Edit menu"));
  auto* model = new ListModel(s, list);
  list->setModel(model);
  setCentralWidget(list);
  mainList = ListState{};
  mainList.view = list;
  mainList.model = model;
  Layout();
  new SettingsAfterFirstPaint(list->viewport());
  OnRegistryNotice([window = QPointer<MainWindow>(this)](const QString& text) {
    if (window) window->ShowStatus(text);
  });

  StartupLoadWidths(s, mainList.DisplayScale);
  CreateColumns();
  connect(list->horizontalHeader(), &QHeaderView::sectionClicked, list,
          [](int section) { OnColumnClick(section); });
  list->onActionDown = [] { shell.ActionKeyState = 1; };
  list->onActionUp = [] {
    if (shell.ActionKeyState == 1) ActionRow();
    shell.ActionKeyState = 0;
  };
  list->onActionHeld = [list] {
    if (shell.ActionKeyState != 1) return;  // only the first repeat is the long press
    const QPoint at = list->FocusedRowPoint();
    OnContextMenu(at.x(), at.y());
  };
  list->onContextMenu = [](QPoint at) { OnContextMenu(at.x(), at.y()); };
  list->onDoubleClick = [](int row) { OnRowDoubleClick(row); };
  list->onEscape = [] {
    if (shell.session->ViewMode != ViewKind::All) OnCommand(kCmdHome);
  };

  baseFont_ = list->font();
  StartupLoadSettings(s, QFontMetrics(baseFont_).height(), defaultLogFile_);
  RebuildFont();
  FollowPalette();

  s.RefreshToday();
  bool opened = false;
  if (!openFile.empty()) {
    const Result asked = OpenCommand(s, openFile);
    if (asked) {
      FinishFileSwitch(s);
      ResetView();
      ShowRows(static_cast<int>(s.EntryList.size()));
      ShowResult(LoadNotices(s));
      opened = true;
    } else {
      ShowResult(asked);
    }
  }
  if (opened) {
    // The file named on the command line is the log in use.
  } else if (const Result loaded = LoadLogFile(s, s.CurrentFile)) {
    ArrangeLoadedLog(s);
    ResetView();
    ShowRows(static_cast<int>(s.EntryList.size()));
    ShowResult(LoadNotices(s));
  } else if (loaded.Has(Problem::Kind::Missing)) {
    // A new user's first start says nothing; a log named in the settings that is gone
    // (an unplugged drive) is named, and stays the log in use.
    if (s.CurrentFile != defaultLogFile_) ShowResult(loaded);
    StartNewFile(s, s.CurrentFile);
    ShowRows(0);
  } else {
    // Never written over: what it holds was not read.
    ShowResult(loaded);
    KeepUnreadFile(s, s.CurrentFile);
    ShowRows(0);
  }
  StartupSaveSettings(s);
  shell.WidthFix = 0;
  CreateShortcuts();
  CreateWatcher();
  CreateClock();
  reminders_ = new Reminders(this);
  // After the first paint: the list comes first.
  QTimer::singleShot(0, this, [this] { SyncWithOtherDevices(); });
}

bool MainWindow::MergeSyncCopies() {
  Session& s = session_;
  MergedCopies m = MergeConflictCopies(s);
  if (!m.result.ok()) {
    const std::vector<MessageRequest> boxes = MessageBoxes(m.result);
    if (!boxes.empty()) ShowStatus(QString::fromStdString(boxes.front().text));
  }
  if (!m.written) return false;
  ResetView();
  ArrangeLoadedLog(s);
  ShowMarkedEntry();
  RefreshHistoryWindow();
  RefitHistory();
  const QString notice = QString::fromStdString(MergeNotice(m, s.CurrentFile));
  if (!m.edits.empty()) RecordStep(MergeStep(std::move(m.edits), "Merge of a sync conflict copy"));
  ShowStatus(notice);
  return true;
}

void MainWindow::SyncWithOtherDevices() {
  if (!MergeSyncCopies()) NoteVersionRead(session_);
}

void MainWindow::CreateClock() {
  minuteTimer_ = new QTimer(this);
  minuteTimer_->setObjectName(QStringLiteral("minuteTimer"));
  minuteTimer_->setSingleShot(true);
  // Qt rounds a coarse timer of a minute to the nearest second: the refresh could come
  // half a second early, or leave "[39m]" showing half a second too long.
  minuteTimer_->setTimerType(Qt::PreciseTimer);
  connect(minuteTimer_, &QTimer::timeout, this, [this] { RefreshNow(); });
  RefreshNow();
}

void MainWindow::RefreshNow() {
  session_.RefreshToday();
  if (mainList.view && mainList.view->window() == this) mainList.view->viewport()->update();
  // Just after the next full minute, when "[39m]" becomes "[40m]".
  const int intoMinute = QTime::currentTime().msecsSinceStartOfDay() % 60000;
  minuteTimer_->start(60000 - intoMinute + 100);
}

QRect FitWindowPlace(const std::optional<QRect>& saved, const QRect& screenRoom) {
  // Room for the frame the window manager adds: the bar with every command must stay
  // reachable, at any scale.
  const QRect room = screenRoom.adjusted(0, 0, -kFrameAllowance.width(), -kFrameAllowance.height());
  const QSize size = (saved ? saved->size() : kDefaultSize).boundedTo(room.size()).expandedTo(QSize(1, 1));
  if (!saved) return QRect(room.topLeft(), size);
  QPoint at = saved->topLeft();
  at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
  at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
  return QRect(at, size);
}

void MainWindow::PlaceWindow() {
  std::optional<QRect> saved = SavedWindowPlace();
  // The screen the window was on; a place on no screen any more is forgotten.
  QScreen* on = saved ? QGuiApplication::screenAt(saved->center()) : nullptr;
  if (!on) {
    if (saved) saved->moveTopLeft(QPoint(INT_MIN / 2, INT_MIN / 2));
    on = screen() ? screen() : QGuiApplication::primaryScreen();
  }
  if (!on) {
    resize(saved ? saved->size() : kDefaultSize);
    return;
  }
  const QRect place = FitWindowPlace(saved, on->availableGeometry());
  resize(place.size());
  if (saved) move(place.topLeft());  // else the window manager places it
  if (saved && SavedMaximized()) setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::CreateWatcher() {
  watcher_ = new QFileSystemWatcher(this);
  reloadTimer_ = new QTimer(this);
  reloadTimer_->setSingleShot(true);
  reloadTimer_->setInterval(200);  // a save is several events: take them as one
  connect(reloadTimer_, &QTimer::timeout, this, [this] { ReloadChangedLog(); });
  auto later = [this] { reloadTimer_->start(); };
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, later);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, later);
  WatchLog();
}

void MainWindow::RememberRecent(const std::string& path) {
  if (path.empty()) return;
  QStringList files = SavedRecentFiles();
  const QString file = QString::fromStdString(path);
  if (!files.isEmpty() && files.front() == file) return;  // written already
  files.removeAll(file);
  files.prepend(file);
  while (files.size() > kRecentCount) files.removeLast();
  // Only into a key that exists, as the window's place.
  if (!services.regOpen || !services.regSetString || !services.regOpen()) return;
  services.regSetString(kRecentFiles, files.join(QLatin1Char('\n')).toStdString());
  if (services.regClose) services.regClose();
}

void MainWindow::FillRecentMenu(QMenu* menu) {
  menu->clear();
  int n = 0;
  for (const QString& file : SavedRecentFiles()) {
    if (SameFile(file.toStdString(), session_.CurrentFile)) continue;  // the one open
    const QFileInfo info(file);
    QAction* action =
        menu->addAction(QStringLiteral("&%1 %2  (%3)")
                            .arg(++n)
                            .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath())));
    action->setData(file);
    const std::string path = file.toStdString();
    connect(action, &QAction::triggered, this, [path] { OpenLogFile(path); });
  }
  if (n == 0) menu->addAction(QStringLiteral("No other log yet"))->setEnabled(false);
}

void MainWindow::WatchLog() {
  RememberRecent(session_.CurrentFile);
  const QString file = QString::fromStdString(session_.CurrentFile);
  setWindowTitle(file.isEmpty() ? QStringLiteral("Brivo")
                                : QFileInfo(file).fileName() + QStringLiteral(" - Brivo"));
  if (!watcher_) return;
  if (file.isEmpty()) return;
  // A save by rename leaves the old file's watch behind; the folder sees the new one come.
  const QString folder = QFileInfo(file).absolutePath();
  const QStringList watched = watcher_->files() + watcher_->directories();
  for (const QString& path : watched)
    if (path != file && path != folder) watcher_->removePath(path);
  if (!watcher_->files().contains(file) && QFileInfo::exists(file)) watcher_->addPath(file);
  if (!watcher_->directories().contains(folder) && QFileInfo(folder).isDir()) watcher_->addPath(folder);
}

void MainWindow::ReloadChangedLog() {
  WatchLog();
  // A dialog open on an entry holds it: the reload waits until it is closed.
  if (QApplication::activeModalWidget()) {
    reloadTimer_->start(1000);
    return;
  }
  // A conflict copy comes with the sync tool's new version of the log: merged first,
  // against the version both devices had.
  if (MergeSyncCopies()) return;
  Session& s = session_;
  const int focused = s.EntryOfRow(FocusedRow());
  const std::string focusedLine = focused >= 0 ? SavedLine(s, s.View(static_cast<std::size_t>(focused))) : "";
  const KeptView kept = KeepView(s, FocusedRow());
  Reloaded reload = ReloadIfChanged(s);
  if (!reload.reloaded) {
    if (!reload.result.ok()) {
      const std::vector<MessageRequest> boxes = MessageBoxes(reload.result);
      if (!boxes.empty()) ShowStatus(QString::fromStdString(boxes.front().text));
    }
    return;
  }
  // The view stays, built on the new version by the same steps, and so does the focused entry
  // where the new version still holds it.
  ArrangeLoadedLog(s);
  const QString lostView = RestoreView(s, kept, focusedLine);
  RefreshHistoryWindow();
  NoteVersionRead(s);
  ShowResult(reload.result);
  const int dropped = RefitHistory();
  QString said = QStringLiteral("Reloaded: another program changed the log");
  if (!lostView.isEmpty()) said += QStringLiteral("; ") + lostView;
  if (dropped == 1)
    said += QStringLiteral("; 1 undo step no longer applies");
  else if (dropped > 1)
    said += QStringLiteral("; %1 undo steps no longer apply").arg(dropped);
  ShowStatus(said + QLatin1Char('.'));
}

void MainWindow::OpenRequested(const std::string& path) {
  // Not under a dialog that holds an entry, nor a menu about to run a command.
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
    QTimer::singleShot(500, this, [this, path] { OpenRequested(path); });
    return;
  }
  if (SameFile(path, session_.CurrentFile)) return;
  OpenLogFile(path);
}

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
    if (retry.merged) {
      ResetView();
      SortByDate(s);
      ComputeTagIntervals(s);
      ShowRows(static_cast<int>(s.EntryList.size()));
    }
  }
  if (!s.file.unsaved.empty() &&
      ShowMessage("The last change could not be saved to '" + s.CurrentFile + "'. Quit anyway?", "Warning",
                  MsgButtons::YesNo, MsgIcon::Warning, 1) != MsgResult::Ok) {
    event->ignore();
    FocusList();
    return;
  }
  QMainWindow::closeEvent(event);
  if (!event->isAccepted()) return;
  // Maximised: the place it returns to, and that it was maximised.
  const bool maximized = windowState() & Qt::WindowMaximized;
  if (windowState() == Qt::WindowNoState)
    SaveWindowPlace(QRect(pos(), size()), false);
  else if (maximized && windowState() == Qt::WindowMaximized)
    SaveWindowPlace(normalGeometry(), true);
}

MainWindow::~MainWindow() {
  // Nothing is saved here: the log is written after every change, the settings when set.
  if (mainList.view && mainList.view->window() == this) mainList = ListState{};
  if (shell.window == this) shell = Shell{};
}

MainList* MainWindow::List() const { return mainList.view; }
ListModel* MainWindow::Model() const { return mainList.model; }

void MainWindow::CreateMenuBar() {
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("menuBar101"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setContextMenuPolicy(Qt::PreventContextMenu);
  bar->toggleViewAction()->setEnabled(false);
  addToolBar(Qt::BottomToolBarArea, bar);
  shell.menuBar = bar;
  shell.fileMenu = BuildMenu(QStringLiteral("File"), Menu101()[1].sub, this);
  // Open Recent, after Open: the last logs in use, read when the menu opens.
  for (QAction* a : shell.fileMenu->actions())
    if (a->data().toInt() == kCmdOpen) {
      auto* recent = new QMenu(QStringLiteral("Open &Recent"), shell.fileMenu);
      recent->setObjectName(QStringLiteral("recentMenu"));
      const QList<QAction*> all = shell.fileMenu->actions();
      const qsizetype at = all.indexOf(a);
      shell.fileMenu->insertMenu(all.value(at + 1), recent);
      connect(recent, &QMenu::aboutToShow, this, [this, recent] { FillRecentMenu(recent); });
      FillRecentMenu(recent);
      break;
    }
  // Undo and Redo lead the Edit menu (the list's context menu) and the File menu.
  CreateUndoActions(this);
  for (QMenu* menu : {shell.editMenu, shell.fileMenu}) {
    if (!menu) continue;
    QAction* first = menu->actions().value(0);
    menu->insertAction(first, UndoAction());
    menu->insertAction(first, RedoAction());
    menu->insertSeparator(first);
  }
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
      button->setMenu(shell.fileMenu);
      button->setPopupMode(QToolButton::InstantPopup);
      button->setObjectName(QStringLiteral("fileButton"));
    } else {
      const int id = b.id;
      connect(button, &QToolButton::clicked, this, [id] { OnCommand(id); });
    }
    bar->addWidget(button);
  }
  // Brief news that needs no answer, such as a reload, at the bar's free end.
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

  // A save that found the log's lock held tries again here, a few times a second.
  lockCancel_ = new QToolButton(bar);
  lockCancel_->setObjectName(QStringLiteral("lockCancel"));
  lockCancel_->setText(QStringLiteral("Cancel"));
  lockCancelAction_ = bar->addWidget(lockCancel_);
  lockCancelAction_->setVisible(false);  // a tool bar shows its widgets through their actions
  lockTimer_ = new QTimer(this);
  lockTimer_->setObjectName(QStringLiteral("lockTimer"));
  lockTimer_->setInterval(200);
  connect(lockTimer_, &QTimer::timeout, this, [this] {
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
      ResetView();
      SortByDate(s);
      ComputeTagIntervals(s);
      ShowRows(static_cast<int>(s.EntryList.size()));
      RefreshHistoryWindow();
    }
    Result told = retry.result;
    ShowResult(told);
    const std::string status = StatusText(told);
    if (retry.written)
      ShowStatus(QStringLiteral("The change is saved.") +
                 (status.empty() ? QString() : QStringLiteral(" ") + QString::fromStdString(status)));
  });
  connect(lockCancel_, &QToolButton::clicked, this, [this] {
    lockTimer_->stop();
    lockCancelAction_->setVisible(false);
    ShowStatus(
        QStringLiteral("The change was not saved: it is saved with the next change, or with Save As."));
    FocusList();
  });
}

void MainWindow::CreateShortcuts() {
  struct Key {
    int id;
    QList<QKeySequence> keys;
  };
  for (const CommandKeys& k : CommandShortcuts()) {
    auto* action = new QAction(this);
    action->setShortcuts(KeysOf(k.id));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setData(k.id);
    const int id = k.id;
    connect(action, &QAction::triggered, this, [id] { OnCommand(id); });
    addAction(action);
  }
  // The bar's buttons, as a menu bar's: Alt+V presses View, Alt+F and F10 open File.
  const struct {
    QKeySequence key;
    std::function<void()> run;
  } barKeys[] = {
      {QKeySequence(Qt::ALT | Qt::Key_V), [] { OnCommand(kCmdView); }},
      {QKeySequence(Qt::ALT | Qt::Key_F), [this] { ShowFileMenu(); }},
      {QKeySequence(Qt::Key_F10), [this] { ShowFileMenu(); }},
  };
  for (const auto& k : barKeys) {
    auto* action = new QAction(this);
    action->setShortcut(k.key);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, k.run);
    addAction(action);
  }
}

void MainWindow::ShowFileMenu() {
  if (!shell.fileMenu || !fileButton_) return;
  // Where the button itself opens it: under the bar, or above it at the screen's foot.
  const QPoint below = fileButton_->mapToGlobal(QPoint(0, fileButton_->height()));
  const QScreen* on = fileButton_->screen();
  const int height = shell.fileMenu->sizeHint().height();
  QPoint at = below;
  if (on && below.y() + height > on->availableGeometry().bottom())
    at = fileButton_->mapToGlobal(QPoint(0, -height));
  fileButton_->setDown(true);
  RunMenu(*shell.fileMenu, at);
  fileButton_->setDown(false);
}

void MainWindow::Layout() {
  const QScreen* s = screen();
  const QSize screenSize = s ? s->geometry().size() : QSize(240, 320);
  mainList.DisplayScale = screenSize.width() > 320 || screenSize.height() > 320 ? 2 : 1;
  mainList.ListWidth = width();
  const int bar = shell.menuBar ? (shell.menuBar->isVisible() ? shell.menuBar->height()
                                                              : shell.menuBar->sizeHint().height())
                                : 0;
  mainList.ListHeight = height() - bar;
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
  shell.ListFont = font;
  MainList* list = mainList.view;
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

void MainWindow::keyPressEvent(QKeyEvent* event) {
  const bool undo = event->matches(QKeySequence::Undo);
  if (undo || event->matches(QKeySequence::Redo) ||
      (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_Y)) {
    NothingDone(undo ? QStringLiteral("Undo: nothing to undo.") : QStringLiteral("Redo: nothing to redo."));
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (!mainList.view) return;
  Layout();
  if (shell.WidthFix == 0) ApplyColumnWidths();
  FocusList();
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && minuteTimer_) RefreshNow();
  return QMainWindow::event(event);
}

void MainWindow::FollowPalette() {
  MainList* list = mainList.view;
  if (!list) return;
  const QPalette desktop = QApplication::palette();
  QPalette palette = desktop;
  palette.setColor(QPalette::Base, OnPalette(ColorOf(session_.options.CrListBk), desktop));
  // The empty log's hint, readable on that base.
  palette.setColor(QPalette::PlaceholderText,
                   ReadableOn(desktop.color(QPalette::PlaceholderText), palette.color(QPalette::Base)));
  list->setPalette(palette);
  mainList.model->SetPalette(desktop);
  if (HistoryWindow* chart = OpenHistoryWindow()) chart->Refresh();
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
      if (!SameFile(path, session_.CurrentFile)) OpenLogFile(path);
    });
  } else if (data->hasText()) {
    const std::string text = data->text().toStdString();
    QTimer::singleShot(0, this, [text] { PasteLine(text); });
  }
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The desktop switched between a light and a dark palette.
  if (event->type() == QEvent::PaletteChange) FollowPalette();
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FocusList();
}

}  // namespace brivo
