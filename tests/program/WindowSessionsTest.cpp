// Server sessions of record windows and dialogs: a window in browse reads
// through the program's main session, one that edits holds a session of its
// own until its Save, Cancel or close, so that a program at rest costs the
// server one process and one more per window editing.
#include "../core/ModalDriver.h"
#include "ADODataSet.h"
#include "DlgAccount.h"
#include "DlgCreateSalesJob.h"
#include "DlgDocumentCategory.h"
#include "DlgEmailTemplate.h"
#include "DlgJobStatus.h"
#include "DlgJobTypeTemplate.h"
#include "FormConnectionPool.h"
#include "FrmSecurityAdmin.h"
#include "ProgramForms.h"
#include "RecordFormFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QThread>
#include <functional>

namespace {

// Counts the logged-in user's server sessions while record windows and dialogs are opened, read,
// edited and ended. The shared fixture logs in and has returned sessions closed at once, so the
// count is the main session plus one for each edit in progress. A case table gives the rows to
// insert, the window to open and the steps to drive. Each test then moves from state to state and
// asks the server for the count after each step. Advisory locks and stored rows are checked beside
// the count, to show that the end of an edit also settled its transaction.
struct WindowSessionsCase {
  const char *label;
  const char *className;
  // The record the window shows, made by the owner.
  const char *recordSql;
  // Must be the key that recordSql inserts: the window is opened on it, and the lock queries look
  // for the same number.
  qint64 key;
  // Plain names without quotes; Locked and LockedBy quote them before use.
  const char *table;
  const char *keyColumn;
};

// The keys differ from case to case, so several cases can be inserted into one database, as the
// two-window test does. That test picks its cases by position (0, 2 and 3), so a new case belongs
// at the end. Lookup rows use ON CONFLICT DO NOTHING because other data may already hold them.
const WindowSessionsCase kWindowSessionsCases[] = {
    {"Job", "TJobDetailsFrm",
     R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "InProgress",
                            "MonitorForUpdate") VALUES (1, 1, 'New', 1, true, true) ON CONFLICT DO NOTHING;
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (9101, 1, 'Caller');
)SQL",
     9101, "Job", "JobID"},
    {"Schedule", "TScheduleDetailsFrm",
     R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (9111, 'City Council');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (9112, 'Civic Centre', 9111);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID") VALUES (9113, 'Chillers', 9112);
)SQL",
     9113, "Schedule", "ScheduleID"},
    {"Company", "TCompanyDetailsFrm",
     R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (9121, 'Harbour Works');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID")
SELECT 9122, 9121, min("CompTypeID") FROM "LU_CompType";
)SQL",
     9121, "Company", "CompanyID"},
    {"Site", "TSiteDetailsFrm",
     R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (9131, 'Coolair');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (9132, 'Depot', 9131);
)SQL",
     9132, "Site", "SiteID"},
};

// Counts the server sessions of the logged-in user.
class UserSessionsTest : public RecordFormTest {
protected:
  // The list of registered classes is taken before the program's forms are added, so that TearDown
  // can tell which ones this test brought in. The pool setting comes last, after the login.
  void SetUp() override {
    RecordFormTest::SetUp();
    before = RegisteredFormClasses();
    RegisterProgramForms();
    userId = LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
    // A session given back is closed at once rather than kept for the next
    // edit, so that the server's count shows what the windows hold.
    dm->FormConnections->SetIdleLife(std::chrono::milliseconds(0));
  }
  // Removes only the classes that were not registered before, so the next test starts from the
  // same registry. It runs before the base fixture is taken down.
  void TearDown() override {
    for (const QString &className : RegisteredFormClasses())
      if (!before.contains(className))
        UnregisterFormClass(className);
    RecordFormTest::TearDown();
  }
  // The server sessions logged in as the user, once they settle at expected
  // (a closed session's process leaves a moment after its client); what
  // they are after a minute otherwise, a cap that only keeps a fault from
  // holding the test.
  int Sessions(int expected) const {
    // Each call gets its own full minute, so a slow step earlier in a test does not shorten a
    // later wait.
    QDeadlineTimer cap(60000);
    int now = -1;
    do {
      // The loop holds the thread, so without this call queued events and due timers would not run
      // between two counts.
      QCoreApplication::processEvents();
      // The inner join keeps only sessions whose server process is still alive, so a leftover row
      // in sa_Session does not count. pg_stat_activity covers the whole server, hence the filter
      // on the current database; the filter on the user leaves out sessions logged in as anyone
      // else.
      now = Scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity a JOIN \"sa_Session\" s "
                                  "ON s.\"BackendPID\" = a.pid WHERE a.datname = current_database() "
                                  "AND s.\"UserID\" = $1"),
                   {Int(userId)})
                .toInt();
      // The first match ends the wait, so the result says that the count was reached, not that it
      // was watched for any time afterwards.
      if (now == expected)
        return now;
      // A short pause keeps the wait from flooding the server with queries.
      QThread::msleep(10);
    } while (!cap.hasExpired());
    // After a time-out the last count goes back, so a failed check prints the real number. That is
    // why callers give the expected number twice, once to wait for and once to compare.
    return now;
  }
  // Joins the texts of the messages shown so far, so that a failed check also tells what the
  // program said.
  QString Shown() const { return messages.Texts().join(QLatin1Char('|')); }

  // Set by the login in SetUp and bound into the session count, so Sessions means nothing before
  // then.
  qint64 userId = 0;
  QStringList before;
};

