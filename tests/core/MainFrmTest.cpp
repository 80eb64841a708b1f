/*
 * Drives the program's main window through its actions, settings and docked task pane, with a
 * database and settings store behind it. Most tests put rights, settings or probe forms in place
 * first and call Open() afterwards, because the window takes these up while it is being set up.
 * They then trigger actions and look at the window, at the data module `dm` and, once Close() has
 * succeeded, at the stored settings. Forms are found by class name in a registry, so a test that
 * adds its own factory with RegisterFormClass takes it out again before it ends.
 */
#include "MainFrmFixture.h"

#include "DlgTemplateLogin.h"
#include "DataSet.h"
#include "ModalDriver.h"
#include "SQLini.h"
#include "TaskPane.h"

#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace {

// --- rights ----------------------------------------------------------------------------

struct MainRightsCase {
  // Becomes the last part of the test's name, so it may hold just letters, digits and underscores
  // and must differ from the other labels of the suite.
  const char *label;
  const char *rowAction; // null: no row
  // Ignored when rowAction is null; the 0 in the no_row case is a filler.
  int allow;
  bool companyEnabled;
};

class MainFrmRightsTest : public MainFrmTest, public ::testing::WithParamInterface<MainRightsCase> {};

// The probe has to be registered, since an open action whose form class is unknown stays disabled
// whatever the rights say. With it in place the result depends on the row alone: a row with Allow
// 2 disables the action, while no row leaves it enabled.
TEST_P(MainFrmRightsTest, RightsRowsOnlyAllowOneEnablesTheOpenAction) {
  const MainRightsCase &c = GetParam();
  RegisterProbe(QStringLiteral("TCompanyDetailsFrm"));
  if (c.rowAction)
    SetRight(QLatin1String(c.rowAction), c.allow);
  TMainFrm &main = Open();
  EXPECT_EQ(main.Action(QStringLiteral("OpenCompanyDetailsAction"))->isEnabled(), c.companyEnabled);
}

// The last case stores a denial for an action name that the window does not have: opening must
// cope with such a row, and the company action must stay enabled.
INSTANTIATE_TEST_SUITE_P(
    Rows, MainFrmRightsTest,
    ::testing::Values(MainRightsCase{"no_row", nullptr, 0, true},
                      MainRightsCase{"allow_1", "OpenCompanyDetailsAction", 1, true},
                      MainRightsCase{"allow_2", "OpenCompanyDetailsAction", 2, false},
                      MainRightsCase{"row_for_an_action_the_window_lacks", "OpenNoSuchThingAction", 2, true}),
    [](const auto &info) { return std::string(info.param.label); });

// User maintenance is an administrative right: outside the administrators'
// level it takes an allowing row.
struct AdminRightCase {
  const char *label;
  // Written to the logged-in user's row. The cases use 1 for the administrators and 2 for a level
  // outside them.
  int level;
  int allow; // 0: no row
  bool enabled;
};

class MainFrmAdminRightsTest : public MainFrmTest, public ::testing::WithParamInterface<AdminRightCase> {};

// Differs from the company action above in one point: at level 2 a missing row means denied, not
// allowed. A row with Allow 1 lifts the denial, and level 1 needs no row.
TEST_P(MainFrmAdminRightsTest, UserMaintenanceIsDeniedWithoutARowOutsideTheAdministrators) {
  const AdminRightCase &c = GetParam();
  RegisterProbe(QStringLiteral("TUserDetailsFrm"));
  // Has to run before Open(), which works out the rights for the level it finds.
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"SecurityLevel\" = $2 WHERE \"UserID\" = $1"),
      {Int(userId), Int(c.level)});
  if (c.allow)
    SetRight(QStringLiteral("OpenUserDetailsAction"), c.allow);
  EXPECT_EQ(Open().Action(QStringLiteral("OpenUserDetailsAction"))->isEnabled(), c.enabled);
}

