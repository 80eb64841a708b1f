// The job form on a real server: its pages, the state × rights table, New,
// Edit, Save, Cancel and Copy on its own transaction, the save's warnings,
// a failed commit, the client's defaults and the workflow after a save.

#include "DataSetModel.h"
#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "AttributeInspector.h"
#include "DateEdit.h"
#include "Exceptions.h"
#include "DlgJobDescription.h"
#include "DlgJobTemplate.h"
#include "DlgPriorityImagePreview.h"
#include "DlgServiceTypeSelect.h"
#include "FrmJobDetails.h"
#include "JobDatesPage.h"
#include "NotificationsView.h"
#include "LookupComboBox.h"
#include "StateRightsTable.h"
#include "TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QStandardItem>

namespace {

// The fixture behind all the tests here. It seeds four jobs that differ in one respect each test
// can name: 501 is a plain job with client 11 and site 41, 502 carries a schedule and has neither
// caller nor priority, 503 is priced up and has no client, and 504 is issued to company 13 and has
// a purchase order. A test adds its own rows with Sql, logs in, opens a form, drives it through
// New, Edit, Save or Cancel, and then compares both the form and the database with what it
// expects.
class JobDetailsFrmTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // The keys are written out so that tests can name them, and 504 has to stay the highest job
    // key because a later test expects a new key above it. Client 11 has one department, one
    // active tenant (211) and one inactive (212); client 12 has two departments and two active
    // tenants. The tests of the defaults rest on exactly that difference. Rows stand in the order
    // of their references, companies before contacts and jobs before the purchase order. Status 1
    // is marked as the default and is what a new job gets.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default",
                            "BackgroundColor", "FontColor") VALUES
  (1, 1, 'New', 1, true, 255, 0), (2, 2, 'Issued', 1, false, 65280, 0), (3, 3, 'Closed', 1, false, 0, 16777215);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES
  (11, 'One Dept Client'), (12, 'Two Dept Client'), (13, 'Coolair Services'), (14, 'Held Plumbing');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES
  (11, 11, 1), (12, 12, 1), (13, 13, 2), (14, 14, 2);
INSERT INTO "CompanyDepartment" ("CompanyDepartmentID", "CompanyID", "DepartmentDesc") VALUES
  (111, 11, 'Facilities'), (121, 12, 'North'), (122, 12, 'South');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "InActive") VALUES
  (211, 11, 'Cafe', false), (212, 11, 'Old Cafe', true), (221, 12, 'Shop A', false), (222, 12, 'Shop B', false);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (31, 13, 'Sam', 'Service'), (32, 14, 'Pat', 'Plumber');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'Civic Centre', 11);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "SiteID", "JobDesc") VALUES
  (501, 1, 'Caller', 11, 41, 'Leaking tap');
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ScheduleID", "JobPriorityID", "ReceivedDate")
SELECT 502, 1, NULL, 7, NULL, '2026-01-05';
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "PricedUp") VALUES (503, 1, 'Priced', true);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "IssuedToCompanyID") VALUES (504, 1, 'Ordered', 13);
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES (1, 'New'), (3, 'Cancelled');
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "JobID")
VALUES (601, 'PO601', 1, 504);
)SQL"));
    // Forms are opened by class name in these tests, so the registration has to be in place before
    // a test body runs. TearDown takes the job form's registration back.
    RegisterJobForms();
  }
  // Undoes SetUp in reverse: first the job form's registration, then whatever the base fixture set
  // up.
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  // A user of level 2 without the named rights of the job form.
  void LogInWithout(const QStringList &rights) {
    // Writes one row with Allow 2 per named right for level 2, before the clerk logs in. The key
    // of the action is looked up by form and action name, so a name that is not in
    // sa_SecurityAction inserts no row and raises no error: the right then simply stays as it was.
    // With an empty list the clerk logs in with the level's rights untouched.
    for (const QString &right : rights)
      Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                         "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                         "WHERE a.\"FormName\" = 'TJobDetailsFrm' AND a.\"ActionName\" = $1"),
          {Text(right)});
    LogIn(QStringLiteral("clerk"));
  }
  // The key is 64 bits wide because job keys may pass the 32-bit range, as a later test shows.
  // Callers check the result for null before they use it where the opening itself is part of the
  // test.
  TJobDetailsFrm *OpenOn(qint64 key) { return Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), key); }
  // Alice logged in, and the job in bob's edit on a form of his own.
  struct THeldJob {
    // The session that owns the form beside it. Whatever is done to the form later, such as its
    // Cancel, has to run inside As with this session, because alice's session is the current one
    // by then.
    TMainDM *bob = nullptr;
    TJobDetailsFrm *theirs = nullptr;
  };
  // Alice logs in first and stays the current user; As makes bob's session current just for the
  // call it is given. Bob's form is left in edit, so his lock on the job stands until the test
  // cancels it. The helper does not check that his edit succeeded: callers assert fsEdit on the
  // returned form first, since a later refusal would prove nothing without it.
  THeldJob HeldByBob(qint64 job) {
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
    THeldJob held{.bob = LoginAs(QStringLiteral("bob"), 1)};
    As(held.bob, [&] { held.theirs = OpenOn(job); });
    As(held.bob, [&] { Edit(*held.theirs); });
    return held;
  }
  // Passes the key as text, so that a value such as 2147483648 reaches the server whole and is
  // given its type there by the comparison with the column.
  static SqlParam Key(qint64 job) { return SqlParam::Text(QByteArray::number(job)); }
  // Reads one value of a job outside the form's transaction, so it shows what is committed and not
  // what a form is still holding. The column is spliced into the statement as it stands: callers
  // pass a quoted name or a whole expression, such as a coalesce over PricedUp. NULL comes back as
  // the text <null>, which keeps it apart from an empty string.
  QString Column(qint64 job, const QString &column) const {
    return Scalar(QStringLiteral("SELECT coalesce(%1::text, '<null>') FROM \"Job\" WHERE \"JobID\" = $1").arg(column),
                  {Key(job)});
  }
  // Counts as text how many committed rows carry the key. A job that a form has posted but not yet
  // committed therefore counts as 0, which is how the tests tell an open insert from a saved one.
  QString Rows(qint64 job) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"Job\" WHERE \"JobID\" = $1"), {Key(job)});
  }
  // Joins the captions of the visible tabs in their order. A hidden page is left out, so one
  // string checks the order, the counts in the captions and which pages the settings switch on.
  static QString Tabs(TJobDetailsFrm &form) {
    QStringList tabs;
    for (int i = 0; i < form.JobPageControl->count(); ++i)
      if (form.JobPageControl->isTabVisible(i))
        tabs << form.JobPageControl->tabText(i);
    return tabs.join(QLatin1Char('|'));
  }
  // The texts of the messages shown so far on one line, streamed into assertions. When a form is
  // not in the expected state, the failure then tells which message box held it back.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Who works at the clients, their department segment and debtor values, and
  // accounts that carry them or not.
  void AddClientPeopleAndAccounts() {
    // Builds on the seeded companies, so it can run only after SetUp. Contact 33 belongs to
    // department 111 with a limit of 500, contact 34 to no department with a limit of 50, and
    // contact 35 to client 12. An account is tied to a department and a tenant through its two
    // segments: account 1 to department 111 and tenant 211, account 2 to department 111 alone,
    // account 3 to department 121, and account 4 to neither. The expected keys of the list tests
    // follow from these rows.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "PhoneNo", "EmailAddress",
                              "CompanyDepartmentID", "ApprovalAmount") VALUES
  (33, 11, 'Cleo', 'Client', '0400 111 222', 'cleo@client.test', 111, 500),
  (34, 11, 'Dan', 'Deputy', NULL, NULL, NULL, 50),
  (35, 12, 'Eve', 'Elsewhere', '0400 999 999', 'eve@two.test', 121, 900);
INSERT INTO "LU_Segment" ("SegmentID", "SegmentDescription") VALUES (1, 'Department'), (2, 'Debtor')
ON CONFLICT DO NOTHING;
INSERT INTO "LU_AccountSegment" ("AccountSegmentID", "SegmentID", "AccountSegmentCode", "AccountSegmentDesc",
                                 "CompanyDepartmentID", "CompanyTenantID") VALUES
  (901, 1, 'FAC', 'Facilities', 111, NULL), (902, 1, 'NTH', 'North', 121, NULL),
  (911, 2, 'CAFE', 'Cafe', NULL, 211);
INSERT INTO "Account" ("AccountID", "AccountSegmentID1", "AccountSegmentID2", "AccountCode", "AccountDescription")
VALUES (1, 901, 911, 'FAC-CAFE', 'Facilities for the cafe'), (2, 901, NULL, 'FAC', 'Facilities'),
       (3, 902, NULL, 'NTH', 'North'), (4, NULL, NULL, 'GEN', 'General');
)SQL"));
  }
  // A connection of the client group, not logged in.
  std::unique_ptr<TADOConnection> Client() const {
    // The connection is returned open and belongs to the caller. It lets a test put a statement to
    // the server directly, with no form in between, either as it is or after CheckLogin.
    auto c = std::make_unique<TADOConnection>();
    c->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
    c->Open();
    return c;
  }
};

// Whether a target of the table is enabled itself (a control inside a
// disabled panel counts by its own setting).
bool OwnEnabled(const QObject *target) {
  // Actions are not widgets and have no parent panel to inherit a disabled state from, so their
  // plain enabled flag is the answer.
  if (const auto *action = qobject_cast<const QAction *>(target))
    return action->isEnabled();
  // Qt sets WA_ForceDisabled on a widget that was disabled itself, while isEnabled is also false
  // for a child of a disabled parent. Reading the attribute keeps the rule for the control apart
  // from the rule for the panel around it. Whatever is not an action is taken to be a widget, so a
  // target must be one of the two and not null.
  return !static_cast<const QWidget *>(target)->testAttribute(Qt::WA_ForceDisabled);
}

