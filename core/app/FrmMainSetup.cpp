/*
 * Carries the main window from login to close. SetupAfterLogin reads the settings and puts the
 * task pane, the placement, the idle minutes, the rights and the news check in order, and
 * WriteSettings stores the same keys once FormCloseQuery has been allowed. A change of user
 * repeats only the steps that depend on the user, and only while no child window is open. The
 * first activation may open the alerts form, once in the life of the window. MainDM is shared
 * throughout: it holds the settings file, the idle timer and the callbacks through which it
 * reaches this window.
 */
#include "ADODataSet.h"
#include "DMMain.h"
#include "DlgTemplateLogin.h"
#include "FormRegistry.h"
#include "FrmMain.h"
#include "MessageService.h"
#include "NewsFeed.h"
#include "SQLini.h"
#include "TaskPane.h"
#include "TemplateFrmChild.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace {

const QString kSection = QStringLiteral("MainFrm");
const QString kDMSection = QStringLiteral("MainDM");
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
constexpr int kMinIdleTime = 5;
constexpr int kMinCloseIdleTime = 10;

// (extent - size) / 2, halves to the even neighbour.
int centred(int extent, int size) { return int(std::nearbyint((extent - size) / 2.0)); }

// The virtual geometry spans all the screens of the desktop, so a window left on a second monitor
// still counts as being on it. Without a screen a default-sized rectangle stands in, which keeps
// the arithmetic of RestorePlacement valid.
QRect desktop() {
  const QScreen *screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableVirtualGeometry() : QRect(0, 0, kDefaultWidth, kDefaultHeight);
}

} // namespace

// --- set-up after login ---------------------------------------------------------------

void TMainFrm::SetupAfterLogin() {
  TsaSQLini &ini = *MainDM->IniFile;
  // 1-2: the pane open at its stored width, auto-hide as stored, docked on
  // its stored side.
  MouseHeldOnTaskPane = false;
  // Opened first because SetOpenWidth resizes the dock only while it is not collapsed; a collapsed
  // one would merely remember the number.
  StatsPanel->SetCollapsed(false);
  StatsPanel->SetOpenWidth(ini.ReadInteger(kSection, QStringLiteral("TaskPaneWidth"), false, TTaskPaneDock::DefaultWidth));
  AutoHideAction->setChecked(ini.ReadBool(kSection, QStringLiteral("TaskPaneAutoHide"), false, false));
  // Called directly because setChecked signals nothing when the action already has that state.
  // With auto-hide on this collapses the pane again, so the stored width has to be set before it.
  SetAutoHide(AutoHideAction->isChecked());
  SetTaskPaneLeft(ini.ReadBool(kSection, QStringLiteral("TaskPaneLeft"), false, false));
  // 3: placement.
  RestorePlacement();
  // 4: idle minutes.
  ReadIdleMinutes();
  MainDM->IdleTimer->start();
  // 5-6: the trees (when the window is shown), and the refresh period (its
  // change starts the timer).
  TaskPaneFillPending = AnyTaskPanePageVisible();
  const int interval = ini.ReadInteger(kSection, QStringLiteral("TaskPaneRefreshInterval"), false, 60);
  // A spin edit that already holds the stored value reports no change, so in that case the
  // interval is passed on by hand. Otherwise the refresh would never be started.
  if (TaskPaneRefreshIntBarBtn->value() == interval)
    RefreshInterval(interval);
  else
    TaskPaneRefreshIntBarBtn->setValue(interval);
  // 7-10.
  ApplyRights();
  LoadToolbarActions();
  NewsFeed->CheckAtLogin();
  UpdateEmailStatus();
}

// Shrinks first and moves second. With an area of 1920 x 1080 at 0,0 and a frame of 8, 31, 8 and 8
// there is room for a client of 1904 x 1041, so a stored 2500 x 1200 becomes that size and lands
// at 0,0. Very small sizes grow to 200 x 200, or to the room if that is less.
QRect TMainFrm::FitOnScreen(QRect window, const QRect &area, const QMargins &frame) {
  // window: the frame's top-left and the client size.
  const QSize room = area.size().shrunkBy(frame);
  window.setSize(window.size().boundedTo(room).expandedTo(QSize(200, 200).boundedTo(room)));
  const QSize outer = window.size().grownBy(frame);
  // The size was bounded above, so the outer size never exceeds the area and the upper limit of
  // each clamp is not below the lower one, which std::clamp requires. An 800 wide client with 16
  // of frame, stored at left 1800 on a 1920 wide area, moves to 1920 - 816 = 1104.
  window.moveTo(std::clamp(window.left(), area.left(), area.left() + area.width() - outer.width()),
                std::clamp(window.top(), area.top(), area.top() + area.height() - outer.height()));
  return window;
}

