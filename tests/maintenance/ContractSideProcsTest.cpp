// What a contract's side tabs read on the server, the lists of other forms
// that name contracts, the contract alert, and what a user who may not open
// contracts and a session before login are refused.

#include "ContractSideFixture.h"

#include "Connection.h"
#include "PgResult.h"

#include <gtest/gtest.h>

namespace {

// Queries the server through a client session and compares the rows, folded into one comma-joined
// text, with the expected text. Most reads come from a table of cases, each run in its own
// session. The tests that change data do it with Sql, then act through a Client session and look
// at the outcome with Rows or Scalar. Refusals are recognised by their SQLSTATE through
// FailureState, and two tests share one list of calls for that. Ids such as 901 and 301 are not
// inserted here, so the expected values depend on the data the fixture provides.
class ContractSideProcsTest : public ContractSideFixture {
protected:
  // The rows of a statement, one text each, joined by commas.
  static QString Rows(TADOConnection &c, const QString &sql) {
    // Only column 0 is read, so a query that wants several columns has to fold them into one text
    // itself.
    const PgResult r = c.Exec(sql);
    // Rows keep the order the server returns them in. The calls have no ORDER BY of their own, so
    // an expected "SI-1,SI-2" also checks the order the function gives.
    QStringList rows;
    for (int row = 0; row < r.Rows(); ++row)
      rows << QString::fromUtf8(r.Value(row, 0));
    // No rows give an empty string, and so does one row with an empty text. An empty expectation
    // therefore means "nothing listed" only where the column cannot itself be empty.
    return rows.join(QLatin1Char(','));
  }
};

// One statement and the text Rows must make of it. Several rows are joined by commas and several
// columns by the separator the statement chooses.
struct ContractSideReadCase {
  // Becomes the test's name, so it must be unique in the table and hold only characters GoogleTest
  // accepts there, which rules out spaces and hyphens.
  const char *label;
  const char *sql; // one text column
  const char *rows;
};

// The parameter is added in a class of its own so that the plain TEST_F tests can go on using
// ContractSideProcsTest without one.
class ContractSideReads : public ContractSideProcsTest, public ::testing::WithParamInterface<ContractSideReadCase> {};

TEST_P(ContractSideReads, ReadTheContractsRows) {
  const ContractSideReadCase &c = GetParam();
  auto clerk = Client();
  EXPECT_EQ(Rows(*clerk, QString::fromUtf8(c.sql)), QString::fromUtf8(c.rows)) << c.sql;
}

// Contract 901 is the sales contract and 902 the purchase contract, and several functions are
// asked about both to show that one kind does not leak into the other's list. Amounts are compared
// as text, so their four decimals count. concat_ws leaves out a NULL together with its separator,
// so a missing value shortens the row and fails the comparison. The invoice functions take a
// contract year: for 901, 1 gives SI-1, 2 gives SI-2 and NULL gives both.
const ContractSideReadCase kContractSideReads[] = {
    // The side tabs.
    {"SubContractors", R"(SELECT "SubContractorID"::text FROM "Contract_SubContractor_ByContractID"(902))", "13"},
    {"Sites", R"(SELECT "SiteID"::text FROM "Contract_Site_ByContractID"(902))", "41"},
    {"NoSitesOfASalesContract", R"(SELECT "SiteID"::text FROM "Contract_Site_ByContractID"(901))", ""},
    {"JobsUnderASalesContract", R"(SELECT "JobID"::text FROM "Contract_JobHistory_ByContractID"(901))", "601"},
    {"JobsUnderAPurchaseContract", R"(SELECT "JobID"::text FROM "Contract_JobHistory_ByContractID"(902))", "602"},
    {"JobCostsChargesAndColours",
     R"(SELECT concat_ws('|', "JobCost", "JobCostPaid", "JobCharge", "JobChargePaid", "JobStatusDescription",
                         "BackgroundColor", "FontColor") FROM "Contract_JobHistory_ByContractID"(902))",
     "150.0000|100.0000|220.0000|0.0000|New|255|65280"},
    {"ChargePaidByTheSaleInvoice",
     R"(SELECT "JobChargePaid"::text FROM "Contract_JobHistory_ByContractID"(901))", "50.0000"},
    {"AssetsOfTheSchedules",
     R"(SELECT concat_ws('|', "ScheduleID", "AssetNo", "SiteName", "ClientName", "AssetTypeDesc",
                         "AssetServiceProvider", "ScheduleServiceProvider")
        FROM "ContractDate_ListAsset_ByContractDateID"(901))",
     "301|A-81|Civic Centre|City Council|Chiller|Liftco|Coolair"},
    {"NoAssetsOfContractMinusOne", R"(SELECT "AssetNo" FROM "ContractDate_ListAsset_ByContractDateID"(-1))", ""},
    {"SalesInvoicesOfTheFirstYear",
     R"(SELECT "InvoiceNo" || ':' || coalesce("Note", '') || ':' || "SaleInvoiceStatusDesc"
        FROM "Contract_GetSalesInvoice_ByLeaseID"(901, 1))",
     "SI-1:First:New"},
    {"SalesInvoicesOfTheSecondYear", R"(SELECT "InvoiceNo" FROM "Contract_GetSalesInvoice_ByLeaseID"(901, 2))", "SI-2"},
    {"SalesInvoicesOfEveryYear", R"(SELECT "InvoiceNo" FROM "Contract_GetSalesInvoice_ByLeaseID"(901, NULL))",
     "SI-1,SI-2"},
    {"NoSalesInvoicesOfAPurchaseContract",
     R"(SELECT "InvoiceNo" FROM "Contract_GetSalesInvoice_ByLeaseID"(902, NULL))", ""},
    {"SalesInvoiceItems",
     R"(SELECT concat_ws('|', "Description", "TotalExcGST", "GSTAmount", "TotalIncGST")
        FROM "Lease_GetSalesInvoiceItem_BySaleInvoiceID"(801))",
     "July|100.0000|10.0000|110.0000,August|50.0000|5.0000|55.0000"},
    {"PurchaseInvoicesOfTheFirstYear",
     R"(SELECT "InvoiceNo" || ':' || "Amount" || ':' || "AmountPaid"
        FROM "Contract_GetPurchaseInvoice_ByContractID"(902, 1))",
     "PI-1:110.0000:110.0000"},
    {"PurchaseInvoicesOfTheSecondYear",
     R"(SELECT "InvoiceNo" FROM "Contract_GetPurchaseInvoice_ByContractID"(902, 2))", "PI-2"},
    {"PurchaseInvoicesOfEveryYear",
     R"(SELECT "InvoiceNo" FROM "Contract_GetPurchaseInvoice_ByContractID"(902, NULL))", "PI-1,PI-2"},
    {"PurchaseInvoiceItems",
     R"(SELECT concat_ws('|', "Description", "NetCost", "CostGST", "GrossCost")
        FROM "Contract_ListPurchaseInvoiceItem_ByPurchaseInvoiceID"(702))",
     "Filters|50.0000|5.0000|55.0000"},
    // Other forms' lists of contracts.
    {"ScheduleSalesContract", R"(SELECT "ContractID"::text FROM "Schedule_SaleContract_ByScheduleID"(301))", "901"},
    {"SchedulePurchaseContract", R"(SELECT "ContractID"::text FROM "Schedule_PurchaseContract_ByScheduleID"(301))",
     "902"},
    {"ScheduleOnNoContract", R"(SELECT "ContractID"::text FROM "Schedule_SaleContract_ByScheduleID"(302))", ""},
    {"ScheduleUsedOnAContract", R"(SELECT "IsUsed"::text FROM "Schedule_CheckUsedOnContract_ByScheduleID"(301))",
     "true"},
    {"ScheduleUsedOnNoContract", R"(SELECT "IsUsed"::text FROM "Schedule_CheckUsedOnContract_ByScheduleID"(303))",
     "false"},
    {"AssetsLatestContract",
     R"(SELECT "ContractID" || ':' || "Contract" || ':' || "Schedule" FROM "Asset_ListContractSchedule_ByAssetID"(81))",
     "901:Civic sales:Civic plant"},
    {"TenantsContracts", R"(SELECT "ContractID"::text FROM "CompanyTenant_History_Contract"(21))", "901"},
    {"JobContractsOfAClientAnywhere",
     R"(SELECT "ContractID"::text FROM "Job_ListContract_ByCompanyIDSiteID"(11, 42, NULL))", "901"},
    {"NoJobContractsOfTheSupplierAsClient",
     R"(SELECT "ContractID"::text FROM "Job_ListContract_ByCompanyIDSiteID"(12, 41, NULL))", ""},
    {"JobPurchaseContractsOfItsSite",
     R"(SELECT "ContractID"::text FROM "Job_ListPurchaseContract_ByCompanyIDSiteID"(12, 41))", "902"},
    {"NoJobPurchaseContractsOfAnotherSite",
     R"(SELECT "ContractID"::text FROM "Job_ListPurchaseContract_ByCompanyIDSiteID"(12, 42))", ""},
};

