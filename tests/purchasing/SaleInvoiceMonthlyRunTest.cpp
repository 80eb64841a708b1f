// The monthly run of sale invoices: the date its dialog proposes from the
// options, and the server's run over the job charges and contract months
// due by the end of a month, which bills each once whoever runs it again,
// also at the same time, and is refused to a user denied it and to a
// session that has not logged in.

#include "AccountsFixture.h"

#include "Exceptions.h"
#include "SaleInvoiceLine.h"

#include <gtest/gtest.h>

#include <thread>

namespace sale_invoice_monthly_run_test {

// --- the proposed date -----------------------------------------------------

struct MonthlyRunDateCase {
  const char *label;
  const char *month;
  const char *day;
  const char *date;
};

// Today is 15 March 2024 in every case.
const MonthlyRunDateCase kMonthlyRunDateCases[] = {
    {"Today", "0", "", "2024-03-15"},
    {"AnEmptySettingIsToday", "", "", "2024-03-15"},
    {"ADayOfThisMonth", "1", "20", "2024-03-20"},
    {"ADayPastTheMonthsEndIsItsLastDay", "1", "31", "2024-03-31"},
    {"ADayNotSetIsToday", "1", "", "2024-03-15"},
    {"FirstOfThisMonth", "2", "", "2024-03-01"},
    {"FirstOfLastMonth", "3", "", "2024-02-01"},
    {"LastOfThisMonth", "4", "", "2024-03-31"},
    {"LastOfLastMonthInALeapYear", "5", "", "2024-02-29"},
    {"AnyOtherNumberIsToday", "9", "", "2024-03-15"},
};

class MonthlyRunDateTest : public ::testing::TestWithParam<MonthlyRunDateCase> {};

TEST_P(MonthlyRunDateTest, ProposesTheDateOfTheSetting) {
  const MonthlyRunDateCase &c = GetParam();
  EXPECT_EQ(SaleInvoiceMonthlyRunDate(QString::fromLatin1(c.month), QString::fromLatin1(c.day), QDate(2024, 3, 15)),
            QDate::fromString(QString::fromLatin1(c.date), Qt::ISODate));
}

INSTANTIATE_TEST_SUITE_P(Settings, MonthlyRunDateTest, ::testing::ValuesIn(kMonthlyRunDateCases),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the run on the server -------------------------------------------------

const QString kPassword = QStringLiteral("Monthly#2026");
const QString kRun = QStringLiteral(
    "SELECT \"SaleInvoice_CreateMonthlyItems_ByYearMonth\"($1::timestamp, $2::integer, $3::integer)");

// Two customers: Harbour Works (70, billed for job 12 at site 5) and Quay
// Traders (80, job 14 at site 6). Job 12 has labour in February and in
// April; job 14 a cost in March, one charging nothing, one of a deleted
// job, and a stock line in March. Harbour Works has a sales contract from
// August 2023 on schedule 31 at site 5 (contract schedule 51) of 10.00 in
// July, 20.00 in February, 30.00 in March and 40.00 in April, taxed at its
// customer's 10%; a purchase contract's schedule (52) and an inactive
// sales contract's (53) bill nothing.
class MonthlyRunTest : public AccountsTest {
protected:
  void SetUp() override {
    AccountsTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (1, 'New'),
  (2, 'Approved'), (8, 'Deleted') ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (7, 'Harbour Works'), (8, 'Quay Traders');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES
  (70, 7, 'Harbour Works'), (80, 8, 'Quay Traders');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (5, 'Wharf'), (6, 'Depot');
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "SiteID", "JobDeletedDate") VALUES
  (12, 1, 'Caller', 7, 5, NULL), (14, 1, 'Caller', 8, 6, NULL), (16, 1, 'Caller', 8, 6, '2024-01-01');
INSERT INTO "JobLabour" ("JobLabourID", "JobID", "LabourDate", "LabourHours", "ChargeExTax", "ChargeTax",
                         "ChargeIncTax", "TaxCodeID") VALUES
  (411, 12, '2024-02-10 09:00', 2, 100, 10, 110, 1), (412, 12, '2024-04-02 09:00', 1, 50, 5, 55, 1),
  (413, 16, '2024-03-02 09:00', 1, 50, 5, 55, 1);
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "CostDate", "Qty", "NetCharge", "ChargeGST",
                                 "ChargeTotal", "ChargeTaxCodeID") VALUES
  (401, 14, '2024-03-05', 1, 50, 5, 55, 1), (402, 14, '2024-03-06', 1, 0, 0, 0, 1);
INSERT INTO "Inventory" ("InventoryID", "InventoryDesc") VALUES (61, 'Filter');
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "JobID", "DateCreated",
                                      "ChargeExTax", "ChargeTax", "ChargeIncTax", "ChargeTaxCodeID") VALUES
  (431, 61, 14, '2024-03-08 10:00', 20, 2, 22, 1), (432, 61, 14, '2024-03-09 10:00', 0, 0, 0, 1);
UPDATE "CompanyTenant" SET "TaxCodeID" = 1 WHERE "CompanyTenantID" = 70;
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate") VALUES
  (24, 'FY 2024', '2023-07-01', '2024-06-30');
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID") VALUES (31, 'Chillers', 5);
INSERT INTO "Contract" ("ContractID", "ContractDescription", "SalesContract", "StartDate", "FinishDate",
                        "ClientCompanyID", "InActive") VALUES
  (21, 'Plant care', true, '2023-08-01', '2025-06-30', 7, false),
  (22, 'Bought care', false, '2023-07-01', '2025-06-30', 7, false),
  (23, 'Old care', true, '2023-07-01', '2025-06-30', 7, true);
INSERT INTO "ContractSchedule" ("ContractScheduleID", "ContractID", "ScheduleID", "FinancialYearID", "M1", "M8",
                                "M9", "M10") VALUES
  (51, 21, 31, 24, 10, 20, 30, 40), (52, 22, 31, 24, 10, 20, 30, 40), (53, 23, 31, 24, 10, 20, 30, 40);
)SQL"));
    SetOption(QStringLiteral("InvoiceNumberPrefix"), QStringLiteral("INV"));
    SetOption(QStringLiteral("InvoiceNumberLength"), QStringLiteral("6"));
  }

  // A client connection of an ordinary user logged in; with denied, the
  // user's level is refused the monthly run (and nothing else).
  std::unique_ptr<TADOConnection> Clerk(bool denied) {
    auto c = OrdinaryClient(QStringLiteral("monthly_clerk"), kPassword);
    if (denied)
      Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                         "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                         "WHERE a.\"FormName\" = 'TSaleInvoiceFrm' AND a.\"ActionName\" = 'CreateInvoiceAction'"));
    return c;
  }

  // Every invoice as customer:date:total:its lines' charges (a labour or
  // cost line's key, S and a stock line's, C and a contract schedule's with
  // its month, and the line's total), and whether each is a new invoice
  // numbered from its key and made by the user.
  QString Invoices() const {
    return Scalar(QStringLiteral(
        "SELECT coalesce(string_agg(concat_ws(':', i.\"CompanyTenantID\", i.\"InvoiceDate\", i.\"TotalIncGST\", "
        "(SELECT string_agg(k, '+' ORDER BY k) FROM (SELECT coalesce(l.\"JobLabourID\"::text, "
        "l.\"JobAdditionalCostID\"::text, 'S' || l.\"StorePositionInventoryID\", "
        "'C' || l.\"ContractScheduleID\" || '.' || l.\"ContractMonth\") || '=' || l.\"TotalIncGST\" AS k "
        "FROM \"SaleInvoiceItem\" l WHERE l.\"SaleInvoiceID\" = i.\"SaleInvoiceID\") k), "
        "i.\"InvoiceNo\" = 'INV' || lpad(i.\"SaleInvoiceID\"::text, 6, '0') AND i.\"SaleInvoiceStatusID\" = 1 "
        "AND i.\"SaleInvoiceTypeID\" = 1 AND i.\"CreatedBy\" IS NOT DISTINCT FROM "
        "(SELECT u.\"CompanyContactID\" FROM \"sa_User\" u WHERE u.\"UserName\" = 'monthly_clerk')), ',' "
        "ORDER BY i.\"CompanyTenantID\"), '') FROM \"SaleInvoice\" i"));
  }
  QString Lines() const { return Scalar(QStringLiteral("SELECT count(*) FROM \"SaleInvoiceItem\"")); }
};