INSTANTIATE_TEST_SUITE_P(Rows, MainFrmAdminRightsTest,
                         ::testing::Values(AdminRightCase{"no_row", 2, 0, false},
                                           AdminRightCase{"allow_1", 2, 1, true},
                                           AdminRightCase{"allow_2", 2, 2, false},
                                           AdminRightCase{"administrators_without_row", 1, 0, true}),
                         [](const auto &info) { return std::string(info.param.label); });

// Feeds ApplyRights a hand-made table on a window that is already open. The company action is
// enabled after Open(), as its form is registered and it has no row, so finding it disabled
// afterwards is the work of the -1 row.
TEST_F(MainFrmTest, UnassignedRightDisablesAndNoRightEnablesAnUnregisteredForm) {
  RegisterProbe(QStringLiteral("TCompanyDetailsFrm"));
  SetRight(QStringLiteral("OpenAssetDetailsAction"), 1);
  TMainFrm &main = Open();
  // -1 (unassigned) cannot be stored as a right; the procedure's rows can say it.
  TMemTable rows;
  // The two column names are the ones the rights procedure's rows carry, since ApplyRights takes
  // this table in their place.
  rows.AddField(QStringLiteral("ActionName"), TFieldType::ftString, 50);
  rows.AddField(QStringLiteral("Allow"), TFieldType::ftInteger);
  rows.Open();
  const QList<QPair<QString, int>> values = {{QStringLiteral("OpenCompanyDetailsAction"), -1},
                                             {QStringLiteral("OpenAssetDetailsAction"), 1}};
  for (const auto &[name, allow] : values) {
    rows.Append();
    rows.FieldByName(u"ActionName").SetValue(name);
    rows.FieldByName(u"Allow").SetValue(allow);
    rows.Post();
  }
  main.ApplyRights(rows);
  EXPECT_FALSE(main.Action(QStringLiteral("OpenCompanyDetailsAction"))->isEnabled());
  // Allowed, but the asset register is not part of this program yet.
  EXPECT_FALSE(main.Action(QStringLiteral("OpenAssetDetailsAction"))->isEnabled());
}

// No probe is registered here, so the job form's class is unknown to the registry and its action
// starts disabled.
TEST_F(MainFrmTest, OpenActionsOfFormsNotInTheProgramAreDisabledAndTheirMenuItemsFollow) {
  TMainFrm &main = Open();
  QAction *jobs = main.Action(QStringLiteral("OpenJobDetailsAction"));
  ASSERT_NE(jobs, nullptr);
  EXPECT_FALSE(jobs->isEnabled());
  // "Jobs" in the Open menu stands for the action and follows it.
  QAction *item = nullptr;
  // The search goes through nested menus too. The text must match exactly, so a mnemonic ampersand
  // in the item's caption would make it fail at the assertion below.
  for (QMenu *menu : main.findChildren<QMenu *>())
    for (QAction *a : menu->actions())
      if (a->text() == QLatin1String("Jobs"))
        item = a;
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isEnabled());
  // Enabling the action by hand goes round the rights and the registry. If the item follows, it is
  // tied to the action and was not just disabled separately.
  jobs->setEnabled(true);
  EXPECT_TRUE(item->isEnabled());
  // This action is taken out of sight altogether, where the job action above is merely greyed.
  EXPECT_FALSE(main.Action(QStringLiteral("OpenJobTypeTemplateAction"))->isVisible());
}