INSTANTIATE_TEST_SUITE_P(Lists, ContractSideReads, ::testing::ValuesIn(kContractSideReads),
                         [](const auto &info) { return std::string(info.param.label); });

// A schedule made inactive makes its lines on contracts inactive; an active
// one leaves them alone, and a user who may not save schedules is refused.
TEST_F(ContractSideProcsTest, AnInactiveSchedulesContractLinesBecomeInactive) {
  // Reads the contract lines without a WHERE, so a change to any line in the table would show. A
  // boolean joined to text comes out as "true" or "false".
  const QString lines = QStringLiteral(
      "SELECT string_agg(\"ContractScheduleID\" || ':' || \"InActive\", ',' ORDER BY 1) FROM \"ContractSchedule\"");
  auto clerk = Client();
  // Schedule 301 is still active here, so the call must succeed and change nothing.
  clerk->Exec(QStringLiteral("SELECT \"Schedule_UpdateContractInactive_ByScheduleID\"(301)"));
  EXPECT_EQ(Scalar(lines), QStringLiteral("911:false,912:false,913:false"));

  // The schedule is made inactive before the refused call. From here on a permitted call would
  // change the lines, so unchanged lines prove that the refusal stopped it.
  Sql(QStringLiteral("UPDATE \"Schedule\" SET \"InActive\" = true WHERE \"ScheduleID\" = 301"));
  auto denied = Client({QStringLiteral("TScheduleDetailsFrm")});
  // 42501 is PostgreSQL's insufficient_privilege, which tells a refusal apart from a statement
  // that failed for another reason.
  EXPECT_EQ(FailureState(*denied, QStringLiteral("SELECT \"Schedule_UpdateContractInactive_ByScheduleID\"(301)")),
            QStringLiteral("42501"));
  EXPECT_EQ(Scalar(lines), QStringLiteral("911:false,912:false,913:false"));

  auto planner = Client();
  // The same call on the same data now goes through. Only the user differs from the refused
  // attempt, so the refusal came from the user's rights and not from the state of the schedule.
  planner->Exec(QStringLiteral("SELECT \"Schedule_UpdateContractInactive_ByScheduleID\"(301)"));
  EXPECT_EQ(Scalar(lines), QStringLiteral("911:true,912:true,913:true"));
}

