// The server side of the job's costs tab: the summary of what a job's lines
// cost and charge, its stock lines and purchase orders, the stock line's
// edit right and delete, the priced-up guard of stock lines, and store
// levels that a job held open in edit does not lock. Called as logged-in
// users; none answers a session that has not logged in.
#include "JobsFixture.h"

#include "Exceptions.h"
#include "JobCostsTab.h"


namespace {

using ::PrintTo;

// Job 1 and job 2; a store position 11 holding 10 of item 31 and an empty
// position 12; supplier 40 with order 700 for job 1.
class JobCostsProcsTest : public JobsTest {
protected:
  void SetUp() override {
    JobsTest::SetUp();
    // Just jobs 1 and 2 are added; the tests use job 3 as one that has no lines.
    AddJob(1, 1);
    AddJob(2, 1);
    Sql(QStringLiteral(R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (40, 'Filters Direct');
INSERT INTO "Store" ("StoreID", "StoreDesc") VALUES (1, 'Main Store');
INSERT INTO "StorePosition" ("StorePositionID", "StoreID", "PositionName") VALUES (11, 1, 'A1'), (12, 1, 'A2');
INSERT INTO "Inventory" ("InventoryID", "InventoryNo", "InventoryDesc", "CostPerItem", "ChargePerItem") VALUES
  (31, 'FLT-1', 'Pleated filter', 18.50, 27.75);
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "StorePositionID", "QtyOnHand",
                                      "DateCreated") VALUES (1, 31, 11, 10, '2026-12-01');
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES (1, 'Raised')
ON CONFLICT DO NOTHING;
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID",
                             "JobID", "DateCreated") VALUES (700, 'PO-700', 1, 40, 1, '2026-12-02');
)SQL"));
  }

  // The lines are written by the owner, or by a user on a connection given.
  void Write(TADOConnection *as, const QString &sql, const SqlParams &params) {
    // A null connection means the owner writes, without a user's rights or an open edit coming
    // into it.
    if (as)
      as->Exec(sql, params);
    else
      Sql(sql, params);
  }
  // The amounts are passed as text and cast to numeric, so decimals such as 44.55 arrive exactly.
  // Each line is put on order 700, whatever its job, and an invoiced one carries purchase invoice
  // ID 900.
  void AddLabour(int job, const char *cost, const char *costInc, const char *charge, const char *chargeInc,
                 bool invoiced = false, TADOConnection *as = nullptr) {
    Write(as, QStringLiteral("INSERT INTO \"JobLabour\" (\"JobID\", \"CostExTax\", \"CostIncTax\", \"ChargeExTax\", "
                       "\"ChargeIncTax\", \"PurchaseInvoiceID\", \"PurchaseOrderID\") "
                       "VALUES ($1, $2::numeric, $3::numeric, $4::numeric, $5::numeric, $6, 700)"),
        {Int(job), Text(cost), Text(costInc), Text(charge), Text(chargeInc),
         invoiced ? Int(900) : SqlParam::Null()});
  }
  // The quantity is given negative, as stock used by the job. The tax is fixed at 10 %, so a cost
  // of 37 is stored with 40.70 including tax. Item 31 and position 11 are the same for each line.
  void AddStock(int id, int job, const char *used, const char *cost, const char *charge,
                TADOConnection *as = nullptr) {
    Write(as, QStringLiteral("INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", "
                       "\"StorePositionID\", \"JobID\", \"QtyOnHand\", \"CostExTax\", \"CostIncTax\", "
                       "\"ChargeExTax\", \"ChargeIncTax\", \"DateCreated\") "
                       "VALUES ($1, 31, 11, $2, $3::numeric, $4::numeric, $4::numeric * 1.1, $5::numeric, "
                       "$5::numeric * 1.1, '2026-12-03')"),
        {Int(id), Int(job), Text(used), Text(cost), Text(charge)});
  }
  // The credit note flag does not change the sign: the caller passes the negative cost, as in -25.
  // Tax is 10 % here too.
  void AddCost(int job, const char *cost, const char *charge, bool creditNote = false, TADOConnection *as = nullptr) {
    Write(as, QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobID\", \"Qty\", \"NetCost\", \"GrossCost\", "
                       "\"NetCharge\", \"ChargeTotal\", \"CreditNote\") "
                       "VALUES ($1, 1, $2::numeric, $2::numeric * 1.1, $3::numeric, $3::numeric * 1.1, $4::boolean)"),
        {Int(job), Text(cost), Text(charge), Text(creditNote ? QStringLiteral("true") : QStringLiteral("false"))});
  }
  QHash<QString, QString> Costs(int job) {
    // value(0) gives an empty row if the function returns none, so a missing summary fails a
    // comparison with an empty text instead of reading past the list.
    return Rows(Client(), QStringLiteral("SELECT * FROM \"Job_Costs\"($1)"), {Int(job)}).value(0);
  }
  // A second user, of its own level, logged in on a connection of its own.
  std::unique_ptr<TADOConnection> LoggedIn(const QString &name, int level) {
    // The user must exist before the login below. The caller owns the connection, and the session
    // lasts as long as the caller keeps it.
    AddUser({.name = name, .password = QStringLiteral("Costs#2026"), .securityLevel = level});
    auto c = NotLoggedIn();
    EXPECT_EQ(CheckLogin(*c, name, QStringLiteral("Costs#2026")).value(QStringLiteral("Success")),
              QStringLiteral("1"));
    return c;
  }
  // Level 3 with the job form's rights but for those named.
  void DenyJobRights(std::initializer_list<const char *> actions) {
    // Creates level 3 if it is not there yet, so the tests call this before they add a user of
    // that level. Rights that are not named are left as they are.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                       "VALUES (3, 'Clerk') ON CONFLICT DO NOTHING"));
    for (const char *action : actions)
      Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                         "SELECT 3, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                         "WHERE a.\"FormName\" = $1 AND a.\"ActionName\" = $2"),
          {Text(QStringLiteral("TJobDetailsFrm")), Text(QString::fromLatin1(action))});
  }
  // Reads the level kept per item and position, not a sum of the stock lines, so it shows whether
  // a line has been applied yet.
  QString Level(int position) const {
    return Scalar(QStringLiteral("SELECT \"QtyOnHand\" FROM \"StorePositionInventoryLevel\" "
                                 "WHERE \"InventoryID\" = 31 AND \"StorePositionID\" = $1"),
                  {Int(position)});
  }
};