struct MonthlyRunCase {
  const char *label;
  const char *date;
  int customer; // 0: every customer
  int site;     // 0: every site
  const char *invoices;
};

// July comes before the contract's start; January is a month of nothing.
const MonthlyRunCase kMonthlyRunCases[] = {
    {"EveryCustomerDueByMarch", "2024-03-15", 0, 0,
     "70:2024-03-15:165.0000:411=110.0000+C51.8=22.0000+C51.9=33.0000:t,"
     "80:2024-03-15:77.0000:401=55.0000+S431=22.0000:t"},
    {"AprilTakesTheLaterLabourAndMonthToo", "2024-04-30", 0, 0,
     "70:2024-04-30:264.0000:411=110.0000+412=55.0000+C51.10=44.0000+C51.8=22.0000+C51.9=33.0000:t,"
     "80:2024-04-30:77.0000:401=55.0000+S431=22.0000:t"},
    {"OneCustomer", "2024-03-15", 80, 0, "80:2024-03-15:77.0000:401=55.0000+S431=22.0000:t"},
    {"OneSite", "2024-03-15", 0, 5, "70:2024-03-15:165.0000:411=110.0000+C51.8=22.0000+C51.9=33.0000:t"},
    {"NothingDueInJanuary", "2024-01-31", 0, 0, ""},
};