// Opens the plain job and compares the parts that come from different sources: the title from key
// and caller, the tab captions with their counts, the description, the site text, the status and
// the client. No child rows are seeded for job 501, so the counts are 0.
TEST_F(JobDetailsFrmTest, OpensOnAJobWithItsPagesAndTitle) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Job - 501 : Caller"));
  EXPECT_EQ(Tabs(*form), QStringLiteral("Details|Details 2|Attendance (0)|Dates|Costs|Sub Jobs (0)|Information|"
                                        "Assets (0)|Notifications (0)|Documents (0)|Comments (0)|Status History|"
                                        "Change History"));
  EXPECT_EQ(form->JobDescEdit->toPlainText(), QStringLiteral("Leaking tap"));
  // Job 501 has a site but no building, level or room. The site's name is still followed by its
  // line break.
  EXPECT_EQ(form->SiteBuildingLevelRoomText(), QStringLiteral("Civic Centre\r\n"));
  EXPECT_EQ(form->JobStatusLbl->text(), QStringLiteral("New"));
  EXPECT_EQ(form->ClientCompanyIDcmb->FaceText(), QStringLiteral("One Dept Client"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// --- the state × rights table -------------------------------------------------------------

enum class Via { Browse, New, Edit };

// One row of the state and rights table: which element to look at, on which job, how the form got
// into its state, which right is missing, and whether the element is then enabled. The label
// becomes part of the test's name, so it has to be unique in the table and made of letters and
// digits.
struct MatrixCase {
  const char *label;
  // The object name under which the form holds the action or control. A renamed element fails the
  // null check of the test and not the comparison.
  const char *element;
  int job;
  Via via;
  const char *denied; // a right of the job form the user lacks; empty: none
  // The text of the EditScheduleJob option. One case writes it as TRUE in capitals while the
  // others use false in small letters, so the case of the word is tested along with the option.
  const char *editScheduleJob;
  bool enabled;
};

// A fixture of its own per table lets one TEST_P run over its cases while the seeded rows and
// helpers still come from JobDetailsFrmTest. The tables further down are built the same way.
class JobMatrixTest : public JobDetailsFrmTest, public ::testing::WithParamInterface<MatrixCase> {};

// Brings the form into the state of the case and then asks twice: the element itself, and the
// form's table of rules. Both have to give the same answer.
TEST_P(JobMatrixTest, ElementFollowsStateRightsAndRules) {
  const MatrixCase &c = GetParam();
  // Option and rights are written before the form is opened, so the form starts out with the
  // values of the case.
  SetOption(QStringLiteral("EditScheduleJob"), QString::fromLatin1(c.editScheduleJob));
  // The first character decides: an empty string stands for no missing right. The field must not
  // be null, because it is dereferenced here.
  LogInWithout(*c.denied ? QStringList{QString::fromLatin1(c.denied)} : QStringList{});
  TJobDetailsFrm *form = OpenOn(c.job);
  ASSERT_NE(form, nullptr);
  // New starts a new job from the form opened on the given job, so in the insert cases the job of
  // the case is just the starting point. Browse leaves the form as it was opened.
  if (c.via == Via::New)
    New(*form);
  else if (c.via == Via::Edit)
    Edit(*form);
  // Checked before the element. A refused edit would leave the form in browse, where a case that
  // expects a disabled element could succeed for the wrong reason.
  ASSERT_EQ(form->FormState, c.via == Via::Browse ? fsBrowse : c.via == Via::New ? fsInsert : fsEdit) << Said();
  // Looked up as a plain QObject so that one lookup finds both actions and controls.
  const QObject *target = form->findChild<QObject *>(QString::fromLatin1(c.element));
  ASSERT_NE(target, nullptr) << c.element;
  EXPECT_EQ(OwnEnabled(target), c.enabled);
  // The table is asked directly as well, with the state the form is in. If it gives the right
  // answer and the line above fails, the rule is in order and its application to the element is
  // what to look at.
  EXPECT_EQ(form->StateRights->Allows(target, form->FormState), c.enabled);
}

// The cases come in pairs that differ in one thing. On priced-up job 503 NewLabourAction is
// enabled with EditPricedUpAction and disabled without it, while DeleteAdditionalCostAction stays
// disabled there even with the right, though on job 501 it is enabled without it. The schedule of
// job 502 holds Received unless the option is on, but leaves the empty priority and account free.
// The purchase order of job 504 holds issued-to, client, site and service type, not the fixed
// price. JobStatus and the issued-to combo count as enabled in browse because OwnEnabled looks at
// their own setting.
INSTANTIATE_TEST_SUITE_P(
    Matrix, JobMatrixTest,
    ::testing::Values(
        MatrixCase{"HeaderPanelInBrowse", "JobHeaderPanel", 501, Via::Browse, "", "false", false},
        MatrixCase{"HeaderPanelInEdit", "JobHeaderPanel", 501, Via::Edit, "", "false", true},
        MatrixCase{"DetailsInInsert", "JobDetailPnl", 501, Via::New, "", "false", true},
        MatrixCase{"ApprovalWithRight", "ApprovalPnl", 501, Via::Edit, "", "false", true},
        MatrixCase{"ApprovalWithoutRight", "ApprovalPnl", 501, Via::Edit, "EditApproval", "false", false},
        MatrixCase{"CopyInBrowse", "CopyJobAction", 501, Via::Browse, "", "false", true},
        MatrixCase{"CopyWithoutRight", "CopyJobAction", 501, Via::Browse, "CopyJobAction", "false", false},
        MatrixCase{"CopyInInsert", "CopyJobAction", 501, Via::New, "", "false", false},
        MatrixCase{"CompleteWithoutRight", "CompleteJobAction", 501, Via::Browse, "CompleteJobAction", "false", false},
        MatrixCase{"PriceUpInBrowse", "PriceUpAction", 501, Via::Browse, "", "false", true},
        MatrixCase{"PriceUpWithoutRight", "PriceUpAction", 501, Via::Browse, "EditPricedUpAction", "false", false},
        MatrixCase{"PriceUpInEdit", "PriceUpAction", 501, Via::Edit, "", "false", false},
        MatrixCase{"LabourOfPricedUpJobWithRight", "NewLabourAction", 503, Via::Edit, "", "false", true},
        MatrixCase{"LabourOfPricedUpJobWithoutRight", "NewLabourAction", 503, Via::Edit, "EditPricedUpAction", "false",
                   false},
        MatrixCase{"CostOfOpenJobWithoutRight", "DeleteAdditionalCostAction", 501, Via::Edit, "EditPricedUpAction",
                   "false", true},
        MatrixCase{"CostOfPricedUpJobStaysWithRight", "DeleteAdditionalCostAction", 503, Via::Edit, "", "false",
                   false},
        MatrixCase{"NewCostOfPricedUpJobWithRight", "NewAdditionalCostAction", 503, Via::Edit, "", "false", true},
        MatrixCase{"LabourInBrowse", "NewLabourAction", 501, Via::Browse, "", "false", false},
        MatrixCase{"AttendanceWithoutRight", "NewAttendanceAction", 501, Via::Edit, "NewAttendanceAction", "false", false},
        MatrixCase{"TenantInInsert", "TenantLucmb", 501, Via::New, "", "false", true},
        MatrixCase{"TenantWithoutRight", "TenantLucmb", 501, Via::Edit, "ChangeTenant", "false", false},
        MatrixCase{"StatusWithoutRight", "JobStatus", 501, Via::Edit, "ChangeStatus", "false", false},
        MatrixCase{"StatusInBrowseWithoutRight", "JobStatus", 501, Via::Browse, "ChangeStatus", "false", true},
        MatrixCase{"FunctionWithoutRight", "FunctionCombo", 501, Via::Edit, "ChangeFunction", "false", false},
        MatrixCase{"ScheduleJobKeepsReceived", "Received", 502, Via::Edit, "", "false", false},
        MatrixCase{"ScheduleJobEmptyPriorityFree", "JobPiprityIDcmb", 502, Via::Edit, "", "false", true},
        MatrixCase{"ScheduleJobEditableByOption", "Received", 502, Via::Edit, "", "TRUE", true},
        MatrixCase{"OtherJobReceivedFree", "Received", 501, Via::Edit, "", "false", true},
        MatrixCase{"PurchaseOrderHoldsIssuedTo", "IssuedtoCompanyIDcmb", 504, Via::Edit, "", "false", false},
        MatrixCase{"PurchaseOrderHoldsClient", "ClientCompanyIDcmb", 504, Via::Edit, "", "false", false},
        MatrixCase{"PurchaseOrderHoldsSite", "SiteBtn", 504, Via::Edit, "", "false", false},
        MatrixCase{"PurchaseOrderLeavesFixedPrice", "FixedPriceEdit", 504, Via::Edit, "", "false", true},
        MatrixCase{"NoPurchaseOrderIssuedToFree", "IssuedtoCompanyIDcmb", 501, Via::Edit, "", "false", true},
        MatrixCase{"IssuedToInBrowse", "IssuedtoCompanyIDcmb", 504, Via::Browse, "", "false", true},
        MatrixCase{"ServiceTypePickerInBrowse", "PickServiceTypeBtn", 501, Via::Browse, "", "false", false},
        MatrixCase{"ServiceTypePickerInEdit", "PickServiceTypeBtn", 501, Via::Edit, "", "false", true},
        MatrixCase{"PurchaseOrderHoldsServiceTypePicker", "PickServiceTypeBtn", 504, Via::Edit, "", "false", false},
        MatrixCase{"ScheduleJobKeepsNoAccountFree", "AccountLuCmb", 502, Via::Edit, "", "false", true}),
    [](const ::testing::TestParamInfo<MatrixCase> &info) { return std::string(info.param.label); });

// --- New, Edit, Cancel, Copy ---------------------------------------------------------------

TEST_F(JobDetailsFrmTest, NewThenCancelLeavesNoJobForAnotherSession) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // Kept while the new job is on the form, so that its row can still be looked for after Cancel.
  const qint64 key = form->PrimaryID;
  // 504 is the highest seeded key, so a key above it cannot belong to a job that already exists.
  EXPECT_GT(key, 504);
  // The new job is posted, locked and not committed: nobody else sees it.
  EXPECT_EQ(form->JobsSP->FieldByName(u"RecordLockedBy").AsString(), QStringLiteral("alice"));
  // Nothing was chosen for the new job; status 1 is the one seeded with the default mark.
  EXPECT_EQ(form->JobsSP->FieldByName(u"JobStatusID").AsInteger(), 1);
  EXPECT_EQ(Rows(key), QStringLiteral("0"));
  // Cancel ends the form's transaction without a commit, which takes the posted row and its lock
  // away together. The count was 0 before and has to be 0 afterwards.
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Rows(key), QStringLiteral("0"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Runs in two halves on the same form. While bob holds the job, alice's Edit shows who has it and
// leaves her form in browse. After bob's Cancel the same Edit succeeds, which shows that the
// refusal came from the lock and that a refused Edit leaves the form usable.
TEST_F(JobDetailsFrmTest, EditRefusesAJobAnotherUserEdits) {
  const THeldJob held = HeldByBob(501);
  ASSERT_EQ(held.theirs->FormState, fsEdit) << Said();
  TJobDetailsFrm *mine = OpenOn(501);
  // Expected messages are queued before the step that raises them: the message box is modal, so it
  // has to be answered while Edit is still running.
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not edit record, record is edited by bob."));
  Edit(*mine);
  EXPECT_EQ(mine->FormState, fsBrowse);
  // Edit locks and edits the job shown, not another.
  As(held.bob, [&] { Cancel(*held.theirs); });
  Edit(*mine);
  EXPECT_EQ(mine->FormState, fsEdit);
  EXPECT_EQ(mine->JobsSP->FieldByName(u"JobID").AsInteger(), 501);
}

// The form already shows the job when its row is deleted behind it, so Edit has to find out from
// the server that the job is gone. Job 503 is used because no seeded row refers to it and the
// plain DELETE goes through.
TEST_F(JobDetailsFrmTest, EditRefusesADeletedJob) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(503);
  Sql(QStringLiteral("DELETE FROM \"Job\" WHERE \"JobID\" = 503"));
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not edit record. Record has been deleted."));
  Edit(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
}

// The straight road from Edit to Save. The new description has to be committed and the lock column
// empty again, since a name left there would keep other users out of the job.
TEST_F(JobDetailsFrmTest, EditAndSaveWritesTheJobAndReleasesTheLock) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->JobsSP->FieldByName(u"JobDesc").SetValue(QStringLiteral("Tap replaced"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Column(501, QStringLiteral("\"JobDesc\"")), QStringLiteral("Tap replaced"));
  EXPECT_EQ(Column(501, QStringLiteral("\"RecordLockedBy\"")), QStringLiteral("<null>"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// The form's dates and notifications pages are its own tabs, and its
// Complete Job runs the form's own Edit and Save.
TEST_F(JobDetailsFrmTest, CompleteJobDatesTheJobThroughTheFormsSave) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->DatesTS->isAncestorOf(form->DatesPage));
  EXPECT_TRUE(form->NotificationsTS->isAncestorOf(form->NotificationsPage));
  EXPECT_EQ(form->JobPageControl->tabText(form->JobPageControl->indexOf(form->NotificationsTS)),
            QStringLiteral("Notifications (0)"));
  // One trigger runs Edit, sets the date and saves. When it returns, the form is therefore back in
  // browse and the lock is gone, without a Save by the test.
  form->CompleteJobAction->trigger();
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // The date comes from the run itself, so the test asks that it is set and does not compare it
  // with a fixed value.
  EXPECT_NE(Column(501, QStringLiteral("\"CompletedDate\"")), QStringLiteral("<null>"));
  EXPECT_EQ(Column(501, QStringLiteral("\"RecordLockedBy\"")), QStringLiteral("<null>"));
}

// Price Up saves the job through the form's own road and tells the user
// it did; a job another user holds gets the Edit refusal alone.
TEST_F(JobDetailsFrmTest, PriceUpSaysThatTheJobWasPricedUp) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  // The text names the job by its key and speaks of completion as well as pricing up. It is
  // expected before the trigger, which returns only once the box is answered.
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Job 501 has been completed and priced up."), mrOk);
  form->PriceUpAction->trigger();
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Column(501, QStringLiteral("\"PricedUp\"")), QStringLiteral("true"));
  EXPECT_EQ(Column(501, QStringLiteral("\"RecordLockedBy\"")), QStringLiteral("<null>"));
}

// The same refusal as for Edit, reached through Price Up. Bob's edit is cancelled in his own
// session at the end, which gives up his lock.
TEST_F(JobDetailsFrmTest, PriceUpOfAJobAnotherUserHoldsSaysOnlyWhyNot) {
  const THeldJob held = HeldByBob(501);
  ASSERT_EQ(held.theirs->FormState, fsEdit) << Said();
  TJobDetailsFrm *mine = OpenOn(501);
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not edit record, record is edited by bob."));
  mine->PriceUpAction->trigger();
  EXPECT_EQ(mine->FormState, fsBrowse);
  // Job 501 was inserted without a value for PricedUp, so NULL and false both have to read as not
  // priced up. The coalesce is passed through Column as an expression.
  EXPECT_EQ(Column(501, QStringLiteral("coalesce(\"PricedUp\", false)")), QStringLiteral("false"));
  As(held.bob, [&] { Cancel(*held.theirs); });
}

// A job type picked by the user asks for its template's values and puts
// the filled text in the description; a type without a template asks
// nothing and leaves it.
struct TemplatePickCase {
  const char *label;
  // Null stands for a job type without a template and is stored as SQL NULL, not as an empty text.
  const char *jobTemplate;
  bool asked;
  // The description expected after the pick. Null means that the text the job had before must
  // still be there.
  const char *description;
};

class JobTemplatePickTest : public JobDetailsFrmTest, public ::testing::WithParamInterface<TemplatePickCase> {};

// Adds job type 77 with the template of the case, picks it in the form and confirms the template
// dialog if one comes up. What counts is whether the dialog appeared and what the description
// field holds afterwards; the edit is cancelled, so nothing is stored.
TEST_P(JobTemplatePickTest, PickingAJobTypeFillsItsTemplate) {
  const TemplatePickCase &c = GetParam();
  Sql(QStringLiteral("INSERT INTO \"LU_JobType\" (\"JobTypeID\", \"JobTypeDesc\", \"Template\") VALUES (77, 'Leak', $1)"),
      {c.jobTemplate ? SqlParam::Text(QByteArray(c.jobTemplate)) : SqlParam::Null()});
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  form->LU_JobTypeSP->Requery();
  const QString before = form->JobsSP->FieldByName(u"JobDesc").AsString();
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  bool asked = false;
  // The answer has to be in place before the pick, because the dialog is modal and the pick does
  // not return until it is closed. The flag is captured by reference and tells afterwards whether
  // the dialog came up at all.
  auto answer = OnNextModal<TJobTemplateDlg>([&asked](TJobTemplateDlg &d) {
    asked = true;
    d.TemplateOkBtn->click();
  });
  // The value goes into the field first, and then the combo's signal is emitted by hand. This
  // imitates a pick by the user: the question for the template belongs to the pick and needs the
  // signal.
  form->JobsSP->FieldByName(u"JobTypeID").SetValue(77);
  Q_EMIT form->JobTypeIDcmb->keyValueChosen(77);
  // With no template no dialog comes, so the prepared answer is dropped here and does not stay
  // waiting while the test goes on.
  if (!c.asked)
    answer.reset();
  EXPECT_EQ(asked, c.asked);
  EXPECT_EQ(form->JobsSP->FieldByName(u"JobDesc").AsString(), c.description ? QString::fromUtf8(c.description) : before);
  Cancel(*form);
}

// The dialog is confirmed with nothing typed, so the field in 'Tap <<Tap:s>>' is replaced by
// nothing and 'Tap ' with its trailing blank is left. The second case has no template: no dialog,
// and the description stays 'Leaking tap'.
INSTANTIATE_TEST_SUITE_P(Cases, JobTemplatePickTest,
                         ::testing::Values(TemplatePickCase{"WithFields", "Tap <<Tap:s>>", true, "Tap "},
                                           TemplatePickCase{"WithoutTemplate", nullptr, false, nullptr}),
                         [](const auto &info) { return std::string(info.param.label); });

// What is answered to the question about the sub job, whether the copy is then saved or cancelled,
// and what the database holds in the end: the parent as Column prints it and the number of
// committed rows.
struct CopyCase {
  const char *label;
  int answer;
  bool save;
  const char *parent;
  const char *rows;
};

class JobCopyTest : public JobDetailsFrmTest, public ::testing::WithParamInterface<CopyCase> {};

// Copy leaves the form in insert on a new job with its own key and the description and client of
// job 501. As after New, the row is not committed until Save, so Cancel has to leave no trace of
// it.
TEST_P(JobCopyTest, CopyLinksAsSubJobOnYesAndCancelRemovesIt) {
  const CopyCase &c = GetParam();
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  messages.Expect(QStringLiteral("Do you want to link the new job as a sub job?"), c.answer);
  form->CopyJobAction->trigger();
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // Read while the form is on the copy; afterwards it is the one handle on the row that was, or
  // was not, saved.
  const qint64 key = form->PrimaryID;
  EXPECT_NE(key, 501);
  EXPECT_EQ(form->JobsSP->FieldByName(u"JobDesc").AsString(), QStringLiteral("Leaking tap"));
  EXPECT_EQ(form->JobsSP->FieldByName(u"ClientCompanyID").AsInteger(), 11);
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Rows(key), QString::fromLatin1(c.rows));
  // After Cancel there is no row to read a parent from, so the parent is compared for saved copies
  // alone.
  if (c.save) {
    EXPECT_EQ(Column(key, QStringLiteral("\"ParentID\"")), QString::fromLatin1(c.parent));
  }
}

// Yes with Save gives one row whose parent is 501. No with Save gives one row without a parent.
// Yes with Cancel gives no row, so the link goes with the copy, and the empty parent of that case
// is not looked at.
INSTANTIATE_TEST_SUITE_P(Copy, JobCopyTest,
                         ::testing::Values(CopyCase{"YesLinksAsSubJob", mrYes, true, "501", "1"},
                                           CopyCase{"NoKeepsItApart", mrNo, true, "<null>", "1"},
                                           CopyCase{"CancelRemovesTheCopy", mrYes, false, "", "0"}),
                         [](const ::testing::TestParamInfo<CopyCase> &info) { return std::string(info.param.label); });

// --- the save's warnings ---------------------------------------------------------------------

struct WarningCase {
  const char *label;
  // Statements run on top of the common rows of the test. A case that needs nothing more passes a
  // harmless SELECT 1.
  const char *setup;
  int company;
  // 0 means that no technician is chosen, and the field is then left alone.
  int contact;
  // The whole message to the letter, including a leading line break where the form writes one.
  const char *text;
};

class JobSaveWarningTest : public JobDetailsFrmTest, public ::testing::WithParamInterface<WarningCase> {};

// Each case issues job 501 to a company with something to warn about. Save has to show exactly
// that text, end in browse and store the company all the same: a warning informs and does not stop
// the save.
TEST_P(JobSaveWarningTest, SaveWarnsAndGoesOn) {
  const WarningCase &c = GetParam();
  // Insurance type 1 is required and type 2 is not, so the lack of type 2 must not turn up in a
  // message. Site 41, where job 501 is, asks for authorisations 1 and 2; these matter once a
  // technician is chosen.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_InsuranceType" ("InsuranceTypeID", "InsuranceType", "Required") VALUES
  (1, 'Public Liability', true), (2, 'Workers Cover', false);
INSERT INTO "LU_CompanyStatus" ("CompanyStatusID", "CompanyStatusDesc") VALUES (1, 'Active'), (2, 'On Hold');
INSERT INTO "LU_AuthorisationType" ("AuthorisationTypeID", "AuthorisationTypeDesc") VALUES
  (1, 'Working at Heights'), (2, 'Confined Space');
INSERT INTO "SiteAuthorisation" ("SiteAuthorisationID", "SiteID", "AuthorisationTypeID") VALUES (1, 41, 1), (2, 41, 2);
)SQL"));
  Sql(QString::fromLatin1(c.setup));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->JobsSP->FieldByName(u"IssuedToCompanyID").SetValue(c.company);
  if (c.contact)
    form->JobsSP->FieldByName(u"IssuedToContactID").SetValue(c.contact);
  messages.Expect(TMsgDlgType::mtWarning, QString::fromLatin1(c.text));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // The warning has to be the last message too, so nothing else is shown after it.
  EXPECT_EQ(messages.Last(), QString::fromLatin1(c.text));
  EXPECT_EQ(Column(501, QStringLiteral("\"IssuedToCompanyID\"")), QString::number(c.company));
}

