// The job history of the assisted-living tenant and dwelling and the
// tenant's notifications on a real server: the counts in the tabs' captions,
// the jobs in their status's colours with their costs summed, "Open Job"
// and the lease's "Open Inspection Job" with and without the right, the
// leases' costs summed, the notifications read when their page is in
// front, their recipients unfolded, and the server's refusals for a user
// without the tenant form's rights and a session that has not logged in.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "FrmALSiteProperty.h"
#include "FrmALTenant.h"
#include "ListPage.h"
#include "Money.h"
#include "NotificationsView.h"
#include "PgResult.h"
#include "RowColours.h"
#include "ScriptedMessages.h"
#include "StoredColour.h"
#include "TenantLeasePage.h"
#include "Utf8.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QFrame>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Tenant 601 with jobs 701 (green on navy status, cost 10 + 2.5) and 702
// (default colours, no cost), and a notification about 701 with one
// recipient and one without; property 621 with job 703; tenant 602 and
// job 704 of nobody's.
const char *const kJobData = R"SQL(
INSERT INTO "Tenant" ("TenantID", "FirstName", "LastName") VALUES (601, 'Ada', 'Able'), (602, 'Ben', 'Bo');
INSERT INTO "SiteProperty" ("SitePropertyID", "SitePropertyName") VALUES (621, 'Unit 4');
INSERT INTO "LU_JobStatus" ("JobStatusID", "JobStatusDescription", "BackgroundColor", "FontColor") VALUES
  (751, 'Issued', 8388608, 65280);
INSERT INTO "LU_JobStatus" ("JobStatusID", "JobStatusDescription") VALUES (752, 'Closed');
INSERT INTO "Job" ("JobID", "JobStatusID", "JobDesc", "ReceivedDate", "TenantID", "SitePropertyID") VALUES
  (701, 751, 'Fix the tap', '2026-03-02', 601, NULL),
  (702, 752, 'Paint the door', '2026-03-01', 601, NULL),
  (703, 751, 'Clear the gutter', '2026-03-03', NULL, 621),
  (704, 751, 'Elsewhere', '2026-03-04', NULL, NULL);
INSERT INTO "JobAdditionalCost" ("JobID", "Qty", "NetCost", "NetCharge") VALUES (701, 1, 10, 12), (701, 1, 2.5, 3),
  (703, 1, 7, 9);
INSERT INTO "JobNotification" ("JobNotificationID", "JobID", "DateSent", "NotificationSubject",
  "NotificationMessage") VALUES
  (771, 701, '2026-03-02 09:00', 'Job 701 issued', 'Please attend.'),
  (772, 701, '2026-03-03 09:00', 'Job 701 again', 'Reminder.'),
  (773, 704, '2026-03-04 09:00', 'Not a tenant''s', 'Elsewhere.');
INSERT INTO "JobNotificationRecipient" ("JobNotificationRecipientID", "JobNotificationID", "ContactName",
  "EmailAddress") VALUES (781, 771, 'Ada Kerr', 'ada@example.com');
)SQL";

