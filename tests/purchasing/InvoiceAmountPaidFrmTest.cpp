// What was paid on an invoice, typed on the purchase and the sale invoice
// forms and written by the server inside their save: the row holds what the
// server wrote (a purchase invoice's payment status with it), the form shows
// it, and a second save that leaves it as it is changes nothing.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "FrmPurchaseInvoice.h"
#include "FrmSaleInvoice.h"
#include "Money.h"

#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

namespace invoice_amount_paid_frm_test {

// Purchase invoice 90 of supplier 7 (160.00, unpaid) pays for two lines of
// job 12; sale invoice 123 of customer 601 is approved, its one line 110.00.
const char *const kInvoices = R"SQL(
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff') ON CONFLICT DO NOTHING;
INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Rate") VALUES (1, 'GST', 10);
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (12, 1, 'Caller');
INSERT INTO "Company" ("CompanyID", "CompanyName", "TaxCodeID") VALUES (7, 'Harbour Supplies', 1), (60, 'Harbour Holdings', 1);
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (1, 7, 3);
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES
  (1, 'Unpaid'), (2, 'Part Paid'), (3, 'Paid'), (4, 'Rejected'), (5, 'Deleted') ON CONFLICT DO NOTHING;
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID",
                               "InvoiceDate", "Amount", "TaxRate") VALUES (90, 'S-90', 1, 7, '2025-09-01', 160, 10);
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "Qty", "NetCost", "CostGST", "GrossCost",
                                 "SupplierCompanyID", "PurchaseInvoiceID") VALUES
  (301, 12, 1, 100, 10, 110, 7, 90), (302, 12, 1, 50, 0, 50, 7, 90);
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc", "OrderNo") VALUES
  (1, 'New', 1), (2, 'Approved', 2), (7, 'Returned', 7), (8, 'Deleted', 8) ON CONFLICT DO NOTHING;
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "TaxCodeID") VALUES
  (601, 60, 'Harbour Holdings - Level 3', 1);
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceTypeID", "SaleInvoiceStatusID", "CompanyID",
                           "CompanyTenantID", "InvoiceDate") VALUES (123, 'INV000123', 1, 2, 60, 601, current_date);
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceItemID", "SaleInvoiceID", "CompanyTenantID", "Description",
                               "TotalExcGST", "GSTAmount", "TotalIncGST") VALUES
  (1231, 123, 601, 'Boiler service', 100, 10, 110);
UPDATE "SaleInvoice" SET "TotalExcGST" = 100, "GSTAmount" = 10, "TotalIncGST" = 110 WHERE "SaleInvoiceID" = 123;
)SQL";

// An invoice form, the amount typed in its "Amount Paid", what else is set
// with it, and what the invoice's row holds after each save.
struct AmountPaidCase {
  const char *label;
  const char *formClass;
  int key;
  const char16_t *paidField;
  const char *typed;
  void (*alsoSet)(TDataSet &invoice);
  const char *stored; // SQL, what the row holds
  const char *saved;
};

void NothingElse(TDataSet &) {}

// The form lets the user keep a sale invoice's dates paid and posted.
void PaidAndPostedDates(TDataSet &invoice) {
  invoice.FieldByName(u"PaidDate").SetValue(QDateTime(QDate(2026, 3, 20), QTime()));
  invoice.FieldByName(u"PostedDate").SetValue(QDateTime(QDate(2026, 3, 21), QTime()));
}

const AmountPaidCase kCases[] = {
    {"APurchaseInvoiceWithItsPaymentStatus", "TPurchaseInvoiceFrm", 90, u"AmountPaid", "40", NothingElse,
     R"(SELECT concat_ws(':', "AmountPaid", "PurchaseInvoiceStatusID") FROM "PurchaseInvoice"
        WHERE "PurchaseInvoiceID" = 90)",
     "40.0000:2"},
    {"ASaleInvoiceWithItsDates", "TSaleInvoiceFrm", 123, u"PaidAmount", "60.50", PaidAndPostedDates,
     R"(SELECT concat_ws(':', "PaidAmount", "PaidDate"::date, "PostedDate"::date) FROM "SaleInvoice"
        WHERE "SaleInvoiceID" = 123)",
     "60.5000:2026-03-20:2026-03-21"},
};

class InvoiceAmountPaidFrmTest : public RecordFormTest, public ::testing::WithParamInterface<AmountPaidCase> {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromLatin1(kInvoices));
    RegisterPurchaseInvoiceForms();
    RegisterSaleInvoiceForms();
    LogIn(QStringLiteral("cashier"), QStringLiteral("Secret-1"), 2);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
  }
  void TearDown() override {
    RecordFormTest::TearDown();
    QLocale::setDefault(QLocale::c());
    UnregisterFormClass(QStringLiteral("TPurchaseInvoiceFrm"));
    UnregisterFormClass(QStringLiteral("TSaleInvoiceFrm"));
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

TEST_P(InvoiceAmountPaidFrmTest, IsTypedAndRecordedByTheServer) {
  const AmountPaidCase &c = GetParam();
  auto *form = Open<TProjectTemplateMaintenanceFrm>(QString::fromLatin1(c.formClass), c.key);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  auto *paid = form->findChild<QLineEdit *>(QStringLiteral("PaidAmountEdit"));
  ASSERT_NE(paid, nullptr);
  ASSERT_TRUE(paid->isEnabled());
  paid->setFocus();
  paid->selectAll();
  QTest::keyClicks(paid, QString::fromLatin1(c.typed));
  ASSERT_TRUE(form->Session->CommitEditors()) << Said();
  c.alsoSet(*form->MainDataSet);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QString::fromUtf8(c.stored)), QString::fromLatin1(c.saved));
  EXPECT_EQ(form->MainDataSet->FieldByName(c.paidField).AsCurrency(), *TMoney::Parse(QString::fromLatin1(c.typed)));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QString::fromUtf8(c.stored)), QString::fromLatin1(c.saved));
}

INSTANTIATE_TEST_SUITE_P(OnTheInvoiceForms, InvoiceAmountPaidFrmTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace invoice_amount_paid_frm_test