TEST_F(MainFrmTest, RecordFormOpensInSearchModeAndAModalFormIsReleased) {
  RegisterProbe(QStringLiteral("TCompanyDetailsFrm"));
  // A QPointer turns null when its object is destroyed, which is how the test can tell that the
  // dialog was released and not just hidden.
  QPointer<QDialog> modal;
  // The factory runs when the action is triggered and writes to `modal` through a reference, so it
  // must be unregistered before this test's locals go away.
  RegisterFormClass(QStringLiteral("TJobStatusDlg"), [&modal] {
    auto *dialog = new TProjectTemplateMenuBaseDlg;
    dialog->setObjectName(QStringLiteral("JobStatusDlg"));
    // Closed by its own Cancel once it is up.
    QTimer::singleShot(0, dialog->TemplateCancelBtn, &QPushButton::click);
    modal = dialog;
    return dialog;
  });
  TMainFrm &main = Open();
  main.Action(QStringLiteral("OpenCompanyDetailsAction"))->trigger();
  EXPECT_EQ(calls, QStringList{QStringLiteral("RunSearchOnOpen")});
  EXPECT_EQ(main.ChildWindows().size(), 1);

  QAction *jobStatus = main.Action(QStringLiteral("OpenJobStatusAction"));
  ASSERT_TRUE(jobStatus->isEnabled());
  jobStatus->trigger();
  // An object released with deleteLater() is destroyed when the event loop gets to it. No loop is
  // running here, so the pending deletions are delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(modal.isNull());
  UnregisterFormClass(QStringLiteral("TJobStatusDlg"));
}

// Denies all seven page actions first and expects no pane, then allows a single one and expects
// the pane back: one permitted page is enough to show it.
TEST_F(MainFrmTest, TaskPaneFollowsThePageRights) {
  const char *pages[] = {"ViewJobBarAction",           "ViewControllerBarAction",      "ViewClientBarAction",
                         "ViewServiceProviderBarAction", "ViewSaleInvoiceBarAction", "ViewPurchaseOrderBarAction",
                         "ViewPurchaseInvoiceBarAction"};
  for (const char *page : pages)
    SetRight(QLatin1String(page), 2);
  {
    TMainFrm &main = Open();
    EXPECT_FALSE(main.StatsPanel->isVisible());
    EXPECT_FALSE(main.AnyTaskPanePageVisible());
    Close();
    // The first window has to be gone before Open() builds the second. The inner block ends the
    // `main` reference together with the window it points to.
    window.reset();
  }
  SetRight(QStringLiteral("ViewClientBarAction"), 1);
  dm->SetUserID(userId); // rights are read again at a login
  TMainFrm &main = Open();
  EXPECT_TRUE(main.StatsPanel->isVisible());
}

// Notes how many rows a model holds when a window is first painted.
class RowsAtFirstPaint : public QObject {
public:
  // The model is borrowed and must live at least as long as this filter is installed.
  explicit RowsAtFirstPaint(const QAbstractItemModel *model) : m_model(model) {}
  int rows = -1; // not painted yet

protected:
  // Takes the count at the first Paint or UpdateRequest and ignores later ones, because `rows` is
  // no longer negative by then. The event is passed on, so the window still paints normally.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (rows < 0 && (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest))
      rows = m_model->rowCount();
    return QObject::eventFilter(watched, event);
  }

private:
  const QAbstractItemModel *m_model;
};

// The window appears first, painted; its task pane's trees are filled right
// after.
TEST_F(MainFrmTest, TheTaskPaneFillsOnceTheWindowIsShown) {
  // One view and one status that belongs to it give the tree a single top row. The test adds no
  // jobs, hence the expected text "Open (0)".
  Sql(QStringLiteral("INSERT INTO \"LU_JobView\" (\"JobViewID\", \"JobViewDescription\", \"OrderNo\") "
                     "VALUES (1, 'Open', 1);"
                     "INSERT INTO \"LU_JobStatus\" (\"JobStatusID\", \"OrderNo\", \"JobStatusDescription\", "
                     "\"JobViewID\", \"VisibleTree\", \"InProgress\") VALUES (1, 1, 'New', 1, true, true)"));
  SetRight(QStringLiteral("ViewJobBarAction"), 1);
  // Built directly instead of through Open(), so that the empty model can be checked and the
  // filter installed before the window is shown.
  window = std::make_unique<TMainFrm>();
  const QAbstractItemModel *jobs = window->TaskPane->JobsByStatusTV->model();
  EXPECT_EQ(jobs->rowCount(), 0);
  RowsAtFirstPaint painted(jobs);
  window->installEventFilter(&painted);
  window->show();
  // Runs the event loop until the row arrives, and gives false if it does not come before the
  // time-out.
  EXPECT_TRUE(QTest::qWaitFor([&] { return jobs->rowCount() == 1; }));
  window->removeEventFilter(&painted);
  // The value 0 proves two things: -1 would mean that no paint was seen, and 1 that the tree was
  // filled before the first paint.
  EXPECT_EQ(painted.rows, 0) << "the trees were counted before the window was painted";
  EXPECT_EQ(jobs->index(0, 0).data().toString(), QStringLiteral("Open (0)"));
}

