// The lease alerts on a real server: the generating run lists what of the
// leases falls due (a review, its fee, the new-lease fee, an option's
// exercise, reminder, negotiation, expiry and renewal fee, a security's
// expiry, the insurance certificate's request and attaching, a task), the
// alerts dialog shows them with their site and tenancy, and ticked they
// make one job each, written on their record (or their alert) so that they
// are not listed again; a job made twice, also by two sessions at once, is
// refused, and the job calls are refused to a user without the alerts'
// right and to a session that has not logged in.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DMMain.h"
#include "DlgAutoSchedulePrompt.h"
#include "MessageService.h"
#include "ScriptedMessages.h"
#include "TestDatabase.h"
#include "Utf8.h"

#include <QDate>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

using TAlertsDlg = TAutoSchedulePromptDlg;

// Lease 501 (debtor 72 at One Shop, Shop 1) started five days ago without
// its fee's job; its review 601 falls due in ten days and charges a fee,
// review 602 is completed, its option 701 expires in twenty days, its
// security 801 in fifteen and its task 901 is required in three. Lease 502
// is inactive: nothing of it is due.
const char *const kLeaseAlertData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Cafe Co'), (15, 'Landlord');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (72, 11, 'Cafe debtor');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'One Shop', 15);
INSERT INTO "SiteTenancy" ("SiteTenancyID", "SiteID", "TenancyName", "InActive") VALUES (51, 41, 'Shop 1', false);
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Lease" ("LeaseID", "SiteID", "SiteTenancyID", "CompanyID", "CompanyTenantID", "StartDate",
                     "ExpiryDate", "InActive") VALUES
  (501, 41, 51, 11, 72, current_date - 5, current_date + 1800, false),
  (502, 41, 51, 11, 72, current_date - 5, current_date + 1800, true);
INSERT INTO "LeaseReview" ("LeaseReviewID", "LeaseID", "ReviewDate", "ReviewStatusID", "ChargeFee") VALUES
  (601, 501, current_date + 10, 3, true), (602, 501, current_date + 12, 2, false),
  (603, 502, current_date + 10, 3, true);
INSERT INTO "LeaseOption" ("LeaseOptionID", "LeaseID", "OptionNumber", "OptionDate", "ExpiryDate") VALUES
  (701, 501, 1, current_date - 300, current_date + 20);
INSERT INTO "LeaseSecurity" ("LeaseSecurityID", "LeaseID", "ExpiryDate") VALUES (801, 501, current_date + 15);
INSERT INTO "LeaseTask" ("LeaseTaskID", "LeaseID", "RequiredDate") VALUES (901, 501, current_date + 3);
)SQL";

// What of each record the generated alerts name, by type: "type:link".
const char *const kDue = "4:601,5:701,8:801,13:901,17:501,18:601";

class LeaseAlertTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kLeaseAlertData));
    SetOption(S("AlertState"), S("0"));
    LogIn(S("leaser"), S("Secret-1"), 1);
  }
  // The lease alerts the server lists now, "type:link" by type and link.
  QString Listed() const {
    return Scalar(S("SELECT string_agg(concat(a.\"AlertTypeID\", ':', a.\"AlertLinkID\"), ',' "
                    "ORDER BY a.\"AlertTypeID\", a.\"AlertLinkID\") FROM \"Alert\" a "
                    "WHERE a.\"AlertTypeID\" BETWEEN 4 AND 19 AND a.\"JobID\" IS NULL"));
  }
  // The jobs written on the records, each of the lease's debtor at its site.
  QString JobsMade() const {
    return Scalar(S("SELECT concat_ws(',', "
                    "(SELECT count(*) FROM \"Job\" j WHERE j.\"CompanyTenantID\" = 72 AND j.\"SiteID\" = 41), "
                    "(SELECT count(*) FROM \"LeaseReview\" WHERE \"LeaseReviewID\" = 601 AND \"JobID\" IS NOT NULL "
                    "   AND \"FeeID\" IS NOT NULL AND \"JobID\" <> \"FeeID\"), "
                    "(SELECT count(*) FROM \"Lease\" WHERE \"LeaseID\" = 501 AND \"FeeID\" IS NOT NULL), "
                    "(SELECT count(*) FROM \"LeaseOption\" WHERE \"JobID\" IS NOT NULL), "
                    "(SELECT count(*) FROM \"LeaseSecurity\" WHERE \"JobID\" IS NOT NULL), "
                    "(SELECT count(*) FROM \"LeaseTask\" WHERE \"JobID\" IS NOT NULL))"));
  }
  ScriptedMessages messages;
};