// Company 13 without any insurance row lacks the required type; with an end date of 2020-01-01 it
// has an expired one. The other two cases insert a current insurance row, where a missing end date
// counts as not expired, so that insurance stays out of their text. Technician 31 holds
// authorisation 1, which ran out on 2021-06-30, and does not hold 2. Both findings come in one
// message on two lines.
INSTANTIATE_TEST_SUITE_P(
    Warnings, JobSaveWarningTest,
    ::testing::Values(
        WarningCase{"MissingRequiredInsurance", "SELECT 1", 13, 0,
                    "\r\nCoolair Services does not have Public Liability."},
        WarningCase{"ExpiredInsurance",
                    "INSERT INTO \"CompanyInsurance\" (\"CompanyInsuranceID\", \"CompanyID\", \"InsuranceTypeID\", "
                    "\"EndDate\") VALUES (1, 13, 1, '2020-01-01')",
                    13, 0, "Coolair Services has expired Public Liability."},
        WarningCase{"OnHold",
                    "INSERT INTO \"CompanyInsurance\" (\"CompanyInsuranceID\", \"CompanyID\", \"InsuranceTypeID\", "
                    "\"EndDate\") VALUES (1, 14, 1, NULL); UPDATE \"Company\" SET \"CompanyStatusID\" = 2 "
                    "WHERE \"CompanyID\" = 14",
                    14, 0, "\r\nHeld Plumbing status is currently set to \"On hold\"."},
        WarningCase{"ContactAuthorisations",
                    "INSERT INTO \"CompanyInsurance\" (\"CompanyInsuranceID\", \"CompanyID\", \"InsuranceTypeID\") "
                    "VALUES (1, 13, 1); INSERT INTO \"CompanyContactAuthorisation\" "
                    "(\"CompanyContactAuthorisationID\", \"CompanyContactID\", \"AuthorisationTypeID\", "
                    "\"DateExpired\") VALUES (1, 31, 1, '2021-06-30')",
                    13, 31, "Sam Service has expired Working at Heights.\r\nSam Service does not have Confined Space."}),
    [](const ::testing::TestParamInfo<WarningCase> &info) { return std::string(info.param.label); });

// --- the issued-to party chosen in its combo ---------------------------------------------------

struct IssuedToChoiceCase {
  const char *label;
  const char *setup;
  int company;
  int contact;        // 0: no technician chosen
  const char *text;   // the warning shown on the choice; null: none
  const char *saved;  // the warning Save shows of its own; null: none
};

// Runs the cases of a choice in the issued-to combos, where a finding may be shown at the choice,
// at Save, or at both.
class JobIssuedToChoiceTest : public JobDetailsFrmTest, public ::testing::WithParamInterface<IssuedToChoiceCase> {};

// The findings are shown when the party is chosen; the choice stays. Save
// shows only its own findings (insurance, on hold, authorisations), not the
// service provider's or the e-mail's, and does not stop on them.
TEST_P(JobIssuedToChoiceTest, ChoosingThePartyWarnsAndKeepsTheChoice) {
  const IssuedToChoiceCase &c = GetParam();
  // Asset 71 hangs on job 501 and has no service provider until a case gives it one. No required
  // insurance type is inserted here, so insurance adds nothing to the messages of these cases.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_CompanyStatus" ("CompanyStatusID", "CompanyStatusDesc") VALUES (1, 'Active'), (2, 'On Hold');
INSERT INTO "Asset" ("AssetID", "AssetName") VALUES (71, 'Chiller');
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID") VALUES (71, 501, 71);
)SQL"));
  Sql(QString::fromLatin1(c.setup));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  if (c.text)
    messages.Expect(TMsgDlgType::mtWarning, QString::fromLatin1(c.text));
  // Field first, then the signal, as a pick by the user does it. The warning belongs to the
  // choice, so it has to be expected before this point.
  form->JobsSP->FieldByName(u"IssuedToCompanyID").SetValue(c.company);
  Q_EMIT form->IssuedtoCompanyIDcmb->keyValueChosen(c.company);
  // A technician is chosen after the company he works for, in a second pick with its own signal.
  if (c.contact) {
    form->JobsSP->FieldByName(u"IssuedToContactID").SetValue(c.contact);
    Q_EMIT form->IssuedtoContactIDcmb->keyValueChosen(c.contact);
  }
  // The whole list is compared, not just the last text. A case without a finding must show no
  // message, and a case with several findings must show them in one.
  EXPECT_EQ(messages.Texts(), c.text ? QStringList{QString::fromLatin1(c.text)} : QStringList()) << Said();
  EXPECT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(form->JobsSP->FieldByName(u"IssuedToCompanyID").AsInteger(), c.company);
  if (c.saved)
    messages.Expect(TMsgDlgType::mtWarning, QString::fromLatin1(c.saved));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // Counts the messages of both steps together. A finding that belongs to the choice alone, such
  // as the missing e-mail address, would raise the total if Save repeated it.
  EXPECT_EQ(messages.Texts().size(), (c.text ? 1 : 0) + (c.saved ? 1 : 0)) << Said();
  EXPECT_EQ(Column(501, QStringLiteral("\"IssuedToCompanyID\"")), QString::number(c.company));
  EXPECT_EQ(Column(501, QStringLiteral("\"IssuedToContactID\"")),
            c.contact ? QString::number(c.contact) : QStringLiteral("<null>"));
}

