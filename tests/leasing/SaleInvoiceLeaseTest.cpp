// A sale invoice and its lease on a real server: "Attach To Lease" puts a
// typed invoice's lines on its customer's current lease, after which the
// "Lease Details" tab shows the lease's charges at the invoice's date and
// how far the invoice is from their month, and "Open Lease" opens the
// line's lease; a customer without one current lease is refused, and the
// command is closed to a user without its right and to a session that has
// not logged in.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "Connection.h"
#include "DMMain.h"
#include "FrmLease.h"
#include "FrmSaleInvoice.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "SaleInvoiceLeaseTab.h"
#include "ScriptedMessages.h"
#include "Utf8.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Lease 501 lets tenancy 51 to debtor 72 from a year ago for five years:
// rent 12000 a year, reviewed to 13200 a month ago, car parks 2400.
// Invoices 701 (debtor 72, one line of 1320 inc tax) and 702 (debtor 73,
// without a lease) are new and bill no lease yet; 703 was approved.
const char *const kSaleInvoiceLeaseData = R"SQL(
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
  ON CONFLICT DO NOTHING;
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc", "OrderNo") VALUES
  (1, 'New', 1), (2, 'Approved', 2), (8, 'Deleted', 8) ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Cafe Co'), (14, 'Bakery Co'), (15, 'Landlord');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES
  (72, 11, 'Cafe debtor'), (73, 14, 'Bakery debtor');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'One Shop', 15);
INSERT INTO "SiteTenancy" ("SiteTenancyID", "SiteID", "TenancyName", "NettAreaSqm", "InActive") VALUES
  (51, 41, 'Shop 1', 400, false);
INSERT INTO "LU_LeaseType" ("LeaseTypeID", "LeaseTypeDesc") VALUES (1, 'Retail');
INSERT INTO "LU_ReviewType" ("ReviewTypeID", "ReviewTypeDesc") VALUES (2, 'Fixed %') ON CONFLICT DO NOTHING;
INSERT INTO "Lease" ("LeaseID", "LeaseTypeID", "SiteID", "SiteTenancyID", "CompanyID", "CompanyTenantID",
                     "StartDate", "ExpiryDate") VALUES
  (501, 1, 41, 51, 11, 72, current_date - 365, current_date + 1460);
INSERT INTO "LeaseChargeType" ("LeaseID", "ChargeTypeID", "AmountPA") VALUES (501, 1, 12000), (501, 4, 2400);
INSERT INTO "LeaseReview" ("LeaseReviewID", "LeaseID", "ReviewDate") VALUES (601, 501, current_date - 30);
INSERT INTO "LeaseReviewCharge" ("LeaseReviewChargeID", "LeaseReviewID", "ChargeTypeID", "ReviewTypeID",
                                 "ReviewValue", "ReviewPercentage", "Comment") VALUES
  (611, 601, 1, 2, 13200, 10, 'Ten per cent');
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceTypeID", "SaleInvoiceStatusID", "CompanyID",
                           "CompanyTenantID", "InvoiceDate") VALUES
  (701, 'S-701', 1, 1, 11, 72, current_date), (702, 'S-702', 1, 1, 14, 73, current_date),
  (703, 'S-703', 1, 2, 11, 72, current_date);
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceItemID", "SaleInvoiceID", "CompanyTenantID", "Description",
                               "TotalExcGST", "GSTAmount", "TotalIncGST") VALUES
  (7011, 701, 72, 'Rent', 1200, 120, 1320), (7021, 702, 73, 'Rent', 100, 10, 110),
  (7031, 703, 72, 'Rent', 100, 10, 110);
)SQL";

class SaleInvoiceLeaseTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kSaleInvoiceLeaseData));
    RegisterSaleInvoiceForms();
    RegisterLeaseForms();
    LogIn(S("leaser"), S("Secret-1"), 1);
  }
  void TearDown() override {
    RecordFormTest::TearDown();
    UnregisterFormClass(S("TSaleInvoiceFrm"));
    UnregisterFormClass(S("TLeaseFrm"));
  }
  TSaleInvoiceFrm *Invoice(qint64 key) { return Open<TSaleInvoiceFrm>(S("TSaleInvoiceFrm"), key); }
  static QString Money(const char *amount) { return MainDM->FormatCurrency(*TMoney::Parse(QString::fromLatin1(amount))); }
  static bool LeaseTabShown(TSaleInvoiceFrm &form) {
    return form.DetailsPageControl->isTabVisible(form.DetailsPageControl->indexOf(form.LeaseTab->LeaseTS));
  }
  QString LinesLeases(int invoice) const {
    return Scalar(S("SELECT string_agg(coalesce(\"LeaseID\"::text, '-'), ',' ORDER BY \"SaleInvoiceItemID\") "
                    "FROM \"SaleInvoiceItem\" WHERE \"SaleInvoiceID\" = %1")
                      .arg(invoice));
  }
  // The lease forms open now.
  static QList<TLeaseFrm *> LeaseForms() {
    QList<TLeaseFrm *> found;
    for (QWidget *w : QApplication::allWidgets())
      if (auto *lease = qobject_cast<TLeaseFrm *>(w))
        found << lease;
    return found;
  }
  ScriptedMessages messages;
};