// Serves both kinds of test: the parameterized ones take their case from GetParam, while the plain
// TEST_F has no parameter and must read the case table itself.
class WindowSessionsTest : public UserSessionsTest, public ::testing::WithParamInterface<WindowSessionsCase> {
protected:
  // Inserts the record first, then opens the window on its key, so each case can be opened once in
  // a test: a second call would insert the same keys again. Returns null when the window could not
  // be opened, which the caller has to check.
  TProjectTemplateMaintenanceFrm *OpenOn(const WindowSessionsCase &c) {
    Sql(QString::fromUtf8(c.recordSql));
    auto *form = Open<TProjectTemplateMaintenanceFrm>(QString::fromLatin1(c.className), c.key);
    // Waits until the window's ScrollTimer has stopped, so that work it still has pending does not
    // run into the session counts that follow.
    if (form)
      EXPECT_TRUE(QTest::qWaitFor([form] { return !form->ScrollTimer->isActive(); }, 60000));
    return form;
  }
  // Whether an edit holds the record's lock (a lock of its transaction).
  // Locks are the server's: the tests beside this one, each on its own copy
  // of the same database, lock the same keys of the same tables.
  bool Locked(const WindowSessionsCase &c) const {
    // An advisory lock taken with two keys shows the first in classid and the second in objid.
    // Here they are the table's oid and the record's key, so the Job case looks for the oid of
    // "Job" with 9101. Exactly one matching row counts as locked. An unknown table makes
    // to_regclass null, which matches nothing and gives false.
    return Scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' "
                                 "AND database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                                 "AND classid = to_regclass($1)::oid AND objid = $2"),
                  {SqlParam::Text(QuoteIdent(QLatin1String(c.table))), Int(c.key)}) == QLatin1String("1");
  }
  // The lock written on the record, as committed ("<null>" when none).
  QString LockedBy(const WindowSessionsCase &c) const {
    // Table and column names cannot be bound as parameters, so they are quoted into the text,
    // while the key is bound. The coalesce gives an empty lock column a text of its own that the
    // tests can compare with.
    return Scalar(QStringLiteral("SELECT coalesce(%1::text, '<null>') FROM %2 WHERE %3 = $1")
                      .arg(QString::fromUtf8(QuoteIdent(QStringLiteral("RecordLockedBy"))),
                           QString::fromUtf8(QuoteIdent(QLatin1String(c.table))),
                           QString::fromUtf8(QuoteIdent(QLatin1String(c.keyColumn)))),
                  {Int(c.key)});
  }
};