// ---------------------------------------------------------------- summary

TEST_F(JobCostsProcsTest, TheSummaryAddsUpTheJobsLabourStockAndAdditionalCostLines) {
  // The costs are 100 + 40.5 + 37 + 30 - 25 = 182.5 and the charges 150 + 60 + 55.5 + 45 + 0 =
  // 310.5, which leaves a margin of 128. With tax the costs are 110 + 44.55 + 40.7 + 33 - 27.5 =
  // 200.75.
  AddLabour(1, "100", "110", "150", "165", true);
  AddLabour(1, "40.5", "44.55", "60", "66");
  AddStock(501, 1, "-2", "37", "55.5");
  AddCost(1, "30", "45");
  // A credit note takes its cost away; it charges nothing.
  AddCost(1, "-25", "0", true);
  // Another job's lines count for that job only.
  AddLabour(2, "1000", "1100", "1", "1.1");
  // Together with the labour above, job 2 costs 1018.50 and charges 28.75, which is the margin of
  // -989.75 expected at the end.
  AddStock(502, 2, "-1", "18.5", "27.75");
  const auto costs = Costs(1);
  EXPECT_EQ(costs.value(QStringLiteral("TotalCost")), QStringLiteral("182.5000"));
  EXPECT_EQ(costs.value(QStringLiteral("TotalCharge")), QStringLiteral("310.5000"));
  EXPECT_EQ(costs.value(QStringLiteral("GrossMargin")), QStringLiteral("128.0000"));
  EXPECT_EQ(costs.value(QStringLiteral("TotalCostIncTax")), QStringLiteral("200.7500"));
  EXPECT_EQ(costs.value(QStringLiteral("TotalChargeIncTax")), QStringLiteral("341.5500"));
  // What purchase invoices carry: the first labour line only.
  EXPECT_EQ(costs.value(QStringLiteral("InvoicePaid")), QStringLiteral("100.0000"));
  EXPECT_EQ(costs.value(QStringLiteral("InvoicePaidIncTax")), QStringLiteral("110.0000"));
  // The test writes no sale invoice, and a purchase invoice on a labour line must not count as
  // one.
  EXPECT_EQ(costs.value(QStringLiteral("Invoiced")), QStringLiteral("0.0000"));
  // A job without lines costs nothing, in one row.
  EXPECT_EQ(Costs(3).value(QStringLiteral("TotalCost")), QStringLiteral("0.0000"));
  EXPECT_EQ(Costs(2).value(QStringLiteral("GrossMargin")), QStringLiteral("-989.7500"));
}

