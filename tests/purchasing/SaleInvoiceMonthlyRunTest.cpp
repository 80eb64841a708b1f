// The monthly run of sale invoices: the date its dialog proposes from the
// options, and the server's run over the job charges due by the end of a
// month, which bills each charge once whoever runs it again, and is
// refused to a user denied it and to a session that has not logged in.

#include "AccountsFixture.h"

#include "Exceptions.h"
#include "SaleInvoiceLine.h"

#include <gtest/gtest.h>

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
// April; job 14 a cost in March, one charging nothing and one of a deleted
// job.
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

  // Every invoice as customer:date:total:its lines' charges, and whether
  // each is a new invoice numbered from its key and made by the user.
  QString Invoices() const {
    return Scalar(QStringLiteral(
        "SELECT coalesce(string_agg(concat_ws(':', i.\"CompanyTenantID\", i.\"InvoiceDate\", i.\"TotalIncGST\", "
        "(SELECT string_agg(coalesce(l.\"JobLabourID\", l.\"JobAdditionalCostID\")::text, '+' "
        "ORDER BY coalesce(l.\"JobLabourID\", l.\"JobAdditionalCostID\")) FROM \"SaleInvoiceItem\" l "
        "WHERE l.\"SaleInvoiceID\" = i.\"SaleInvoiceID\"), "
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

const MonthlyRunCase kMonthlyRunCases[] = {
    {"EveryCustomerDueByMarch", "2024-03-15", 0, 0, "70:2024-03-15:110.0000:411:t,80:2024-03-15:55.0000:401:t"},
    {"AprilTakesTheLaterLabourToo", "2024-04-30", 0, 0,
     "70:2024-04-30:165.0000:411+412:t,80:2024-04-30:55.0000:401:t"},
    {"OneCustomer", "2024-03-15", 80, 0, "80:2024-03-15:55.0000:401:t"},
    {"OneSite", "2024-03-15", 0, 5, "70:2024-03-15:110.0000:411:t"},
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
            QStringLiteral("2024-02-29:110.0000,2024-04-01:165.0000"));
  EXPECT_EQ(Lines(), QStringLiteral("2"));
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
  EXPECT_EQ(Lines(), QStringLiteral("1"));
}

} // namespace sale_invoice_monthly_run_test