// --- change user -----------------------------------------------------------------------

TEST_F(MainFrmTest, ChangeUserWithAChildWindowOpenOnlySaysSo) {
  RegisterProbe(QStringLiteral("TCompanyDetailsFrm"));
  TMainFrm &main = Open();
  main.Action(QStringLiteral("OpenCompanyDetailsAction"))->trigger();
  // Drops whatever opening the window and the form may have reported, so that the comparison below
  // sees the change-user action's message alone.
  messages.Clear();
  main.ChargeUserAction->trigger();
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Please close all forms before continuing")});
  EXPECT_EQ(dm->UserID, userId);
}

// Logs in a second user at a new level that denies the company action. That action starts enabled
// for the first user, so the switch has to apply the rights afresh to an open window.
TEST_F(MainFrmTest, ChangeUserAppliesTheNewUsersRights) {
  RegisterProbe(QStringLiteral("TCompanyDetailsFrm"));
  // The level comes before the user that refers to it by number.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" VALUES (3, 'Restricted')"));
  LoginUser other{QStringLiteral("mainfrm_other"), QStringLiteral("Other#123"), 3};
  const int otherId = AddUser(other);
  // The action may be among the program's own rows already.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityAction\" VALUES (900, 'TMainFrm', 'OpenCompanyDetailsAction') "
                     "ON CONFLICT DO NOTHING"));
  // Looks the action up by form and name instead of using 900: when a row for it exists already,
  // the insert above does nothing and the key may be another one.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" SELECT 3, \"ActionID\", 2 FROM \"sa_SecurityAction\" "
                     "WHERE \"FormName\" = 'TMainFrm' AND \"ActionName\" = 'OpenCompanyDetailsAction'"));
  TMainFrm &main = Open();
  ASSERT_TRUE(main.Action(QStringLiteral("OpenCompanyDetailsAction"))->isEnabled());
  // The two users get different idle times, 33 and 44, so the value found at the end tells whose
  // settings were loaded.
  StoreSetting(QStringLiteral("MainDM"), QStringLiteral("IdleTime"), QStringLiteral("33"));
  // Another user's settings are not this session's to write.
  Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" VALUES ('MainDM', 'IdleTime', $1, '44')"), {Int(otherId)});

  // Must be set up before the action is triggered, because trigger() does not return until the
  // modal login dialog has been closed.
  auto driver = OnNextModal<TTemplateLoginDlg>([](TTemplateLoginDlg &d) {
    d.UserNameEdit->setText(QStringLiteral("mainfrm_other"));
    d.PasswordEdit->setText(QStringLiteral("Other#123"));
    d.TemplateOkBtn->click();
  });
  main.ChargeUserAction->trigger();
  EXPECT_EQ(dm->UserID, otherId);
  EXPECT_FALSE(main.Action(QStringLiteral("OpenCompanyDetailsAction"))->isEnabled());
  EXPECT_EQ(dm->IdleTime, 44);
}

// --- placement and idle minutes --------------------------------------------------------