// Takes one window through three rounds: an edit cancelled, an insert cancelled and an edit saved.
// The count must go from 1 to 2 and back to 1 in each, so a session kept by one round would show
// up in the next.
TEST_P(WindowSessionsTest, ABrowsingWindowHoldsNoSessionAndAnEditHoldsOneUntilItEnds) {
  const WindowSessionsCase &c = GetParam();
  // Sets the baseline before a window exists; if another session were already open, the later
  // counts would prove nothing.
  ASSERT_EQ(Sessions(1), 1) << "the main session";
  TProjectTemplateMaintenanceFrm *form = OpenOn(c);
  ASSERT_NE(form, nullptr);
  // The window must really show the record, since an edit on an empty dataset would have nothing
  // to lock.
  ASSERT_TRUE(form->MainDataSet->Active() && !form->MainDataSet->IsEmpty()) << Shown().toStdString();
  EXPECT_EQ(Sessions(1), 1) << "browse reads through the main session";

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Shown().toStdString();
  EXPECT_EQ(Sessions(2), 2);
  EXPECT_TRUE(Locked(c)) << "the edit locks its record inside its transaction";
  Cancel(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Shown().toStdString();
  EXPECT_EQ(Sessions(1), 1) << "Cancel gives the edit's session back";
  EXPECT_FALSE(Locked(c));

  // An insert does not concern the case's own record, so only the state and the session count are
  // checked in this round.
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Shown().toStdString();
  EXPECT_EQ(Sessions(2), 2);
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Shown().toStdString();
  EXPECT_EQ(Sessions(1), 1);

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Shown().toStdString();
  // Nothing was changed in this edit: Save must end the transaction and return the session even
  // then.
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Shown().toStdString();
  EXPECT_EQ(Sessions(1), 1) << "Save gives the edit's session back";
  EXPECT_FALSE(Locked(c));
  // Read once the edit is over, so a lock mark that Save had committed along with the record would
  // show here.
  EXPECT_EQ(LockedBy(c), QStringLiteral("<null>"));
  // None of the three rounds may have brought up a message, not even an informative one.
  EXPECT_TRUE(messages.Shown().isEmpty()) << Shown().toStdString();
}

// Ends an edit with neither Save nor Cancel. The lock and the second session are asserted first,
// so that their absence afterwards is the work of the closing.
TEST_P(WindowSessionsTest, AWindowClosedInItsEditRollsItBackAndGivesItsSessionBack) {
  const WindowSessionsCase &c = GetParam();
  TProjectTemplateMaintenanceFrm *form = OpenOn(c);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Shown().toStdString();
  ASSERT_TRUE(Locked(c));
  ASSERT_EQ(Sessions(2), 2);

  // Deleting the window skips whatever a close prompt would do, so the destructor alone has to
  // roll back and return the session.
  delete form;
  EXPECT_EQ(Sessions(1), 1);
  EXPECT_FALSE(Locked(c)) << "the edit was rolled back, its lock with it";
  EXPECT_EQ(LockedBy(c), QStringLiteral("<null>"));
}

// The labels become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Forms, WindowSessionsTest, ::testing::ValuesIn(kWindowSessionsCases),
                         [](const auto &info) { return std::string(info.param.label); });

// Each window that edits holds a session of its own, and only while it does.
TEST_F(WindowSessionsTest, TwoWindowsEditingHoldTwoSessions) {
  // References into the table, so that Locked is asked about the same records the windows were
  // opened on.
  const WindowSessionsCase &job = kWindowSessionsCases[0];
  const WindowSessionsCase &company = kWindowSessionsCases[2];
  TProjectTemplateMaintenanceFrm *jobForm = OpenOn(job);
  TProjectTemplateMaintenanceFrm *companyForm = OpenOn(company);
  TProjectTemplateMaintenanceFrm *browsing = OpenOn(kWindowSessionsCases[3]);
  ASSERT_TRUE(jobForm && companyForm && browsing);
  // Three windows are open, but all of them browse and share the main session.
  EXPECT_EQ(Sessions(1), 1);

  Edit(*jobForm);
  Edit(*companyForm);
  ASSERT_EQ(jobForm->FormState, fsEdit) << Shown().toStdString();
  ASSERT_EQ(companyForm->FormState, fsEdit) << Shown().toStdString();
  // The main session plus one for each of the two edits; the third window adds none.
  EXPECT_EQ(Sessions(3), 3);
  EXPECT_TRUE(Locked(job));
  EXPECT_TRUE(Locked(company));

  // The browsing window reads through the main session meanwhile.
  browsing->SetPrimaryID(kWindowSessionsCases[3].key);
  // Reading again while others edit must still find the record without taking a session, so the
  // count stays at 3.
  EXPECT_FALSE(browsing->MainDataSet->IsEmpty());
  EXPECT_EQ(Sessions(3), 3);

  // The edits end one after the other, the first by Save and the second by Cancel. The count falls
  // from 3 to 2 to 1, and ending the first must leave the other's lock in place.
  Save(*jobForm);
  ASSERT_EQ(jobForm->FormState, fsBrowse) << Shown().toStdString();
  EXPECT_EQ(Sessions(2), 2);
  EXPECT_FALSE(Locked(job));
  EXPECT_TRUE(Locked(company)) << "the other edit goes on";
  Cancel(*companyForm);
  EXPECT_EQ(Sessions(1), 1);
  EXPECT_FALSE(Locked(company));
}