// Asset 71 serviced by company 14 while the job goes to 13 warns at the choice and not at Save. An
// asset without a provider, or with the same one, says nothing. In the case with company 14 on
// hold, the choice shows both findings in one box and Save shows the hold alone, two messages in
// all. Technician 31 is seeded without an address, and an address of two blanks is treated like a
// missing one.
INSTANTIATE_TEST_SUITE_P(
    Choices, JobIssuedToChoiceTest,
    ::testing::Values(
        IssuedToChoiceCase{"AssetServicedByAnotherCompany",
                           "UPDATE \"Asset\" SET \"ServiceProviderCompanyID\" = 14", 13, 0,
                           "\r\nJob has been issued to a different contractor than the asset \"Service Provider\"",
                           nullptr},
        IssuedToChoiceCase{"AssetServicedByTheCompany", "UPDATE \"Asset\" SET \"ServiceProviderCompanyID\" = 13", 13,
                           0, nullptr, nullptr},
        IssuedToChoiceCase{"AssetWithoutServiceProvider", "SELECT 1", 13, 0, nullptr, nullptr},
        IssuedToChoiceCase{"ServiceProviderAfterOnHold",
                           "UPDATE \"Asset\" SET \"ServiceProviderCompanyID\" = 13; "
                           "UPDATE \"Company\" SET \"CompanyStatusID\" = 2 WHERE \"CompanyID\" = 14",
                           14, 0,
                           "\r\nHeld Plumbing status is currently set to \"On hold\"."
                           "\r\nJob has been issued to a different contractor than the asset \"Service Provider\"",
                           "\r\nHeld Plumbing status is currently set to \"On hold\"."},
        IssuedToChoiceCase{"TechnicianWithoutEmail", "SELECT 1", 13, 31,
                           "\r\nSam Service email address is not specified.", nullptr},
        IssuedToChoiceCase{"TechnicianWithEmail",
                           "UPDATE \"CompanyContact\" SET \"EmailAddress\" = 'sam@coolair.test' "
                           "WHERE \"CompanyContactID\" = 31",
                           13, 31, nullptr, nullptr},
        IssuedToChoiceCase{"TechnicianWithBlankEmail",
                           "UPDATE \"CompanyContact\" SET \"EmailAddress\" = '  ' WHERE \"CompanyContactID\" = 31", 13,
                           31, "\r\nSam Service email address is not specified.", nullptr}),
    [](const ::testing::TestParamInfo<IssuedToChoiceCase> &info) { return std::string(info.param.label); });

// --- a failed commit ---------------------------------------------------------------------------

