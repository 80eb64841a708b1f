// Cost disbursement: a split's amount from its share and back, in cents as
// stored, the dialog's balance, and OK making every sales job in one
// transaction or none (a split above the invoice with LimitRecharge, a split
// the server refuses), a made split lowered to nothing or given another
// tenant keeping its job, the tenancies a split may take, and the server's
// function refused without its right and before login.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSet.h"
#include "DlgCreateSalesJob.h"

#include "LookupComboBox.h"
#include "Money.h"

#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <gtest/gtest.h>

namespace cost_disbursement_test {

// --- the arithmetic ------------------------------------------------------------

struct DisbursementShareCase {
  const char *label;
  double percentage;
  // Kept as text so that the exact decimal reaches TMoney; 0.0105 as a double would already be
  // slightly off.
  const char *invoice;
  const char *amount;
};

// 33.33333 % of 1000 is 333.3333 and becomes 333.33. Half a cent rounds up: 0.005 % of 100 is
// 0.005 and gives 0.01, while 0.004 % gives nothing. 50 % of 0.0105 is 0.00525, just over half a
// cent, so 0.01.
const DisbursementShareCase kDisbursementShareCases[] = {
    {"AThirdTo333_33", 33.333, "1000", "333.3300"},
    {"AQuarter", 25, "1000", "250.0000"},
    {"ToTheCent", 33.33333, "1000", "333.3300"},
    {"HalfACentUp", 0.005, "100", "0.0100"},
    {"BelowHalfACentIsNothing", 0.004, "100", "0.0000"},
    {"TheTenThousandthHalvesToEvenFirst", 50, "0.0105", "0.0100"},
    {"NothingOfNothing", 50, "0", "0.0000"},
};

class DisbursementShareTest : public ::testing::TestWithParam<DisbursementShareCase> {};

TEST_P(DisbursementShareTest, AmountFromShare) {
  const DisbursementShareCase &c = GetParam();
  const TMoney invoice = *TMoney::Parse(QString::fromLatin1(c.invoice));
  EXPECT_EQ(TCreateSalesJobDlg::AmountOfPercentage(c.percentage, invoice).ToString(), QString::fromLatin1(c.amount));
}

INSTANTIATE_TEST_SUITE_P(Shares, DisbursementShareTest, ::testing::ValuesIn(kDisbursementShareCases),
                         [](const auto &info) { return std::string(info.param.label); });

// 123.45 of 1000 is 12.345 %, whose third decimal has to survive. For an invoice of zero the
// result is defined as 0, where the plain formula would divide by zero.
TEST(DisbursementShare, ShareFromAmountIsUnroundedAndNoneOfNothing) {
  EXPECT_DOUBLE_EQ(TCreateSalesJobDlg::PercentageOfAmount(*TMoney::Parse(u"250"), *TMoney::Parse(u"1000")), 25.0);
  EXPECT_DOUBLE_EQ(TCreateSalesJobDlg::PercentageOfAmount(*TMoney::Parse(u"123.45"), *TMoney::Parse(u"1000")),
                   12.345);
  EXPECT_EQ(TCreateSalesJobDlg::PercentageOfAmount(*TMoney::Parse(u"10"), TMoney()), 0.0);
}

// --- the dialog and the server ---------------------------------------------------

// Invoice 90 (1,000.00 without tax) of supplier 7 for job 12; tenants 71,
// 72 and 73 of Harbour Works at site 5, whose tenancy 51 is charged 40 %.
class CostDisbursementTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "LU_Entity" ("EntityID", "EntityDesc") VALUES ('HW', 'Harbour Works');
INSERT INTO "Company" ("CompanyID", "CompanyName", "EntityID") VALUES (7, 'Harbour Supplies', NULL),
  (8, 'Harbour Works', 'HW');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (5, 'Wharf', 8), (6, 'Depot', 8);
INSERT INTO "SiteTenancy" ("SiteTenancyID", "SiteID", "TenancyName", "PercentOfTotalNettArea") VALUES
  (51, 5, 'Shop 1', 40), (61, 6, 'Bay 1', 30), (62, 6, 'Bay 2', 70);
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "SiteID", "EntityID") VALUES
  (71, 8, 'Shop One', 5, 'HW'), (72, 8, 'Bay Tenant', 6, 'HW'), (73, 8, 'Third', 6, 'HW');
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "SiteID") VALUES (12, 1, 'Caller', 5);
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES (1, 'Unpaid')
  ON CONFLICT DO NOTHING;
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID",
                               "Amount") VALUES (90, 'S-90', 1, 7, 1100);
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "Qty", "NetCost", "CostGST", "GrossCost",
                                 "SupplierCompanyID", "PurchaseInvoiceID", "ServiceTypeID") VALUES
  (301, 12, 1, 1000, 100, 1100, 7, 90, NULL);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff') ON CONFLICT DO NOTHING;
)SQL"));
    RegisterCostDisbursementForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 2);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TCreateSalesJobDlg"));
    RecordFormTest::TearDown();
  }
  // The amount is handed in and fixed at 1000, so a test with another amount builds its own
  // dialog. LoadPurchaseInvoice also brings in splits already made, which is why calling this
  // again after OK shows what was stored.
  std::unique_ptr<TCreateSalesJobDlg> Dialog() {
    auto dialog = std::make_unique<TCreateSalesJobDlg>();
    dialog->SetInvoiceAmount(*TMoney::Parse(u"1000"));
    dialog->LoadPurchaseInvoice(90);
    dialog->SetServiceTypeID(0);
    return dialog;
  }
  // A split for a tenant at a share (the tenant's one tenancy may set it
  // first; the share typed wins).
  static void Split(TCreateSalesJobDlg &dialog, int tenant, double percentage) {
    dialog.AddSplitBtn->click();
    TDataSet &splits = *dialog.SplitMemTable;
    splits.FieldByName(u"CompanyTenantID").SetValue(tenant);
    splits.FieldByName(u"Percentage").SetValue(percentage);
    splits.Post();
  }
  // tenant:charge of each sales job, and the count of disbursement rows
  QString SalesJobs() const {
    // Gives for example "71:333.3300,72:333.3300 2", ordered by the cost lines' numbers. Nothing
    // made reads "- 0": coalesce supplies the dash when string_agg has no row. The count covers
    // the whole CostDisbursement table, so a row left behind without its cost line would show as
    // well.
    return Scalar(QStringLiteral(
        "SELECT coalesce(string_agg(j.\"CompanyTenantID\" || ':' || l.\"NetCharge\", ',' ORDER BY l.\"JobAdditionalCostID\"), "
        "'-') || ' ' || (SELECT count(*) FROM \"CostDisbursement\") FROM \"JobAdditionalCost\" l "
        "JOIN \"Job\" j ON j.\"JobID\" = l.\"JobID\" WHERE l.\"CostDisbursementInvoiceID\" = 90"));
  }
};