// Two users adding lines to one job at once: each keeps what it added, the
// store level takes both stock lines, and every total is the sum of the
// lines.
TEST_F(JobCostsProcsTest, TwoUsersAddingLinesToOneJobBothKeepTheirLinesAndTheTotalsAddUp) {
  // The two edits overlap: both transactions are open before either user writes, and each adds one
  // line of each kind to job 1.
  TADOConnection &first = Client();
  auto second = LoggedIn(QStringLiteral("second_clerk"), 1);
  first.BeginTrans();
  second->BeginTrans();
  AddLabour(1, "100", "110", "150", "165", false, &first);
  AddLabour(1, "40.5", "44.55", "60", "66", false, second.get());
  AddCost(1, "30", "45", false, &first);
  AddCost(1, "20", "30", false, second.get());
  AddStock(501, 1, "-2", "37", "55.5", &first);
  AddStock(502, 1, "-3", "55.5", "83.25", second.get());
  // The first user applies the levels and commits before the second applies. Both change the level
  // of the same position, so on this one thread a second call made earlier could wait for a commit
  // that never comes.
  first.Exec(QStringLiteral("SELECT \"Job_ApplyStockLevels\"(1)"));
  first.CommitTrans();
  second->Exec(QStringLiteral("SELECT \"Job_ApplyStockLevels\"(1)"));
  second->CommitTrans();
  // Counted in one text, so a failure shows which of the three tables is missing a line.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT (SELECT count(*) FROM \"JobLabour\" WHERE \"JobID\" = 1) || '/' || "
                                  "(SELECT count(*) FROM \"JobAdditionalCost\" WHERE \"JobID\" = 1) || '/' || "
                                  "(SELECT count(*) FROM \"StorePositionInventory\" WHERE \"JobID\" = 1)")),
            QStringLiteral("2/2/2"));
  // 10 on hand less 2 and less 3: the second user's call has to build on the level the first one
  // committed.
  EXPECT_EQ(Level(11), QStringLiteral("5.0000"));
  const auto costs = Costs(1);
  // 100 + 40.5 + 30 + 20 + 37 + 55.5 = 283, and the charges 150 + 60 + 45 + 30 + 55.5 + 83.25 =
  // 423.75. The totals with tax add up the same lines' own amounts including tax.
  EXPECT_EQ(costs.value(QStringLiteral("TotalCost")), QStringLiteral("283.0000"));
  EXPECT_EQ(costs.value(QStringLiteral("TotalCharge")), QStringLiteral("423.7500"));
  EXPECT_EQ(costs.value(QStringLiteral("TotalCostIncTax")), QStringLiteral("311.3000"));
  EXPECT_EQ(costs.value(QStringLiteral("TotalChargeIncTax")), QStringLiteral("466.1250"));
}

