/*
 * Builds the main window around an MDI area and a switch bar, and decides whether the program may
 * close by asking the child windows. An event filter on the area's viewport pulls child windows
 * back in when the area shrinks. A close request runs through FormCloseQuery to CloseChildWindows,
 * which stops at the first refusal. Separately, the window keeps a list of open windows, held by
 * guarded pointers and mirrored as menu entries when a window-list menu is set.
 */
#include "TemplateFrmMain.h"

#include "DlgTemplatePasswordChange.h"
#include "TemplateFrmChild.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QToolBar>
#include <algorithm>
#include <memory>

namespace {
// Turns null by itself when the window it points to is destroyed, so Instance() can return null.
QPointer<TTemplateMainFrm> s_instance;

// When the work area shrinks (the task pane opens, the window is made
// smaller), a child window that fitted in it before is made to fit again:
// smaller where it must be, and moved back in, as a window opened now would.
class TSubWindowFit : public QObject {
public:
  explicit TSubWindowFit(QMdiArea *area) : QObject(area), m_area(area) {}

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() != QEvent::Resize)
      return false;
    const auto *resize = static_cast<QResizeEvent *>(event);
    const QSize room = resize->size();
    const QSize before = resize->oldSize();
    // Shrinking on one axis is enough: 800x600 to 900x500 goes on. The first resize has no valid
    // old size to compare with.
    if (room.isEmpty() || !before.isValid() || (room.width() >= before.width() && room.height() >= before.height()))
      return false;
    for (QMdiSubWindow *window : m_area->subWindowList()) {
      if (window->isMaximized() || window->isMinimized() || !window->isVisible())
        continue;
      // One the user had moved partly out of the area stays where it is.
      const QRect was = window->geometry();
      // QRect's right() is left + width - 1, so in an area 800 wide a window at 500 with width 300
      // ends at 799 and counts as inside.
      if (was.left() < 0 || was.top() < 0 || was.right() >= before.width() || was.bottom() >= before.height())
        continue;
      // The minimum size is applied last and wins over the room, so a window may stay larger than
      // the area.
      const QSize size = was.size().boundedTo(room).expandedTo(window->minimumSize());
      // With the room down from 800 to 600, a window at 500 with width 300 moves to 300. The inner
      // max keeps the upper bound from going below 0, which std::clamp does not allow.
      const QPoint at(std::clamp(was.left(), 0, std::max(0, room.width() - size.width())),
                      std::clamp(was.top(), 0, std::max(0, room.height() - size.height())));
      if (QRect(at, size) != was)
        window->setGeometry(QRect(at, size));
    }
    // The resize itself must still reach the viewport.
    return false;
  }

private:
  QMdiArea *m_area;
};

} // namespace

TTemplateMainFrm::TTemplateMainFrm(QWidget *parent) : QMainWindow(parent), TTemplateMenuBaseFrm(this) {
  setObjectName(QStringLiteral("TemplateMainFrm"));
  s_instance = this;

  MdiArea = new QMdiArea(this);
  MdiArea->setObjectName(QStringLiteral("MdiArea"));
  // A child window larger than the area can still be scrolled to.
  MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(MdiArea);
  // The viewport is what the child windows lie in, so its size is the room they have. The area
  // owns the filter.
  MdiArea->viewport()->installEventFilter(new TSubWindowFit(MdiArea));

  Menus = menuBar();
  Menus->setObjectName(QStringLiteral("Menus"));
  SwitchBar = new QToolBar(QStringLiteral("SwitchBar"), this);
  SwitchBar->setObjectName(QStringLiteral("SwitchBar"));
  // A fixed row the user cannot move, float or switch off.
  SwitchBar->setMovable(false);
  SwitchBar->setFloatable(false);
  SwitchBar->toggleViewAction()->setVisible(false);
  addToolBar(Qt::TopToolBarArea, SwitchBar);

  ActionList = new QObject(this);
  ActionList->setObjectName(QStringLiteral("ActionList"));
  ChangePasswordAction = new QAction(tr("Change Password..."), ActionList);
  ChangePasswordAction->setObjectName(QStringLiteral("ChangePasswordAction"));
  ChangePasswordAction->setProperty("Category", QStringLiteral("Security"));
  // The window only lists the action; ActionList stays its owner.
  addAction(ChangePasswordAction);
  connect(ChangePasswordAction, &QAction::triggered, this, &TTemplateMainFrm::ChangePasswordActionExecute);
}