TEST_F(JobDetailsFrmTest, FailedCommitStaysInEditWithWhatWasTyped) {
  // A check the server makes only at the commit.
  Sql(QStringLiteral(R"SQL(
CREATE FUNCTION public.test_job_no_commit() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW."JobDesc" = 'refused at commit' THEN
    RAISE EXCEPTION 'The job cannot be committed.';
  END IF;
  RETURN NULL;
END $$;
CREATE CONSTRAINT TRIGGER test_job_no_commit AFTER UPDATE ON "Job" DEFERRABLE INITIALLY DEFERRED
FOR EACH ROW EXECUTE FUNCTION public.test_job_no_commit();
)SQL"));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // This is the text the trigger refuses. The trigger is a deferred constraint, so the UPDATE
  // itself goes through and the error arrives with the commit, after the form has posted its row.
  form->JobsSP->FieldByName(u"JobDesc").SetValue(QStringLiteral("refused at commit"));
  form->JobsSP->FieldByName(u"CallerLocation").SetValue(QStringLiteral("Level 2"));
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Record can not be saved. "));
  Save(*form);
  // The form must not fall back to browse, since the user would lose what was typed. The server,
  // read from outside, still has the old description.
  EXPECT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(form->JobDescEdit->toPlainText(), QStringLiteral("refused at commit"));
  EXPECT_EQ(Column(501, QStringLiteral("\"JobDesc\"")), QStringLiteral("Leaking tap"));
  // Corrected, it saves with everything else typed.
  form->JobsSP->Edit();
  // Only the refused field is corrected. CallerLocation was typed before the failed commit and is
  // not typed again, so finding it in the row later shows that the first input survived the
  // rollback.
  form->JobsSP->FieldByName(u"JobDesc").SetValue(QStringLiteral("accepted"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Column(501, QStringLiteral("\"JobDesc\"")), QStringLiteral("accepted"));
  EXPECT_EQ(Column(501, QStringLiteral("\"CallerLocation\"")), QStringLiteral("Level 2"));
  // The trigger goes first: PostgreSQL refuses to drop a function that a trigger still depends on.
  Sql(QStringLiteral("DROP TRIGGER test_job_no_commit ON \"Job\"; DROP FUNCTION public.test_job_no_commit()"));
}

// --- the client's defaults ---------------------------------------------------------------------

struct DefaultCase {
  const char *label;
  int client;
  // Expected department and tenant as text, with <null> where nothing may be filled in.
  const char *department;
  const char *tenant;
};

class JobClientDefaultTest : public JobDetailsFrmTest, public ::testing::WithParamInterface<DefaultCase> {};

// Job 503 has no client, department or tenant, so whatever appears in the two fields after the
// client is set was filled in by the form. The values are read from the open edit, before any
// save, and the edit is then cancelled.
TEST_P(JobClientDefaultTest, OnlyASingleActiveCandidateIsFilledIn) {
  const DefaultCase &c = GetParam();
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(503);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->JobsSP->FieldByName(u"ClientCompanyID").SetValue(c.client);
  // Uses the same <null> mark as Column, but reads the field as it stands in the form and not the
  // committed row.
  const auto text = [&](const char16_t *field) {
    const TField &f = form->JobsSP->FieldByName(field);
    return f.IsNull() ? QStringLiteral("<null>") : f.AsString();
  };
  EXPECT_EQ(text(u"CompanyDepartmentID"), QString::fromLatin1(c.department));
  EXPECT_EQ(text(u"CompanyTenantID"), QString::fromLatin1(c.tenant));
  Cancel(*form);
}

// Client 11 has the single department 111 and two tenants, of which 212 is inactive, so 211 is the
// one candidate left and both fields are filled. Client 12 has two departments and two active
// tenants; with a choice to make, the form makes none.
INSTANTIATE_TEST_SUITE_P(Defaults, JobClientDefaultTest,
                         ::testing::Values(DefaultCase{"OneDepartmentOneActiveTenant", 11, "111", "211"},
                                           DefaultCase{"TwoOfEachFillNothing", 12, "<null>", "<null>"}),
                         [](const ::testing::TestParamInfo<DefaultCase> &info) {
                           return std::string(info.param.label);
                         });

// --- the workflow after a save, the status search -----------------------------------------------

TEST_F(JobDetailsFrmTest, SaveRunsTheWorkflowAndShowsTheNewStatus) {
  // The condition belongs to status 1: if the job has an issued-to company it moves to status 2,
  // otherwise it stays at 1. The test sets just the company and never touches the status.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobStatusCondition" ("JobStatusConditionID", "JobStatusID", "ConditionOrder", "ConditionTypeID",
                                     "ConditionSource", "ValueExpr", "Value", "PassedStatusID", "FailedStatusID")
VALUES (1, 1, 1, 1, 'JobSource_IssuedToCompanyID', 'IS NOT', 'NULL', 2, 1);
INSERT INTO "CompanyInsurance" ("CompanyInsuranceID", "CompanyID", "InsuranceTypeID") VALUES (1, 13, NULL);
)SQL"));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  Edit(*form);
  form->JobsSP->FieldByName(u"IssuedToCompanyID").SetValue(13);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // The row holds the status set by the workflow, and the label beside it shows that the form
  // loaded the job again afterwards and does not display what it had saved.
  EXPECT_EQ(Column(501, QStringLiteral("\"JobStatusID\"")), QStringLiteral("2"));
  EXPECT_EQ(form->JobStatusLbl->text(), QStringLiteral("Issued"));
  // The history page is brought to the front before its rows are read.
  form->JobPageControl->setCurrentWidget(form->JobStatusHistoryTS);
  // Latest first: the move after the save, then the job's first status.
  ASSERT_EQ(form->JobStatusHistorySP->RecordCount(), 2);
  EXPECT_EQ(form->JobStatusHistorySP->FieldByName(u"JobStatusDescription").AsString(), QStringLiteral("Issued"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// A status set by hand in the form is entered as the workflow enters one:
// its notifications are queued with the save, once, and a move the
// workflow makes after the save queues its own once too.
struct JobStatusNotificationCase {
  const char *label;
  // The values cover the three seeded statuses: 1 is the status the job already has, 2 the one the
  // workflow would choose, and 3 one for which no condition exists.
  int typedStatus;      // 0: the status is not typed
  bool issue;           // an issued-to company is chosen, which the workflow moves on
  const char *queued;   // the statuses of the notifications queued for the job
};

class JobStatusNotificationTest : public JobDetailsFrmTest,
                                  public ::testing::WithParamInterface<JobStatusNotificationCase> {};

// Saves job 501 with a typed status, an issued-to company, both or neither, and then lists the
// notifications queued for it. A notification queued twice would appear twice in the list, so one
// comparison checks both which were queued and how often.
TEST_P(JobStatusNotificationTest, AStatusEnteredQueuesItsNotificationsOnce) {
  const JobStatusNotificationCase &c = GetParam();
  // The notifications of statuses 2 and 3 go to the caller, so job 501 first needs an e-mail
  // address for him. Status 1 has no notification. The condition is the one of the workflow test:
  // an issued-to company moves a job from status 1 to 2.
  Sql(QStringLiteral(R"SQL(
UPDATE "Job" SET "CallerEmailAddress" = 'caller@example.com' WHERE "JobID" = 501;
INSERT INTO "LU_JobStatusCondition" ("JobStatusConditionID", "JobStatusID", "ConditionOrder", "ConditionTypeID",
                                     "ConditionSource", "ValueExpr", "Value", "PassedStatusID", "FailedStatusID")
VALUES (1, 1, 1, 1, 'JobSource_IssuedToCompanyID', 'IS NOT', 'NULL', 2, 1);
INSERT INTO "CompanyInsurance" ("CompanyInsuranceID", "CompanyID", "InsuranceTypeID") VALUES (1, 13, NULL);
INSERT INTO "LU_JobStatusNotification" ("JobStatusNotificationID", "JobStatusID", "NotificationSubject",
                                        "NotificationMessage", "NotificationSource")
VALUES (1, 2, 'Job {{JobID}} issued', 'Issued', 'JobRecipients_Caller'),
       (2, 3, 'Job {{JobID}} closed', 'Closed', 'JobRecipients_Caller');
)SQL"));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  if (c.typedStatus)
    form->JobsSP->FieldByName(u"JobStatusID").SetValue(c.typedStatus);
  if (c.issue)
    form->JobsSP->FieldByName(u"IssuedToCompanyID").SetValue(13);
  // Changed in all cases, so that Save has something to write even when neither status nor company
  // is touched.
  form->JobsSP->FieldByName(u"JobDesc").SetValue(QStringLiteral("Leaking tap, kitchen"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // Builds one text such as '2:Job 501 issued' per notification, in the order of their keys, and
  // '-' when there is none. The subject shows that the placeholder for the key was filled in.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(string_agg(n.\"JobStatusID\"::text || ':' || n.\"NotificationSubject\", "
                                  "',' ORDER BY n.\"JobNotificationID\"), '-') FROM \"JobNotification\" n "
                                  "WHERE n.\"JobID\" = 501")),
            QString::fromLatin1(c.queued));
}

// Typed status 2 queues the notification of 2. An issued-to company alone saves the job at status
// 1 and lets the workflow move it to 2, with the same single result. Status 3 typed together with
// a company stays at 3, because the condition belongs to status 1, so just the closing
// notification is queued. Typing the status the job already has, or changing the description
// alone, queues nothing.
INSTANTIATE_TEST_SUITE_P(
    Changes, JobStatusNotificationTest,
    ::testing::Values(JobStatusNotificationCase{"ByHand", 2, false, "2:Job 501 issued"},
                      JobStatusNotificationCase{"TheSameStatusTyped", 1, false, "-"},
                      JobStatusNotificationCase{"ByTheWorkflowAfterTheSave", 0, true, "2:Job 501 issued"},
                      JobStatusNotificationCase{"ByHandPastTheWorkflow", 3, true, "3:Job 501 closed"},
                      JobStatusNotificationCase{"NotChanged", 0, false, "-"}),
    [](const auto &info) { return std::string(info.param.label); });

// Moves jobs 502 and 504 to status 3 and searches for that status from a form opened without a
// job. Pressing the Go button afterwards has to find the same two, so the criterion set in code is
// left in the form as if the user had chosen it.
TEST_F(JobDetailsFrmTest, SearchByJobStatusListsTheJobsOfOneStatus) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  Sql(QStringLiteral("UPDATE \"Job\" SET \"JobStatusID\" = 3 WHERE \"JobID\" IN (502, 504)"));
  auto *form = qobject_cast<TJobDetailsFrm *>(OpenRecordFormForSearch(QStringLiteral("TJobDetailsFrm")));
  // This form did not come through OpenOn, so it is added to the fixture's list of forms by hand.
  forms.emplace_back(form);
  ASSERT_NE(form, nullptr);
  form->SearchByJobStatus(3);
  ASSERT_TRUE(form->sa_SearchResults_DS->Active());
  EXPECT_EQ(form->sa_SearchResults_DS->RecordCount(), 2);
  // The first job found is shown.
  EXPECT_TRUE(QTest::qWaitFor([form] { return !form->ScrollTimer->isActive(); }, 60000));
  // The form loads the job of the current result row with a delay. The wait runs the event loop
  // until ScrollTimer has stopped; the key read before that could still be the old one.
  EXPECT_EQ(form->PrimaryID, 502);
  form->GoBtn->click();
  EXPECT_TRUE(QTest::qWaitFor([form] { return !form->ScrollTimer->isActive(); }, 60000));
  EXPECT_EQ(form->sa_SearchResults_DS->RecordCount(), 2);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Job keys come from the key name "Job" and go past the integer range: a job
// keyed there is made, saved through the workflow, found by the search,
// opened, edited and copied as a sub job, its key whole all the way.
TEST_F(JobDetailsFrmTest, AJobKeyedPastTheIntegerRangeIsSavedFoundAndOpened) {
  // The last key handed out is set to 2147483647, the largest signed 32-bit integer, so the next
  // job gets 2147483648. The condition moves a job whose caller is 'Wide' from status 1 to 2,
  // which takes the wide key through the workflow as well.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "sa_NextID" ("IDName", "IDValue") VALUES ('Job', 2147483647);
INSERT INTO "LU_JobStatusCondition" ("JobStatusConditionID", "JobStatusID", "ConditionOrder", "ConditionTypeID",
                                     "ConditionSource", "ValueExpr", "Value", "PassedStatusID", "FailedStatusID")
VALUES (1, 1, 1, 1, 'JobSource_CallerName', '=', 'Wide', 2, 1);
)SQL"));
  constexpr qint64 kWide = Q_INT64_C(2147483648);
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // Cut to 32 bits, this key would turn negative. Asserted at once, because everything below looks
  // the job up by it.
  ASSERT_EQ(form->PrimaryID, kWide);
  // The new job is posted at once; what is typed edits it again.
  form->JobsSP->Edit();
  // This name does two things: it meets the workflow's condition, and it appears in the title of
  // the form opened later.
  form->JobsSP->FieldByName(u"CallerName").SetValue(QStringLiteral("Wide"));
  form->JobsSP->FieldByName(u"JobDesc").SetValue(QStringLiteral("Past the range"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Rows(kWide), QStringLiteral("1"));
  // The workflow after the save moved it, with a history row of its key.
  EXPECT_EQ(Column(kWide, QStringLiteral("\"JobStatusID\"")), QStringLiteral("2"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobStatusHistory\" WHERE \"JobID\" = $1"), {Key(kWide)}),
            QStringLiteral("2"));

  // A second form for the search, while the first stays open. The seeded jobs are at status 1, so
  // a search for status 2 can find the new job alone.
  auto *search = qobject_cast<TJobDetailsFrm *>(OpenRecordFormForSearch(QStringLiteral("TJobDetailsFrm")));
  forms.emplace_back(search);
  ASSERT_NE(search, nullptr);
  search->SearchByJobStatus(2);
  ASSERT_TRUE(search->sa_SearchResults_DS->Active());
  ASSERT_EQ(search->sa_SearchResults_DS->RecordCount(), 1);
  // Read as a large integer and, in the next check, as the job number in text, so that the digits
  // are compared in both forms.
  EXPECT_EQ(search->sa_SearchResults_DS->FieldByName(u"JobID").AsLargeInt(), kWide);
  EXPECT_EQ(search->sa_SearchResults_DS->FieldByName(u"JobNo").AsString(), QStringLiteral("2147483648"));
  EXPECT_TRUE(QTest::qWaitFor([search] { return !search->ScrollTimer->isActive(); }, 60000));
  EXPECT_EQ(search->PrimaryID, kWide);

  TJobDetailsFrm *opened = OpenOn(kWide);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->windowTitle(), QStringLiteral("Job - 2147483648 : Wide"));
  EXPECT_EQ(opened->JobsSP->FieldByName(u"JobID").AsLargeInt(), kWide);
  opened->JobPageControl->setCurrentWidget(opened->JobStatusHistoryTS);
  EXPECT_EQ(opened->JobStatusHistorySP->RecordCount(), 2);
  // Edit and Save again on a job that was opened by its key and not just created. This covers the
  // lock, the update and the reload with the wide key.
  Edit(*opened);
  ASSERT_EQ(opened->FormState, fsEdit) << Said();
  opened->JobsSP->FieldByName(u"JobDesc").SetValue(QStringLiteral("Still past the range"));
  Save(*opened);
  EXPECT_EQ(opened->FormState, fsBrowse) << Said();
  EXPECT_EQ(Column(kWide, QStringLiteral("\"JobDesc\"")), QStringLiteral("Still past the range"));

  // A copy linked as its sub job names it as its parent.
  messages.Expect(QStringLiteral("Do you want to link the new job as a sub job?"), mrYes);
  opened->CopyJobAction->trigger();
  ASSERT_EQ(opened->FormState, fsInsert) << Said();
  const qint64 copy = opened->PrimaryID;
  // The key after 2147483648, so the copy too takes its key from the same counter.
  EXPECT_EQ(copy, kWide + 1);
  Save(*opened);
  EXPECT_EQ(opened->FormState, fsBrowse) << Said();
  EXPECT_EQ(Column(copy, QStringLiteral("\"ParentID\"")), QStringLiteral("2147483648"));
  // The question about the sub job is the only message of the whole test; a warning or error in
  // any of the steps before would show up here.
  EXPECT_EQ(Said(), "Do you want to link the new job as a sub job?");
}

// --- the header's lists ---------------------------------------------------------------------------

QString Keys(TDataSet &list, QStringView key) {
  // Lists the keys of a dataset in the order of its rows, so a comparison checks the sorting along
  // with the content. An empty dataset gives an empty string.
  QStringList keys;
  const int column = list.FieldByName(key).Index();
  for (int row = 0; row < list.RecordCount(); ++row)
    keys << list.ValueAt(row, column).toString();
  return keys.join(QLatin1Char(','));
}

// The keys a combo's drop-down shows of its list.
QString ShownKeys(const TLookupComboBox &combo, TDataSet &list, QStringView key) {
  QStringList keys;
  const int column = list.FieldByName(key).Index();
  // The drop-down may show fewer rows than its dataset, and in another order, so the rows are
  // counted in the combo's model and mapped back to rows of the dataset. A combo with another kind
  // of model gives an empty string, just like a drop-down without rows.
  const auto *shown = qobject_cast<const TDataSetModel *>(combo.model());
  for (int row = 0; shown && row < shown->rowCount(); ++row)
    keys << list.ValueAt(shown->DataSetRowOf(row), column).toString();
  return keys.join(QLatin1Char(','));
}

// One list of the header: the dataset by object name, its key field, the values given to job 501
// before it is opened, and the keys then expected in their order.
struct ListCase {
  const char *label;
  const char *list;
  const char *key;
  const char *job; // the job's parties, as SQL assignments of constants
  const char *keys;
};

class JobHeaderListTest : public JobDetailsFrmTest, public ::testing::WithParamInterface<ListCase> {};

// The parties are written into the job before the form is opened, so this checks the lists as they
// are loaded with a job. The test after the table checks them as the parties change in an edit.
TEST_P(JobHeaderListTest, TheListHoldsWhatTheJobsPartiesAllow) {
  const ListCase &c = GetParam();
  AddClientPeopleAndAccounts();
  // The assignments are spliced into the UPDATE as they stand, which is why the cases hold
  // constants in SQL. A party that a case does not name keeps its seeded value, such as client 11.
  Sql(QStringLiteral("UPDATE \"Job\" SET %1 WHERE \"JobID\" = 501").arg(QString::fromLatin1(c.job)));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  auto *list = form->findChild<TDataSet *>(QString::fromLatin1(c.list));
  ASSERT_NE(list, nullptr) << c.list;
  ASSERT_TRUE(list->Active()) << c.list;
  EXPECT_EQ(Keys(*list, QString::fromLatin1(c.key)), QString::fromLatin1(c.keys));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// For department 111 the one approver is contact 33; with no department it is the whole client, 33
// and 34. Without a client there are no callers. Accounts narrow step by step: no department gives
// all four, department 111 gives 2 and 1, and with tenant 211 account 1 alone remains. Their order
// is FAC, FAC-CAFE, GEN, NTH, which gives the keys 2,1,4,3 and not the order of the keys.
INSTANTIATE_TEST_SUITE_P(
    Lists, JobHeaderListTest,
    ::testing::Values(
        ListCase{"ClientContactsOfTheClient", "ListClientContactSP", "CompanyContactID", "\"ClientCompanyID\" = 11",
                 "33,34"},
        ListCase{"ClientContactsOfAnotherClient", "ListClientContactSP", "CompanyContactID",
                 "\"ClientCompanyID\" = 12", "35"},
        ListCase{"ApproversOfTheDepartment", "ListApprovalSP", "CompanyContactID",
                 "\"ClientCompanyID\" = 11, \"CompanyDepartmentID\" = 111", "33"},
        ListCase{"ApproversOfTheWholeClient", "ListApprovalSP", "CompanyContactID",
                 "\"ClientCompanyID\" = 11, \"CompanyDepartmentID\" = NULL", "33,34"},
        ListCase{"CallersOfTheClient", "ListCallerSP", "CompanyContactID", "\"ClientCompanyID\" = 11", "33,34"},
        ListCase{"NoCallersWithoutClient", "ListCallerSP", "CompanyContactID", "\"ClientCompanyID\" = NULL", ""},
        ListCase{"AccountsOfTheDepartment", "ListAccountSP", "AccountID", "\"CompanyDepartmentID\" = 111", "2,1"},
        ListCase{"AccountsOfTheDepartmentAndCustomer", "ListAccountSP", "AccountID",
                 "\"CompanyDepartmentID\" = 111, \"CompanyTenantID\" = 211", "1"},
        ListCase{"EveryAccountWithoutDepartment", "ListAccountSP", "AccountID", "\"CompanyDepartmentID\" = NULL",
                 "2,1,4,3"}),
    [](const ::testing::TestParamInfo<ListCase> &info) { return std::string(info.param.label); });

// The lists follow the parties as the user changes them, before any save.
TEST_F(JobDetailsFrmTest, TheListsFollowTheClientAndDepartmentAsTheyChange) {
  // Starts from job 503, which has no client, and checks the lists after each change without a
  // save in between. A list that was loaded once and kept would still show the contacts of the
  // previous client.
  AddClientPeopleAndAccounts();
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(503);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->JobsSP->FieldByName(u"ClientCompanyID").SetValue(12);
  EXPECT_EQ(Keys(*form->ListClientContactSP, u"CompanyContactID"), QStringLiteral("35"));
  EXPECT_EQ(Keys(*form->ListCallerSP, u"CompanyContactID"), QStringLiteral("35"));
  // Back from client 12 to 11, so the lists also have to drop what the first choice brought in.
  form->JobsSP->FieldByName(u"ClientCompanyID").SetValue(11);
  form->JobsSP->FieldByName(u"CompanyDepartmentID").SetValue(111);
  EXPECT_EQ(Keys(*form->ListApprovalSP, u"CompanyContactID"), QStringLiteral("33"));
  // The client's one active tenant came with it: the cafe's accounts.
  ASSERT_EQ(form->JobsSP->FieldByName(u"CompanyTenantID").AsInteger(), 211);
  EXPECT_EQ(Keys(*form->ListAccountSP, u"AccountID"), QStringLiteral("1"));
  // Without the tenant the list widens again, from the cafe's account to both accounts of the
  // department.
  form->JobsSP->FieldByName(u"CompanyTenantID").Clear();
  EXPECT_EQ(Keys(*form->ListAccountSP, u"AccountID"), QStringLiteral("2,1"));
  Cancel(*form);
}

// --- the caller's pick lists ------------------------------------------------------------------------

struct CallerCase {
  const char *label;
  // The caller as the drop-down shows him, first and last name with a blank between; the row is
  // found by this text.
  const char *caller;
  const char *phone;
  const char *email;
};

class JobCallerPickTest : public JobDetailsFrmTest, public ::testing::WithParamInterface<CallerCase> {};

// Picks a caller in job 501 and expects phone and e-mail to follow in the form, and all three to
// be stored. Job 505 holds what the second caller gave the last time, since the register has
// neither number nor address for him.
TEST_P(JobCallerPickTest, PickingACallerFillsPhoneAndEmail) {
  const CallerCase &c = GetParam();
  AddClientPeopleAndAccounts();
  // What Dan gave when he last called.
  Sql(QStringLiteral("INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"CallerName\", \"CallerPhoneNo\", "
                     "\"CallerEmailAddress\") VALUES (505, 1, 'Dan Deputy', '555 0101', 'dan@old.test')"));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Opening the drop-down loads its rows. It is closed again right away, as the test looks for the
  // row by its text and does not click in the list.
  form->CallerLuCmb->showPopup();
  form->CallerLuCmb->hidePopup();
  const int row = form->CallerLuCmb->findText(QString::fromLatin1(c.caller));
  ASSERT_GE(row, 0) << c.caller;
  // Qt emits activated for a choice by the user and not for an index set in code, so the test
  // emits it itself.
  Q_EMIT form->CallerLuCmb->activated(row);
  EXPECT_EQ(form->CallerLuCmb->currentText(), QString::fromLatin1(c.caller));
  EXPECT_EQ(form->CallerPhoneNoLuCmb->currentText(), QString::fromLatin1(c.phone));
  EXPECT_EQ(form->CallerEmailAddressLuCmb->currentText(), QString::fromLatin1(c.email));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Column(501, QStringLiteral("\"CallerName\"")), QString::fromLatin1(c.caller));
  EXPECT_EQ(Column(501, QStringLiteral("\"CallerPhoneNo\"")), QString::fromLatin1(c.phone));
  EXPECT_EQ(Column(501, QStringLiteral("\"CallerEmailAddress\"")), QString::fromLatin1(c.email));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// The first caller has phone and e-mail in the register and gets those. The second has neither
// there, so the values come from job 505, where he appears under the same name.
INSTANTIATE_TEST_SUITE_P(Callers, JobCallerPickTest,
                         ::testing::Values(CallerCase{"FromTheRegister", "Cleo Client", "0400 111 222",
                                                      "cleo@client.test"},
                                           CallerCase{"FromTheCallersLastJob", "Dan Deputy", "555 0101",
                                                      "dan@old.test"}),
                         [](const ::testing::TestParamInfo<CallerCase> &info) {
                           return std::string(info.param.label);
                         });

// The list is matched by the name of the caller, in any case: 'Caller' and 'caller' give 111 and
// 222, and 'Other' with 333 stays out. Job 501 itself has the same caller but no number, so it
// adds no row.
TEST_F(JobDetailsFrmTest, ThePhoneListHoldsWhatTheCallerGaveBefore) {
  Sql(QStringLiteral("INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"CallerName\", \"CallerPhoneNo\") VALUES "
                     "(505, 1, 'Caller', '111'), (506, 1, 'caller', '222'), (507, 1, 'Other', '333')"));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  Edit(*form);
  form->CallerPhoneNoLuCmb->showPopup();
  form->CallerPhoneNoLuCmb->hidePopup();
  QStringList phones;
  for (int i = 0; i < form->CallerPhoneNoLuCmb->count(); ++i)
    phones << form->CallerPhoneNoLuCmb->itemText(i);
  EXPECT_EQ(phones.join(QLatin1Char(',')), QStringLiteral("222,111")) << "latest first, any case";
  EXPECT_EQ(form->CallerPhoneNoLuCmb->currentText(), QString()) << "the list does not change the text";
  // Row 1 is the older number, 111. Choosing it writes the field, which opening the list did not
  // do.
  Q_EMIT form->CallerPhoneNoLuCmb->activated(1);
  EXPECT_EQ(form->JobsSP->FieldByName(u"CallerPhoneNo").AsString(), QStringLiteral("111"));
  Cancel(*form);
}

// --- the phone copy buttons ---------------------------------------------------------------------------

struct CopyPhoneCase {
  const char *label;
  // The object name of the button; it is found by name so that one test serves both buttons.
  const char *button;
  const char *phone;
};

class JobCopyPhoneTest : public JobDetailsFrmTest, public ::testing::WithParamInterface<CopyPhoneCase> {};

TEST_P(JobCopyPhoneTest, TheButtonPutsThePhoneOnTheClipboard) {
  const CopyPhoneCase &c = GetParam();
  // The two numbers are kept in different places, the company's on its main address and the
  // technician's on his contact. They differ, so a button that takes the wrong one is noticed.
  Sql(QStringLiteral(R"SQL(
UPDATE "CompanyContact" SET "PhoneNo" = '0411 222 333' WHERE "CompanyContactID" = 31;
INSERT INTO "CompanyAddress" ("CompanyAddressID", "CompanyID", "PhoneNo", "MainAddress") VALUES (1, 13, '02 9999 0000', true);
UPDATE "Job" SET "IssuedToCompanyID" = 13, "IssuedToContactID" = 31 WHERE "JobID" = 501;
)SQL"));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Emptied first, so that text left on the clipboard by an earlier case cannot stand in for the
  // button's work.
  QApplication::clipboard()->clear();
  auto *button = form->findChild<QPushButton *>(QString::fromLatin1(c.button));
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(c.phone));
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Phones, JobCopyPhoneTest,
                         ::testing::Values(CopyPhoneCase{"IssuedToCompany", "CopyIssuedToPhoneBtn", "02 9999 0000"},
                                           CopyPhoneCase{"Technician", "CopyTechnicianPhoneBtn", "0411 222 333"}),
                         [](const ::testing::TestParamInfo<CopyPhoneCase> &info) {
                           return std::string(info.param.label);
                         });

// --- the service-type picker ------------------------------------------------------------------------

struct PickerCase {
  const char *label;
  bool ok;
  // The service type expected in the form and in the row. The job starts with 81 and the dialog is
  // moved to 82, so 81 means that nothing was taken over.
  const char *stored;
};

class JobServiceTypePickerTest : public JobDetailsFrmTest, public ::testing::WithParamInterface<PickerCase> {};

// The picker is closed by OK or Cancel after the same move in its list. The combo is checked
// before Save and the column after it, which tells a value missing in the form from one lost in
// saving.
TEST_P(JobServiceTypePickerTest, OkStoresThePickedTypeAndCancelNothing) {
  const PickerCase &c = GetParam();
  Sql(QStringLiteral("INSERT INTO \"LU_ServiceType\" (\"ServiceTypeID\", \"ServiceTypeDesc\") VALUES "
                     "(81, 'Filters'), (82, 'Lamps'); UPDATE \"Job\" SET \"ServiceTypeID\" = 81 WHERE \"JobID\" = 501"));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form->PickServiceTypeBtn, nullptr);
  EXPECT_FALSE(form->PickServiceTypeBtn->isEnabled()) << "browse";
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_TRUE(form->PickServiceTypeBtn->isEnabled());
  {
    // The answer lives in a block of its own, for the one click that opens the dialog.
    auto answer = OnNextModal<TServiceTypeSelectDlg>([ok = c.ok](TServiceTypeSelectDlg &d) {
      // Moved to 82 in both cases. Cancel therefore has a different selection to throw away and
      // does not pass just because nothing was touched.
      d.ServiceTypeSP->Locate(QStringLiteral("ServiceTypeID"), 82);
      (ok ? d.TemplateOkBtn : d.TemplateCancelBtn)->click();
    });
    form->PickServiceTypeBtn->click();
  }
  EXPECT_EQ(form->ServiceTypeLuCmb->KeyValue().toString(), QString::fromLatin1(c.stored));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Column(501, QStringLiteral("\"ServiceTypeID\"")), QString::fromLatin1(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Picker, JobServiceTypePickerTest,
                         ::testing::Values(PickerCase{"OkStoresThePick", true, "82"},
                                           PickerCase{"CancelStoresNothing", false, "81"}),
                         [](const ::testing::TestParamInfo<PickerCase> &info) {
                           return std::string(info.param.label);
                         });

// --- the warranty warning ---------------------------------------------------------------------------

struct WarrantyCase {
  const char *label;
  // Spliced into a VALUES list, so that dates can be written relative to current_date and the
  // cases do not grow old.
  const char *assets; // (AssetID, WarrantyEndDate) rows
  int warnings;
};

class JobWarrantyTest : public JobDetailsFrmTest, public ::testing::WithParamInterface<WarrantyCase> {};

// Gives job 501 the assets of the case and saves it. The warning speaks of one or more assets, so
// it has to come once however many are under warranty, and the save goes on after it.
TEST_P(JobWarrantyTest, SaveWarnsOnceOfAssetsUnderWarranty) {
  const WarrantyCase &c = GetParam();
  // The rows of the case become assets and are then all put on job 501, with the asset's key used
  // again as the key of the link. The date column takes its type from the first row, where the
  // cases write a DATE or current_date.
  Sql(QStringLiteral("INSERT INTO \"Asset\" (\"AssetID\", \"AssetName\", \"WarrantyEndDate\") "
                     "SELECT v.id, 'Asset ' || v.id, v.until FROM (VALUES %1) AS v(id, until); "
                     "INSERT INTO \"JobAsset\" (\"JobAssetID\", \"JobID\", \"AssetID\") "
                     "SELECT \"AssetID\", 501, \"AssetID\" FROM \"Asset\"")
          .arg(QString::fromLatin1(c.assets)));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  const QString warning = QStringLiteral("One or more of the Assets on this Job are still under warranty.");
  if (c.warnings)
    messages.Expect(TMsgDlgType::mtWarning, warning);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // Counts this text among all messages, so the case without a warranty is checked as strictly as
  // the others.
  EXPECT_EQ(messages.Texts().count(warning), c.warnings) << Said();
}

// In the first case the asset under warranty comes last, after an expired one and one without a
// date, so looking at the first asset is not enough. Two current warranties still give one
// message. End dates of 2020 and of yesterday give none.
INSTANTIATE_TEST_SUITE_P(
    Warranty, JobWarrantyTest,
    ::testing::Values(WarrantyCase{"OnlyTheLastOfThreeUnderWarranty",
                                   "(71, DATE '2020-01-01'), (72, NULL), (73, current_date + 30)", 1},
                      WarrantyCase{"TwoUnderWarrantyWarnOnce", "(71, current_date + 1), (72, current_date + 400)", 1},
                      WarrantyCase{"WarrantiesOverNoWarning", "(71, DATE '2020-01-01'), (72, current_date - 1)", 0}),
    [](const ::testing::TestParamInfo<WarrantyCase> &info) { return std::string(info.param.label); });

// --- the job's attributes ----------------------------------------------------------------------------

// What a user does in an attribute's value cell: opens its editor and types
// (or picks a date, or chooses a row of its list). The editor stays open,
// as when the user goes straight to Save or Cancel.
QWidget *EnterAttribute(TAttributeInspector &inspector, int definition, const QString &input) {
  // Null for a definition the job's type does not have, and further down also when no editor
  // opens, as in browse. Callers use the null result as a check.
  QStandardItem *item = inspector.AttributeItem(definition);
  if (!item)
    return nullptr;
  // Closed editors are deleted later by the event loop. Carrying out those deletions now keeps the
  // lookup by name below from finding an old editor of the same attribute.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  inspector.setCurrentIndex(item->index());
  inspector.edit(item->index());
  // The editor carries the key of its definition in its name. Its type decides how the input is
  // put in, so the same call serves lists, dates and plain text.
  auto *editor = inspector.findChild<QWidget *>(QStringLiteral("JobTypeFieldEdit%1").arg(definition));
  if (auto *lookup = qobject_cast<TLookupComboBox *>(editor)) {
    lookup->setCurrentIndex(lookup->findText(input));
    Q_EMIT lookup->activated(lookup->currentIndex());
  } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
    // As with the caller's list, an index set in code does not count as a choice by the user, so
    // activated is emitted after it.
    combo->setCurrentIndex(combo->findText(input));
    Q_EMIT combo->activated(combo->currentIndex());
  } else if (auto *date = qobject_cast<TDateEdit *>(editor)) {
    // Dates are given as year, month and day in ISO form, such as 2024-07-05.
    date->SetDate(QDate::fromString(input, Qt::ISODate));
  } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
    line->setText(input);
  }
  return editor;
}