struct SummaryMarkupCase {
  const char *label;
  const char *cost;
  const char *charge;
  const char *markup;
};
// The markup is (charge - cost) / cost in percent, rounded to two decimals. For 300 and 500 that
// is 200 / 300 = 66.667, so 66.67; for 800 and 800.04 it is exactly 0.005, which goes up to 0.01.
// A cost of nothing can't be divided by, and a negative one would turn the sign round, so both
// give 0.
const SummaryMarkupCase kSummaryMarkupCases[] = {
    {"ChargeAboveCost", "100", "125", "25"},
    {"ChargeBelowCost", "200", "150", "-25"},
    {"AThirdToTheHundredth", "300", "400", "33.33"},
    {"TwoThirdsRoundUp", "300", "500", "66.67"},
    {"AHalfHundredthAwayFromZero", "800", "800.04", "0.01"},
    {"NoCostGivesNothing", "0", "50", "0"},
    {"ANegativeCostGivesNothing", "-10", "5", "0"},
};
// Needs no database: the calculation is a static function that takes two amounts, so the plain
// gtest base is enough.
class JobMarkupTest : public ::testing::TestWithParam<SummaryMarkupCase> {};
TEST_P(JobMarkupTest, IsTheChargeOverTheCostInPercent) {
  const SummaryMarkupCase &c = GetParam();
  EXPECT_EQ(TJobCostsTab::MarkupPercent(*TMoney::Parse(QString::fromLatin1(c.cost)),
                                        *TMoney::Parse(QString::fromLatin1(c.charge))),
            *TMoney::Parse(QString::fromLatin1(c.markup)));
}
INSTANTIATE_TEST_SUITE_P(Cases, JobMarkupTest, ::testing::ValuesIn(kSummaryMarkupCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(JobGrossMarginTest, IsRedBelowNothingGreenAboveAndPlainAtNothing) {
  // A colour unlike the red and green, so the result for a margin of exactly 0 shows that the
  // given text colour is passed through.
  const QColor text(1, 2, 3);
  // The smallest amounts on either side of 0 are tried, so one cent is already enough to change
  // the colour.
  EXPECT_EQ(TJobCostsTab::GrossMarginColour(*TMoney::Parse(u"-0.01"), text), QColor(255, 0, 0));
  EXPECT_EQ(TJobCostsTab::GrossMarginColour(TMoney(), text), text);
  EXPECT_EQ(TJobCostsTab::GrossMarginColour(*TMoney::Parse(u"0.01"), text), QColor(0, 128, 0));
}

// ---------------------------------------------------------- lines and orders

TEST_F(JobCostsProcsTest, TheJobsStockLinesAndOrdersAreListedWithWhatTheyShow) {
  AddStock(501, 1, "-2", "37", "55.5");
  AddStock(502, 2, "-1", "18.5", "27.75");
  // This labour line is on order 700 and is where the order's total of 100 comes from; no amount
  // is stored with the order itself.
  AddLabour(1, "100", "110", "150", "165");
  const auto lines = Rows(Client(), QStringLiteral("SELECT \"StorePositionInventoryID\", \"InventoryDesc\", "
                                                   "\"C_QtyOnHand\" FROM \"Job_StorePositionInventory_ByJobID\"(1)"));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].value(QStringLiteral("StorePositionInventoryID")), QStringLiteral("501"));
  EXPECT_EQ(lines[0].value(QStringLiteral("InventoryDesc")), QStringLiteral("Pleated filter"));
  // Stored as -2, since it takes stock away, but listed as the 2 that were used.
  EXPECT_EQ(lines[0].value(QStringLiteral("C_QtyOnHand")), QStringLiteral("2.0000"));
  const auto orders = Rows(Client(), QStringLiteral("SELECT * FROM \"Job_PurchaseOrderDetail_ByJobID\"(1)"));
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders[0].value(QStringLiteral("PurchaseOrderNo")), QStringLiteral("PO-700"));
  EXPECT_EQ(orders[0].value(QStringLiteral("Supplier")), QStringLiteral("Filters Direct"));
  EXPECT_EQ(orders[0].value(QStringLiteral("Total")), QStringLiteral("100.0000"));
  EXPECT_EQ(orders[0].value(QStringLiteral("PurchaseOrderStatus")), QStringLiteral("Raised"));
  // Order 700 was raised for job 1, so job 2 must not list it.
  EXPECT_TRUE(Rows(Client(), QStringLiteral("SELECT * FROM \"Job_PurchaseOrderDetail_ByJobID\"(2)")).isEmpty());
}

// A stock line on a purchase invoice shows that invoice and can no longer
// be changed from the job; one off any shows the supplier's invoice number
// typed on it.
struct StockInvoiceCase {
  const char *label;
  bool onInvoice;
  // The invoice number typed on the stock line itself, or null when there is none.
  const char *typedNo;
  const char *shown; // PurchaseInvoiceID|PIInvoiceNo|PIInvoiceDate|PurchaseInvoiceStatusDesc
  // The text of a database boolean: t or f.
  const char *mayEdit;
};
// When both are there, the number of the purchase invoice wins over the typed one. A typed number
// alone brings no date or status, but it is enough to end the right to edit.
const StockInvoiceCase kStockInvoiceCases[] = {
    {"OnAPurchaseInvoice", true, nullptr, "950|INV-950|2026-12-05 00:00:00|Entered", "f"},
    {"OnAnInvoiceAndTyped", true, "S-1", "950|INV-950|2026-12-05 00:00:00|Entered", "f"},
    {"OnNoInvoice", false, nullptr, "<null>|<null>|<null>|<null>", "t"},
    {"OnlyTyped", false, "S-1", "<null>|S-1|<null>|<null>", "f"},
};
class JobStockInvoiceTest : public JobCostsProcsTest, public ::testing::WithParamInterface<StockInvoiceCase> {};

