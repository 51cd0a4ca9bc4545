#include "app/mainwindow.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

#include <span>

#include "app/columns.h"
#include "app/commands.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/menus.h"
#include "app/qt/hooks.h"
#include "app/rows.h"
#include "app/shell.h"
#include "app/strings.h"
#include "core/logfile.h"
#include "core/ordering.h"
#include "core/session.h"
#include "core/settings.h"

namespace brivo {

Shell shell;

namespace {

QMenu* BuildMenu(const char* title, std::span<const MenuItem> items, QWidget* parent) {
  auto* menu = new QMenu(QString::fromUtf8(title), parent);
  for (const MenuItem& item : items) {
    if (item.id == 0) {
      QMenu* sub = BuildMenu(item.text, item.sub, menu);
      menu->addMenu(sub);
      if (std::string_view(item.text) == "Edit") shell.editMenu = sub;
      continue;
    }
    QAction* action = menu->addAction(QString::fromUtf8(item.text));
    action->setData(item.id);
    action->setCheckable(item.checkable);
    action->setEnabled(!item.grayed);
    const int id = item.id;
    QObject::connect(action, &QAction::triggered, action, [id] { OnCommand(id); });
    if (id == kCmdWidthFix) shell.widthFixItem = action;
  }
  return menu;
}

}  // namespace

std::string DocumentsLogPath() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) docs = QDir::homePath();
  return QDir(docs).filePath(QStringLiteral("Brivo.txt")).toStdString();
}

MainWindow::MainWindow(Session& s, std::string defaultLogFile, QWidget* parent)
    : QMainWindow(parent), session_(s), defaultLogFile_(std::move(defaultLogFile)) {
  shell = Shell{};
  shell.session = &s;
  shell.window = this;
  setWindowTitle(QStringLiteral("Brivo"));
  resize(480, 640);

  CreateMenuBar();
  auto* list = new MainList(this);
  auto* model = new ListModel(s, list);
  list->setModel(model);
  setCentralWidget(list);
  mainList = ListState{};
  mainList.view = list;
  mainList.model = model;
  Layout();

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

  baseFont_ = list->font();
  StartupLoadSettings(s, QFontMetrics(baseFont_).height(), defaultLogFile_);
  RebuildFont();
  QPalette palette = list->palette();
  palette.setColor(QPalette::Base, ColorOf(s.options.CrListBk));
  list->setPalette(palette);

  s.RefreshToday();
  if (const Result loaded = LoadLogFile(s, s.CurrentFile)) {
    SortByDate(s);
    ResetView();
    ShowRows(static_cast<int>(s.EntryList.size()));
  } else {
    ShowResult(loaded);
    s.CurrentFile = defaultLogFile_;
    ShowRows(0);
  }
  StartupSaveSettings(s);
  shell.WidthFix = 0;
  CreateShortcuts();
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
  shell.fileMenu = BuildMenu("File", Menu101()[1].sub, this);
  for (const MenuBarButton& b : MenuBar101()) {
    auto* button = new QToolButton(bar);
    button->setText(QString::fromStdString(LoadString(b.stringId)));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    if (b.dropDown) {
      button->setMenu(shell.fileMenu);
      button->setPopupMode(QToolButton::InstantPopup);
    } else {
      const int id = b.id;
      connect(button, &QToolButton::clicked, this, [id] { OnCommand(id); });
    }
    bar->addWidget(button);
  }
}

void MainWindow::CreateShortcuts() {
  struct Key {
    int id;
    QList<QKeySequence> keys;
  };
  const Key keys[] = {
      {kCmdAdd, {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_N)}},
      {kCmdDel, {QKeySequence(Qt::Key_Delete)}},
      {kCmdEdit, {QKeySequence(Qt::CTRL | Qt::Key_E)}},
      {kCmdDupli, {QKeySequence(Qt::CTRL | Qt::Key_D)}},
      {kCmdFilter, {QKeySequence(Qt::CTRL | Qt::Key_F)}},
      {kCmdPaste, {QKeySequence(Qt::CTRL | Qt::Key_V)}},
      {kCmdOpen, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
      {kCmdSaveAs, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}},
      {kCmdHome, {QKeySequence(Qt::ALT | Qt::Key_Home)}},
      {kCmdExit, {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
  };
  for (const Key& k : keys) {
    auto* action = new QAction(this);
    action->setShortcuts(k.keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setData(k.id);
    const int id = k.id;
    connect(action, &QAction::triggered, this, [id] { OnCommand(id); });
    addAction(action);
  }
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
  list->verticalHeader()->setMinimumSectionSize(1);
  list->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->viewport()->update();
}

void MainWindow::Raise() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (!mainList.view) return;
  Layout();
  if (shell.WidthFix == 0) ApplyColumnWidths();
  FocusList();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FocusList();
}

}  // namespace brivo