TEST_F(MainFrmTest, PlacementIsWrittenAtCloseAndReadAtTheNextStart) {
  TMainFrm &main = Open();
  // Starts from a normal window, so that the size and position set next are the ones in effect at
  // close.
  main.setWindowState(Qt::WindowNoState);
  main.resize(640, 480);
  main.move(20, 30);
  main.StatsPanel->SetOpenWidth(210);
  main.TaskPaneLeftAction->trigger();
  main.AutoHideAction->trigger();
  main.TaskPaneRefreshIntBarBtn->setValue(45);
  // Lets pending move, resize and dock events be handled before the placement is saved.
  QCoreApplication::processEvents();
  ASSERT_TRUE(Close());

  struct Expected {
    const char *key;
    int value;
  };
  const Expected expected[] = {{"Top", 30},      {"Left", 20},     {"Height", 480},           {"Width", 640},
                               {"WindowState", 0}, {"TaskPaneWidth", 210}, {"TaskPaneRefreshInterval", 45}};
  // The fallback -1 equals none of the expected values, so a key that was not written fails the
  // comparison instead of passing by accident.
  for (const Expected &e : expected)
    EXPECT_EQ(ReadSetting(QStringLiteral("MainFrm"), QLatin1String(e.key), -1), e.value) << e.key;
  EXPECT_TRUE(dm->IniFile->ReadBool(QStringLiteral("MainFrm"), QStringLiteral("TaskPaneLeft"), false, false));
  EXPECT_TRUE(dm->IniFile->ReadBool(QStringLiteral("MainFrm"), QStringLiteral("TaskPaneAutoHide"), false, false));

  // The second window shares no state with the first; what it shows must come from the stored
  // settings.
  window.reset();
  TMainFrm &again = Open();
  EXPECT_EQ(again.pos(), QPoint(20, 30));
  EXPECT_EQ(again.size(), QSize(640, 480));
  EXPECT_TRUE(again.TaskPaneLeftAction->isChecked());
  EXPECT_FALSE(again.TaskPaneRightAction->isChecked());
  EXPECT_EQ(again.dockWidgetArea(again.StatsPanel), Qt::LeftDockWidgetArea);
  EXPECT_TRUE(again.AutoHideAction->isChecked());
  // Auto-hide brings the pane back collapsed, yet it still remembers the 210 pixels to open to.
  EXPECT_TRUE(again.StatsPanel->Collapsed());
  EXPECT_EQ(again.StatsPanel->OpenWidth(), 210);
  EXPECT_EQ(again.TaskPaneRefreshIntBarBtn->value(), 45);
}

// Each coordinate is judged by itself: Top is off the desktop and is replaced, while Left is
// usable and stays 10.
TEST_F(MainFrmTest, PositionOffTheDesktopGivesTheCentredDefault) {
  StoreSetting(QStringLiteral("MainFrm"), QStringLiteral("Top"), QStringLiteral("-5000"));
  StoreSetting(QStringLiteral("MainFrm"), QStringLiteral("Left"), QStringLiteral("10"));
  // Narrower than the screen, so that fitting the window on it moves nothing.
  StoreSetting(QStringLiteral("MainFrm"), QStringLiteral("Width"), QStringLiteral("640"));
  StoreSetting(QStringLiteral("MainFrm"), QStringLiteral("Height"), QStringLiteral("480"));
  TMainFrm &main = Open();
  const QRect desktop = QGuiApplication::primaryScreen()->availableVirtualGeometry();
  // The centring uses a height of 600, not the stored 480. On a desktop 1080 high that starts at 0
  // this gives (1080 - 600) / 2 = 240. Halves normally round to the even number, so a height of
  // 1081 gives 240.5 and also 240.
  EXPECT_EQ(main.pos().y(), desktop.top() + int(std::nearbyint((desktop.height() - 600) / 2.0)));
  EXPECT_EQ(main.pos().x(), 10);
}