TEST_P(JobStockInvoiceTest, TheStockLineShowsThePurchaseInvoiceThatCarriesIt) {
  const StockInvoiceCase &c = GetParam();
  // Invoice 950 is there in each case, also those that do not use it, so a line must not show it
  // merely because it is from the same supplier.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES (1, 'Entered')
ON CONFLICT DO NOTHING;
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID",
                               "InvoiceDate") VALUES (950, 'INV-950', 1, 40, '2026-12-05');
)SQL"));
  AddStock(501, 1, "-2", "37", "55.5");
  // Both columns are written each time, with null where the case has nothing.
  Sql(QStringLiteral("UPDATE \"StorePositionInventory\" SET \"PurchaseInvoiceID\" = $1, \"InvoiceNo\" = $2 "
                     "WHERE \"StorePositionInventoryID\" = 501"),
      {c.onInvoice ? Int(950) : SqlParam::Null(), c.typedNo ? Text(QString::fromLatin1(c.typedNo)) : SqlParam::Null()});
  const auto line = Rows(Client(), QStringLiteral("SELECT \"PurchaseInvoiceID\", \"PIInvoiceNo\", \"PIInvoiceDate\", "
                                                  "\"PurchaseInvoiceStatusDesc\" "
                                                  "FROM \"Job_StorePositionInventory_ByJobID\"(1)"))
                        .value(0);
  QStringList shown;
  // Joined in the order that the expected text gives; a null field reads "<null>".
  for (const char *field : {"PurchaseInvoiceID", "PIInvoiceNo", "PIInvoiceDate", "PurchaseInvoiceStatusDesc"})
    shown << line.value(QString::fromLatin1(field));
  EXPECT_EQ(shown.join(QLatin1Char('|')), QString::fromLatin1(c.shown));
  EXPECT_EQ(Rows(Client(), QStringLiteral("SELECT * FROM \"Job_CheckEditRightForInventory\"(501)"))
                .value(0)
                .value(QStringLiteral("CanEditInventory")),
            QString::fromLatin1(c.mayEdit));
}

INSTANTIATE_TEST_SUITE_P(Invoices, JobStockInvoiceTest, ::testing::ValuesIn(kStockInvoiceCases),
                         [](const auto &info) { return std::string(info.param.label); });

// Sale invoices bill jobs through their items: invoice 900 bills job 1 and
// job 2, 901 job 2 alone, 902 (deleted) job 1; 903 bills no job.
const char *const kSaleInvoices = R"SQL(
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES
  (1, 'New'), (2, 'Approved'), (8, 'Deleted') ON CONFLICT DO NOTHING;
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc") VALUES (61, 'Air conditioning')
ON CONFLICT DO NOTHING;
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "InvoiceDate", "TotalExcGST",
                           "GSTAmount", "TotalIncGST", "PaidAmount") VALUES
  (900, 'SI-900', 2, '2026-12-10', 140, 14, 154, 50),
  (901, 'SI-901', 1, '2026-12-11', 60, 6, 66, 0),
  (902, 'SI-902', 8, '2026-12-09', 30, 3, 33, 0),
  (903, 'SI-903', 1, '2026-12-12', 10, 1, 11, 0);
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceID", "JobID", "StartDate", "Description", "ServiceTypeID",
                               "TotalExcGST", "GSTAmount", "TotalIncGST") VALUES
  (900, 1, '2026-12-02', 'Labour, job 1', 61, 80, 8, 88),
  (900, 1, '2026-12-03', 'Filters, job 1', NULL, 20, 2, 22),
  (900, 2, '2026-12-01', 'Labour, job 2', NULL, 40, 4, 44),
  (901, 2, '2026-12-04', 'Callout, job 2', NULL, 60, 6, 66),
  (902, 1, '2026-12-05', 'Callout, job 1', NULL, 30, 3, 33),
  (903, NULL, '2026-12-06', 'Typed charge', NULL, 10, 1, 11),
  (NULL, 1, '2026-12-07', 'Waiting for an invoice', NULL, 5, 0.5, 5.5);
)SQL";