class MonthlyRunCaseTest : public MonthlyRunTest, public ::testing::WithParamInterface<MonthlyRunCase> {};

TEST_P(MonthlyRunCaseTest, BillsTheChargesDueOnceHoweverOftenItRuns) {
  const MonthlyRunCase &c = GetParam();
  auto clerk = Clerk(false);
  const SqlParams params{Text(QString::fromLatin1(c.date)), c.customer ? Int(c.customer) : SqlParam::Null(),
                         c.site ? Int(c.site) : SqlParam::Null()};
  ASSERT_EQ(FailureState(*clerk, kRun, params), QString());
  EXPECT_EQ(Invoices(), QString::fromLatin1(c.invoices));
  const QString lines = Lines();
  // Again for the same month: nothing more is billed.
  ASSERT_EQ(FailureState(*clerk, kRun, params), QString());
  EXPECT_EQ(Invoices(), QString::fromLatin1(c.invoices));
  EXPECT_EQ(Lines(), lines);
}

INSTANTIATE_TEST_SUITE_P(Months, MonthlyRunCaseTest, ::testing::ValuesIn(kMonthlyRunCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(MonthlyRunTest, AChargeWaitingIsBilledWithTheMonthsNewOnes) {
  auto clerk = Clerk(false);
  ASSERT_EQ(FailureState(*clerk, kRun, {Text(QStringLiteral("2024-02-29")), SqlParam::Null(), SqlParam::Null()}),
            QString());
  // The February invoice is deleted and its line left waiting again.
  Sql(QStringLiteral("UPDATE \"SaleInvoiceItem\" SET \"SaleInvoiceID\" = NULL"));
  ASSERT_EQ(FailureState(*clerk, kRun, {Text(QStringLiteral("2024-04-01")), Int(70), SqlParam::Null()}), QString());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(i.\"InvoiceDate\" || ':' || i.\"TotalIncGST\", ',' ORDER BY "
                                  "i.\"SaleInvoiceID\") FROM \"SaleInvoice\" i")),
            QStringLiteral("2024-02-29:132.0000,2024-04-01:264.0000"));
  EXPECT_EQ(Lines(), QStringLiteral("5"));
}

// Two clerks start the month at once: the second waits for the first and
// then finds everything billed.
TEST_F(MonthlyRunTest, TwoRunsAtOnceBillEachChargeAndMonthOnce) {
  auto first = Clerk(false);
  auto second = OrdinaryClient(QStringLiteral("monthly_clerk_2"), kPassword);
  const SqlParams params{Text(QStringLiteral("2024-03-15")), SqlParam::Null(), SqlParam::Null()};
  first->BeginTrans();
  ASSERT_EQ(FailureState(*first, kRun, params), QString());
  const QByteArray secondPid = second->Exec(QStringLiteral("SELECT pg_backend_pid()")).Value(0, 0);
  QString secondFailure = QStringLiteral("not run");
  std::thread other([&] { secondFailure = FailureState(*second, kRun, params); });
  // Commits once the second run is waiting for the first.
  while (Scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1 AND wait_event_type = 'Lock'")
                    .arg(QString::fromLatin1(secondPid))) != QStringLiteral("1"))
    std::this_thread::yield();
  first->CommitTrans();
  other.join();
  EXPECT_EQ(secondFailure, QString());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SaleInvoice\"")), QStringLiteral("2"));
  EXPECT_EQ(Lines(), QStringLiteral("5"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT sum(\"TotalIncGST\") FROM \"SaleInvoice\"")), QStringLiteral("242.0000"));
}

// A note copying a contract month's line does not bill the month again.
TEST_F(MonthlyRunTest, AMonthCopiedOntoACreditNoteStaysBilled) {
  auto clerk = Clerk(false);
  ASSERT_EQ(FailureState(*clerk, kRun, {Text(QStringLiteral("2024-03-15")), Int(70), SqlParam::Null()}), QString());
  Sql(QStringLiteral("INSERT INTO \"SaleInvoice\" (\"SaleInvoiceID\", \"InvoiceNo\", \"SaleInvoiceTypeID\", "
                     "\"SaleInvoiceStatusID\", \"CompanyTenantID\", \"InvoiceDate\") "
                     "VALUES (90, 'C000090', 2, 1, 70, '2024-03-20')"));
  ASSERT_EQ(FailureState(*clerk, QStringLiteral("SELECT \"SaleInvoice_CopyLineItem\"(1, 90, true)"), {}), QString());
  ASSERT_EQ(FailureState(*clerk, kRun, {Text(QStringLiteral("2024-03-31")), Int(70), SqlParam::Null()}), QString());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SaleInvoiceItem\" WHERE \"ContractScheduleID\" = 51")),
            QStringLiteral("4"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SaleInvoice\"")), QStringLiteral("2"));
}