TTemplateMainFrm::~TTemplateMainFrm() {
  // Child windows go first, while the bar that holds their buttons exists.
  delete MdiArea;
  // ChildWindows() tests this pointer and returns an empty list from here on.
  MdiArea = nullptr;
}

TTemplateMainFrm *TTemplateMainFrm::Instance() { return s_instance; }

void TTemplateMainFrm::FormCreate() {
  TTemplateMenuBaseFrm::FormCreate();
  setWindowTitle(QApplication::applicationName());
  if (const QScreen *s = screen()) {
    // move() places the frame's corner, so the rectangle centred is the one with the frame.
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
  }
}

void TTemplateMainFrm::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  EnsureFormCreated();
}

void TTemplateMainFrm::ChangePasswordActionExecute() {
  const auto dialog = std::make_unique<TTemplatePasswordChangeDlg>(this);
  dialog->exec();
}

QList<QMdiSubWindow *> TTemplateMainFrm::ChildWindows() const {
  return MdiArea ? MdiArea->subWindowList(QMdiArea::CreationOrder) : QList<QMdiSubWindow *>();
}

bool TTemplateMainFrm::CloseChildWindows() {
  // A copy of the list, since closing windows changes the area's own. With A, B and C opened in
  // that order and B refusing, C is already closed and A is never asked.
  const QList<QMdiSubWindow *> windows = ChildWindows();
  for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
    const QPointer<QMdiSubWindow> window = *it;
    try {
      if (!window)
        continue;
      // CloseForm lets an exception from the form's question through to the catch below, where the
      // loop moves on to the next window.
      if (auto *child = qobject_cast<TTemplateChildFrm *>(window->widget())) {
        if (!child->CloseForm())
          return false;
      } else if (!window->close()) {
        return false;
      }
    } catch (const std::exception &) {
      // A window that cannot be closed does not keep the others open.
    }
  }
  return true;
}

bool TTemplateMainFrm::FormCloseQuery() { return CloseChildWindows(); }

void TTemplateMainFrm::closeEvent(QCloseEvent *event) {
  if (FormCloseQuery())
    event->accept();
  else
    event->ignore();
}

// --- the window list -------------------------------------------------------------------

void TTemplateMainFrm::AddToWindowList(QWidget *window) {
  if (!window || WindowList().contains(window))
    return;
  m_windowList.append(window);
  if (WindowListItem) {
    QAction *entry = WindowListItem->addAction(QString());
    entry->setCheckable(true);
    // Stored as QObject pointer because RemoveFromWindowList reads it back as that type; another
    // type here would leave the entry unmatched.
    entry->setData(QVariant::fromValue<QObject *>(window));
  }
}

void TTemplateMainFrm::RemoveFromWindowList(QWidget *window) {
  // Also sweeps out entries whose window has been destroyed since.
  m_windowList.removeIf([window](const QPointer<QWidget> &w) { return w.isNull() || w == window; });
  // actions() returns a copy, so deleting an entry, which takes it off the menu, does not disturb
  // the loop.
  if (WindowListItem)
    for (QAction *entry : WindowListItem->actions())
      if (entry->data().value<QObject *>() == window)
        delete entry;
}

// Destroyed windows are left out but stay in m_windowList until the next removal.
QList<QWidget *> TTemplateMainFrm::WindowList() const {
  QList<QWidget *> windows;
  for (const QPointer<QWidget> &w : m_windowList)
    if (w)
      windows.append(w);
  return windows;
}