// Refreshed, the dialog lists the six events of the active lease with
// their site and tenancy; all ticked, OK makes a job of each, and the run
// after lists none of them again.
TEST_F(LeaseAlertTest, TheDueEventsOfALeaseMakeOneJobEach) {
  TAlertsDlg dialog;
  messages.Expect(TMsgDlgType::mtInformation, S("Alerts executed successfully."));
  dialog.RefreshBtn->click();
  EXPECT_EQ(Listed(), S(kDue));
  TDataSet &leases = *dialog.MemTbls[TAlertsDlg::alLease];
  ASSERT_EQ(leases.RecordCount(), 6);
  EXPECT_EQ(dialog.AlertPageControl->tabText(TAlertsDlg::alLease), S("Lease (6)"));
  leases.First();
  // The first due is the fee of the lease, which started five days ago.
  EXPECT_EQ(leases.FieldByName(u"AlertTypeID").AsInteger(), 17);
  EXPECT_EQ(leases.FieldByName(u"SiteName").AsString(), S("One Shop"));
  EXPECT_EQ(leases.FieldByName(u"TenancyName").AsString(), S("Shop 1"));
  EXPECT_EQ(leases.FieldByName(u"JobDesc").AsString(),
            S("The new-lease fee of lease 501 of Cafe debtor at One Shop, Shop 1 on ") +
                QDate::currentDate().addDays(-5).toString(S("dd/MM/yyyy")) + S("."));
  for (int row = 1; row <= leases.RecordCount(); ++row) {
    leases.SetRecNo(row);
    leases.Edit();
    leases.FieldByName(u"L_Create").SetValue(true);
    leases.Post();
  }
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(JobsMade(), S("6,1,1,1,1,1"));
  EXPECT_EQ(Listed(), S("<null>"));

  TAlertsDlg again;
  messages.Expect(TMsgDlgType::mtInformation, S("Alerts executed successfully."));
  again.RefreshBtn->click();
  EXPECT_EQ(again.MemTbls[TAlertsDlg::alLease]->RecordCount(), 0);
}

// A job call made a second time is refused and makes nothing more; so is
// one for a record that is not there, or whose event has no date.
TEST_F(LeaseAlertTest, AJobIsMadeOnce) {
  struct Call {
    const char *sql;
    const char *state;
  };
  const Call calls[] = {{"SELECT \"Alert_CreateJob_LeaseReview\"(601)", ""},
                        {"SELECT \"Alert_CreateJob_LeaseReview\"(601)", "23505"},
                        {"SELECT \"Alert_CreateJob_ReviewFee\"(601)", ""},
                        {"SELECT \"Alert_CreateJob_LeaseTask\"(999)", "P0002"},
                        {"SELECT \"Alert_CreateJob_NegotiateLease\"(701)", "P0002"}};
  for (const Call &call : calls)
    EXPECT_EQ(FailureState(*MainDM->ADOConnection, QString::fromLatin1(call.sql)), QString::fromLatin1(call.state))
        << call.sql;
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Job\"")), S("2"));
}

