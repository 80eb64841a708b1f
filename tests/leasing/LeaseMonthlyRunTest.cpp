// The lease charges of the sale invoices' monthly run on a real server: each
// month of each charge of a current lease within its charge period becomes
// one line of its debtor, taxed at the debtor's rate, on the month's new
// invoice; a second run for the month, or a later month's, bills no month
// twice.

#include "LoginFixture.h"

#include "Connection.h"
#include "Parameters.h"
#include "Utf8.h"

#include <gtest/gtest.h>

namespace {

// Lease 501 (debtor 72, taxed 10 %) charges rent of 12000 and car parks of
// 2400 a year from January to December 2024; lease 503 (debtor 73) storage
// of 1200 a year from its charge start in March; lease 502 is inactive and
// lease 504 starts in May.
const char *const kLeaseMonthlyData = R"SQL(
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (1, 'New'), (8, 'Deleted')
ON CONFLICT DO NOTHING;
INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Rate") VALUES (1, 'GST', 10) ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Cafe Co'), (14, 'Bakery Co'), (15, 'Landlord');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "TaxCodeID") VALUES
  (72, 11, 'Cafe debtor', 1), (73, 14, 'Bakery debtor', NULL);
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'One Shop', 15);
INSERT INTO "SiteTenancy" ("SiteTenancyID", "SiteID", "TenancyName", "NettAreaSqm", "InActive") VALUES
  (51, 41, 'Shop 1', 400, false), (52, 41, 'Shop 2', 100, false);
INSERT INTO "LU_LeaseType" ("LeaseTypeID", "LeaseTypeDesc") VALUES (1, 'Retail');
INSERT INTO "Lease" ("LeaseID", "LeaseTypeID", "LeaseNumber", "SiteID", "SiteTenancyID", "CompanyID",
                     "CompanyTenantID", "StartDate", "ExpiryDate", "ChargeStartDate", "InActive") VALUES
  (501, 1, 'L-1', 41, 51, 11, 72, '2024-01-01', '2024-12-31', NULL, false),
  (502, 1, 'L-2', 41, 52, 11, 72, '2024-01-01', '2024-12-31', NULL, true),
  (503, 1, 'L-3', 41, 52, 14, 73, '2024-01-01', '2024-12-31', '2024-03-10', false),
  (504, 1, 'L-4', 41, 52, 14, 73, '2024-05-01', '2024-12-31', NULL, false);
INSERT INTO "LeaseChargeType" ("LeaseID", "ChargeTypeID", "AmountPA") VALUES
  (501, 1, 12000), (501, 4, 2400), (502, 1, 6000), (503, 3, 1200), (504, 1, 6000);
)SQL";

const QString kRun = S("SELECT \"SaleInvoice_CreateMonthlyItems_ByYearMonth\"($1::timestamp, $2::integer, NULL)");

class LeaseMonthlyRunTest : public LoginFixture {
protected:
  void SetUp() override {
    LoginFixture::SetUp();
    Sql(QString::fromUtf8(kLeaseMonthlyData));
  }
  // Every invoice as debtor:date:total:its lines (lease.charge type.month=total).
  QString Invoices() const {
    return Scalar(S(
        "SELECT coalesce(string_agg(concat_ws(':', i.\"CompanyTenantID\", i.\"InvoiceDate\", i.\"TotalIncGST\", "
        "(SELECT string_agg(l.\"LeaseID\" || '.' || l.\"ChargeTypeID\" || '.' || extract(month FROM l.\"StartDate\") "
        "|| '=' || l.\"TotalIncGST\", '+' ORDER BY l.\"LeaseID\", l.\"ChargeTypeID\", l.\"StartDate\") "
        "FROM \"SaleInvoiceItem\" l WHERE l.\"SaleInvoiceID\" = i.\"SaleInvoiceID\")), ',' "
        "ORDER BY i.\"InvoiceDate\", i.\"CompanyTenantID\"), '') FROM \"SaleInvoice\" i"));
  }
};

struct LeaseMonthlyCase {
  const char *label;
  const char *date;
  int debtor; // 0: every debtor
  const char *invoices;
};

class LeaseMonthlyCaseTest : public LeaseMonthlyRunTest, public ::testing::WithParamInterface<LeaseMonthlyCase> {};

TEST_P(LeaseMonthlyCaseTest, BillsEachLeaseChargeMonthOnce) {
  const LeaseMonthlyCase &c = GetParam();
  auto clerk = OrdinaryClient(S("lease_clerk"), S("Monthly#2026"));
  const SqlParams params{Text(QString::fromLatin1(c.date)), c.debtor ? Int(c.debtor) : SqlParam::Null()};
  ASSERT_EQ(FailureState(*clerk, kRun, params), QString());
  EXPECT_EQ(Invoices(), QString::fromLatin1(c.invoices));
  // Again for the same month: nothing more is billed.
  ASSERT_EQ(FailureState(*clerk, kRun, params), QString());
  EXPECT_EQ(Invoices(), QString::fromLatin1(c.invoices));
}

INSTANTIATE_TEST_SUITE_P(
    Months, LeaseMonthlyCaseTest,
    ::testing::Values(
        LeaseMonthlyCase{"every_debtor_by_march", "2024-03-15", 0,
                         "72:2024-03-15:3960.0000:501.1.1=1100.0000+501.1.2=1100.0000+501.1.3=1100.0000+"
                         "501.4.1=220.0000+501.4.2=220.0000+501.4.3=220.0000,"
                         "73:2024-03-15:100.0000:503.3.3=100.0000"},
        LeaseMonthlyCase{"one_debtor", "2024-02-29", 72, "72:2024-02-29:2640.0000:501.1.1=1100.0000+501.1.2=1100.0000+"
                                                         "501.4.1=220.0000+501.4.2=220.0000"},
        LeaseMonthlyCase{"before_any_charge", "2023-12-31", 0, ""}),
    [](const auto &info) { return std::string(info.param.label); });

// A later month bills only its own months; those billed before stay on
// their invoice.
TEST_F(LeaseMonthlyRunTest, TheNextMonthBillsOnlyItsOwnMonths) {
  auto clerk = OrdinaryClient(S("lease_clerk"), S("Monthly#2026"));
  ASSERT_EQ(FailureState(*clerk, kRun, {Text(S("2024-01-31")), SqlParam::Null()}), QString());
  ASSERT_EQ(FailureState(*clerk, kRun, {Text(S("2024-02-29")), SqlParam::Null()}), QString());
  EXPECT_EQ(Invoices(), S("72:2024-01-31:1320.0000:501.1.1=1100.0000+501.4.1=220.0000,"
                          "72:2024-02-29:1320.0000:501.1.2=1100.0000+501.4.2=220.0000"));
}

} // namespace
