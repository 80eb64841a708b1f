// The lease alerts on a real server: the generating run lists what of the
// leases falls due (a review, its fee, the new-lease fee, an option's and a
// security's expiry, a task), the alerts dialog shows them with their
// site and tenancy, and ticked they make one job each, written on their
// record so that they are not listed again; a job made twice is refused,
// and the job calls are refused to a user without the alerts' right and
// to a session that has not logged in.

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
#include <gtest/gtest.h>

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

// A job call made a second time is refused and makes nothing more; a kind
// that makes no job is refused too.
TEST_F(LeaseAlertTest, AJobIsMadeOnce) {
  struct Call {
    const char *sql;
    const char *state;
  };
  const Call calls[] = {{"SELECT \"Alert_CreateJob_LeaseReview\"(601)", ""},
                        {"SELECT \"Alert_CreateJob_LeaseReview\"(601)", "23505"},
                        {"SELECT \"Alert_CreateJob_ReviewFee\"(601)", ""},
                        {"SELECT \"Alert_CreateJob_LeaseTask\"(999)", "P0002"},
                        {"SELECT \"Alert_CreateJob_NegotiateLease\"(701)", "0A000"}};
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

} // namespace