TEST_F(MonthlyRunTest, AUserDeniedTheRunAndASessionBeforeLoginAreRefused) {
  const SqlParams params{Text(QStringLiteral("2024-03-15")), SqlParam::Null(), SqlParam::Null()};
  auto denied = Clerk(true);
  EXPECT_EQ(FailureState(*denied, kRun, params), QStringLiteral("42501"));
  auto stranger = NotLoggedIn();
  EXPECT_EQ(FailureState(*stranger, kRun, params), QStringLiteral("42501"));
  EXPECT_EQ(Invoices(), QString());
  EXPECT_EQ(Lines(), QStringLiteral("0"));
}

TEST_F(MonthlyRunTest, ARunWithoutADateIsRefused) {
  auto clerk = Clerk(false);
  EXPECT_EQ(FailureState(*clerk, kRun, {SqlParam::Null(), SqlParam::Null(), SqlParam::Null()}),
            QStringLiteral("22023"));
  EXPECT_EQ(FailureState(*clerk, kRun, {Text(QStringLiteral("infinity")), SqlParam::Null(), SqlParam::Null()}),
            QStringLiteral("22023"));
  EXPECT_EQ(Lines(), QStringLiteral("0"));
}

// --- regenerating an invoice -----------------------------------------------

const QString kRegenerate = QStringLiteral("SELECT \"SaleInvoice_Regenerate\"($1::bigint)");

struct RegenerateCase {
  const char *label;
  const char *denied;  // the action the clerk's level is refused, or nullptr
  bool loggedIn;
  const char *failure; // SQLSTATE, empty when it runs
  const char *invoices; // invoice:status:lines after it
};

// The March invoice of Harbour Works (labour 411) is regenerated: a user
// denied the monthly run may still regenerate; one denied regenerating, or
// a session before login, leaves the invoice as it was.
const RegenerateCase kRegenerateCases[] = {
    {"DeletesItAndBillsTheCustomerAgain", nullptr, true, "", "1:8,2:1:411"},
    {"NeedsNotTheMonthlyRunsRight", "CreateInvoiceAction", true, "", "1:8,2:1:411"},
    {"RefusedWithoutItsRight", "RegenerateInvoiceAction", true, "42501", "1:1:411"},
    {"RefusedBeforeLogin", nullptr, false, "42501", "1:1:411"},
};

class RegenerateTest : public MonthlyRunTest, public ::testing::WithParamInterface<RegenerateCase> {};

TEST_P(RegenerateTest, DeletesTheNewInvoiceAndRunsItsCustomersMonthAgain) {
  const RegenerateCase &c = GetParam();
  auto clerk = Clerk(false);
  ASSERT_EQ(FailureState(*clerk, kRun, {Text(QStringLiteral("2024-03-15")), Int(70), SqlParam::Null()}), QString());
  ASSERT_EQ(Scalar(QStringLiteral("SELECT min(\"SaleInvoiceID\") FROM \"SaleInvoice\"")), QStringLiteral("1"));
  if (c.denied)
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = 'TSaleInvoiceFrm' AND a.\"ActionName\" = '%1'")
            .arg(QString::fromLatin1(c.denied)));
  auto caller = c.loggedIn ? std::move(clerk) : NotLoggedIn();
  EXPECT_EQ(FailureState(*caller, kRegenerate, {Int(1)}), QString::fromLatin1(c.failure));
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT string_agg(concat_ws(':', i.\"SaleInvoiceID\", i.\"SaleInvoiceStatusID\", "
                "(SELECT string_agg(l.\"JobLabourID\"::text, '+') FROM \"SaleInvoiceItem\" l "
                "WHERE l.\"SaleInvoiceID\" = i.\"SaleInvoiceID\")), ',' ORDER BY i.\"SaleInvoiceID\") "
                "FROM \"SaleInvoice\" i")),
            QString::fromLatin1(c.invoices));
}

INSTANTIATE_TEST_SUITE_P(Callers, RegenerateTest, ::testing::ValuesIn(kRegenerateCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(MonthlyRunTest, OnlyANewInvoiceIsRegenerated) {
  auto clerk = Clerk(false);
  ASSERT_EQ(FailureState(*clerk, kRun, {Text(QStringLiteral("2024-03-15")), Int(70), SqlParam::Null()}), QString());
  Sql(QStringLiteral("UPDATE \"SaleInvoice\" SET \"SaleInvoiceStatusID\" = 2"));
  EXPECT_EQ(FailureState(*clerk, kRegenerate, {Int(1)}), QStringLiteral("23514"));
  EXPECT_EQ(Lines(), QStringLiteral("3"));
}

} // namespace sale_invoice_monthly_run_test