struct ContractAlertCase {
  const char *label;
  // Days from the server's current date to the contract's finish. A negative number is a finish in
  // the past.
  int finishInDays;
  // Put into the statement as it stands, without quotes, so "NULL" becomes an SQL NULL and "30" a
  // number.
  const char *expiryWarning; // SQL value
  // The one alert expected, as id, company and contract type, or an empty text for none.
  const char *listed;
};

class ContractAlerts : public ContractSideProcsTest, public ::testing::WithParamInterface<ContractAlertCase> {};

TEST_P(ContractAlerts, NameAContractWithinItsWarningDaysOfItsFinish) {
  const ContractAlertCase &c = GetParam();
  // The finish is counted from the server's current_date, so the cases hold on whatever day they
  // run. For -5 the expression reads "current_date + -5", which is valid SQL.
  Sql(QStringLiteral("UPDATE \"Contract\" SET \"FinishDate\" = current_date + %1, \"ExpiryWarning\" = %2 "
                     "WHERE \"ContractID\" = 901")
          .arg(c.finishInDays)
          .arg(QString::fromLatin1(c.expiryWarning)));
  auto clerk = Client();
  // The alerts are generated after the UPDATE and before the list is read, in the same session, so
  // the list reflects the new finish and warning days.
  clerk->Exec(QStringLiteral("SELECT \"Alert_GenerateList_All\"()"));
  EXPECT_EQ(Rows(*clerk, QStringLiteral("SELECT \"ContractID\" || ':' || \"CompanyName\" || ':' || \"ContractType\" "
                                        "FROM \"Alert_Contract\"()")),
            QString::fromLatin1(c.listed));
}