// --- dialogs --------------------------------------------------------------------

// How a dialog that edits is ended.
enum class TDialogEnd { Saved, Cancelled, Closed };

// A dialog that edits: opened, looked at, changed, then saved, cancelled or
// closed. It holds a session of its own only from its change (its edit's
// first write, or its edit begun) to that end; one that writes only in its
// OK holds one only inside OK.
struct DialogSessionsCase {
  const char *label;
  // The rows it shows, made by the owner.
  const char *data;
  // Gives back a new widget that the caller owns; the test puts it into a unique_ptr.
  std::function<QWidget *()> open;
  // Reads only.
  std::function<void(QWidget &)> browse;
  // Null: the dialog writes in its OK alone.
  std::function<void(QWidget &)> change;
  // Gets the scripted messages as well, so that a case whose OK reports something can announce it
  // beforehand.
  std::function<void(QWidget &, ScriptedMessages &)> save;
  std::function<void(QWidget &)> cancel;
  // Counts what the change stores: 1 once saved, 0 otherwise; null: none.
  const char *storedSql;
};

// The cast is not checked at run time: a case may name only the class its own open function
// created, or a base of it.
template <class T> T &As(QWidget &dialog) { return static_cast<T &>(dialog); }

// Fits every case whose dialog derives from TTemplateMenuBaseDlg. The messages go unused, since OK
// is expected to say nothing there.
void ClickOk(QWidget &dialog, ScriptedMessages &) { As<TTemplateMenuBaseDlg>(dialog).TemplateOkBtn->click(); }
void ClickCancel(QWidget &dialog) { As<TTemplateMenuBaseDlg>(dialog).TemplateCancelBtn->click(); }