struct SaleInvoiceListCase {
  const char *label;
  const char *call;
  // Names of the fields to compare, separated by commas and in the order in which they are shown.
  const char *fields;
  const char *shown; // rows joined by '/', fields by '|'
};
// JobAmount is the job's own part of an invoice: of the 140 on SI-900, 80 + 20 = 100 are for job 1
// and 40 for job 2. The list keeps the deleted SI-902, and the items of an invoice include those
// of other jobs. The rows are expected by date, so SI-902 of the 9th comes before SI-900 of the
// 10th.
const SaleInvoiceListCase kSaleInvoiceListCases[] = {
    {"JobsInvoicesWithItsPartOfEach", "SELECT * FROM \"Job_GetSalesInvoice_ByJobID\"(1)",
     "InvoiceNo,InvoiceDate,SaleInvoiceStatusDesc,PaidAmount,JobAmount,TotalExcGST,GSTAmount,TotalIncGST",
     "SI-902|2026-12-09 00:00:00|Deleted|0.0000|30.0000|30.0000|3.0000|33.0000/"
     "SI-900|2026-12-10 00:00:00|Approved|50.0000|100.0000|140.0000|14.0000|154.0000"},
    {"AnotherJobsInvoicesOnly", "SELECT * FROM \"Job_GetSalesInvoice_ByJobID\"(2)", "InvoiceNo,JobAmount",
     "SI-900|40.0000/SI-901|60.0000"},
    {"AJobNoInvoiceBills", "SELECT * FROM \"Job_GetSalesInvoice_ByJobID\"(3)", "InvoiceNo", ""},
    {"ItemsOfAnInvoiceOfTwoJobs", "SELECT * FROM \"Job_GetSalesInvoiceItem_BySaleInvoiceID\"(900)",
     "StartDate,Description,ServiceTypeDesc,TotalExcGST,GSTAmount,TotalIncGST,JobID",
     "2026-12-01 00:00:00|Labour, job 2|<null>|40.0000|4.0000|44.0000|2/"
     "2026-12-02 00:00:00|Labour, job 1|Air conditioning|80.0000|8.0000|88.0000|1/"
     "2026-12-03 00:00:00|Filters, job 1|<null>|20.0000|2.0000|22.0000|1"},
    {"ItemsOfAnotherInvoiceOnly", "SELECT * FROM \"Job_GetSalesInvoiceItem_BySaleInvoiceID\"(901)",
     "Description,JobID", "Callout, job 2|2"},
    {"ItemsOfNoInvoice", "SELECT * FROM \"Job_GetSalesInvoiceItem_BySaleInvoiceID\"(999)", "Description", ""},
};
class JobSaleInvoiceListTest : public JobCostsProcsTest,
                               public ::testing::WithParamInterface<SaleInvoiceListCase> {};

TEST_P(JobSaleInvoiceListTest, ShowsTheInvoicesThatBillTheJobAndTheirItems) {
  const SaleInvoiceListCase &c = GetParam();
  Sql(QString::fromUtf8(kSaleInvoices));
  // The rows are joined as the function returns them, without sorting, so their order is tested
  // too. No rows give an empty text, which is what the cases without a result expect.
  QStringList rows;
  for (const auto &row : Rows(Client(), QString::fromLatin1(c.call))) {
    QStringList shown;
    for (const QString &field : QString::fromLatin1(c.fields).split(QLatin1Char(',')))
      shown << row.value(field);
    rows << shown.join(QLatin1Char('|'));
  }
  EXPECT_EQ(rows.join(QLatin1Char('/')), QString::fromLatin1(c.shown));
}

INSTANTIATE_TEST_SUITE_P(Cases, JobSaleInvoiceListTest, ::testing::ValuesIn(kSaleInvoiceListCases),
                         [](const auto &info) { return std::string(info.param.label); });

// What the job's invoices bill counts in the summary, a deleted one not.
TEST_F(JobCostsProcsTest, TheSummaryCountsWhatTheJobsInvoicesBillButNotADeletedOne) {
  Sql(QString::fromUtf8(kSaleInvoices));
  const auto costs = Costs(1);
  // The items of SI-900 for job 1, 80 + 20. Left out are the 30 on the deleted SI-902 and the 5 of
  // the item that is on no invoice yet.
  EXPECT_EQ(costs.value(QStringLiteral("Invoiced")), QStringLiteral("100.0000"));
  EXPECT_EQ(costs.value(QStringLiteral("InvoicedIncTax")), QStringLiteral("110.0000"));
  // 40 from SI-900 and 60 from SI-901.
  EXPECT_EQ(Costs(2).value(QStringLiteral("Invoiced")), QStringLiteral("100.0000"));
}

TEST_F(JobCostsProcsTest, NoFunctionOfTheTabAnswersASessionThatHasNotLoggedIn) {
  auto stranger = NotLoggedIn();
  // A refusal is all that is asked for, whatever its words; the call is printed when one of them
  // answers. A new function of the tab that needs a login belongs in this list.
  for (const char *call : {"SELECT * FROM \"Job_Costs\"(1)", "SELECT * FROM \"Job_StorePositionInventory_ByJobID\"(1)",
                           "SELECT * FROM \"Job_PurchaseOrderDetail_ByJobID\"(1)",
                           "SELECT * FROM \"Job_GetSalesInvoice_ByJobID\"(1)",
                           "SELECT * FROM \"Job_GetSalesInvoiceItem_BySaleInvoiceID\"(1)",
                           "SELECT * FROM \"Job_CheckEditRightForInventory\"(1)",
                           "SELECT \"StorePositionInventory_Delete\"(1)", "SELECT \"Job_ApplyStockLevels\"(1)",
                           "SELECT * FROM \"LU_CostStatus_All\"()",
                           "SELECT * FROM \"StorePositionInventory_PurchaseInvoice\"(1)"})
    EXPECT_FALSE(Refusal(*stranger, QString::fromLatin1(call)).isEmpty()) << call;
}