void TMainFrm::RestorePlacement() {
  TsaSQLini &ini = *MainDM->IniFile;
  const QRect area = desktop();
  // The defaults centre a window of the default size: on a 1920 x 1080 desktop at 0,0 they are top
  // 240 and left 560.
  const int defaultTop = area.top() + centred(area.height(), kDefaultHeight);
  const int defaultLeft = area.left() + centred(area.width(), kDefaultWidth);
  int top = ini.ReadInteger(kSection, QStringLiteral("Top"), false, defaultTop);
  int left = ini.ReadInteger(kSection, QStringLiteral("Left"), false, defaultLeft);
  // A window stored off the desktop (a screen since removed) comes back in
  // the middle.
  if (top < area.top() || top > area.top() + area.height())
    top = defaultTop;
  // Each coordinate is judged by itself, so a window that is off the desktop only sideways keeps
  // its stored top. Positions just inside the far edge pass here and are pulled in by FitOnScreen.
  if (left < area.left() || left > area.left() + area.width())
    left = defaultLeft;
  // A window stored on a larger screen is made to fit this one, and moved
  // so that the whole of it (its frame too) is on the screen.
  const QRect placed = FitOnScreen(QRect(left, top, ini.ReadInteger(kSection, QStringLiteral("Width"), false, kDefaultWidth),
                                         ini.ReadInteger(kSection, QStringLiteral("Height"), false, kDefaultHeight)),
                                   area,
                                   QMargins(geometry().left() - frameGeometry().left(),
                                            geometry().top() - frameGeometry().top(),
                                            frameGeometry().right() - geometry().right(),
                                            frameGeometry().bottom() - geometry().bottom()));
  // Size and position are applied in the normal state, before any maximising, so that they become
  // the placement the window restores to.
  setWindowState(Qt::WindowNoState);
  resize(placed.size());
  move(placed.topLeft());
  // The numbers match those written by WriteSettings: 1 minimised, 2 maximised, and 0 or anything
  // else normal.
  switch (ini.ReadInteger(kSection, QStringLiteral("WindowState"), false, 0)) {
  case 1:
    setWindowState(Qt::WindowMinimized);
    break;
  case 2:
    setWindowState(Qt::WindowMaximized);
    break;
  default:
    break;
  }
}

void TMainFrm::ReadIdleMinutes() {
  TsaSQLini &ini = *MainDM->IniFile;
  // The lower limits apply whatever is stored: an IdleTime of 2 is read as 5 and a CloseIdleTime
  // of 3 as 10.
  MainDM->IdleTime = std::max(ini.ReadInteger(kDMSection, QStringLiteral("IdleTime"), false, 15), kMinIdleTime);
  MainDM->CloseIdleTime =
      std::max(ini.ReadInteger(kDMSection, QStringLiteral("CloseIdleTime"), false, 60), kMinCloseIdleTime);
  // A spin edit brings the value into its range; a change is stored back.
  CancelIdleTimeBarBtn->setValue(MainDM->IdleTime);
  CloseIdleTimeBarBtn->setValue(MainDM->CloseIdleTime);
  MainDM->IdleTime = CancelIdleTimeBarBtn->value();
  MainDM->CloseIdleTime = CloseIdleTimeBarBtn->value();
}

// A negative entry is turned round and put back in the spin edit, -20 becoming 20, and nothing is
// stored for the negative value itself. Any spin edit other than CancelIdleTimeBarBtn sets
// CloseIdleTime.
void TMainFrm::IdleSpinChanged(TAbsSpinEdit *spin, int value) {
  if (value < 0) {
    spin->setValue(-value);
    return;
  }
  (spin == CancelIdleTimeBarBtn ? MainDM->IdleTime : MainDM->CloseIdleTime) = value;
}

// --- rights ---------------------------------------------------------------------------