// Holds the seeded jobs and the helpers for the suites below, which compare the forms' tab
// captions, lists and actions with those rows.
class TenantJobHistoryTest : public RecordFormTest {
protected:
  // No login here: the tests log in themselves, so that they can change rights or add rows first.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kJobData));
    RegisterTenantForms();
  }
  // TJobDetailsFrm is registered by single tests with a factory that refers to a local variable of
  // theirs. It has to go before another test could call it, when that variable no longer exists.
  void TearDown() override {
    UnregisterFormClass(S("TALTenantFrm"));
    UnregisterFormClass(S("TALSitePropertyFrm"));
    UnregisterFormClass(S("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  // Adds a right for security level 1 to the main window's action, which is looked up by form and
  // name. The tests call it before LogIn, so the session starts with the right already withdrawn.
  void DenyOpeningJobs() {
    Sql(S("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") SELECT 1, a.\"ActionID\", 2 "
          "FROM \"sa_SecurityAction\" a WHERE a.\"FormName\" = 'TMainFrm' AND a.\"ActionName\" = "
          "'OpenJobDetailsAction'"));
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Finds the tab through its page widget, so the tests do not depend on the order of the tabs.
  static QString TabText(TProjectTemplateMaintenanceFrm &form, QWidget *tab) {
    return form.DetailsPageControl->tabText(form.DetailsPageControl->indexOf(tab));
  }
  // The list's keys in the grid's order.
  static QString Keys(TDataSet &list, const char16_t *key) {
    QStringList keys;
    for (int row = 0; row < list.RecordCount(); ++row)
      keys << list.ValueAt(row, list.FieldByName(key).Index()).toString();
    return keys.join(QLatin1Char(','));
  }
};

// --- job history -----------------------------------------------------------------------------

struct JobHistoryCase {
  const char *label;
  bool tenant;       // the tenant form on 601, otherwise the property form on 621
  // Also gives the expected number in the tab's caption, so it has to name every job of the
  // record.
  const char *jobs;  // the rows, newest first
  const char *total; // the footer's cost
  const char *costCaption;
};

class JobHistoryListTest : public TenantJobHistoryTest, public ::testing::WithParamInterface<JobHistoryCase> {};

// One body serves both forms: the branch only opens the form and picks its job page, and the
// checks after it use the shared base types.
TEST_P(JobHistoryListTest, TheRecordsJobsAreCountedListedInTheirColoursAndSummed) {
  const JobHistoryCase &c = GetParam();
  LogIn(S("carer"), S("Secret-1"), 1);
  TProjectTemplateMaintenanceFrm *form = nullptr;
  TListPage *page = nullptr;
  if (c.tenant) {
    auto *tenant = Open<TALTenantFrm>(S("TALTenantFrm"), 601);
    ASSERT_NE(tenant, nullptr);
    form = tenant;
    page = tenant->JobHistoryPage;
  } else {
    auto *property = Open<TALSitePropertyFrm>(S("TALSitePropertyFrm"), 621);
    ASSERT_NE(property, nullptr);
    form = property;
    page = property->JobHistoryPage;
  }
  ASSERT_NE(page, nullptr);
  // "701,702" splits into two parts, "703" into one. An empty string would also split into one
  // part, so this count does not suit a case without jobs.
  const int jobs = int(QString::fromLatin1(c.jobs).split(QLatin1Char(',')).size());
  // The number is already in the caption while the list is still closed, so it cannot come from
  // counting the list's rows.
  EXPECT_EQ(TabText(*form, page->TabPage()), S("Job History (%1)").arg(jobs));
  EXPECT_FALSE(page->List()->Active()) << "read only when its page shows";
  // Bringing the page to the front is what opens the list; the checks below need its rows.
  form->DetailsPageControl->setCurrentWidget(page->TabPage());
  ASSERT_TRUE(page->List()->Active()) << Said();
  EXPECT_EQ(Keys(*page->List(), u"JobID"), QString::fromLatin1(c.jobs));
  // The sum is of NetCost and not NetCharge: 10 + 2.5 gives 12.50 for the tenant, where the
  // charges would give 15. The property's one job gives 7.00, not 9.
  EXPECT_EQ(page->TotalLabels.at(S("Cost"))->text(), QString::fromLatin1(c.total));
  EXPECT_EQ(page->Grid->model()->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString::fromLatin1(c.costCaption));

  // Every cell in its status's colours; the selected row bold.
  auto *colours = qobject_cast<TRowColours *>(page->Grid->itemDelegate());
  ASSERT_NE(colours, nullptr);
  auto *model = qobject_cast<TDataSetModel *>(page->Grid->model());
  ASSERT_NE(model, nullptr);
  // Selected before the styles are read, because bold text depends on the selection.
  page->Grid->selectRow(0);
  for (int row = 0; row < model->rowCount(); ++row) {
    const QStyleOptionViewItem cell = colours->Style(model->index(row, 1));
    // Grid rows and dataset rows are numbered separately, so each grid row is translated before
    // its colours are looked up.
    const int dataSetRow = model->DataSetRowOf(row);
    TDataSet &list = *page->List();
    // The expected colour is worked out from the stored value of the same row. Job 702's status
    // was inserted without colours, so its row covers the defaults.
    EXPECT_EQ(cell.backgroundBrush.color(),
              StoredColour(list.ValueAt(dataSetRow, list.FieldByName(u"BackgroundColor").Index())));
    EXPECT_EQ(cell.palette.color(QPalette::Text),
              StoredColour(list.ValueAt(dataSetRow, list.FieldByName(u"FontColor").Index())));
    // Row 0 is the selected one; bold on any other row would be a failure.
    EXPECT_EQ(cell.font.bold(), row == 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, JobHistoryListTest,
                         ::testing::Values(JobHistoryCase{"Tenant", true, "701,702", "12.50", "Cost (Ex Tax)"},
                                           JobHistoryCase{"Property", false, "703", "7.00", "Cost"}),
                         [](const auto &info) { return std::string(info.param.label); });

struct OpenJobCase {
  const char *label;
  bool right; // the main window's "OpenJobDetailsAction"
  // The key of the job form that opened, or 0 when none may open.
  qint64 opened;
};

class TenantOpenJobTest : public TenantJobHistoryTest, public ::testing::WithParamInterface<OpenJobCase> {};

// Puts the list on a job, triggers the action, and reads from the opened form which job it was
// given.
TEST_P(TenantOpenJobTest, OpenJobOpensTheCurrentJobOnlyWithTheRight) {
  const OpenJobCase &c = GetParam();
  TKeyedRecordForm *opened = nullptr;
  // A plain TKeyedRecordForm is registered under the job form's name. The factory also stores the
  // pointer, which is how the test learns whether a form was created and with which key.
  RegisterFormClass(S("TJobDetailsFrm"), [&opened] { return opened = new TKeyedRecordForm; });
  // Must come before LogIn, so that the login already sees the changed right.
  if (!c.right)
    DenyOpeningJobs();
  LogIn(S("carer"), S("Secret-1"), 1);
  auto *form = Open<TALTenantFrm>(S("TALTenantFrm"), 601);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->JobHistoryPage->TabPage());
  // 702 is the second row, so an action that took the first job instead of the current one would
  // open 701 and fail.
  ASSERT_TRUE(form->JobHistoryPage->List()->Locate(S("JobID"), 702));
  EXPECT_EQ(form->OpenJobAction->isEnabled(), c.right);
  EXPECT_TRUE(form->JobHistoryPage->Grid->actions().contains(form->OpenJobAction));
  // Triggered in both cases. Without the right nothing may be created, and opened stays null.
  form->OpenJobAction->trigger();
  if (opened)
    Keep(static_cast<QWidget *>(opened));
  // A null pointer counts as key 0, so a single comparison covers both "no form" and "the wrong
  // job".
  EXPECT_EQ(opened ? opened->key : 0, c.opened);
  // Without the right the action does nothing and shows no message.
  EXPECT_EQ(Said(), std::string());
}

INSTANTIATE_TEST_SUITE_P(Rights, TenantOpenJobTest,
                         ::testing::Values(OpenJobCase{"WithTheRight", true, 702},
                                           OpenJobCase{"WithoutTheRight", false, 0}),
                         [](const auto &info) { return std::string(info.param.label); });

// Tenant 601's lease 641 has inspection job 702, which charges 120.50 (the
// lease's own stored cost, 999, is not what it cost); lease 642 (cost 30)
// has none.
struct InspectionJobCase {
  const char *label;
  bool right;
  // 641 is linked to job 702, while 642 has no job.
  int lease;
  qint64 opened;
};

class TenantInspectionJobTest : public TenantJobHistoryTest,
                                public ::testing::WithParamInterface<InspectionJobCase> {};

// Needs two things for the job to open, the right and a job on the lease. The three cases have
// both, only the job, and only the right.
TEST_P(TenantInspectionJobTest, TheLeasesInspectionJobOpensOnlyWithTheRightAndAJob) {
  const InspectionJobCase &c = GetParam();
  // The leases and the extra cost are added here and not to the shared rows, since a cost on job
  // 702 would change the total that the job history test expects.
  Sql(S("INSERT INTO \"TenantLease\" (\"TenantLeaseID\", \"TenantID\", \"SitePropertyID\", \"LeaseStartDate\", "
        "\"LeaseEndDate\", \"JobID\", \"Cost\") VALUES (641, 601, 621, '2025-01-01', '2025-06-30', 702, 999), "
        "(642, 601, 621, '2025-07-01', NULL, NULL, 30)"));
  // Cost and charge differ on purpose, 100 against 120.50, so the total below shows which of them
  // was summed.
  Sql(S("INSERT INTO \"JobAdditionalCost\" (\"JobID\", \"Qty\", \"NetCost\", \"NetCharge\") VALUES (702, 1, 100, 120.5)"));
  TKeyedRecordForm *opened = nullptr;
  RegisterFormClass(S("TJobDetailsFrm"), [&opened] { return opened = new TKeyedRecordForm; });
  if (!c.right)
    DenyOpeningJobs();
  LogIn(S("carer"), S("Secret-1"), 1);
  auto *form = Open<TALTenantFrm>(S("TALTenantFrm"), 601);
  ASSERT_NE(form, nullptr);
  TTenantLeasePage &leases = *form->LeasePage;
  // The leases' costs summed under their grid.
  EXPECT_EQ(leases.CostTotalLbl->text(), MainDM->FormatCurrency(*TMoney::Parse(u"150.50")));
  ASSERT_TRUE(leases.TenantLeaseSP->Locate(S("TenantLeaseID"), c.lease));
  EXPECT_TRUE(leases.LeaseGrid->actions().contains(leases.OpenInspectionJobAction));
  // The expected key also tells whether the action is enabled: it is 0 both without the right and
  // for a lease without a job.
  EXPECT_EQ(leases.OpenInspectionJobAction->isEnabled(), c.opened != 0);
  leases.OpenInspectionJobAction->trigger();
  if (opened)
    Keep(static_cast<QWidget *>(opened));
  EXPECT_EQ(opened ? opened->key : 0, c.opened);
  EXPECT_EQ(Said(), std::string());
}

INSTANTIATE_TEST_SUITE_P(Leases, TenantInspectionJobTest,
                         ::testing::Values(InspectionJobCase{"WithTheRight", true, 641, 702},
                                           InspectionJobCase{"WithoutTheRight", false, 641, 0},
                                           InspectionJobCase{"ALeaseWithoutAJob", true, 642, 0}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- notifications ---------------------------------------------------------------------------

// A tenant opened while the notifications are in front lists them at once;
// otherwise they wait until their page is chosen.
TEST_F(TenantJobHistoryTest, TheTenantsNotificationsAreReadWhenTheirPageIsInFront) {
  LogIn(S("carer"), S("Secret-1"), 1);
  // Starts on the tenant without notifications, so the rows seen later can only come from the
  // change of record.
  auto *form = Open<TALTenantFrm>(S("TALTenantFrm"), 602);
  ASSERT_NE(form, nullptr);
  TNotificationsView &page = *form->NotificationsPage;
  EXPECT_EQ(TabText(*form, page.TabPage()), S("Notifications (0)"));
  form->DetailsPageControl->setCurrentWidget(page.TabPage());
  ASSERT_TRUE(page.JobNotificationSP->Active());
  EXPECT_TRUE(page.JobNotificationSP->IsEmpty());
  // Changes the record while the page is in front: caption and list must both follow without the
  // tab being chosen again.
  form->SetPrimaryID(601);
  EXPECT_EQ(TabText(*form, page.TabPage()), S("Notifications (2)"));
  ASSERT_TRUE(page.JobNotificationSP->Active()) << Said();
  // Newest first, so 772 of 3 March comes before 771 of 2 March. 773 belongs to job 704, which has
  // no tenant, and must not appear.
  EXPECT_EQ(Keys(*page.JobNotificationSP, u"JobNotificationID"), S("772,771"));

  form->DetailsPageControl->setCurrentWidget(form->JobHistoryPage->TabPage());
  form->SetPrimaryID(602);
  // The list was open for tenant 601. With another page in front, the change of tenant has to
  // close it, or it would still hold the rows of the tenant before.
  EXPECT_FALSE(page.JobNotificationSP->Active());
}

struct UnfoldCase {
  const char *label;
  int notification;
  int rows;    // 0: nothing unfolds
  bool narrow; // the form at 800 x 600, its notifications scrolled to the right
};

class TenantNotificationUnfoldTest : public TenantJobHistoryTest,
                                     public ::testing::WithParamInterface<UnfoldCase> {};

// The recipients unfold only when there are any, every column of theirs
// readable and all of them on the screen, however the list is scrolled.
TEST_P(TenantNotificationUnfoldTest, RecipientsUnfoldOnlyWhenThereAreAny) {
  // Opens the recipients of one notification and checks the popup's visibility, its rows and, when
  // there are any, its place on the screen.
  const UnfoldCase &c = GetParam();
  LogIn(S("carer"), S("Secret-1"), 1);
  auto *form = Open<TALTenantFrm>(S("TALTenantFrm"), 601);
  ASSERT_NE(form, nullptr);
  TNotificationsView &page = *form->NotificationsPage;
  form->DetailsPageControl->setCurrentWidget(page.TabPage());
  if (c.narrow) {
    form->window()->resize(800, 600);
    // Lets the new size take effect first; the scroll bar's maximum depends on the width the grid
    // has after the layout.
    QApplication::processEvents();
    page.NotificationGrid->horizontalScrollBar()->setValue(page.NotificationGrid->horizontalScrollBar()->maximum());
  }
  ASSERT_TRUE(page.JobNotificationSP->Locate(S("JobNotificationID"), c.notification));
  // RecNo counts from 1 and the cell's row from 0. Notification 772 is listed first, so it is row
  // 0, and 771 is row 1.
  page.OpenCell(page.JobNotificationSP->RecNo() - 1, S("NoOfRecipients"));
  EXPECT_EQ(page.RecipientsPopup->isVisible(), c.rows > 0);
  // Checked for the empty case as well: 772 must leave no recipient rows, not just a hidden popup.
  EXPECT_EQ(page.JobNotificationRecipientSP->RecordCount(), c.rows);
  if (c.rows > 0) {
    // The popup has to be laid out before its geometry and the sizes of its grid mean anything.
    QApplication::processEvents();
    // The area without task bars and the like, on the screen where the grid is.
    const QRect screen = page.NotificationGrid->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(page.RecipientsPopup->geometry()))
        << page.RecipientsPopup->geometry().x() << "," << page.RecipientsPopup->geometry().width();
    // Contact, Email Address and Fax No as declared.
    EXPECT_GE(page.RecipientGrid->viewport()->width(), 160 + 200 + 100);
    // The lower edge of the first row, its position plus its height, has to fit in the viewport,
    // so the one recipient is not cut off.
    EXPECT_GE(page.RecipientGrid->viewport()->height(),
              page.RecipientGrid->rowViewportPosition(0) + page.RecipientGrid->rowHeight(0));
  }
  page.RecipientsPopup->hide();
}

// The narrow case repeats 771 with the list scrolled fully to the right, where a popup placed by
// its cell could run off the screen.
INSTANTIATE_TEST_SUITE_P(Notifications, TenantNotificationUnfoldTest,
                         ::testing::Values(UnfoldCase{"OneRecipient", 771, 1, false},
                                           UnfoldCase{"OneRecipientNarrow", 771, 1, true},
                                           UnfoldCase{"NoRecipients", 772, 0, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- server refusals -------------------------------------------------------------------------

struct JobReadCase {
  const char *label;
  const char *sql;
  bool refusedToUser; // false: a user without the tenant form's rights reads it
};

class TenantJobReadTest : public TenantJobHistoryTest, public ::testing::WithParamInterface<JobReadCase> {};

// Runs each read as a user denied the tenant form and again without a login. Only success or
// failure is compared, not the rows.
TEST_P(TenantJobReadTest, ATenantsJobsAreTheTenantFormsUsersOnly) {
  const JobReadCase &c = GetParam();
  const auto denied = OrdinaryClient(S("dora"), S("Secret-1"), {S("TALTenantFrm")});
  // Checks both directions: a refused read must fail, and a permitted one must run without an
  // error.
  EXPECT_EQ(FailureState(*denied, QString::fromLatin1(c.sql)).isEmpty(), !c.refusedToUser);
  const auto notLoggedIn = ClientNotLoggedIn();
  // Without a login the property's reads must fail too, although dora may run them.
  EXPECT_NE(FailureState(*notLoggedIn, QString::fromLatin1(c.sql)), QString());
}

// ALJob_History appears twice: with a tenant it is refused, with a property it is allowed. The
// function must therefore decide by its arguments, and calling it directly does not get round the
// refusal of the tenant's own functions.
INSTANTIATE_TEST_SUITE_P(
    Reads, TenantJobReadTest,
    ::testing::Values(
        JobReadCase{"TenantJobs", "SELECT * FROM \"ALTenant_JobHistory_ByTenantID\"(601)", true},
        JobReadCase{"TenantJobCount", "SELECT * FROM \"ALTenant_JobHistoryCount_ByTenantID\"(601)", true},
        JobReadCase{"TenantNotifications", "SELECT * FROM \"JobNotification_List_ByTenantID\"(601)", true},
        JobReadCase{"TenantNotificationCount", "SELECT * FROM \"JobNotification_Count_ByTenantID\"(601)", true},
        JobReadCase{"TenantJobsUnderneath", "SELECT * FROM \"ALJob_History\"(601, NULL)", true},
        JobReadCase{"PropertyJobsUnderneath", "SELECT * FROM \"ALJob_History\"(NULL, 621)", false},
        JobReadCase{"PropertyJobs", "SELECT * FROM \"ALProperty_JobHistory_BySitePropertyID\"(621)", false},
        JobReadCase{"PropertyJobCount", "SELECT * FROM \"ALProperty_JobHistoryCount_BySitePropertyID\"(621)", false}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