// Without the alerts' right, and before login, the run and the job calls
// are refused and nothing is made.
TEST_F(LeaseAlertTest, WithoutTheRightNoJobIsMade) {
  Sql(S("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") VALUES (2, 'Staff') "
        "ON CONFLICT DO NOTHING"));
  Sql(S("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
        "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
        "WHERE a.\"FormName\" = 'TMainFrm' AND a.\"ActionName\" = 'OpenOutstandingSchedulesAction'"));
  // A user of the client group, as a working client logs in.
  auto clerk = std::make_unique<TMainDM>();
  OpenOnKeptSession(*clerk, TestServer::ClientConnectionString(DatabaseName()));
  const qint64 clerkId = AddUser({S("clerk"), S("Clerk#2026"), 2});
  ASSERT_EQ(CheckLogin(*clerk->ADOConnection, S("clerk"), S("Clerk#2026")).value(S("Success")), S("1"));
  clerk->SetUserID(clerkId);
  others.push_back(std::move(clerk));
  TADOConnection &clerkConnection = *others.back()->ADOConnection;
  auto client = ClientNotLoggedIn();
  for (const char *call : {"SELECT \"Alert_GenerateList_All\"()", "SELECT \"Alert_CreateJob_LeaseReview\"(601)",
                           "SELECT \"Alert_CreateJob_LeaseFee\"(501)", "SELECT \"Alert_CreateJob_OptionExpire\"(701)",
                           "SELECT \"Alert_CreateJob_RolloverSecurity\"(801)", "SELECT \"Alert_CreateJob_LeaseTask\"(901)",
                           "SELECT \"Alert_CreateJob_ReviewFee\"(601)", "SELECT \"Lease_Alert_MakeJob\"(4, 601)",
                           "SELECT \"Lease_Alert_Generate\"(current_date, 30, 60)", "SELECT * FROM \"Alert_Lease\"()"}) {
    const QString sql = QString::fromLatin1(call);
    if (!sql.contains(S("Alert_Lease\"()")))
      EXPECT_FALSE(FailureState(clerkConnection, sql).isEmpty()) << "clerk: " << call;
    EXPECT_FALSE(FailureState(*client, sql).isEmpty()) << "not logged in: " << call;
  }
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Job\"")), S("0"));
  EXPECT_EQ(Listed(), S("<null>"));
}

// Option 711 of the active lease 501 and option 712 of the inactive lease
// 502, neither with a date nor exercised; neither lease needs insurance.
const char *const kMoreLeaseAlertData = R"SQL(
INSERT INTO "LeaseOption" ("LeaseOptionID", "LeaseID", "OptionNumber", "OptionDate", "ExpiryDate") VALUES
  (711, 501, 2, NULL, NULL), (712, 502, 1, NULL, NULL);
)SQL";

// A kind of lease alert: what puts its date on both leases' records (%1,
// the date), the record of the active lease it names, its description in
// the list, the call that makes its job and what shows the job made.
struct AlertKindCase {
  const char *label;
  int type;
  const char *dated;
  qint64 link;
  const char *kind;
  const char *call;
  const char *made;
};

class LeaseAlertKindTest : public LeaseAlertTest, public ::testing::WithParamInterface<AlertKindCase> {
protected:
  void SetUp() override {
    LeaseAlertTest::SetUp();
    Sql(QString::fromUtf8(kMoreLeaseAlertData));
  }
  // The alerts of a kind the server lists now, "type:link".
  QString ListedOf(int type) const {
    return Scalar(S("SELECT string_agg(concat(a.\"AlertTypeID\", ':', a.\"AlertLinkID\"), ',' "
                    "ORDER BY a.\"AlertLinkID\") FROM \"Alert\" a "
                    "WHERE a.\"AlertTypeID\" = $1 AND a.\"JobID\" IS NULL"),
                  {Int(type)});
  }
  void Generate() const { ASSERT_EQ(FailureState(*MainDM->ADOConnection, S("SELECT \"Alert_GenerateList_All\"()")), QString()); }
};