// The warning includes its last day: with 30 warning days a finish 30 days ahead is listed and one
// 31 days ahead is not. Without warning days there is no alert even one day before the finish, and
// a contract that finished five days ago is still listed.
INSTANTIATE_TEST_SUITE_P(Warnings, ContractAlerts,
                         ::testing::Values(ContractAlertCase{"WithinTheWarning", 10, "30", "901:City Council:Sales"},
                                           ContractAlertCase{"OnTheLastWarningDay", 30, "30", "901:City Council:Sales"},
                                           ContractAlertCase{"BeforeTheWarning", 31, "30", ""},
                                           ContractAlertCase{"WithoutWarningDays", 1, "NULL", ""},
                                           ContractAlertCase{"FinishedLately", -5, "30", "901:City Council:Sales"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ContractSideProcsTest, TheAlertsJobIsRaisedUnderTheContractOnce) {
  // The site is set as well, so that the check of the new job below can tell that it was copied
  // from the contract.
  Sql(QStringLiteral("UPDATE \"Contract\" SET \"FinishDate\" = current_date + 10, \"ExpiryWarning\" = 30, "
                     "\"SiteID\" = 41 WHERE \"ContractID\" = 901"));
  auto clerk = Client();
  clerk->Exec(QStringLiteral("SELECT \"Alert_GenerateList_All\"()"));
  // Selecting from this function creates the job, so it is called once here and its id kept for
  // the checks that follow.
  const QString job = Rows(*clerk, QStringLiteral("SELECT \"JobID\"::text FROM \"Alert_CreateJob_Contract\"(901)"));
  // Stops the test here, because the id goes into the next statement and an empty one would make
  // that a syntax error.
  ASSERT_FALSE(job.isEmpty());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws('|', \"ContractID\", \"SiteID\", \"ClientCompanyID\") FROM \"Job\" "
                                  "WHERE \"JobID\" = %1")
                       .arg(job)),
            QStringLiteral("901|41|11"));
  // The contract must point back at the job just as the job points at the contract.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"JobID\"::text FROM \"Contract\" WHERE \"ContractID\" = 901")), job);
  // With its job raised, the contract leaves the alert list without the alerts being generated
  // again.
  EXPECT_EQ(Rows(*clerk, QStringLiteral("SELECT \"ContractID\"::text FROM \"Alert_Contract\"()")), QString());
  // 23505 is PostgreSQL's unique_violation: a second job for the same contract is refused as a
  // duplicate.
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT * FROM \"Alert_CreateJob_Contract\"(901)")),
            QStringLiteral("23505"));
}

// --- attacks -------------------------------------------------------------------------------

const char *const kContractSideCalls[] = {
    R"(SELECT * FROM "Contract_SubContractor_ByContractID"(902))",
    R"(SELECT * FROM "Contract_Site_ByContractID"(902))",
    R"(SELECT * FROM "Contract_JobHistory_ByContractID"(902))",
    R"(SELECT * FROM "ContractDate_ListAsset_ByContractDateID"(901))",
    R"(SELECT * FROM "Contract_GetSalesInvoice_ByLeaseID"(901, NULL))",
    R"(SELECT * FROM "Lease_GetSalesInvoiceItem_BySaleInvoiceID"(801))",
    R"(SELECT * FROM "Contract_GetPurchaseInvoice_ByContractID"(902, NULL))",
    R"(SELECT * FROM "Contract_ListPurchaseInvoiceItem_ByPurchaseInvoiceID"(702))",
};

TEST_F(ContractSideProcsTest, AUserWhoMayNotOpenContractsIsRefusedTheSideTabs) {
  auto denied = Client({QStringLiteral("TMainFrm")});
  // One session makes all the calls, and each must fail with its own 42501. A transaction left
  // aborted by an earlier call would answer 25P02 instead.
  for (const char *call : kContractSideCalls)
    EXPECT_EQ(FailureState(*denied, QString::fromUtf8(call)), QStringLiteral("42501")) << call;
}

TEST_F(ContractSideProcsTest, ASessionThatHasNotLoggedInIsRefusedEveryContractList) {
  auto stranger = ClientNotLoggedIn();
  QStringList calls;
  for (const char *call : kContractSideCalls)
    calls << QString::fromUtf8(call);
  // The lists other forms read and the two alert functions join the shared side tab calls, so a
  // check added for the tabs alone does not cover them.
  calls << QStringLiteral("SELECT * FROM \"Schedule_SaleContract_ByScheduleID\"(301)")
        << QStringLiteral("SELECT * FROM \"Schedule_PurchaseContract_ByScheduleID\"(301)")
        << QStringLiteral("SELECT * FROM \"Asset_ListContractSchedule_ByAssetID\"(81)")
        << QStringLiteral("SELECT * FROM \"CompanyTenant_History_Contract\"(21)")
        << QStringLiteral("SELECT * FROM \"Job_ListContract_ByCompanyIDSiteID\"(11, 41, NULL)")
        << QStringLiteral("SELECT * FROM \"Job_ListPurchaseContract_ByCompanyIDSiteID\"(12, 41)")
        << QStringLiteral("SELECT * FROM \"Alert_Contract\"()")
        << QStringLiteral("SELECT * FROM \"Alert_CreateJob_Contract\"(901)");
  for (const QString &call : calls)
    EXPECT_EQ(FailureState(*stranger, call), QStringLiteral("42501")) << call.toStdString();
  // Alert_CreateJob_Contract is among the refused calls and would add a job, so the count must
  // still be the three there were before.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")), QStringLiteral("3"));
}

} // namespace