// Three shares of 33.333 % add up to 99.999 %, or 999.99 of 1000. The missing cent follows from
// the shares typed, so it stays in the balance and is not given to the last split.
TEST_F(CostDisbursementTest, ThreeThirdsMakeThreeJobsAndLeaveACent) {
  auto dialog = Dialog();
  Split(*dialog, 71, 33.333);
  Split(*dialog, 72, 33.333);
  Split(*dialog, 73, 33.333);
  EXPECT_EQ(dialog->Balance().ToString(), QStringLiteral("0.0100"));
  // Announced before the click, because the message appears while the click is being handled.
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Sales jobs created successfully."));
  dialog->TemplateOkBtn->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(SalesJobs(), QStringLiteral("71:333.3300,72:333.3300,73:333.3300 3"));
}

// What the balance shows is what the splits store: each split its share in
// cents, the last one the cents the others lose; a split of less than a
// cent is refused, not reported made.
struct CostDisbursementCentsCase {
  const char *label;
  double share;
  int splits;
  const char *balance;
  const char *stored;
  // The error message, or null when OK has to make the jobs; the test takes its expected result
  // from that.
  const char *refusal;
};

// The total is rounded once and the last split takes what the others leave of it. Three times
// 33.33333 is 99.99999, so 100.00 less two of 33.33 leaves 33.34. Two of 50.004 are 100.008, so
// 100.01 and a cent too much. Two of 49.996 are 99.992, so 99.99: the first rounds up to 50.00 and
// the last gets 49.99. A single 0.004 rounds to nothing and is refused.
const CostDisbursementCentsCase kCostDisbursementCentsCases[] = {
    {"ThreeThirdsMakeTheWhole", 33.33333, 3, "0.0000", "71:33.3300,72:33.3300,73:33.3400 3", nullptr},
    {"TwoHalvesAndABitAreACentOver", 50.004, 2, "-0.0100", "- 0",
     "Cost disbursement is greater than invoice amount. Please adjust disbursement and try again."},
    {"TwoHalvesLessABitLeaveACent", 49.996, 2, "0.0100", "71:50.0000,72:49.9900 2", nullptr},
    {"LessThanACentIsRefused", 0.004, 1, "100.0000", "- 0",
     "A split of 0.004 % comes to less than a cent. Please adjust disbursement and try again."},
};