// A priced-up job's stock lines change only with "EditPricedUpAction", on
// the server as on the form; a user without the job's rights changes none.
TEST_F(JobCostsProcsTest, APricedUpJobsStockLinesChangeOnlyWithTheRightToChangePricedUpJobs) {
  // Added before the job is marked as priced up, so there is a line to try to delete.
  AddStock(501, 1, "-2", "37", "55.5");
  Sql(QStringLiteral("UPDATE \"Job\" SET \"PricedUp\" = true WHERE \"JobID\" = 1"));
  // Just this one right is taken away, so the refusals below come from the pricing and not from a
  // lack of the job's other rights.
  DenyJobRights({"EditPricedUpAction"});
  auto clerk = LoggedIn(QStringLiteral("cost_clerk"), 3);
  const QString add = QStringLiteral(
      "INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", \"StorePositionID\", "
      "\"JobID\", \"QtyOnHand\") VALUES (503, 31, 11, 1, -1)");
  // The insert goes straight to the table and the delete through its function; both must give the
  // same message.
  EXPECT_EQ(Refusal(*clerk, add), QStringLiteral("The job is priced up: its lines can not be changed."));
  EXPECT_EQ(Refusal(*clerk, QStringLiteral("SELECT \"StorePositionInventory_Delete\"(501)")),
            QStringLiteral("The job is priced up: its lines can not be changed."));
  EXPECT_EQ(Rows(*clerk, QStringLiteral("SELECT * FROM \"Job_CheckEditRightForInventory\"(501)"))
                .value(0)
                .value(QStringLiteral("CanEditInventory")),
            QStringLiteral("f"));
  // The administrator holds every right.
  EXPECT_EQ(Rows(Client(), QStringLiteral("SELECT * FROM \"Job_CheckEditRightForInventory\"(501)"))
                .value(0)
                .value(QStringLiteral("CanEditInventory")),
            QStringLiteral("t"));
  EXPECT_EQ(Refusal(Client(), QStringLiteral("SELECT \"StorePositionInventory_Delete\"(501)")), QString());
  // The job not priced up: the clerk may.
  Sql(QStringLiteral("UPDATE \"Job\" SET \"PricedUp\" = false WHERE \"JobID\" = 1"));
  // The same statement that was refused before, in the same session: the job's state is looked up
  // at each write, not at the login.
  EXPECT_EQ(Refusal(*clerk, add), QString());
  EXPECT_EQ(Refusal(*clerk, QStringLiteral("SELECT \"StorePositionInventory_Delete\"(503)")), QString());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"StorePositionInventory\" WHERE \"JobID\" = 1")),
            QStringLiteral("0"));
}

TEST_F(JobCostsProcsTest, AUserWithoutTheJobsRightsDeletesNoStockLine) {
  AddStock(501, 1, "-2", "37", "55.5");
  // All three rights are denied, so that none of them is left to let the delete through.
  DenyJobRights({"NewJobAction", "EditJobAction", "SaveJobAction"});
  // The rights of the inventory form are denied as well, as this user should not get at the line
  // by that way either. It relies on level 3, which the call above has created.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT 3, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                     "WHERE a.\"FormName\" = 'TInventoryDetailsFrm'"));
  auto clerk = LoggedIn(QStringLiteral("viewer_clerk"), 3);
  EXPECT_FALSE(Refusal(*clerk, QStringLiteral("SELECT \"StorePositionInventory_Delete\"(501)")).isEmpty());
  EXPECT_EQ(Rows(*clerk, QStringLiteral("SELECT * FROM \"Job_CheckEditRightForInventory\"(501)"))
                .value(0)
                .value(QStringLiteral("CanEditInventory")),
            QStringLiteral("f"));
  // The refusal has to leave the line where it was.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"StorePositionInventory\" WHERE \"JobID\" = 1")),
            QStringLiteral("1"));
  // A store line (a move's, an order's) is not the tab's to delete.
  EXPECT_EQ(Refusal(Client(), QStringLiteral("SELECT \"StorePositionInventory_Delete\"(1)")),
            QStringLiteral("The material no longer exists."));
}

