/*
 * Runs the task pane: a dock that collapses to a narrow bar, and the main window's handling of it.
 * SetCollapsed, SetLeft and SetOpenWidth all end in ApplyWidth, and the last open width is
 * remembered so that collapsing or changing sides does not lose it. The window's event filter
 * opens and closes the pane as the mouse enters and leaves when auto-hide is on. The first filling
 * of the trees passes through two flags, from set-up to show to paint, so that it happens after
 * the window has appeared.
 */
#include "DMMain.h"
#include "FrmMain.h"
#include "NewsFeed.h"
#include "TaskPane.h"

#include <QAction>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QTimer>
#include <QToolButton>

// --- the dock -------------------------------------------------------------------------

TTaskPaneDock::TTaskPaneDock(QWidget *contents, QMainWindow *window)
    : QDockWidget(window), m_window(window), m_contents(contents) {
  setObjectName(QStringLiteral("StatsPanel"));
  setWindowTitle(QStringLiteral("Task Pane"));
  setFeatures(QDockWidget::NoDockWidgetFeatures);
  // An empty widget takes the place of the title bar, which would otherwise still be drawn with
  // all dock features off.
  setTitleBarWidget(new QWidget(this));
  m_frame = new QWidget(this);
  auto *row = new QHBoxLayout(m_frame);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  m_sizeBar = new QToolButton(m_frame);
  m_sizeBar->setObjectName(QStringLiteral("StatsPanelSizeBar"));
  m_sizeBar->setFixedWidth(SizeBarWidth);
  m_sizeBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  m_sizeBar->setAutoRaise(true);
  m_sizeBar->setToolTip(QStringLiteral("Show or hide the task pane"));
  connect(m_sizeBar, &QToolButton::clicked, this, [this] { SetCollapsed(!m_collapsed); });
  contents->setParent(m_frame);
  row->addWidget(contents, 1);
  row->addWidget(m_sizeBar);
  setWidget(m_frame);
  window->addDockWidget(Qt::RightDockWidgetArea, this);
  PlaceSizeBar();
}

void TTaskPaneDock::PlaceSizeBar() {
  auto *row = static_cast<QHBoxLayout *>(m_frame->layout());
  // Both widgets are taken out and added again because a box layout orders its items by insertion.
  row->removeWidget(m_sizeBar);
  row->removeWidget(m_contents);
  // The bar lies on the side towards the child windows.
  if (m_left) {
    row->addWidget(m_contents, 1);
    row->addWidget(m_sizeBar);
  } else {
    row->addWidget(m_sizeBar);
    row->addWidget(m_contents, 1);
  }
  // The arrow shows which way the edge will move on a click. A pane open on the left points left,
  // to close; one collapsed on the right also points left, to open.
  const bool pointsLeft = m_left != m_collapsed;
  m_sizeBar->setArrowType(pointsLeft ? Qt::LeftArrow : Qt::RightArrow);
}

// While the dock is collapsed or hidden its real width says nothing about the open one, so the
// remembered width is returned.
int TTaskPaneDock::OpenWidth() const { return m_collapsed || !isVisible() ? m_openWidth : width(); }

void TTaskPaneDock::SetOpenWidth(int width) {
  m_openWidth = std::max(width, SizeBarWidth * 4);
  if (!m_collapsed)
    ApplyWidth(m_openWidth);
}

void TTaskPaneDock::ApplyWidth(int width) {
  // Equal minimum and maximum widths pin a collapsed dock to its bar; opening lifts both so that
  // the user can drag the edge. The flag m_collapsed must therefore be up to date before this is
  // called.
  m_frame->setMinimumWidth(m_collapsed ? SizeBarWidth : 0);
  m_frame->setMaximumWidth(m_collapsed ? SizeBarWidth : QWIDGETSIZE_MAX);
  // Before the window is first laid out the dock takes its width from here.
  m_contents->setMinimumWidth(0);
  resize(width, height());
  m_window->resizeDocks({this}, {width}, Qt::Horizontal);
}

void TTaskPaneDock::SetCollapsed(bool collapsed) {
  if (collapsed == m_collapsed)
    return;
  // Read before the flag changes, because OpenWidth looks at the flag and would then return the
  // older remembered width.
  if (collapsed)
    m_openWidth = OpenWidth();
  m_collapsed = collapsed;
  m_contents->setVisible(!collapsed);
  PlaceSizeBar();
  ApplyWidth(collapsed ? SizeBarWidth : m_openWidth);
}

void TTaskPaneDock::SetLeft(bool left) {
  // The width is taken before the dock moves to the other area, where the layout may give it a
  // different one.
  const int open = OpenWidth();
  m_left = left;
  m_window->addDockWidget(left ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, this);
  PlaceSizeBar();
  m_openWidth = open;
  ApplyWidth(m_collapsed ? SizeBarWidth : m_openWidth);
}

// --- the window's side ----------------------------------------------------------------