const DialogSessionsCase kDialogSessionsCases[] = {
    {"SecurityAdministration", "",
     [] {
       auto *form = new TSecurityAdminFrm;
       form->show();
       return form;
     },
     [](QWidget &d) { As<TSecurityAdminFrm>(d).SetViewBy(TSecurityAdminFrm::vbProgramAreas); },
     [](QWidget &d) { As<TSecurityAdminFrm>(d).EditSecurity(); },
     [](QWidget &d, ScriptedMessages &) { As<TSecurityAdminFrm>(d).SaveSecurity(); },
     [](QWidget &d) { As<TSecurityAdminFrm>(d).CancelSecurity(); }, nullptr},
    {"Accounts", "", [] { return new TAccountDlg; },
     [](QWidget &d) {
       auto &dialog = As<TAccountDlg>(d);
       // Visits another page and returns, so that reading both is covered, and ends on the page
       // where the change will add its segment.
       dialog.AccountPC->setCurrentWidget(dialog.AccountTab);
       dialog.AccountPC->setCurrentWidget(dialog.SegmentTab);
     },
     [](QWidget &d) {
       auto &dialog = As<TAccountDlg>(d);
       dialog.AddSegment();
       dialog.SegmentSP->FieldByName(u"SegmentID").SetValue(7);
       dialog.SegmentSP->FieldByName(u"SegmentDescription").SetValue(QStringLiteral("Cost Centre"));
       // Post is the first write and so the moment a session is needed. The row stays inside the
       // dialog's transaction, which is why the stored count is 0 after a cancel.
       dialog.SegmentSP->Post();
     },
     ClickOk, ClickCancel, R"SQL(SELECT count(*) FROM "LU_Segment" WHERE "SegmentDescription" = 'Cost Centre')SQL"},
    {"JobStatus", R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES
  (1, 1, 'New', 1), (2, 2, 'Issued', 1) ON CONFLICT DO NOTHING;
)SQL",
     [] { return new TJobStatusDlg; }, [](QWidget &d) { As<TJobStatusDlg>(d).JobStatusSP->Next(); },
     [](QWidget &d) {
       // Changes whichever row browsing left current; the check goes by the new description, so it
       // does not matter which one it is.
       TDataSet &statuses = *As<TJobStatusDlg>(d).JobStatusSP;
       statuses.Edit();
       statuses.FieldByName(u"JobStatusDescription").SetValue(QStringLiteral("Waiting"));
       statuses.Post();
     },
     ClickOk, ClickCancel, R"SQL(SELECT count(*) FROM "LU_JobStatus" WHERE "JobStatusDescription" = 'Waiting')SQL"},
    {"JobTypeTemplate", R"SQL(
INSERT INTO "LU_JobType" ("JobTypeID", "JobTypeDesc", "Template") VALUES (41, 'Repair', 'Floor '), (42, 'Service', NULL);
)SQL",
     [] { return new TJobTypeTemplateDlg; },
     [](QWidget &d) { As<TJobTypeTemplateDlg>(d).JobTypeSP->Locate(QStringLiteral("JobTypeID"), 42); },
     [](QWidget &d) {
       auto &dialog = As<TJobTypeTemplateDlg>(d);
       // Browsing stopped on type 42, so the change returns to 41, whose template is 'Floor ' with
       // a trailing space. With the cursor moved to the end, the inserted text makes 'Floor
       // Typed', exactly what the stored count looks for.
       dialog.JobTypeSP->Locate(QStringLiteral("JobTypeID"), 41);
       dialog.TemplateMemo->moveCursor(QTextCursor::End);
       dialog.InsertFieldText(QStringLiteral("Typed"));
       dialog.JobTypeSP->Post();
     },
     ClickOk, ClickCancel, R"SQL(SELECT count(*) FROM "LU_JobType" WHERE "Template" = 'Floor Typed')SQL"},
    {"DocumentCategory", R"SQL(
INSERT INTO "LU_DocumentCategory" ("DocumentCategoryID", "DocumentCategoryDesc") VALUES (91, 'Plans');
)SQL",
     [] { return new TDocumentCategoryDlg; },
     [](QWidget &d) { As<TDocumentCategoryDlg>(d).SetDocumentCategoryID(91); },
     [](QWidget &d) {
       // The answer is arranged before the action is triggered, because the input box runs inside
       // trigger() and would otherwise wait there for a user.
       const auto name = OnNextModal<QInputDialog>([](QInputDialog &box) {
         box.setTextValue(QStringLiteral("Manuals"));
         box.accept();
       });
       As<TDocumentCategoryDlg>(d).NewCategoryAction->trigger();
     },
     ClickOk, ClickCancel,
     R"SQL(SELECT count(*) FROM "LU_DocumentCategory" WHERE "DocumentCategoryDesc" = 'Manuals')SQL"},
    {"EmailTemplate", R"SQL(
INSERT INTO "EmailTemplate" ("EmailTemplateID", "Name", "Subject", "Message") VALUES
  (61, 'Job issued', 'Job issued', 'Hello'), (62, 'Job closed', 'Closed', 'Bye');
)SQL",
     [] { return new TEmailTemplateDlg; }, [](QWidget &d) { As<TEmailTemplateDlg>(d).EmailListSP->SetRecNo(2); },
     [](QWidget &d) {
       auto &dialog = As<TEmailTemplateDlg>(d);
       // With the old subject selected, the typed keys replace it instead of adding to it.
       dialog.SubjectEdit->selectAll();
       QTest::keyClicks(dialog.SubjectEdit, QStringLiteral("Typed subject"));
       // Moving to the other template posts the edit.
       dialog.EmailListSP->SetRecNo(1);
     },
     ClickOk, ClickCancel, R"SQL(SELECT count(*) FROM "EmailTemplate" WHERE "Subject" = 'Typed subject')SQL"},
    {"CreateSalesJobs", R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1)
  ON CONFLICT DO NOTHING;
INSERT INTO "LU_Entity" ("EntityID", "EntityDesc") VALUES ('HW', 'Harbour Works');
INSERT INTO "Company" ("CompanyID", "CompanyName", "EntityID") VALUES (7, 'Harbour Supplies', NULL),
  (8, 'Harbour Works', 'HW');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (5, 'Wharf', 8);