// ------------------------------------------------------------- store levels

// A job held open in edit with a stock line at a position does not keep
// another user's move at that position waiting: the level changes when the
// job is saved, checked again then.
TEST_F(JobCostsProcsTest, AMoveGoesThroughWhileAJobWithAStockLineThereIsInEdit) {
  TADOConnection &job = Client();
  auto mover = LoggedIn(QStringLiteral("store_clerk"), 1);
  // Opens the job's edit. The line below stays uncommitted while the other user moves stock from
  // the same position.
  job.BeginTrans();
  job.Exec(QStringLiteral("INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", "
                          "\"StorePositionID\", \"JobID\", \"QtyOnHand\") VALUES (503, 31, 11, 1, -3)"));
  // A move that waited for the job's edit would run into the connection's
  // lock time-out and be refused.
  EXPECT_EQ(Refusal(*mover, QStringLiteral("SELECT \"Inventory_MoveBetweenStore\"(31, 11, 12, 5)")), QString());
  // 10 less the 5 moved. The 3 on the job's line are not taken off yet, as the edit has not been
  // saved.
  EXPECT_EQ(Level(11), QStringLiteral("5.0000"));
  // Save applies the job's line: 5 less 3.
  job.Exec(QStringLiteral("SELECT \"Job_ApplyStockLevels\"(1)"));
  // The levels are applied inside the edit's transaction, so they take effect for others with this
  // commit.
  job.CommitTrans();
  EXPECT_EQ(Level(11), QStringLiteral("2.0000"));
  // The move's 5 have arrived; the job's line was taken from position 11 and does not touch this
  // one.
  EXPECT_EQ(Level(12), QStringLiteral("5.0000"));
}

TEST_F(JobCostsProcsTest, SaveRefusesAStockLineThePositionNoLongerHoldsAndKeepsTheEdit) {
  TADOConnection &job = Client();
  auto mover = LoggedIn(QStringLiteral("store_clerk"), 1);
  job.BeginTrans();
  // The 4 are covered when the line is written, with 10 on hand; nothing is held back for the job.
  job.Exec(QStringLiteral("INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", "
                          "\"StorePositionID\", \"JobID\", \"QtyOnHand\") VALUES (503, 31, 11, 1, -4)"));
  // Moving 8 leaves 2 at the position, fewer than the 4 the job's open line uses.
  EXPECT_EQ(Refusal(*mover, QStringLiteral("SELECT \"Inventory_MoveBetweenStore\"(31, 11, 12, 8)")), QString());
  // PostgreSQL rejects further statements after an error until there is a rollback, so the refusal
  // must be contained in such a way that the edit's transaction, with its line, can go on.
  EXPECT_EQ(Refusal(job, QStringLiteral("SELECT \"Job_ApplyStockLevels\"(1)")),
            QStringLiteral("There is not enough stock on hand for the inventory of this job. Please change the "
                           "quantity used and try again."));
  // The edit goes on: the line used less is saved.
  job.Exec(QStringLiteral("SELECT * FROM \"sa_Row_Update\"('StorePositionInventory', '{StorePositionInventoryID}', '{503}', '{QtyOnHand}', "
                                    "ARRAY['-2']::text[], '{}', '{}', '{}')"));
  // Applied a second time with the line at 2. The refused attempt must not have taken anything
  // off, or these 2 would no longer be covered.
  job.Exec(QStringLiteral("SELECT \"Job_ApplyStockLevels\"(1)"));
  job.CommitTrans();
  // Exactly the 2 that were left are used, so using up a position completely is allowed.
  EXPECT_EQ(Level(11), QStringLiteral("0.0000"));
}

TEST_F(JobCostsProcsTest, AJobEditCancelledLeavesTheLevelAsItWas) {
  TADOConnection &job = Client();
  job.BeginTrans();
  job.Exec(QStringLiteral("INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", "
                          "\"StorePositionID\", \"JobID\", \"QtyOnHand\") VALUES (503, 31, 11, 1, -4)"));
  // The levels were never applied in this edit, and the line itself goes with the rollback, so 10
  // remain.
  job.RollbackTrans();
  EXPECT_EQ(Level(11), QStringLiteral("10.0000"));
  // Outside an edit a job's line changes the level as it is written.
  AddStock(504, 1, "-1", "18.5", "27.75");
  // 10 less 1. No call of Job_ApplyStockLevels was needed, unlike for the lines written inside an
  // edit above.
  EXPECT_EQ(Level(11), QStringLiteral("9.0000"));
}

} // namespace