// CostDisbursementTest already brings in ::testing::Test, so only the parameter part is added;
// TestWithParam would bring in that base a second time. The other parameterised fixtures built on
// it do the same.
class CostDisbursementCentsTest : public CostDisbursementTest,
                                  public ::testing::WithParamInterface<CostDisbursementCentsCase> {};

TEST_P(CostDisbursementCentsTest, TheBalanceIsWhatIsStored) {
  const CostDisbursementCentsCase &c = GetParam();
  SetOption(QStringLiteral("LimitRecharge"), QStringLiteral("True"));
  // The cost line is brought down to 100, the amount given to the dialog below, so the stored
  // invoice line and the dialog agree.
  Sql(QStringLiteral("UPDATE \"JobAdditionalCost\" SET \"NetCost\" = 100, \"CostGST\" = 10, \"GrossCost\" = 110 WHERE \"JobAdditionalCostID\" = 301"));
  auto dialog = std::make_unique<TCreateSalesJobDlg>();
  dialog->SetInvoiceAmount(*TMoney::Parse(u"100"));
  dialog->LoadPurchaseInvoice(90);
  const int tenants[] = {71, 72, 73};
  for (int i = 0; i < c.splits; ++i)
    Split(*dialog, tenants[i], c.share);
  EXPECT_EQ(dialog->Balance().ToString(), QString::fromLatin1(c.balance));
  EXPECT_EQ(dialog->BalanceEdit->text(), FormatCurrencyAmount(*TMoney::Parse(QString::fromLatin1(c.balance)), QLocale()));
  TDataSet &splits = *dialog->SplitMemTable;
  TMoney shown;
  for (int row = 0; row < splits.RecordCount(); ++row) {
    const TMoney amount = splits.ValueAt(row, splits.FieldByName(u"Amount").Index()).value<TMoney>();
    // An amount equal to its own CentsOf has no fraction of a cent. Without this check, amounts
    // could look rounded while their hidden fractions made up the balance.
    EXPECT_EQ(amount, TCreateSalesJobDlg::CentsOf(amount)) << "row " << row;
    shown += amount;
  }
  EXPECT_EQ((*TMoney::Parse(u"100") - shown).ToString(), QString::fromLatin1(c.balance)) << "the grid's amounts";
  if (c.refusal)
    messages.Expect(TMsgDlgType::mtError, QString::fromLatin1(c.refusal));
  else
    messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Sales jobs created successfully."));
  dialog->TemplateOkBtn->click();
  EXPECT_EQ(dialog->result() == QDialog::Accepted, c.refusal == nullptr) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(SalesJobs(), QString::fromLatin1(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Cents, CostDisbursementCentsTest, ::testing::ValuesIn(kCostDisbursementCentsCases),
                         [](const auto &info) { return std::string(info.param.label); });

// The last split takes the cents again when an earlier one changes or goes.
TEST_F(CostDisbursementTest, TheLastSplitTakesTheCentsAfterEveryChange) {
  auto dialog = std::make_unique<TCreateSalesJobDlg>();
  dialog->SetInvoiceAmount(*TMoney::Parse(u"100"));
  dialog->LoadPurchaseInvoice(90);
  Split(*dialog, 71, 33.33333);
  Split(*dialog, 72, 33.33333);
  Split(*dialog, 73, 33.33333);
  TDataSet &splits = *dialog->SplitMemTable;
  const int amount = splits.FieldByName(u"Amount").Index();
  const auto amounts = [&] {
    QStringList all;
    for (int row = 0; row < splits.RecordCount(); ++row)
      all << splits.ValueAt(row, amount).value<TMoney>().ToString();
    return all.join(QLatin1Char(','));
  };
  EXPECT_EQ(amounts(), QStringLiteral("33.3300,33.3300,33.3400"));
  splits.First();
  splits.Edit();
  splits.FieldByName(u"Percentage").SetValue(33.334);
  // 33.334 % of 100 is still 33.33, and the three shares together still round to 100.00, so no
  // amount moves.
  EXPECT_EQ(amounts(), QStringLiteral("33.3300,33.3300,33.3400")) << "while typed";
  splits.FieldByName(u"Percentage").SetValue(50.0);
  splits.Post();
  // 50, 33.33333 and 33.33333 make 116.66666, rounded to 116.67; less 50.00 and 33.33 the last
  // split keeps 33.34. The invoice is then exceeded by 16.67.
  EXPECT_EQ(amounts(), QStringLiteral("50.0000,33.3300,33.3400"));
  EXPECT_EQ(dialog->Balance().ToString(), QStringLiteral("-16.6700"));
  splits.Last();
  dialog->RemoveSplitBtn->click();
  // Tenant 72's split is now the last. The shares left make 83.33333, so 83.33 less 50.00 gives it
  // 33.33, and the extra cent went with the removed split.
  EXPECT_EQ(amounts(), QStringLiteral("50.0000,33.3300"));
  EXPECT_EQ(dialog->Balance().ToString(), QStringLiteral("16.6700"));
}

TEST_F(CostDisbursementTest, ATypedFractionOfACentIsNotKept) {
  auto dialog = Dialog();
  dialog->AddSplitBtn->click();
  TDataSet &splits = *dialog->SplitMemTable;
  splits.FieldByName(u"CompanyTenantID").SetValue(72);
  splits.FieldByName(u"Amount").SetAsCurrency(*TMoney::Parse(u"0.004"));
  EXPECT_EQ(splits.FieldByName(u"Amount").AsCurrency(), TMoney());
  splits.FieldByName(u"Amount").SetAsCurrency(*TMoney::Parse(u"250.005"));
  EXPECT_EQ(splits.FieldByName(u"Amount").AsCurrency().ToString(), QStringLiteral("250.0100"));
  splits.Cancel();
}

TEST_F(CostDisbursementTest, ATenantOfOneTenancyTakesItsShare) {
  auto dialog = Dialog();
  dialog->AddSplitBtn->click();
  TDataSet &splits = *dialog->SplitMemTable;
  splits.FieldByName(u"CompanyTenantID").SetValue(71);
  EXPECT_EQ(splits.FieldByName(u"SiteTenancyID").AsInteger(), 51);
  EXPECT_DOUBLE_EQ(splits.FieldByName(u"Percentage").AsFloat(), 40.0);
  EXPECT_EQ(splits.FieldByName(u"Amount").AsCurrency().ToString(), QStringLiteral("400.0000"));
  // Two tenancies: the user chooses.
  splits.FieldByName(u"CompanyTenantID").SetValue(72);
  EXPECT_TRUE(splits.FieldByName(u"SiteTenancyID").IsNull());
  splits.Cancel();
}

struct CostDisbursementRefusalCase {
  const char *label;
  bool limitRecharge;
  int secondTenant;
  double secondShare;
  const char *refusal;
};

// 50 % and 50.01 % come to 1000.10, ten cents above the invoice. The other case stays within it at
// 60 %, with the limit off, but names a tenant that is not in the data, so it fails at its second
// split.
const CostDisbursementRefusalCase kCostDisbursementRefusalCases[] = {
    {"AboveTheInvoiceWithLimitRecharge", true, 72, 50.01,
     "Cost disbursement is greater than invoice amount. Please adjust disbursement and try again."},
    {"AFailureOnOneSplitMakesNoJob", false, 999, 10, "Tenant 999 does not exist."},
};

class CostDisbursementRefusalTest : public CostDisbursementTest,
                                    public ::testing::WithParamInterface<CostDisbursementRefusalCase> {};

TEST_P(CostDisbursementRefusalTest, NothingIsMadeAndTheDialogStays) {
  const CostDisbursementRefusalCase &c = GetParam();
  SetOption(QStringLiteral("LimitRecharge"), c.limitRecharge ? QStringLiteral("True") : QStringLiteral("False"));
  auto dialog = Dialog();
  // A valid split comes first, so a job could already have been made for it when the second one is
  // refused. The checks at the end require that no such job is left behind.
  Split(*dialog, 71, 50);
  Split(*dialog, c.secondTenant, c.secondShare);
  messages.Expect(TMsgDlgType::mtError, QString::fromLatin1(c.refusal));
  dialog->TemplateOkBtn->click();
  EXPECT_EQ(messages.Last(), QString::fromLatin1(c.refusal));
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(SalesJobs(), QStringLiteral("- 0"));
  // Job 12 from SetUp is the one counted; a sales job without a cost line would be missed by
  // SalesJobs() but not by this count.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Refusals, CostDisbursementRefusalTest, ::testing::ValuesIn(kCostDisbursementRefusalCases),
                         [](const auto &info) { return std::string(info.param.label); });

// A made split loads with its share rounded as money is.
struct CostDisbursementLoadCase {
  const char *label;
  const char *roundingType;
  double share;
};

// The stored amount 123.45 is 12.345 % of 1000. With no RoundingType given the half goes away from
// zero to 12.35; the other case cuts it to 12.34.
const CostDisbursementLoadCase kCostDisbursementLoadCases[] = {
    {"HalfAwayFromZero", nullptr, 12.35},
    {"Down", "2", 12.34},
};

class CostDisbursementLoadTest : public CostDisbursementTest,
                                 public ::testing::WithParamInterface<CostDisbursementLoadCase> {};

TEST_P(CostDisbursementLoadTest, AMadeSplitLoadsWithItsRoundedShare) {
  const CostDisbursementLoadCase &c = GetParam();
  SetOption(QStringLiteral("RoundingType"), c.roundingType ? QString::fromLatin1(c.roundingType) : QString());
  {
    auto dialog = Dialog();
    Split(*dialog, 71, 12.345);
    messages.Expect(TMsgDlgType::mtInformation);
    dialog->TemplateOkBtn->click();
  }
  ASSERT_EQ(SalesJobs(), QStringLiteral("71:123.4500 1"));
  // The first dialog was destroyed with its block, so what this one shows can only have come back
  // from the database.
  auto dialog = Dialog();
  TDataSet &splits = *dialog->SplitMemTable;
  ASSERT_EQ(splits.RecordCount(), 1);
  EXPECT_DOUBLE_EQ(splits.FieldByName(u"Percentage").AsFloat(), c.share);
  // The amount is the stored one. Worked out again from the rounded share of 12.35 it would be
  // 123.50.
  EXPECT_EQ(splits.FieldByName(u"Amount").AsCurrency().ToString(), QStringLiteral("123.4500"));
  EXPECT_FALSE(dialog->RemoveSplitBtn->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Rounding, CostDisbursementLoadTest, ::testing::ValuesIn(kCostDisbursementLoadCases),
                         [](const auto &info) { return std::string(info.param.label); });

// A made split's sales job may carry another user's lines by now: lowering
// the split to nothing skips it, and another tenant is refused.
TEST_F(CostDisbursementTest, AMadeSplitKeepsItsJobAndItsTenant) {
  {
    auto dialog = Dialog();
    Split(*dialog, 72, 20);
    messages.Expect(TMsgDlgType::mtInformation);
    dialog->TemplateOkBtn->click();
  }
  ASSERT_EQ(SalesJobs(), QStringLiteral("72:200.0000 1"));
  // Gives the sales job a labour line of its own, so that removing the job in the next step would
  // also touch someone's work.
  Sql(QStringLiteral("INSERT INTO \"JobLabour\" (\"JobID\", \"Hours\", \"Minutes\", \"LabourHours\", \"CostExTax\") "
                     "SELECT l.\"JobID\", 1, 0, 1, 50 FROM \"JobAdditionalCost\" l "
                     "WHERE l.\"CostDisbursementInvoiceID\" = 90"));
  {
    auto dialog = Dialog();
    TDataSet &splits = *dialog->SplitMemTable;
    splits.Edit();
    splits.FieldByName(u"Amount").SetAsCurrency(TMoney());
    splits.Post();
    // Success is reported even though the split at nothing was passed over. The two checks after
    // the block show the job as it was: still 200.00, its labour line still there.
    messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Sales jobs created successfully."));
    dialog->TemplateOkBtn->click();
  }
  EXPECT_EQ(SalesJobs(), QStringLiteral("72:200.0000 1"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobLabour\"")), QStringLiteral("1"));

  auto dialog = Dialog();
  TDataSet &splits = *dialog->SplitMemTable;
  // The job's number was given when the split was made, so it is read back from the split to build
  // the expected message.
  const QString job = splits.FieldByName(u"JobID").AsString();
  splits.Edit();
  splits.FieldByName(u"CompanyTenantID").SetValue(73);
  splits.FieldByName(u"Percentage").SetValue(30.0);
  splits.Post();
  const QString refusal = QStringLiteral("The tenant of the split of job %1 can not be changed.").arg(job);
  messages.Expect(TMsgDlgType::mtError, refusal);
  dialog->TemplateOkBtn->click();
  EXPECT_EQ(messages.Last(), refusal);
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(SalesJobs(), QStringLiteral("72:200.0000 1"));
}

// The tenancy drop-down offers the tenancies of the split's tenant's site,
// while every split still shows its own.
TEST_F(CostDisbursementTest, ASplitIsOfferedItsTenantsTenancies) {
  auto dialog = Dialog();
  dialog->show();
  dialog->AddSplitBtn->click();
  dialog->SplitMemTable->FieldByName(u"CompanyTenantID").SetValue(72);
  dialog->SplitMemTable->Post();
  QTableView &grid = *dialog->SplitGrid;
  const QModelIndex cell = grid.model()->index(0, 2);
  grid.setCurrentIndex(cell);
  grid.edit(cell);
  // The drop-down is looked for after edit(), which opens the cell's editor, and by its object
  // name.
  auto *combo = grid.findChild<TLookupComboBox *>(QStringLiteral("SiteTenancyIDLuCmb"));
  ASSERT_NE(combo, nullptr);
  combo->showPopup();
  QStringList offered;
  for (int i = 0; i < combo->count(); ++i)
    offered << combo->itemText(i);
  combo->hidePopup();
  QCoreApplication::processEvents();
  EXPECT_EQ(offered.join(QLatin1Char(',')), QStringLiteral("Depot - Bay 1,Depot - Bay 2"));
  // The narrowing concerns the drop-down alone. If the tenancy list itself lost rows, splits of
  // other sites could no longer show their tenancy's name.
  EXPECT_EQ(dialog->ListTenancySP->RecordCount(), 3) << "the list keeps every tenancy";
}

struct CostDisbursementServerRefusalCase {
  const char *label;
  // Calls the server's function directly, so the dialog's own checks have no part in the answer.
  const char *call;
  const char *state;
};

// Tenancy 61 is at site 6 but tenant 71 at site 5, reported as a check violation, 23514. In the
// second case the tenancy fits, but 0.004 is less than half a cent; 22003 is PostgreSQL's code for
// a numeric value out of range.
const CostDisbursementServerRefusalCase kCostDisbursementServerRefusalCases[] = {
    {"AnotherSitesTenancy", "SELECT \"PurchaseInvoice_CreateSalesJob\"(NULL, 90, 71, 61, 400, 1, NULL)", "23514"},
    {"LessThanHalfACent", "SELECT \"PurchaseInvoice_CreateSalesJob\"(NULL, 90, 71, 51, 0.004, 1, NULL)", "22003"},
};

class CostDisbursementServerRefusalTest : public CostDisbursementTest,
                                          public ::testing::WithParamInterface<CostDisbursementServerRefusalCase> {};

TEST_P(CostDisbursementServerRefusalTest, NothingIsMade) {
  const CostDisbursementServerRefusalCase &c = GetParam();
  std::unique_ptr<TADOConnection> caller = OrdinaryClient(QStringLiteral("splitter"), QStringLiteral("Split#2026"), {});
  EXPECT_EQ(FailureState(*caller, QString::fromLatin1(c.call)), QString::fromLatin1(c.state));
  EXPECT_EQ(SalesJobs(), QStringLiteral("- 0"));
}

INSTANTIATE_TEST_SUITE_P(Refusals, CostDisbursementServerRefusalTest,
                         ::testing::ValuesIn(kCostDisbursementServerRefusalCases),
                         [](const auto &info) { return std::string(info.param.label); });

struct CostDisbursementCallerCase {
  const char *label;
  bool denied;
  bool loggedIn;
  const char *failure;
};

// 42501 is PostgreSQL's code for insufficient privilege. A caller who has not logged in gets the
// same state as one who lacks the right.
const CostDisbursementCallerCase kCostDisbursementCallerCases[] = {
    {"WithTheRight", false, true, ""},
    {"WithoutTheRight", true, true, "42501"},
    {"BeforeLogin", false, false, "42501"},
};

class CostDisbursementCallerTest : public CostDisbursementTest,
                                   public ::testing::WithParamInterface<CostDisbursementCallerCase> {};

TEST_P(CostDisbursementCallerTest, TheServerMakesASalesJobOnlyForTheRight) {
  const CostDisbursementCallerCase &c = GetParam();
  std::unique_ptr<TADOConnection> caller =
      c.loggedIn ? OrdinaryClient(QStringLiteral("splitter"), QStringLiteral("Split#2026"),
                                  c.denied ? QStringList{QStringLiteral("TPurchaseInvoiceFrm")} : QStringList{})
                 : ClientNotLoggedIn();
  // The values are good ones, tenant 71 with its own site's tenancy 51, so the outcome depends on
  // the caller alone.
  EXPECT_EQ(FailureState(*caller,
                         QStringLiteral("SELECT \"PurchaseInvoice_CreateSalesJob\"(NULL, 90, 71, 51, 400, 1, NULL)")),
            QString::fromLatin1(c.failure));
  // A case that names a failure must leave nothing behind; otherwise the one call makes one job at
  // 400.00 with one disbursement row.
  EXPECT_EQ(SalesJobs(), QString::fromLatin1(*c.failure ? "- 0" : "71:400.0000 1"));
}

INSTANTIATE_TEST_SUITE_P(Callers, CostDisbursementCallerTest, ::testing::ValuesIn(kCostDisbursementCallerCases),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace cost_disbursement_test