void TMainFrm::CreateTaskPane() {
  TaskPane = new TTaskPane;
  TaskPane->setObjectName(QStringLiteral("TaskPane"));
  StatsPanel = new TTaskPaneDock(TaskPane, this);
  // The feed shows its notice on a panel of the task pane, so the pane has to exist first.
  NewsFeed = std::make_unique<TNewsFeed>(TaskPane->NewsFeedPnl);
  connect(TaskPane, &TTaskPane::newsFeedClicked, this,
          [this] { Action(QStringLiteral("OpenNewsFeedAction"))->trigger(); });
  // Options another user changed are seen at the next timed refresh.
  TaskPane->BeforeTimedRefresh = [this] {
    MainDM->ForgetProgramOptions();
    UpdateEmailStatus();
  };

  CloseStatsPanelTimer = new QTimer(this);
  CloseStatsPanelTimer->setObjectName(QStringLiteral("CloseStatsPanelTimer"));
  CloseStatsPanelTimer->setInterval(500);
  connect(CloseStatsPanelTimer, &QTimer::timeout, this, [this] {
    // Stopping the timer in its own handler makes it fire once for each start. The half second
    // gives the mouse time to come back, since entering the pane cancels it.
    CloseStatsPanelTimer->stop();
    StatsPanel->SetCollapsed(true);
  });
  // Entering and leaving the pane, and buttons held on any part of it.
  StatsPanel->installEventFilter(this);
  // Mouse presses go to the child under the pointer, so the dock's own filter would miss them.
  // Only children that exist at this point are covered.
  for (QWidget *part : StatsPanel->findChildren<QWidget *>())
    part->installEventFilter(this);
}

void TMainFrm::SetTaskPaneLeft(bool left) {
  StatsPanel->SetLeft(left);
  TaskPaneLeftAction->setChecked(left);
  TaskPaneRightAction->setChecked(!left);
}

void TMainFrm::SetAutoHide(bool on) {
  AutoHideAction->setChecked(on);
  // A pending close from an earlier leave must not collapse a pane that has just been opened by
  // switching auto-hide off.
  CloseStatsPanelTimer->stop();
  StatsPanel->SetCollapsed(on);
}

void TMainFrm::ShowHideTaskPane() { StatsPanel->SetCollapsed(!StatsPanel->Collapsed()); }

void TMainFrm::showEvent(QShowEvent *event) {
  TTemplateMainFrm::showEvent(event);
  TaskPaneFillAfterPaint = TaskPaneFillPending;
}

void TMainFrm::FillTaskPaneAfterPaint() {
  if (!TaskPaneFillAfterPaint)
    return;
  TaskPaneFillAfterPaint = false;
  // Queued behind the paint under way, so that the window is on screen
  // before its trees are counted.
  QTimer::singleShot(0, this, [this] {
    // Rights or flags may have changed between queuing and running, so both the pending flag and
    // the visible pages are tested again.
    if (!TaskPaneFillPending)
      return;
    TaskPaneFillPending = false;
    if (AnyTaskPanePageVisible())
      TaskPane->RefreshTaskPane();
  });
}

void TMainFrm::RefreshInterval(int seconds) {
  // As with the idle spin edits, a negative entry goes back as its positive value and does not
  // reach the task pane.
  if (seconds < 0) {
    TaskPaneRefreshIntBarBtn->setValue(-seconds);
    return;
  }
  TaskPane->SetRefreshInterval(seconds);
}

bool TMainFrm::eventFilter(QObject *watched, QEvent *event) {
  auto onTaskPane = [this](QObject *object) {
    return object == StatsPanel ||
           (object->isWidgetType() && StatsPanel->isAncestorOf(static_cast<QWidget *>(object)));
  };
  switch (event->type()) {
  case QEvent::Enter:
    if (watched == StatsPanel && AutoHideAction->isChecked()) {
      CloseStatsPanelTimer->stop();
      StatsPanel->SetCollapsed(false);
    }
    break;
  case QEvent::Leave:
    if (watched == StatsPanel) {
      CloseStatsPanelTimer->stop();
      // A leave with a button held, as while dragging, does not start the countdown.
      if (AutoHideAction->isChecked() && !MouseHeldOnTaskPane)
        CloseStatsPanelTimer->start();
    }
    break;
  case QEvent::MouseButtonPress:
    if (onTaskPane(watched))
      MouseHeldOnTaskPane = true;
    break;
  case QEvent::MouseButtonRelease:
    if (onTaskPane(watched))
      MouseHeldOnTaskPane = false;
    break;
  case QEvent::Hide:
    // A form shown modally that is not a dialog has closed.
    if (auto *loop = qobject_cast<QEventLoop *>(watched->property("ModalLoop").value<QObject *>())) {
      // The filter is removed first, so a later hide of the same form cannot reach this loop
      // again. Widgets without the property give a null loop and are passed over.
      watched->removeEventFilter(this);
      loop->quit();
    }
    break;
  default:
    break;
  }
  return TTemplateMainFrm::eventFilter(watched, event);
}