// Not due (its date half a year away), a kind is not listed; due, it is
// listed once for the active lease alone, however often the run goes;
// ticked in the dialog it makes one job, shown on its record, a second
// call is refused, and the next run lists it no more.
TEST_P(LeaseAlertKindTest, ADueEventIsListedOnceAndMakesOneJob) {
  const AlertKindCase &c = GetParam();
  const QString dated = QString::fromLatin1(c.dated);
  Sql(dated.arg(S("current_date + 200")));
  Generate();
  EXPECT_EQ(ListedOf(c.type), S("<null>"));

  Sql(dated.arg(S("current_date + 5")));
  Generate();
  Generate();
  const QString listed = QString::number(c.type) + QLatin1Char(':') + QString::number(c.link);
  EXPECT_EQ(ListedOf(c.type), listed);

  TAlertsDlg dialog;
  messages.Expect(TMsgDlgType::mtInformation, S("Alerts executed successfully."));
  dialog.RefreshBtn->click();
  TDataSet &leases = *dialog.MemTbls[TAlertsDlg::alLease];
  bool found = false;
  for (int row = 1; row <= leases.RecordCount(); ++row) {
    leases.SetRecNo(row);
    if (leases.FieldByName(u"AlertTypeID").AsInteger() != c.type)
      continue;
    ASSERT_FALSE(found) << "listed twice";
    found = true;
    EXPECT_EQ(leases.FieldByName(u"AlertLinkID").AsLargeInt(), c.link);
    EXPECT_EQ(leases.FieldByName(u"AlertTypeDesc").AsString(), QString::fromLatin1(c.kind));
    EXPECT_TRUE(leases.FieldByName(u"JobDesc").AsString().contains(S(" of lease 501 of Cafe debtor at One Shop")))
        << leases.FieldByName(u"JobDesc").AsString().toStdString();
    leases.Edit();
    leases.FieldByName(u"L_Create").SetValue(true);
    leases.Post();
  }
  ASSERT_TRUE(found);
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(Scalar(QString::fromLatin1(c.made)), S("1"));
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Job\" j WHERE j.\"CompanyTenantID\" = 72 AND j.\"SiteID\" = 41")),
            S("1"));
  EXPECT_EQ(FailureState(*MainDM->ADOConnection, QString::fromLatin1(c.call), {Int(c.link)}), S("23505"));
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Job\"")), S("1"));
  Generate();
  EXPECT_EQ(ListedOf(c.type), S("<null>"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LeaseAlertKindTest,
    ::testing::Values(
        AlertKindCase{"ExerciseOption", 6,
                      "UPDATE \"LeaseOption\" SET \"EarliestExerciseDate\" = %1 WHERE \"LeaseOptionID\" IN (711, 712)", 711,
                      "Exercise Option", "SELECT \"Alert_CreateJob_ExerciseOption\"($1)",
                      "SELECT count(*) FROM \"LeaseOptionJob\" WHERE \"LeaseOptionID\" = 711 AND \"Listed\""},
        AlertKindCase{"ReminderToExerciseOption", 7,
                      "UPDATE \"LeaseOption\" SET \"LatestExerciseDate\" = %1 WHERE \"LeaseOptionID\" IN (711, 712)", 711,
                      "Reminder To Exercise Option", "SELECT \"Alert_CreateJob_ReminderToExerciseOption\"($1)",
                      "SELECT count(*) FROM \"LeaseOptionJob\" WHERE \"LeaseOptionID\" = 711 AND \"Listed\""},
        AlertKindCase{"NegotiateLease", 11,
                      "UPDATE \"LeaseOption\" SET \"RequiredDate\" = %1 WHERE \"LeaseOptionID\" IN (711, 712)", 711,
                      "Negotiate Lease", "SELECT \"Alert_CreateJob_NegotiateLease\"($1)",
                      "SELECT count(*) FROM \"LeaseOptionJob\" WHERE \"LeaseOptionID\" = 711 AND \"Listed\""},
        AlertKindCase{"RequestCertificate", 9,
                      "UPDATE \"Lease\" SET \"InsuranceRequired\" = true, \"StartDate\" = %1 WHERE \"LeaseID\" IN (501, 502)",
                      501, "Request Certificate", "SELECT \"Alert_CreateJob_RequestCertificate\"($1)",
                      "SELECT count(*) FROM \"Alert\" WHERE \"AlertTypeID\" = 9 AND \"AlertLinkID\" = 501 "
                      "AND \"JobID\" IS NOT NULL"},
        AlertKindCase{"AttachCertificate", 10,
                      "UPDATE \"Lease\" SET \"InsuranceRequired\" = true, \"InsuranceCertViewDate\" = %1 "
                      "WHERE \"LeaseID\" IN (501, 502)",
                      501, "Attach Certificate", "SELECT \"Alert_CreateJob_AttachCertificate\"($1)",
                      "SELECT count(*) FROM \"Alert\" WHERE \"AlertTypeID\" = 10 AND \"AlertLinkID\" = 501 "
                      "AND \"JobID\" IS NOT NULL"},
        AlertKindCase{"RenewalFee", 19,
                      "UPDATE \"LeaseOption\" SET \"Exercised\" = true, \"OptionDate\" = %1, \"ExpiryDate\" = %1 + 700 "
                      "WHERE \"LeaseOptionID\" IN (711, 712)",
                      711, "Renewal Fee", "SELECT \"Alert_CreateJob_RenewalFee\"($1)",
                      "SELECT count(*) FROM \"LeaseOption\" WHERE \"LeaseOptionID\" = 711 AND \"FeeID\" IS NOT NULL"}),
    [](const auto &info) { return std::string(info.param.label); });

// Two users making the job of one alert at once: the second waits for the
// first, and once the first has committed it is refused and makes nothing.
TEST_P(LeaseAlertKindTest, TwoSessionsMakeOneJob) {
  const AlertKindCase &c = GetParam();
  Sql(QString::fromLatin1(c.dated).arg(S("current_date + 5")));
  Generate();
  AddUser({S("second"), S("Secret-2"), 1});
  auto second = ClientNotLoggedIn();
  ASSERT_EQ(CheckLogin(*second, S("second"), S("Secret-2")).value(S("Success")), S("1"));

  TADOConnection &first = *MainDM->ADOConnection;
  first.BeginTrans();
  first.Exec(QString::fromLatin1(c.call), {Int(c.link)});
  const QByteArray call = QString::fromLatin1(c.call).replace(S("$1"), QString::number(c.link)).toUtf8();
  ASSERT_EQ(PQsendQuery(second->Handle(), call.constData()), 1);
  // Until it waits for the first's lock or has finished (the cap only
  // keeps a fault from holding the test).
  const QString secondPid = QString::number(PQbackendPID(second->Handle()));
  (void)QTest::qWaitFor(
      [&] {
        PQconsumeInput(second->Handle());
        return !PQisBusy(second->Handle()) ||
               Scalar(S("SELECT count(*) FROM pg_locks WHERE pid = %1 AND NOT granted").arg(secondPid)) != S("0");
      },
      60000);
  PQconsumeInput(second->Handle());
  EXPECT_EQ(PQisBusy(second->Handle()), 1);
  first.CommitTrans();

  PGresult *result = PQgetResult(second->Handle());
  EXPECT_EQ(PQresultStatus(result), PGRES_FATAL_ERROR);
  EXPECT_EQ(QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)), QByteArray("23505"));
  PQclear(result);
  while ((result = PQgetResult(second->Handle())))
    PQclear(result);
  EXPECT_EQ(Scalar(QString::fromLatin1(c.made)), S("1"));
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Job\"")), S("1"));
}

// The new kinds' job calls, without the alerts' right and before login.
TEST_P(LeaseAlertKindTest, WithoutTheRightTheKindMakesNoJob) {
  const AlertKindCase &c = GetParam();
  Sql(QString::fromLatin1(c.dated).arg(S("current_date + 5")));
  auto clerk = OrdinaryClient(S("alert_clerk"), S("Clerk#2026"), {S("TMainFrm")});
  auto stranger = ClientNotLoggedIn();
  EXPECT_EQ(FailureState(*clerk, QString::fromLatin1(c.call), {Int(c.link)}), S("42501"));
  EXPECT_FALSE(FailureState(*stranger, QString::fromLatin1(c.call), {Int(c.link)}).isEmpty());
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Job\"")), S("0"));
}

} // namespace