struct AttributeCase {
  const char *label;
  bool save;
  const char *stored; // JobTypeFieldID=Value of the job's rows afterwards
};

class JobAttributeTest : public JobDetailsFrmTest, public ::testing::WithParamInterface<AttributeCase> {};

// Fills five attributes of different kinds in one edit and ends it with Save or Cancel. In
// between, another session must still see the old row, which shows that the attributes are written
// in the job's own transaction and not on their own.
TEST_P(JobAttributeTest, AttributesAreWrittenInTheJobsTransaction) {
  const AttributeCase &c = GetParam();
  // Job type 61 has a text, a check box, a choice from its own values, a lookup in the regions and
  // a date. The categories are Size with two attributes, Place with two, and one attribute without
  // a category. Just 611 has a stored value at the start, so for the others a row has to be
  // created and not updated.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_Region" ("RegionID", "RegionDesc", "InActive") VALUES
  (801, 'Inner North', false), (802, 'Inner South', false);
INSERT INTO "LU_JobType" ("JobTypeID", "JobTypeDesc") VALUES (61, 'Survey');
INSERT INTO "LU_JobTypeField" ("JobTypeFieldID", "JobTypeID", "FieldName", "FieldTypeID", "OrderNo", "CategoryName",
                               "LookupTableName") VALUES
  (611, 61, 'Floor area', 5, 1, 'Size', NULL), (612, 61, 'Pets on site', 2, 2, NULL, NULL),
  (613, 61, 'Access', 1, 3, 'Size', NULL), (614, 61, 'Region', 6, 4, 'Place', 'LU_Region'),
  (615, 61, 'Last visit', 3, 5, 'Place', NULL);
INSERT INTO "LU_JobTypeFieldValue" ("JobTypeFieldValueID", "JobTypeFieldID", "Value", "ValueDescription") VALUES
  (1, 613, 'K', 'Key from reception'), (2, 613, 'C', 'Call first');
UPDATE "Job" SET "JobTypeID" = 61 WHERE "JobID" = 501;
INSERT INTO "JobField" ("JobID", "JobTypeFieldID", "Value") VALUES (501, 611, '120');
)SQL"));
  // As another session sees them: committed rows only.
  const auto stored = [this] {
    // Puts the stored attributes into one text ordered by definition, such as 611=120. A
    // definition without a row is missing from it, while a row with NULL would appear with nothing
    // after the sign.
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(\"JobTypeFieldID\" || '=' || coalesce(\"Value\", ''), ';' "
                                 "ORDER BY \"JobTypeFieldID\"), '') FROM \"JobField\" WHERE \"JobID\" = 501"));
  };
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->AttributePnl->isHidden());
  TAttributeInspector &inspector = *form->AdditionalFieldInsp;
  // Size and Place are the two categories; the attribute without one adds no heading of its own. 2
  // and 5 make the 7 rows.
  EXPECT_EQ(inspector.RowCount(), 7) << "two categories and five attributes";
  ASSERT_NE(inspector.CategoryItem(QStringLiteral("Size")), nullptr);
  EXPECT_EQ(inspector.CategoryItem(QStringLiteral("Size"))->rowCount(), 2);
  EXPECT_EQ(inspector.DisplayText(611), QStringLiteral("120"));
  EXPECT_TRUE(inspector.IsReadOnly()) << "browse";
  EXPECT_EQ(EnterAttribute(inspector, 614, QStringLiteral("Inner South")), nullptr) << "no editor in browse";

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_FALSE(inspector.IsReadOnly());
  EnterAttribute(inspector, 611, QStringLiteral("140"));
  // Takes the text out of the open editor at once. The editors opened after it are not flushed by
  // the test, so the form has to collect the last one by itself.
  inspector.Flush();
  // This attribute has no editor to type in; it is changed through the check mark of its item.
  inspector.AttributeItem(612)->setCheckState(Qt::Checked);
  EnterAttribute(inspector, 613, QStringLiteral("Call first"));
  ASSERT_NE(qobject_cast<TLookupComboBox *>(EnterAttribute(inspector, 614, QStringLiteral("Inner South"))), nullptr);
  // The list shows the region's name, while the row stores its key, 802, as the expected result
  // after Save tells.
  EXPECT_EQ(inspector.DisplayText(614), QStringLiteral("Inner South"));
  // The date is still in its editor when the user saves or cancels.
  ASSERT_NE(qobject_cast<TDateEdit *>(EnterAttribute(inspector, 615, QStringLiteral("2024-07-05"))), nullptr);
  // Inside the job's edit: nobody else sees them yet.
  EXPECT_EQ(stored(), QStringLiteral("611=120"));
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(stored(), QString::fromLatin1(c.stored));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();

  // Opened again, the job shows what was kept.
  form->close();
  // A newly opened form reads the values from the database, so nothing kept in the closed form can
  // hide a missing row.
  TJobDetailsFrm *again = OpenOn(501);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->AdditionalFieldInsp->DisplayText(614), QString::fromLatin1(c.save ? "Inner South" : ""));
  EXPECT_EQ(again->AdditionalFieldInsp->DisplayText(615), QString::fromLatin1(c.save ? "2024-07-05" : ""));
  EXPECT_EQ(again->AdditionalFieldInsp->DisplayText(613), QString::fromLatin1(c.save ? "Call first" : ""));
}