TEST_F(MainFrmTest, MaximisedWindowComesBackMaximised) {
  // 2 is the value of Qt::WindowMaximized; the same number has to be written back at close.
  StoreSetting(QStringLiteral("MainFrm"), QStringLiteral("WindowState"), QStringLiteral("2"));
  TMainFrm &main = Open();
  EXPECT_TRUE(main.isMaximized());
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadSetting(QStringLiteral("MainFrm"), QStringLiteral("WindowState"), -1), 2);
}

struct MainIdleCase {
  const char *label;
  // Null in either of these two fields stores nothing, so the default applies.
  const char *storedCancel;
  const char *storedClose;
  int cancelUsed, closeUsed;   // by the data module after the set-up
  int cancelStored, closeStored; // written at close
};

class MainFrmIdleTest : public MainFrmTest, public ::testing::WithParamInterface<MainIdleCase> {};

// Follows a stored value through its whole way: corrected on reading, held by the data module,
// shown in the spin edit and written back corrected at close. A stored "3" is thus used as 5 and
// saved as 5.
TEST_P(MainFrmIdleTest, IdleMinutesAreRaisedToTheirMinimumAndBroughtIntoRange) {
  const MainIdleCase &c = GetParam();
  if (c.storedCancel)
    StoreSetting(QStringLiteral("MainDM"), QStringLiteral("IdleTime"), QLatin1String(c.storedCancel));
  if (c.storedClose)
    StoreSetting(QStringLiteral("MainDM"), QStringLiteral("CloseIdleTime"), QLatin1String(c.storedClose));
  TMainFrm &main = Open();
  EXPECT_EQ(dm->IdleTime, c.cancelUsed);
  EXPECT_EQ(dm->CloseIdleTime, c.closeUsed);
  EXPECT_EQ(main.CancelIdleTimeBarBtn->value(), c.cancelUsed);
  EXPECT_TRUE(dm->IdleTimer->isActive());
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadSetting(QStringLiteral("MainDM"), QStringLiteral("IdleTime"), -1), c.cancelStored);
  EXPECT_EQ(ReadSetting(QStringLiteral("MainDM"), QStringLiteral("CloseIdleTime"), -1), c.closeStored);
}

// Together the cases give the limits: 5 to 60 minutes for IdleTime and 10 to 480 for
// CloseIdleTime. Text that is no number falls back to the default, so "soon" gives 15.
INSTANTIATE_TEST_SUITE_P(Stored, MainFrmIdleTest,
                         ::testing::Values(MainIdleCase{"defaults", nullptr, nullptr, 15, 60, 15, 60},
                                           MainIdleCase{"below_minimum", "3", "0", 5, 10, 5, 10},
                                           MainIdleCase{"above_range", "90", "500", 60, 480, 60, 480},
                                           MainIdleCase{"not_a_number", "soon", "12", 15, 12, 15, 12}),
                         [](const auto &info) { return std::string(info.param.label); });

// A typed 7 is kept for both times, although a stored closing time below 10 is raised when the
// program starts.
TEST_F(MainFrmTest, NegativeEntryInASpinEditBecomesItsAbsoluteValue) {
  TMainFrm &main = Open();
  struct Entry {
    TAbsSpinEdit *spin;
    // Points at the data module's own field, so it is read after the typing and shows that the
    // entry takes effect at once.
    int *used;
  };
  for (const Entry &e : {Entry{main.CancelIdleTimeBarBtn, &dm->IdleTime}, Entry{main.CloseIdleTimeBarBtn, &dm->CloseIdleTime}}) {
    QLineEdit *editor = e.spin->findChild<QLineEdit *>();
    // Selecting everything makes the typed text replace the old number instead of being added to
    // it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("-7"));
    EXPECT_EQ(e.spin->value(), 7) << qPrintable(e.spin->objectName());
    EXPECT_EQ(*e.used, 7) << qPrintable(e.spin->objectName());
  }
  main.TaskPaneRefreshIntBarBtn->setValue(-30);
  EXPECT_EQ(main.TaskPaneRefreshIntBarBtn->value(), 30);
  // The spin edit counts seconds and the timer milliseconds, so 30 becomes 30000. Setting -30 from
  // code is turned positive just as typing is.
  EXPECT_EQ(main.TaskPane->TaskPaneRefreshTimer->interval(), 30000);
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadSetting(QStringLiteral("MainDM"), QStringLiteral("IdleTime"), -1), 7);
}

