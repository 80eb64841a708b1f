/*
 * Drives the audit form and its selection dialog on a database whose runs are dated from the
 * server's current day, so the six-month window holds whenever the tests run. SetUp seeds the
 * runs, sets the company option and registers the forms; LogInAs then comes before any dialog or
 * form is opened. Form tests arm a driver that ticks rows through Tick while the add action holds
 * the dialog open. Audited reads the stored links back, so what the form shows and what is stored
 * are checked apart. Two tests call the server functions directly.
 */
#include "DlgSafetyCheckSelect.h"
#include "FrmSafetyCheckAudit.h"
#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "PgResult.h"
#include "DataSet.h"
#include "LookupComboBox.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Runs of a checklist on two jobs: three in the six months up to the
// server's today, one the evening before them. Contact 801 is of the organisation's own company.
const char *const kRuns = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (80, 'Facility Team');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (801, 80, 'Ada', 'Auditor'), (802, 80, 'Tom', 'Tech');
INSERT INTO "Job" ("JobID", "JobStatusID", "JobDesc") VALUES (901, 1, 'Weld rail'), (902, 1, 'Cut pipe');
INSERT INTO "LU_SafetyCheckStatus" ("SafetyCheckStatusID", "SafetyCheckStatusDesc") VALUES (1, 'Completed');
INSERT INTO "SafetyCheck" ("SafetyCheckID", "SafetyCheckName") VALUES (71, 'Hot works');
INSERT INTO "SafetyCheckQuestion" ("SafetyCheckQuestionID", "SafetyCheckID", "Question", "OrderIndex")
VALUES (711, 71, 'Permit signed?', 1);
INSERT INTO "JobSafetyCheck" ("JobSafetyCheckID", "JobID", "SafetyCheckID", "StartedDate", "TechnicianID", "StatusID")
VALUES (91, 901, 71, current_date + interval '9 hours', 802, 1),
       (92, 902, 71, current_date - interval '3 months', 802, 1),
       (93, 901, 71, current_date - interval '6 months' + interval '7 hours', 802, 1),
       (94, 902, 71, current_date - interval '6 months' - interval '1 hour', 802, 1);
INSERT INTO "JobSafetyCheckAnswer" ("JobSafetyCheckAnswerID", "JobSafetyCheckID", "SafetyCheckQuestionID", "Answer")
VALUES (1, 91, 711, 'Yes');
INSERT INTO "SafetyCheckAudit" ("SafetyCheckAuditID", "AuditDate", "AuditorID") VALUES (61, '2026-06-01', 801);
)SQL";

// Base of all suites here, the parameterised ones included.
class SafetyCheckAuditFrmTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kRuns));
    // Company 80 employs both seeded contacts, and the lists of people depend on this option. It
    // is set before a form opens; the auditor cases replace it with their own value.
    SetOption(QStringLiteral("CompanyID"), QStringLiteral("80"));
    RegisterSafetyCheckAuditForms();
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TSafetyCheckAuditFrm"));
    RecordFormTest::TearDown();
  }
  // Logs in first and links the contact afterwards, because the update needs the user's row to
  // exist. A null QVariant stores a null, for a user without a contact.
  void LogInAs(const QVariant &contact) {
    LogIn(QStringLiteral("ada"));
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = $1 WHERE \"UserName\" = 'ada'"),
        {contact.isNull() ? SqlParam::Null() : Int(contact.toLongLong())});
  }
  TSafetyCheckAuditFrm *OpenOn(qint64 key) {
    return Open<TSafetyCheckAuditFrm>(QStringLiteral("TSafetyCheckAuditFrm"), key);
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // The runs of the dialog's table as "key:ticked".
  static QStringList Listed(TSafetyCheckSelectDlg &dialog) {
    // Reads by row and field index without moving the cursor, in the order the dialog lists the
    // runs. A ticked run 91 gives "91:1", an unticked one "91:0".
    TDataSet &table = *dialog.JobSafetyCheckTbl;
    QStringList rows;
    for (int row = 0; row < table.RecordCount(); ++row)
      rows << QStringLiteral("%1:%2").arg(table.ValueAt(row, table.FieldByName(u"JobSafetyCheckID").Index()).toInt())
                  .arg(table.ValueAt(row, table.FieldByName(u"Select").Index()).toBool() ? 1 : 0);
    return rows;
  }
  // Ticks as an edit of the table: find the row, open it, set the flag, post it. A key that is not
  // listed fails the test but returns from this helper only, so the caller goes on.
  static void Tick(TSafetyCheckSelectDlg &dialog, int key) {
    TDataSet &table = *dialog.JobSafetyCheckTbl;
    ASSERT_TRUE(table.Locate(QStringLiteral("JobSafetyCheckID"), key));
    table.Edit();
    table.FieldByName(u"Select").SetValue(true);
    table.Post();
  }
  // Gives the keys in ascending order, such as "91,93". With no rows string_agg is null, which
  // coalesce turns into an empty string that can be compared.
  QString Audited(qint64 audit) const {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(\"JobSafetyCheckID\"::text, ',' ORDER BY "
                                 "\"JobSafetyCheckID\"), '') FROM \"SafetyCheckAuditJob\" WHERE \"SafetyCheckAuditID\" = $1"),
                  {Int(audit)});
  }
};