INSERT INTO "SiteTenancy" ("SiteTenancyID", "SiteID", "TenancyName", "PercentOfTotalNettArea") VALUES (51, 5, 'Shop 1', 40);
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "SiteID", "EntityID") VALUES
  (71, 8, 'Shop One', 5, 'HW');
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "SiteID") VALUES (12, 1, 'Caller', 5);
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES (1, 'Unpaid')
  ON CONFLICT DO NOTHING;
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID",
                               "Amount") VALUES (90, 'S-90', 1, 7, 1100);
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "Qty", "NetCost", "CostGST", "GrossCost",
                                 "SupplierCompanyID", "PurchaseInvoiceID", "ServiceTypeID") VALUES
  (301, 12, 1, 1000, 100, 1100, 7, 90, NULL);
)SQL",
     [] {
       auto *dialog = new TCreateSalesJobDlg;
       // 1000 is the net cost of row 301, whose gross is 1100 with 100 of tax. The invoice loaded
       // next is number 90, the one that cost row belongs to.
       dialog->SetInvoiceAmount(*TMoney::Parse(u"1000"));
       dialog->LoadPurchaseInvoice(90);
       dialog->SetServiceTypeID(0);
       return dialog;
     },
     [](QWidget &d) { As<TCreateSalesJobDlg>(d).SplitMemTable->First(); }, nullptr,
     [](QWidget &d, ScriptedMessages &messages) {
       // All of this dialog's work is done here because it has no separate change step: the test
       // expects one session up to this point. The message is announced before the click, since OK
       // shows it while the click is still being handled.
       auto &dialog = As<TCreateSalesJobDlg>(d);
       dialog.AddSplitBtn->click();
       dialog.SplitMemTable->FieldByName(u"CompanyTenantID").SetValue(71);
       dialog.SplitMemTable->Post();
       messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Sales jobs created successfully."));
       dialog.TemplateOkBtn->click();
     },
     ClickCancel, R"SQL(SELECT count(*) FROM "JobAdditionalCost" WHERE "CostDisbursementInvoiceID" = 90)SQL"},
};

// Pairs each of the seven dialogs with each of the three ends, which makes 21 tests.
class DialogSessionsTest : public UserSessionsTest,
                           public ::testing::WithParamInterface<std::tuple<DialogSessionsCase, TDialogEnd>> {};

// The rows go in before the dialog opens, so it finds them on its first read. The count is then
// taken after opening, after browsing, after the change, after the end and after the dialog is
// destroyed.
TEST_P(DialogSessionsTest, ADialogHoldsASessionOnlyFromItsChangeToItsEnd) {
  const auto &[c, end] = GetParam();
  Sql(QString::fromUtf8(c.data));
  ASSERT_EQ(Sessions(1), 1) << "the main session";
  std::unique_ptr<QWidget> dialog(c.open());
  EXPECT_EQ(Sessions(1), 1) << "opened, it reads through the main session";
  c.browse(*dialog);
  EXPECT_EQ(Sessions(1), 1) << "browsing";
  // A dialog that writes only in its OK skips this step, so its count is expected to stay at 1 all
  // the way to the end.
  if (c.change) {
    c.change(*dialog);
    EXPECT_EQ(Sessions(2), 2) << "its change holds a session";
  }
  switch (end) {
  case TDialogEnd::Saved: c.save(*dialog, messages); break;
  case TDialogEnd::Cancelled: c.cancel(*dialog); break;
  // Destroys the dialog without OK or Cancel, so its destructor has to give up the edit.
  case TDialogEnd::Closed: dialog.reset(); break;
  }
  EXPECT_EQ(Sessions(1), 1) << "the end gives it back";
  // Only a save may leave the row behind; a cancel and a plain close must both count 0. A case
  // without a query is judged by its sessions alone.
  if (c.storedSql)
    EXPECT_EQ(Scalar(QString::fromUtf8(c.storedSql)), end == TDialogEnd::Saved ? QStringLiteral("1") : QStringLiteral("0"));
  // After a save or cancel the dialog object still exists, and destroying it must not leave a
  // session open. After a plain close the pointer is already null and this does nothing.
  dialog.reset();
  EXPECT_EQ(Sessions(1), 1) << "closed";
  // Information messages are allowed, as the sales job case shows one; only errors fail the test.
  for (const TMessageRequest &shown : messages.Shown())
    EXPECT_NE(shown.kind, TMsgDlgType::mtError) << Shown().toStdString();
}

std::string DialogSessionsName(const ::testing::TestParamInfo<std::tuple<DialogSessionsCase, TDialogEnd>> &info) {
  // Indexed by the value of TDialogEnd, so the order must match the enumeration. The Accounts case
  // with Cancelled becomes "AccountsCancelled".
  static const char *const ends[] = {"Saved", "Cancelled", "Closed"};
  return std::string(std::get<0>(info.param).label) + ends[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogSessionsTest,
                         ::testing::Combine(::testing::ValuesIn(kDialogSessionsCases),
                                            ::testing::Values(TDialogEnd::Saved, TDialogEnd::Cancelled,
                                                              TDialogEnd::Closed)),
                         DialogSessionsName);

} // namespace