void TMainFrm::ApplyViewRights() {
  TaskPane->ApplyPageRights();
  // Asked only after the page rights are applied, since it reads their outcome. With no page left,
  // the dock and every action that works on it are switched off together.
  const bool anyPage = TaskPane->AnyPageVisible();
  StatsPanel->setVisible(anyPage);
  StatsPanel->toggleViewAction()->setEnabled(anyPage);
  for (QAction *action : {ShowHideTaskPaneAction, RefreshTaskPaneAction, AutoHideAction, TaskPaneLeftAction,
                          TaskPaneRightAction})
    action->setEnabled(anyPage);
  const qint64 userId = MainDM->UserID;
  const QString form = QStringLiteral("TMainFrm");
  EmailStatusBarBtn->setVisible(MainDM->HasActionRight(QStringLiteral("ViewEmailStatusBarAction"), form, userId));
  // One right governs both the start and the stop button.
  const bool mayUpdate = MainDM->HasActionRight(QStringLiteral("UpdateEmailStateAction"), form, userId);
  StartEmailBtn->setVisible(mayUpdate);
  StopEmailBtn->setVisible(mayUpdate);
}

// Also false while the task pane has not been created yet.
bool TMainFrm::AnyTaskPanePageVisible() const { return TaskPane && TaskPane->AnyPageVisible(); }

void TMainFrm::ApplyRights() { ApplyRights(*MainDM->GetUserSecurityRightsSP); }

void TMainFrm::ApplyRights(TDataSet &rows) {
  ApplySecurity(MainDM->UserID, rows);
  // A right cannot open a form the program does not have.
  DisableUnregisteredOpenActions();
}

// --- change user ----------------------------------------------------------------------

void TMainFrm::ChargeUserActionExecute() {
  // Checked before the login dialog appears, so a refused change leaves the present user and
  // rights as they were.
  if (!ChildWindows().isEmpty()) {
    MessageDlg(QStringLiteral("Please close all forms before continuing"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               this);
    return;
  }
  {
    // The inner block destroys the dialog before the new rights are applied. A cancelled login
    // returns here and skips all the steps below.
    TTemplateLoginDlg dialog(this, MainDM);
    if (dialog.exec() != QDialog::Accepted)
      return;
  }
  // Everything that depends on who is logged in follows the new user.
  ApplyRights();
  ApplyViewRights();
  if (AnyTaskPanePageVisible())
    TaskPane->RefreshTaskPane();
  ReadIdleMinutes();
  UpdateEmailStatus();
  // Only the unread count is renewed, as it is counted per user; changing the user does not start
  // a download.
  if (NewsFeed)
    NewsFeed->ShowUnreadNews();
}

// --- activation -----------------------------------------------------------------------

bool TMainFrm::event(QEvent *event) {
  const bool result = TTemplateMainFrm::event(event);
  // Queued, so that FormActivate runs after this event has been handled. Several activations can
  // queue a call each before the first one runs, which is why FormActivate tests the flag again.
  if (event->type() == QEvent::WindowActivate && !FirstActivationDone)
    QTimer::singleShot(0, this, &TMainFrm::FormActivate);
  // The window is painted through either, depending on the platform.
  if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest)
    FillTaskPaneAfterPaint();
  return result;
}

void TMainFrm::FormActivate() {
  if (FirstActivationDone)
    return;
  // Set before the checks and before any form is opened, so a later activation, such as the return
  // from the alerts form, does not ask a second time, even if a check below ended the first
  // attempt.
  FirstActivationDone = true;
  QAction *alerts = Action(QStringLiteral("OpenOutstandingSchedulesAction"));
  if (!alerts || !alerts->isEnabled() || !IsFormClassRegistered(QStringLiteral("TAutoSchedulePromptDlg")))
    return;
  if (!MainDM->IniFile->ReadBool(QStringLiteral("AutoSchedule"), QStringLiteral("ShowOnStartup"), false, false))
    return;
  // The alerts belong to a later part of the program; without their count
  // there is nothing to ask.
  if (!MainDM->ProcedureInstalled(QStringLiteral("Alert_Count")))
    return;
  TADOStoredProc alertCount;
  alertCount.setObjectName(QStringLiteral("AlertCount"));
  alertCount.SetConnection(MainDM->ADOConnection);
  alertCount.SetProcedureName(QStringLiteral("Alert_Count"));
  alertCount.Open();
  // An empty result counts as no alerts.
  if (!alertCount.IsEmpty() && alertCount.FieldByName(u"AlertCount").AsInteger() > 0)
    alerts->trigger();
}