// Save stores the list choice as its code C, the region as its key 802, the check mark as True and
// the date in ISO form, though it was still in its editor. Cancel leaves the one row from before
// and creates none for the other attributes.
INSTANTIATE_TEST_SUITE_P(Attributes, JobAttributeTest,
                         ::testing::Values(AttributeCase{"SaveCommitsThem", true,
                                                         "611=140;612=True;613=C;614=802;615=2024-07-05"},
                                           AttributeCase{"CancelStoresNothing", false, "611=120"}),
                         [](const ::testing::TestParamInfo<AttributeCase> &info) {
                           return std::string(info.param.label);
                         });

// Job 503 has no job type at all, so there are no definitions to show. The inspector is still
// there, with no rows, and its panel is hidden.
TEST_F(JobDetailsFrmTest, AJobTypeWithoutAttributesHidesThePanel) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(503);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->AttributePnl->isHidden());
  EXPECT_EQ(form->AdditionalFieldInsp->RowCount(), 0);
}

// --- the description dialog ------------------------------------------------------------------------

TEST_F(JobDetailsFrmTest, TheDescriptionDialogWritesBothTextsAndClearsTheInvoiceText) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  {
    // The order matters: the description is copied to the invoice text first and changed
    // afterwards. The invoice therefore keeps 'Leaking tap' while the description gets the longer
    // text, which shows that the copy is made at the click and not when the dialog closes.
    auto answer = OnNextModal<TJobDescriptionDlg>([](TJobDescriptionDlg &d) {
      EXPECT_EQ(d.JobDescriptionMemo->toPlainText(), QStringLiteral("Leaking tap"));
      d.CopyBtn->click();
      d.JobDescriptionMemo->setPlainText(QStringLiteral("Leaking tap in the kitchen"));
      d.TemplateOkBtn->click();
    });
    form->JobDescEditDblClick();
  }
  EXPECT_EQ(form->JobDescEdit->toPlainText(), QStringLiteral("Leaking tap in the kitchen"));
  EXPECT_EQ(form->JobsSP->FieldByName(u"InvoiceDescription").AsString(), QStringLiteral("Leaking tap"));
  {
    // Clearing takes effect without OK. The field has to become NULL, not an empty text.
    auto answer = OnNextModal<TJobDescriptionDlg>([](TJobDescriptionDlg &d) { d.ClearInvoiceBtn->click(); });
    form->JobDescEditDblClick();
  }
  EXPECT_TRUE(form->JobsSP->FieldByName(u"InvoiceDescription").IsNull());
  Save(*form);
  EXPECT_EQ(Column(501, QStringLiteral("\"JobDesc\"")), QStringLiteral("Leaking tap in the kitchen"));
  EXPECT_EQ(Column(501, QStringLiteral("\"InvoiceDescription\"")), QStringLiteral("<null>"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// --- attacks -------------------------------------------------------------------------------------

TEST_F(JobDetailsFrmTest, TheJobIsRefusedWithoutLoginAndWithoutRights) {
  // A third level is made for which all actions of the job form and the main form are written with
  // Allow 2. Its user can log in, but has no right to change a job.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                     "VALUES (3, 'Clerks') ON CONFLICT DO NOTHING"));
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT 3, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                     "WHERE a.\"FormName\" IN ('TJobDetailsFrm', 'TMainFrm')"));
  const QString password = QStringLiteral("Denied#2026");
  AddUser({QStringLiteral("denied"), password, 3});
  auto denied = Client();
  // The login has to succeed, otherwise the refusals further down could be those of a session that
  // is not logged in.
  ASSERT_EQ(CheckLogin(*denied, QStringLiteral("denied"), password).value(QStringLiteral("Success")),
            QStringLiteral("1"));
  auto anonymous = Client();
  // The connection is open but nobody has logged in on it. Reading a job, copying, checking
  // insurance and searching must each fail on the server, without the form having a say. An empty
  // state would mean that the statement went through.
  for (const char *sql : {"SELECT * FROM \"Job_Detail_ByJobID\"(501)",
                          "SELECT \"Action_Job_Copy\"(501, 503)",
                          "SELECT * FROM \"Job_CheckIssuedToInsurance_ByCompanyID\"(13)",
                          "SELECT * FROM \"Job_Search\"(1, 1, 0, 100, 1, false, 'CallerName', 'C', NULL, '0', NULL, "
                          "NULL, NULL, NULL, NULL, NULL, NULL, NULL)"})
    EXPECT_FALSE(FailureState(*anonymous, QString::fromLatin1(sql)).isEmpty()) << sql;
  // Logged in without the job form's rights: read, but never change a job.
  EXPECT_TRUE(FailureState(*denied, QStringLiteral("SELECT * FROM \"Job_Detail_ByJobID\"(501)")).isEmpty());
  // The same user who may read the job is refused the copy and a plain UPDATE, so the server
  // itself checks the rights and does not leave it to the form's disabled buttons.
  EXPECT_FALSE(FailureState(*denied, QStringLiteral("SELECT \"Action_Job_Copy\"(503, 501)")).isEmpty());
  EXPECT_FALSE(
      FailureState(*denied, QStringLiteral("UPDATE \"Job\" SET \"JobDesc\" = 'x' WHERE \"JobID\" = 501")).isEmpty());
  // Job 503 was seeded without a description and job 501 with one, so a copy that had reached 503
  // would show here.
  EXPECT_EQ(Column(503, QStringLiteral("\"JobDesc\"")), QStringLiteral("<null>"));
}

// --- the notifications page, the results, the price and the header's texts ----------------------