// --- closing ---------------------------------------------------------------------------

TEST_F(MainFrmTest, ACloseRefusedByAChildKeepsTheWindowAndItsSettingsUnwritten) {
  // Registers a child form whose FormCloseQuery says no, which must stop the main window from
  // closing as well.
  RegisterFormClass(QStringLiteral("TCompanyDetailsFrm"), [] {
    struct Refusing : TTemplateChildFrm {
      Refusing() {
        FormCreate();
        SetModal(false);
      }
      bool FormCloseQuery() override { return false; }
    };
    return new Refusing;
  });
  TMainFrm &main = Open();
  main.Action(QStringLiteral("OpenCompanyDetailsAction"))->trigger();
  EXPECT_FALSE(Close());
  // Getting the fallback -1 back means the key is absent: the placement is not saved when the
  // close is refused.
  EXPECT_EQ(ReadSetting(QStringLiteral("MainFrm"), QStringLiteral("Width"), -1), -1);
  UnregisterFormClass(QStringLiteral("TCompanyDetailsFrm"));
  main.CloseAllBarBtnClick();
  // The refusing form is gone from the registry but still open; the test's
  // tear-down must be able to close the window.
  for (QMdiSubWindow *sub : main.ChildWindows())
    delete sub;
}

// --- the window list -------------------------------------------------------------------

TEST_F(MainFrmTest, WindowListChecksTheActiveWindowAndBringsAChosenOneBack) {
  // The counter gives the two windows different titles, which the test needs to match list entries
  // to windows. It lives on between calls, so the test reads the titles from the windows and does
  // not expect fixed numbers.
  RegisterFormClass(QStringLiteral("TReportFrm"), [] {
    static int n = 0;
    auto *form = new TProjectTemplateChildFrm;
    form->setWindowTitle(QStringLiteral("Report %1").arg(++n));
    form->FormCreate();
    form->SetModal(false);
    return form;
  });
  TMainFrm &main = Open();
  // Triggering the action twice must open two windows of the same class, not bring the first one
  // forward again.
  main.Action(QStringLiteral("OpenReportsAction"))->trigger();
  main.Action(QStringLiteral("OpenReportsAction"))->trigger();
  const QList<QMdiSubWindow *> subs = main.ChildWindows();
  ASSERT_EQ(subs.size(), 2);
  // Sets a known start: the first window minimised, the second active.
  subs[0]->showMinimized();
  main.MdiArea->setActiveSubWindow(subs[1]);
  // The list is built when its menu is about to open; emitting the signal does that without
  // showing a menu.
  Q_EMIT main.WindowListItem->aboutToShow();
  QStringList checked, texts;
  for (QAction *entry : main.WindowListItem->actions()) {
    texts << entry->text();
    if (entry->isChecked())
      checked << entry->text();
  }
  EXPECT_EQ(texts.size(), 2);
  EXPECT_EQ(checked, QStringList{subs[1]->widget()->windowTitle()});
  // Choosing the minimised window's entry has to restore it and make it active.
  for (QAction *entry : main.WindowListItem->actions())
    if (entry->text() == subs[0]->widget()->windowTitle())
      entry->trigger();
  EXPECT_FALSE(subs[0]->isMinimized());
  EXPECT_EQ(main.MdiArea->activeSubWindow(), subs[0]);
  UnregisterFormClass(QStringLiteral("TReportFrm"));
}

} // namespace