// --- closing --------------------------------------------------------------------------

bool TMainFrm::FormCloseQuery() {
  // If the base class refuses to close, nothing is stored or stopped and the window carries on as
  // before.
  if (!TTemplateMainFrm::FormCloseQuery())
    return false;
  // Stored while the panel and the spin edits still show their final values. Stopping the news
  // feed next waits for its worker thread, so closing can take a moment if a download or a
  // database call is under way.
  WriteSettings();
  if (NewsFeed)
    NewsFeed->Stop();
  MainDM->IdleTimer->stop();
  return true;
}

void TMainFrm::WriteSettings() {
  TsaSQLini &ini = *MainDM->IniFile;
  ini.WriteBool(kSection, QStringLiteral("TaskPaneAutoHide"), false, AutoHideAction->isChecked());
  ini.WriteBool(kSection, QStringLiteral("TaskPaneLeft"), false, TaskPaneLeftAction->isChecked());
  // The open width is stored, not the present one, so a pane collapsed by auto-hide does not come
  // back as wide as its bar alone.
  ini.WriteInteger(kSection, QStringLiteral("TaskPaneWidth"), false, StatsPanel->OpenWidth());
  ini.WriteInteger(kSection, QStringLiteral("TaskPaneRefreshInterval"), false, TaskPaneRefreshIntBarBtn->value());
  // The normal placement, so that a maximised window restores to it.
  const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  // For a normal window pos() includes the frame while geometry() gives the client size.
  // RestorePlacement expects that same mix when it calls move and resize.
  const QPoint topLeft = isMaximized() || isMinimized() ? normal.topLeft() : pos();
  ini.WriteInteger(kSection, QStringLiteral("Top"), false, topLeft.y());
  ini.WriteInteger(kSection, QStringLiteral("Left"), false, topLeft.x());
  ini.WriteInteger(kSection, QStringLiteral("Height"), false, normal.height());
  ini.WriteInteger(kSection, QStringLiteral("Width"), false, normal.width());
  ini.WriteInteger(kSection, QStringLiteral("WindowState"), false, isMinimized() ? 1 : isMaximized() ? 2 : 0);
  ini.WriteInteger(kDMSection, QStringLiteral("IdleTime"), false, MainDM->IdleTime);
  ini.WriteInteger(kDMSection, QStringLiteral("CloseIdleTime"), false, MainDM->CloseIdleTime);
}

// Goes through the windows from the last in the list to the first. Program forms are closed
// through CloseForm, any other window through the ordinary close.
void TMainFrm::CloseAllBarBtnClick() {
  const QList<QMdiSubWindow *> windows = ChildWindows();
  for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
    const QPointer<QMdiSubWindow> window = *it;
    try {
      if (!window)
        continue;
      if (auto *child = qobject_cast<TTemplateChildFrm *>(window->widget()))
        child->CloseForm();
      else
        window->close();
    } catch (const std::exception &) {
      // One window that cannot close does not keep the others open.
    }
  }
}

// --- the data module's hooks ----------------------------------------------------------

void TMainFrm::HookDataModule() {
  // The callbacks are kept by MainDM and may be called after this window is gone. The guarded
  // pointer then turns null, so the list comes back empty and the close request does nothing.
  QPointer<TMainFrm> self = this;
  MainDM->ChildWindows = [self] {
    QList<QWidget *> windows;
    if (self)
      for (QMdiSubWindow *window : self->ChildWindows())
        windows.append(window->widget() ? window->widget() : window);
    return windows;
  };
  MainDM->CloseMainWindow = [self] {
    if (self)
      self->close();
  };
}

// Undoes HookDataModule and also stops the idle timer, which covers a window that is destroyed
// without passing through FormCloseQuery. With no data module there is nothing to undo.
void TMainFrm::UnhookDataModule() {
  if (!MainDM)
    return;
  MainDM->ChildWindows = nullptr;
  MainDM->CloseMainWindow = nullptr;
  MainDM->IdleTimer->stop();
}