// Attached, the invoice's line bills the lease; the tab shows the charges at
// the invoice's date (rent as reviewed) with their month, and the invoice
// 120 above it; the line opens its lease.
TEST_F(SaleInvoiceLeaseTest, AttachedTheInvoiceShowsAndOpensItsLease) {
  TSaleInvoiceFrm *form = Invoice(701);
  ASSERT_NE(form, nullptr);
  TSaleInvoiceLeaseTab &tab = *form->LeaseTab;
  EXPECT_FALSE(LeaseTabShown(*form));
  ASSERT_TRUE(tab.AttachToLeaseAction->isEnabled());

  messages.Expect(TMsgDlgType::mtConfirmation, S("Are you sure you want to attach this invoice to the lease?"), mrYes)
      .Expect(TMsgDlgType::mtInformation, S("Invoice attached to lease successfully."));
  tab.AttachToLeaseAction->trigger();
  EXPECT_EQ(messages.Texts().size(), 2);
  EXPECT_EQ(LinesLeases(701), S("501"));
  EXPECT_TRUE(LeaseTabShown(*form));
  form->DetailsPageControl->setCurrentWidget(tab.LeaseTS);
  TDataSet &charges = *tab.LeaseReviewDetailSP;
  ASSERT_EQ(charges.RecordCount(), 2);
  EXPECT_EQ(charges.FieldByName(u"ReviewValue").AsCurrency(), *TMoney::Parse(S("13200")));
  EXPECT_EQ(charges.FieldByName(u"Note").AsString(), S("Ten per cent"));
  EXPECT_EQ(tab.LeaseTotals->Total(S("MonthValue")).value<TMoney>(), *TMoney::Parse(S("1300")));
  EXPECT_EQ(tab.InvoiceVariationLbl->text(), Money("20"));

  ASSERT_TRUE(form->OpenLeaseAction->isEnabled());
  form->OpenLeaseAction->trigger();
  const QList<TLeaseFrm *> leases = LeaseForms();
  ASSERT_EQ(leases.size(), 1);
  Keep(static_cast<QWidget *>(leases.first()));
  EXPECT_EQ(leases.first()->PrimaryID, 501);
}

// A customer without a lease current at the invoice's date, and an invoice
// no longer new: refused with the command's message, the lines as they were.
TEST_F(SaleInvoiceLeaseTest, AnInvoiceWithoutOneCurrentLeaseIsNotAttached) {
  for (int invoice : {702, 703}) {
    SCOPED_TRACE(invoice);
    TSaleInvoiceFrm *form = Invoice(invoice);
    ASSERT_NE(form, nullptr);
    ScriptedMessages said;
    said.Expect(TMsgDlgType::mtConfirmation, S("Are you sure you want to attach this invoice to the lease?"), mrYes)
        .Expect(TMsgDlgType::mtError, S("Fail to attach invoice to lease."));
    form->LeaseTab->AttachToLeaseAction->trigger();
    EXPECT_EQ(said.Texts().size(), 2);
    EXPECT_EQ(LinesLeases(invoice), S("-"));
    EXPECT_FALSE(LeaseTabShown(*form));
  }
}

// Without the command's right it is off on the form and refused by the
// server; before login every call of the tab is refused.
TEST_F(SaleInvoiceLeaseTest, WithoutTheRightAttachIsRefused) {
  Sql(S("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
        "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
        "WHERE a.\"FormName\" = 'TSaleInvoiceFrm' AND a.\"ActionName\" = 'AttachToLeaseAction'"));
  TMainDM *clerk = LoginAs(S("clerk"), 2);
  As(clerk, [&] {
    TSaleInvoiceFrm *form = Invoice(701);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->LeaseTab->AttachToLeaseAction->isEnabled());
  });
  EXPECT_EQ(FailureState(*clerk->ADOConnection, S("SELECT \"SaleInvoice_AttachToLease\"(701)")), S("42501"));
  auto client = ClientNotLoggedIn();
  for (const char *call : {"SELECT \"SaleInvoice_AttachToLease\"(701)", "SELECT * FROM \"SaleInvoice_IsLeaseInvoice\"(701)",
                           "SELECT * FROM \"SaleInvoice_GetLeaseReviewDetail\"(701)"})
    EXPECT_FALSE(FailureState(*client, QString::fromLatin1(call)).isEmpty()) << call;
  EXPECT_EQ(LinesLeases(701), S("-"));
}

} // namespace