// Opened on a job as the task pane opens it: the page lists that job's
// notifications when it comes to the front, after Refresh, and for another
// job loaded while it is in front.
TEST_F(JobDetailsFrmTest, TheNotificationsPageListsTheShownJobsNotifications) {
  // One notification for each of two jobs, with different subjects, so that a list of the wrong
  // job is recognised by its text.
  Sql(QStringLiteral("INSERT INTO \"JobNotification\" (\"JobNotificationID\", \"JobID\", \"CompanyID\", "
                     "\"NotificationSubject\", \"DateSent\") VALUES "
                     "(801, 501, 11, 'Tap job issued', '2026-12-01 10:00'), (802, 503, 11, 'Priced', NULL)"));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TNotificationsView &page = *form->NotificationsPage;
  // The count stands in the caption as soon as the job is opened, before the page has been brought
  // to the front.
  EXPECT_EQ(form->JobPageControl->tabText(form->JobPageControl->indexOf(form->NotificationsTS)),
            QStringLiteral("Notifications (1)"));
  // Reads what the grid displays and not the dataset behind it. The column is found by its
  // heading, so the order of the columns does not matter.
  const auto shown = [&] {
    QStringList subjects;
    QAbstractItemModel *rows = page.NotificationGrid->model();
    for (int row = 0; row < rows->rowCount(); ++row)
      for (int column = 0; column < rows->columnCount(); ++column)
        if (rows->headerData(column, Qt::Horizontal).toString() == QLatin1String("Subject"))
          subjects << rows->index(row, column).data().toString();
    return subjects.join(QLatin1Char('|'));
  };
  form->JobPageControl->setCurrentWidget(form->NotificationsTS);
  EXPECT_EQ(page.JobNotificationSP->Parameters().ParamByName(u"@JobID").Value().toLongLong(), 501);
  EXPECT_EQ(shown(), QStringLiteral("Tap job issued"));
  form->RefreshAction->trigger();
  EXPECT_EQ(shown(), QStringLiteral("Tap job issued"));
  // The page stays in front while the job changes, so there is no change of tab that could load
  // the list; the new job itself has to do it.
  form->SetPrimaryID(503);
  EXPECT_EQ(shown(), QStringLiteral("Priced"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

QString ResultField(TJobDetailsFrm &form, qint64 job, const char16_t *field) {
  // Moves the results to the job before reading. A job that is not listed gives <no row>, which
  // keeps it apart from a job whose field is empty.
  if (!form.sa_SearchResults_DS->Locate(QStringLiteral("JobID"), job))
    return QStringLiteral("<no row>");
  return form.sa_SearchResults_DS->FieldByName(field).AsString();
}

// The results show a job as the search lists it (names through its client,
// site and status), for the job the form was opened on and for every job
// saved, new or edited.
TEST_F(JobDetailsFrmTest, TheResultsListTheOpenedAndSavedJobsAsTheSearchDoes) {
  // Site 42 belongs to client 12, so the new job and the seeded one start with different names in
  // the results.
  Sql(QStringLiteral("INSERT INTO \"Site\" (\"SiteID\", \"SiteName\", \"CompanyID\") VALUES (42, 'Depot', 12)"));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  // Opening a job directly puts that one job into the results, although no search was run.
  EXPECT_EQ(form->CountLabel->text(), QStringLiteral("1\nrecords"));
  EXPECT_EQ(ResultField(*form, 501, u"ClientName"), QStringLiteral("One Dept Client"));
  EXPECT_EQ(ResultField(*form, 501, u"SiteName"), QStringLiteral("Civic Centre"));

  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  const qint64 key = form->PrimaryID;
  // The new row is posted inside the transaction: the fields are typed anew.
  if (form->JobsSP->State() == TDataSetState::dsBrowse)
    form->JobsSP->Edit();
  form->JobsSP->FieldByName(u"ClientCompanyID").SetValue(12);
  form->JobsSP->FieldByName(u"SiteID").SetValue(42);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The saved job joins the list beside job 501. Its row shows the names of client, site and
  // status, while the job itself holds just their keys.
  EXPECT_EQ(form->CountLabel->text(), QStringLiteral("2\nrecords"));
  EXPECT_EQ(ResultField(*form, key, u"ClientName"), QStringLiteral("Two Dept Client"));
  EXPECT_EQ(ResultField(*form, key, u"SiteName"), QStringLiteral("Depot"));
  EXPECT_EQ(ResultField(*form, key, u"JobStatusDescription"), QStringLiteral("New"));

  // An existing job is edited next. Its row has to change in place: the count stays at 2, and the
  // row of the new job keeps its values.
  form->SetPrimaryID(501);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  if (form->JobsSP->State() == TDataSetState::dsBrowse)
    form->JobsSP->Edit();
  form->JobsSP->FieldByName(u"SiteID").SetValue(42);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(form->CountLabel->text(), QStringLiteral("2\nrecords"));
  EXPECT_EQ(ResultField(*form, 501, u"SiteName"), QStringLiteral("Depot"));
  EXPECT_EQ(ResultField(*form, key, u"SiteName"), QStringLiteral("Depot"));
}

// The check is made twice: the form refuses Save with a message and stays in edit, and the server
// refuses the value from a statement that does not come through the form. A corrected price then
// saves in the same edit.
TEST_F(JobDetailsFrmTest, ANegativeEstimatedPriceIsRefusedByTheFormAndTheServer) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Typed with real key strokes over the selected text, so the input takes the way through the
  // edit box and is not set into the field.
  form->EstimatedPriceEdit->setFocus();
  form->EstimatedPriceEdit->selectAll();
  QTest::keyClicks(form->EstimatedPriceEdit, QStringLiteral("-5"));
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("The estimated price can not be negative."));
  Save(*form);
  EXPECT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(Column(501, QStringLiteral("\"EstimatedPrice\"")), QStringLiteral("<null>"));
  form->EstimatedPriceEdit->selectAll();
  QTest::keyClicks(form->EstimatedPriceEdit, QStringLiteral("5"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // The column keeps four decimals, so 5 is read back as 5.0000.
  EXPECT_EQ(Column(501, QStringLiteral("\"EstimatedPrice\"")), QStringLiteral("5.0000"));
  // Past the form, as a program that did not check would.
  EXPECT_EQ(FailureState(*MainDM->ADOConnection,
                         QStringLiteral("UPDATE \"Job\" SET \"EstimatedPrice\" = -1 WHERE \"JobID\" = 501")),
            QStringLiteral("23514"));
  // 23514 is the PostgreSQL state for a violated check constraint. An INSERT is tried as well as
  // the UPDATE, and with -0.01, so the smallest step below zero is refused too.
  EXPECT_EQ(FailureState(*MainDM->ADOConnection,
                         QStringLiteral("INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"EstimatedPrice\") "
                                        "VALUES (599, 1, -0.01)")),
            QStringLiteral("23514"));
  EXPECT_EQ(Column(501, QStringLiteral("\"EstimatedPrice\"")), QStringLiteral("5.0000"));
}

// The root cause's and the reference's captions as the installation names
// them, the parent job's text beside its link, and the priority picture.
TEST_F(JobDetailsFrmTest, TheHeaderShowsTheInstallationsCaptionsTheParentAndThePriorityPicture) {
  // The test shows where the two settings end up: 63 in the caption of RootCauseLbl, 39 in that of
  // LabelJobRefNo. They are written before the form is opened.
  settings->SetStringSetting(63, QStringLiteral("Cause Found"));
  settings->SetStringSetting(39, QStringLiteral("Order Ref"));
  SetOption(QStringLiteral("ShowRootCause"), QStringLiteral("true"));
  // The sides differ, 40 by 30, so the size read from the preview later identifies this picture
  // and would show a swap of width and height.
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  // The picture travels as base64 text, because the parameter is a text, and is turned back into
  // bytes by the server. The statement has no condition, so it sets the picture in whatever rows
  // the table has.
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"PriorityImage\" = decode($1, 'base64')"),
      {Text(QString::fromLatin1(png.toBase64()))});
  Sql(QStringLiteral("INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"CallerName\", \"ParentID\") "
                     "VALUES (505, 1, 'Sub', 501)"));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(505);
  ASSERT_NE(form, nullptr);
  auto *rootCause = form->findChild<QLabel *>(QStringLiteral("RootCauseLbl"));
  auto *reference = form->findChild<QLabel *>(QStringLiteral("LabelJobRefNo"));
  ASSERT_NE(rootCause, nullptr);
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(rootCause->text(), QStringLiteral("Cause Found"));
  EXPECT_EQ(reference->text(), QStringLiteral("Order Ref"));
  // The parent is shown as key, caller and description with dashes between, here those of job 501.
  EXPECT_EQ(form->ParentDetailPane->text(), QStringLiteral("501 - Caller - Leaking tap"));
  // Job 501 has no parent. The text of the job shown before must not stay behind.
  form->SetPrimaryID(501);
  EXPECT_EQ(form->ParentDetailPane->text(), QString());

  ASSERT_NE(form->PriorityImageBtn, nullptr);
  EXPECT_EQ(form->PriorityImageBtn->objectName(), QStringLiteral("PriorityImageBtn"));
  EXPECT_FALSE(form->PriorityImageBtn->isHidden());
  Edit(*form);
  QString title;
  QSize picked;
  // Title and size are copied out while the dialog is open; rejecting it then lets the click that
  // opened it return.
  auto viewer = OnNextModal<TPriorityImagePreviewDlg>([&](TPriorityImagePreviewDlg &dlg) {
    title = dlg.windowTitle();
    picked = dlg.JobPriorityImagePreview->pixmap().size();
    dlg.reject();
  });
  viewer->start();
  form->PriorityImageBtn->click();
  EXPECT_EQ(title, QStringLiteral("Priority Image"));
  EXPECT_EQ(picked, QSize(40, 30));
  Cancel(*form);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// The counterpart without settings: the button exists but is hidden, and the two labels fall back
// to their built-in texts.
TEST_F(JobDetailsFrmTest, WithoutAPriorityPictureThereIsNoButtonAndTheCaptionsAreTheDefaults) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->PriorityImageBtn->isHidden());
  EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("LabelJobRefNo"))->text(), QStringLiteral("Ref. No"));
  EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("RootCauseLbl"))->text(), QStringLiteral("Root Cause"));
}

// The job's work specification keeps its name on the page and in the
// column; Copy takes it along.
TEST_F(JobDetailsFrmTest, TheSpecificationPageWritesTheSpecification) {
  // With this setting on, the page becomes visible. Without it the page is missing from the
  // captions that the first test of the form lists.
  settings->SetBoolSetting(2, true);
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  const int tab = form->JobPageControl->indexOf(form->SpecificationTS);
  // indexOf gives -1 for a page that is not in the tab control, so this separates a missing page
  // from a hidden one.
  ASSERT_GE(tab, 0);
  EXPECT_EQ(form->SpecificationTS->objectName(), QStringLiteral("SpecificationTS"));
  EXPECT_EQ(form->JobPageControl->tabText(tab), QStringLiteral("Specification"));
  EXPECT_TRUE(form->JobPageControl->isTabVisible(tab));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->SpecificationMemo->setPlainText(QStringLiteral("Replace the washer."));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Column(501, QStringLiteral("\"Specification\"")), QStringLiteral("Replace the washer."));
}

// Each list offers, while it is dropped down, what this job may take, and
// holds every row again once it closes (a stored choice keeps its text).
struct DropDownCase {
  const char *label;
  const char *combo;
  const char *list;
  const char *key;
  const char *job; // the job's values, as SQL assignments of constants
  // The keys while the list is dropped down, and below them the keys once it is closed. Where the
  // two differ, the list was narrowed for the job and filled again.
  const char *offered;
  const char *afterwards;
};

class JobDropDownTest : public JobDetailsFrmTest, public ::testing::WithParamInterface<DropDownCase> {};

// Opens one combo on job 501 in edit, reads the rows it offers, closes it and reads the dataset
// again. The second reading matters because a stored choice outside the offered rows would lose
// its text if the list stayed narrowed.
TEST_P(JobDropDownTest, OffersWhatTheJobMayTake) {
  const DropDownCase &c = GetParam();
  AddClientPeopleAndAccounts();
  SetOption(QStringLiteral("RefreshDropDownList"), QStringLiteral("1"));
  // Site 41 lies in region 1 and site 42 in region 2; company 13 serves region 1. Site 41 names
  // contact 37 as a controller, and site 42 names company 14 for service type 5. Company 16 is of
  // another type than 13 and 14. Job type 83 belongs to no function. Contacts 36 and 37 are
  // controllers, and 36 has no approval limit.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (42, 'Depot', 12);
INSERT INTO "LU_Region" ("RegionID", "RegionDesc") VALUES (1, 'North'), (2, 'South') ON CONFLICT DO NOTHING;
UPDATE "Site" SET "RegionID" = 1 WHERE "SiteID" = 41;
UPDATE "Site" SET "RegionID" = 2 WHERE "SiteID" = 42;
INSERT INTO "CompanyRegion" ("CompanyRegionID", "CompanyID", "RegionID") VALUES (1, 13, 1);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (16, 'Parts Co');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (16, 16, 3);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "Controller") VALUES
  (36, 11, 'Ann', 'Able', true), (37, 12, 'Bob', 'Boss', true);
INSERT INTO "SiteContact" ("SiteContactID", "SiteID", "SiteCompanyID", "SiteCompanyContactID", "ServiceTypeID")
VALUES (1, 41, 12, 37, NULL), (2, 42, 14, NULL, 5);
INSERT INTO "LU_Function" ("FunctionID", "FunctionDesc") VALUES (71, 'Mechanical'), (72, 'Electrical')
ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobType" ("JobTypeID", "JobTypeDesc", "FunctionID") VALUES
  (81, 'Service', 71), (82, 'Rewire', 72), (83, 'Any', NULL);
)SQL"));
  // Written after the common rows, since a case may refer to a site or function that they create.
  Sql(QStringLiteral("UPDATE \"Job\" SET %1 WHERE \"JobID\" = 501").arg(QString::fromLatin1(c.job)));
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  auto *combo = form->findChild<TLookupComboBox *>(QString::fromLatin1(c.combo));
  auto *list = form->findChild<TDataSet *>(QString::fromLatin1(c.list));
  ASSERT_NE(combo, nullptr) << c.combo;
  ASSERT_NE(list, nullptr) << c.list;
  combo->showPopup();
  EXPECT_EQ(ShownKeys(*combo, *list, QString::fromLatin1(c.key)), QString::fromLatin1(c.offered));
  combo->hidePopup();
  // Lets the work that closing the drop-down has queued run before the list is read again.
  QApplication::processEvents();
  EXPECT_EQ(Keys(*list, QString::fromLatin1(c.key)), QString::fromLatin1(c.afterwards));
  Cancel(*form);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// For function 71 the job types are 81 and also 83, which has none. Site 41 offers supplier 13,
// which serves its region. Site 42 with service type 5 offers 14, which the site names; with type
// 6 nobody is named and nobody serves region 2, so the list is empty. Sub-contractors leave out
// company 16. For an amount of 100 approver 33 with 500 remains, while 34 with 50 and 36 without a
// limit drop out.
INSTANTIATE_TEST_SUITE_P(
    Lists, JobDropDownTest,
    ::testing::Values(
        DropDownCase{"ClientsTheSitesOwnerFirst", "ClientCompanyIDcmb", "ListCompanyClientSP", "CompanyID",
                     "\"SiteID\" = 42", "12,11", "12,11"},
        DropDownCase{"ControllersTheSiteNames", "ControlledByLuCmb", "ListControllerSP", "CompanyContactID",
                     "\"SiteID\" = 41", "37", "36,37"},
        DropDownCase{"ControllersAnywhereForASiteNamingNone", "ControlledByLuCmb", "ListControllerSP",
                     "CompanyContactID", "\"SiteID\" = 42", "36,37", "36,37"},
        DropDownCase{"JobTypesOfTheFunction", "JobTypeIDcmb", "LU_JobTypeSP", "JobTypeID", "\"FunctionID\" = 71",
                     "83,81", "83,82,81"},
        DropDownCase{"SuppliersServingTheSitesRegion", "IssuedtoCompanyIDcmb", "ListSupplierSP", "CompanyID",
                     "\"SiteID\" = 41", "13", "13,14,16"},
        DropDownCase{"SuppliersTheSiteNamesForTheService", "IssuedtoCompanyIDcmb", "ListSupplierSP", "CompanyID",
                     "\"SiteID\" = 42, \"ServiceTypeID\" = 5", "14", "13,14,16"},
        DropDownCase{"NoSupplierForAnotherServiceOutOfRegion", "IssuedtoCompanyIDcmb", "ListSupplierSP", "CompanyID",
                     "\"SiteID\" = 42, \"ServiceTypeID\" = 6", "", "13,14,16"},
        DropDownCase{"SubContractorsAreServiceProviders", "SubContractorLuCmb", "ListSubContractorSP", "CompanyID",
                     "\"SiteID\" = 41", "13,14", "13,14"},
        DropDownCase{"ApproversWhoseLimitCoversTheAmount", "ApprovedByLuCmb", "ListApprovalSP", "CompanyContactID",
                     "\"ClientCompanyID\" = 11, \"CompanyDepartmentID\" = NULL, \"ApprovalAmount\" = 100", "33",
                     "36,33,34"}),
    [](const ::testing::TestParamInfo<DropDownCase> &info) { return std::string(info.param.label); });

} // namespace