// The dialog opens on the six calendar months up to today, every run
// unticked; a blank job and cleared lists restrict nothing, a job does.
TEST_F(SafetyCheckAuditFrmTest, SelectionOpensOnTheLastSixMonthsUnticked) {
  LogInAs(801);
  // Today is asked of the server, not of the local clock, because the runs are dated by
  // current_date and the two could disagree around midnight or across time zones.
  const QDate today = QDate::fromString(Scalar(QStringLiteral("SELECT current_date::text")), Qt::ISODate);
  TSafetyCheckSelectDlg dialog(nullptr, today);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Safety Check Selection"));
  // Qt and PostgreSQL both fall back to the last day of a shorter month, so 31 August less six
  // months is the end of February on either side and the window matches the seeded dates.
  EXPECT_EQ(dialog.StartDateEdit->date(), today.addMonths(-6));
  EXPECT_EQ(dialog.EndDateEdit->date(), today);
  // Run 93 started at 07:00 on the first day of the window and is in. Run 94 started an hour
  // before that day, at 23:00 the evening before, and is out.
  EXPECT_EQ(Listed(dialog), (QStringList{QStringLiteral("91:0"), QStringLiteral("92:0"), QStringLiteral("93:0")}));
  // Job 902 has runs 92 and 94, but the dates still apply, so only 92 is listed.
  dialog.JobIDEdit->setText(QStringLiteral("902"));
  dialog.Search();
  EXPECT_EQ(Listed(dialog), QStringList{QStringLiteral("92:0")});
  EXPECT_EQ(dialog.TechnicianLuCmb->count(), 2) << "the contacts of the own company";
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// A new audit is dated now and names the user's contact as its auditor,
// when the user has one.
struct SafetyCheckAuditNewCase {
  const char *name;
  // A null QVariant stands for a user with no contact.
  QVariant contact;
  const char *auditor;
};

// Runs the new-audit test once per kind of user.
class SafetyCheckAuditNewTest : public SafetyCheckAuditFrmTest,
                                public ::testing::WithParamInterface<SafetyCheckAuditNewCase> {};

TEST_P(SafetyCheckAuditNewTest, NewAuditTakesNowAndTheUsersContact) {
  LogInAs(GetParam().contact);
  TSafetyCheckAuditFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  // One second of slack, so a date cut to whole seconds does not seem to lie before the click.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  const QDateTime dated = form->SafetyCheckAuditSP->FieldByName(u"AuditDate").AsDateTime();
  EXPECT_GE(dated, before);
  EXPECT_LE(dated, QDateTime::currentDateTime());
  // A null auditor reads as an empty string, which is what the case without a contact expects.
  EXPECT_EQ(form->SafetyCheckAuditSP->FieldByName(u"AuditorID").AsString(), QString::fromLatin1(GetParam().auditor));
  Cancel(*form);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

INSTANTIATE_TEST_SUITE_P(Users, SafetyCheckAuditNewTest,
                         ::testing::Values(SafetyCheckAuditNewCase{"WithContact", QVariant(801), "801"},
                                           SafetyCheckAuditNewCase{"WithoutContact", QVariant(), ""}),
                         [](const ::testing::TestParamInfo<SafetyCheckAuditNewCase> &info) {
                           return std::string(info.param.name);
                         });

// Two runs ticked join the audit in its edit: Save keeps them, Cancel
// undoes them. Nothing ticked adds nothing.
struct SafetyCheckAuditAddCase {
  const char *name;
  // Keys of the runs to tick; they must be within the dialog's opening window, which 94 is not.
  QList<int> ticked;
  bool save;
  // What Audited returns once the form has saved or cancelled.
  const char *stored;
};

// Runs the add test once per choice of runs and ending.
class SafetyCheckAuditAddTest : public SafetyCheckAuditFrmTest,
                                public ::testing::WithParamInterface<SafetyCheckAuditAddCase> {};

TEST_P(SafetyCheckAuditAddTest, TickedRunsJoinTheAuditInItsEdit) {
  const SafetyCheckAuditAddCase &c = GetParam();
  LogInAs(801);
  TSafetyCheckAuditFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Armed before the trigger, since the action waits for the modal dialog. The driver ticks the
  // case's runs and presses OK even when there are none.
  auto driver = OnNextModal<TSafetyCheckSelectDlg>([&c](TSafetyCheckSelectDlg &dialog) {
    for (int key : c.ticked)
      Tick(dialog, key);
    dialog.TemplateOkBtn->click();
  });
  form->AddJobSafetyCheckAction->trigger();
  EXPECT_EQ(form->JobSafetyCheckSP->RecordCount(), c.ticked.size());
  if (!c.ticked.isEmpty()) {
    // The answers follow the run chosen.
    ASSERT_TRUE(form->JobSafetyCheckSP->Locate(QStringLiteral("JobSafetyCheckID"), 91));
    // Run 91 has the one seeded answer, so moving to it must load exactly that row.
    EXPECT_EQ(form->SafetyCheckAnswerSP->RecordCount(), 1);
  }
  // The form already lists the runs at this point, but the database must show none until the save.
  EXPECT_EQ(Audited(61), QString()) << "not committed before Save";
  (c.save ? Save : Cancel)(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Audited(61), QString::fromLatin1(c.stored));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// The two ticked cases differ only in their ending, so the empty result after Cancel shows that
// the added runs are undone. The last case saves with nothing ticked and must not fail.
INSTANTIATE_TEST_SUITE_P(
    Roads, SafetyCheckAuditAddTest,
    ::testing::Values(SafetyCheckAuditAddCase{"TwoTickedSaved", {91, 93}, true, "91,93"},
                      SafetyCheckAuditAddCase{"TwoTickedCancelled", {91, 93}, false, ""},
                      SafetyCheckAuditAddCase{"NoneTicked", {}, true, ""}),
    [](const ::testing::TestParamInfo<SafetyCheckAuditAddCase> &info) { return std::string(info.param.name); });

// A run is in an audit once however often it is added; a session that has
// not logged in adds nothing.
// The runs a filter lists, newest first, as the logged-in user reads them:
// the days bound the day a run started, both included; a job of 0 and a
// null restrict nothing. Months and days back from the server's today;
// -1 is no date.
struct SafetyCheckFilterCase {
  const char *name;
  qint64 job;
  int status;  // 0: none
  // 0 would mean today, so no start date is given as -1 and not as 0.
  int fromMonthsBack;
  // 0 is today and 1 yesterday; -1 leaves the end open.
  int toDaysBack;
  qint64 check;     // 0: none
  int technician;   // 0: none
  const char *listed;
};

TEST_F(SafetyCheckAuditFrmTest, EveryFilterListsItsRunsNewestFirst) {
  // "SixMonthsBothDaysIncluded" ends at today's midnight, yet run 91 of 09:00 is listed, so the
  // end date counts as a whole day. "UpToYesterday" drops 91 and, having no start, brings in 94.
  const SafetyCheckFilterCase cases[] = {
      {"SixMonthsBothDaysIncluded", 0, 0, 6, 0, 0, 0, "91,92,93"},
      {"UpToYesterday", 0, 0, -1, 1, 0, 0, "92,93,94"},
      {"NoFilter", 0, 0, -1, -1, 0, 0, "91,92,93,94"},
      {"AJob", 901, 0, -1, -1, 0, 0, "91,93"},
      {"AStatus", 0, 1, 6, 0, 0, 0, "91,92,93"},
      {"AStatusNoneHas", 0, 2, -1, -1, 0, 0, ""},
      {"ACheck", 0, 0, -1, -1, 71, 0, "91,92,93,94"},
      {"ATechnician", 0, 0, -1, -1, 0, 802, "91,92,93,94"},
      {"ATechnicianOfNone", 0, 0, -1, -1, 0, 801, ""},
  };
  LogInAs(801);
  for (const SafetyCheckFilterCase &c : cases) {
    // Names the case in any failure, since all of them run in one test.
    SCOPED_TRACE(c.name);
    // Whether a value is given is passed apart from the value, because the sentinel differs: 0 for
    // the keys, -1 for the dates, where 0 is a real day.
    const auto orNull = [](qint64 value, bool given) { return given ? Int(value) : SqlParam::Null(); };
    // WITH ORDINALITY numbers the rows as the function returns them, and aggregating by that
    // number keeps its order visible; sorting by key would hide a wrong one. A null number of
    // months or days makes the interval null and with it the whole date, which is how an open end
    // reaches the function.
    const PgResult listed = MainDM->ADOConnection->Exec(
        QStringLiteral("SELECT coalesce(string_agg(r.\"JobSafetyCheckID\"::text, ',' ORDER BY r.ordinality), '') "
                       "FROM \"SafetyCheckAudit_GetJobSafetyCheck\"($1, $2::integer, "
                       "(current_date - make_interval(months => $3::integer))::timestamp, "
                       "(current_date - make_interval(days => $4::integer))::timestamp, $5::bigint, $6::integer) "
                       "WITH ORDINALITY r"),
        {Int(c.job), orNull(c.status, c.status != 0), orNull(c.fromMonthsBack, c.fromMonthsBack >= 0),
         orNull(c.toDaysBack, c.toDaysBack >= 0), orNull(c.check, c.check != 0),
         orNull(c.technician, c.technician != 0)});
    // An aggregate without grouping gives one row even when no run matches.
    ASSERT_EQ(listed.Rows(), 1);
    EXPECT_EQ(QString::fromUtf8(listed.Value(0, 0)), QString::fromLatin1(c.listed));
  }
}

TEST_F(SafetyCheckAuditFrmTest, ARunJoinsAnAuditOnceAndOnlyForALoggedInUser) {
  const auto notLoggedIn = ClientNotLoggedIn();
  EXPECT_NE(FailureState(*notLoggedIn, QStringLiteral("SELECT \"SafetyCheckAudit_AddSafetyCheck\"(61, 91)")),
            QString());
  // The same call twice: the second must pass without an error and add nothing, or the result
  // below would read "91,91".
  Sql(QStringLiteral("SELECT \"SafetyCheckAudit_AddSafetyCheck\"(61, 91)"));
  Sql(QStringLiteral("SELECT \"SafetyCheckAudit_AddSafetyCheck\"(61, 91)"));
  EXPECT_EQ(Audited(61), QStringLiteral("91"));
}

} // namespace

namespace {

// The auditor box shows the stored auditor whatever the organisation's
// company option says; it offers that company's contacts besides.
struct SafetyCheckAuditorCase {
  const char *name;
  // Null leaves the option empty.
  const char *company; // the CompanyID option
  int offered;         // contacts the list holds
};

// Runs the auditor test once per setting of the company option.
class SafetyCheckAuditorTest : public SafetyCheckAuditFrmTest,
                               public ::testing::WithParamInterface<SafetyCheckAuditorCase> {};

TEST_P(SafetyCheckAuditorTest, BoxShowsTheStoredAuditor) {
  const SafetyCheckAuditorCase &c = GetParam();
  // A second company with one contact, 811, so the option can point away from the stored auditor's
  // company.
  Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (81, 'Contractors'); "
                     "INSERT INTO \"CompanyContact\" (\"CompanyContactID\", \"CompanyID\", \"FirstName\", "
                     "\"LastName\") VALUES (811, 81, 'Cal', 'Contractor')"));
  // Replaces the 80 from SetUp, and does so before the form opens and loads its list.
  SetOption(QStringLiteral("CompanyID"), c.company ? QString::fromLatin1(c.company) : QString());
  LogInAs(801);
  TSafetyCheckAuditFrm *form = OpenOn(61);
  ASSERT_NE(form, nullptr);
  auto *box = form->findChild<TLookupComboBox *>(QStringLiteral("AuditorLuCmb"));
  ASSERT_NE(box, nullptr);
  // The expected name comes from the database's own name column, so the test does not fix how
  // first and last name are put together.
  EXPECT_EQ(box->FaceText(),
            Scalar(QStringLiteral("SELECT \"C_ContactName\" FROM \"CompanyContact\" WHERE \"CompanyContactID\" = 801")));
  EXPECT_EQ(form->ListAuditorSP->RecordCount(), c.offered);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Unset, the list holds just the stored auditor 801. With 80 it holds 801 and 802, the auditor not
// being listed twice. With 81 it holds 811 and, added to it, 801, which makes two again.
INSTANTIATE_TEST_SUITE_P(Options, SafetyCheckAuditorTest,
                         ::testing::Values(SafetyCheckAuditorCase{"CompanyUnset", nullptr, 1},
                                           SafetyCheckAuditorCase{"AuditorsOwnCompany", "80", 2},
                                           SafetyCheckAuditorCase{"AnotherCompany", "81", 2}),
                         [](const ::testing::TestParamInfo<SafetyCheckAuditorCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
