// Who reads the money: invoices' lines, a job's labour and costs, orders,
// dockets and contracts' figures are read only by users holding a right of
// a form that shows them, in their tables, their searches and the owner's
// functions that list them; the job form keeps showing a job's costs and
// the invoice numbers that bill it to its users, and a technician who may
// not open invoices still writes the job's labour.

#include "MoneyDocumentsFixture.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

namespace read_rights_test {

// Job 12 of customer 8: labour line 401 (cost 100 + 10 tax, charge 150 +
// 15), cost line 301 (100 + 10) on order 8000 and purchase invoice 90
// (S-90); sale invoice 501 (INV501) bills the labour line. Order 8000 of
// supplier 7 has item 801; docket 95 of supplier 8 received line 9501 of
// order 8001. Contract 40 holds schedule 41 in year 1 (100 a month in its
// first month), with rate period 42, work type 43, rate 44 and markup tier
// 46. Levels: 2 is denied every right, 3 holds only the job form's, 4
// holds every right.
class ReadRightsTest : public MoneyDocumentsTest {
protected:
  void SetUp() override {
    MoneyDocumentsTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "ApprovalAmount") VALUES
  (70, 7, 'Tech', 0), (71, 8, 'Approver', 2500);

INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID", "JobID")
VALUES (8000, 'PO8000', 1, 7, 12), (8001, 'PO8001', 1, 8, NULL);
INSERT INTO "PurchaseOrderItem" ("PurchaseOrderItemID", "PurchaseOrderID", "Qty", "CostPerItem", "CostExTax",
                                 "CostGST", "CostIncTax")
VALUES (801, 8000, 2, 77, 154, 15.4, 169.4);
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID",
                               "InvoiceDate", "Amount") VALUES (90, 'S-90', 1, 7, '2025-09-01', 110);
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "Qty", "NetCost", "CostGST", "GrossCost",
                                 "SupplierCompanyID", "AccountID", "PurchaseOrderID", "PurchaseInvoiceID") VALUES
  (301, 12, 1, 100, 10, 110, 7, 1, 8000, 90);
INSERT INTO "JobLabour" ("JobLabourID", "JobID", "CompanyContactID", "LabourDate", "Hours", "LabourHours",
                         "CostRate", "CostExTax", "CostTax", "CostIncTax", "ChargeRate", "ChargeExTax", "ChargeTax",
                         "ChargeIncTax", "Comment") VALUES
  (401, 12, 70, '2025-09-03', 2, 2, 50, 100, 10, 110, 75, 150, 15, 165, 'Fitted');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (80, 8, 'Quay Traders');
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "CompanyID", "TotalExcGST",
                           "GSTAmount", "TotalIncGST", "CompanyTenantID") VALUES (501, 'INV501', 1, 8, 150, 15, 165, 80);
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceItemID", "SaleInvoiceID", "JobID", "JobLabourID", "TotalExcGST",
                               "GSTAmount", "TotalIncGST") VALUES (5011, 501, 12, 401, 150, 15, 165);

INSERT INTO "DeliveryDocketLine" ("StorePositionInventoryID", "DeliveryDocketID", "InventoryID", "StorePositionID",
                                  "PurchaseOrderID", "CostPerItem", "QtyOnHand")
VALUES (9501, 95, 31, 11, 8001, 5, 2);

INSERT INTO "Contract" ("ContractID", "ContractDescription") VALUES (40, 'Lifts');
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc") VALUES (41, 'Lift service');
INSERT INTO "ContractSchedule" ("ContractID", "ScheduleID", "FinancialYearID", "M1") VALUES (40, 41, 1, 100);
INSERT INTO "ContractDate" ("ContractDateID", "ContractID", "StartDate") VALUES (42, 40, '2025-07-01');
INSERT INTO "ContractDateWorkType" ("ContractWorkTypeID", "ContractDateID", "NormalHourCallout") VALUES (43, 42, 80);
INSERT INTO "ContractWorkTypeRate" ("ContractWorkTypeRateID", "ContractWorkTypeID", "ChargeRate") VALUES (44, 43, 95);
INSERT INTO "ContractMarkupCostType" ("ContractMarkupCostTypeID", "ContractID") VALUES (45, 40);
INSERT INTO "ContractMarkupCostTypeRate" ("ContractMarkupCostTypeRateID", "ContractMarkupCostTypeID", "StartAmount",
                                          "MarkupPercent") VALUES (46, 45, 0, 15);

-- Level 2 is denied every right; level 3 every right but the job form's.
INSERT INTO "sa_SecurityRight" ("SecurityLevel", "ActionID", "Allow")
SELECT l.level, a."ActionID", 2 FROM "sa_SecurityAction" a CROSS JOIN (VALUES (2), (3)) AS l(level)
ON CONFLICT ("SecurityLevel", "ActionID") DO UPDATE SET "Allow" = 2;
UPDATE "sa_SecurityRight" r SET "Allow" = 1 FROM "sa_SecurityAction" a
WHERE a."ActionID" = r."ActionID" AND r."SecurityLevel" = 3
  AND (a."FormName" = 'TJobDetailsFrm' OR (a."FormName" = 'TMainFrm' AND a."ActionName" = 'OpenJobDetailsAction'));
)SQL"));
    AddMoneyUser(QStringLiteral("reads_nobody"), 2);
    AddMoneyUser(QStringLiteral("reads_technician"), 3);
    AddMoneyUser(QStringLiteral("reads_office"), 4);
  }
  static QString Value(TADOConnection &c, const QString &sql) {
    const PgResult r = c.Exec(sql);
    return r.Rows() == 0 || r.IsNull(0, 0) ? QString() : QString::fromUtf8(r.Value(0, 0));
  }
  // The rows a query gives a session, or the SQLSTATE it is refused with.
  static QString RowsOrRefusal(TADOConnection &c, const QString &sql) {
    try {
      return QString::fromUtf8(c.Exec(QStringLiteral("SELECT count(*) FROM (%1) q").arg(sql)).Value(0, 0));
    } catch (const EDatabaseError &e) {
      return QStringLiteral("refused ") + e.SqlState();
    }
  }
};

// --- nobody without a right reads them ---------------------------------------------------

struct ReadCase {
  const char *label;
  const char *rows; // a query of the rows, as a client would send it
};

class NoRightReadsTest : public ReadRightsTest, public ::testing::WithParamInterface<ReadCase> {};

// A level denying every right reads no row, nor does a session that has
// not logged in; a level holding every right reads them.
TEST_P(NoRightReadsTest, ReadsNothingWithoutARightOfAFormThatShowsIt) {
  const QString rows = QString::fromLatin1(GetParam().rows);
  const auto office = LogIn(QStringLiteral("reads_office"));
  const QString all = RowsOrRefusal(*office, rows);
  ASSERT_NE(all, QStringLiteral("0")) << "the fixture holds no row to hide";
  ASSERT_FALSE(all.startsWith(QStringLiteral("refused"))) << all.toStdString();

  const auto nobody = LogIn(QStringLiteral("reads_nobody"));
  EXPECT_EQ(RowsOrRefusal(*nobody, rows), QStringLiteral("0"));

  const auto before = NotLoggedIn();
  const QString unknown = RowsOrRefusal(*before, rows);
  EXPECT_TRUE(unknown == QStringLiteral("0") || unknown.startsWith(QStringLiteral("refused"))) << unknown.toStdString();
}

const ReadCase kReadCases[] = {
    {"SaleInvoiceItem", R"(SELECT * FROM "SaleInvoiceItem")"},
    {"JobLabour", R"(SELECT * FROM "JobLabour")"},
    {"JobAdditionalCost", R"(SELECT * FROM "JobAdditionalCost")"},
    {"PurchaseOrder", R"(SELECT * FROM "PurchaseOrder")"},
    {"PurchaseOrderItem", R"(SELECT * FROM "PurchaseOrderItem")"},
    {"PurchaseOrderSearch", R"(SELECT * FROM "PurchaseOrderSearch")"},
    {"DeliveryDocket", R"(SELECT * FROM "DeliveryDocket")"},
    {"DeliveryDocketLine", R"(SELECT * FROM "DeliveryDocketLine")"},
    {"DeliveryDocketSearch", R"(SELECT * FROM "DeliveryDocketSearch")"},
    {"StorePositionInventory", R"(SELECT * FROM "StorePositionInventory")"},
    {"ContractSchedule", R"(SELECT * FROM "ContractSchedule")"},
    {"ContractDateWorkType", R"(SELECT * FROM "ContractDateWorkType")"},
    {"ContractWorkTypeRate", R"(SELECT * FROM "ContractWorkTypeRate")"},
    {"ContractMarkupCostTypeRate", R"(SELECT * FROM "ContractMarkupCostTypeRate")"},
    {"JobLabourList", R"(SELECT * FROM "Job_Labour_ByJobID"(12))"},
    {"JobCostList", R"(SELECT * FROM "JobAdditionalCost_Details_ByJobID"(12))"},
    {"JobSaleInvoiceItems", R"(SELECT * FROM "Job_GetSalesInvoiceItem_BySaleInvoiceID"(501))"},
    {"JobSaleInvoices", R"(SELECT * FROM "Job_GetSalesInvoice_ByJobID"(12))"},
    {"JobLineInvoiceNumbers", R"(SELECT * FROM "Job_LineSaleInvoiceNo_ByJobID"(12))"},
    {"AssetJobCosts", R"(SELECT * FROM "Asset_JobCostList_ByJobID"(12))"},
    {"StockLineInvoice", R"(SELECT * FROM "StorePositionInventory_PurchaseInvoice"(90))"},
    {"DebtorInvoices", R"(SELECT * FROM "CompanyTenant_History_SalesInvoice"(80))"},
};

INSTANTIATE_TEST_SUITE_P(Money, NoRightReadsTest, ::testing::ValuesIn(kReadCases),
                         [](const auto &info) { return std::string(info.param.label); });

// A session's cached plans keep the read answer they were planned with; a
// session that logs in again as a user without the rights must not run the
// first user's plans. Enough runs of one prepared statement for the server
// to settle on its generic plan, then the same statement for the second user.
TEST_F(ReadRightsTest, ALoginAsAnotherUserDropsTheFirstUsersPlans) {
  const auto c = LogIn(QStringLiteral("reads_office"));
  c->Execute(QStringLiteral("PREPARE labour AS SELECT count(*) FROM \"JobLabour\""));
  for (int run = 0; run < 8; ++run)
    ASSERT_EQ(Value(*c, QStringLiteral("EXECUTE labour")), QStringLiteral("1"));
  ASSERT_EQ(CheckLogin(*c, QStringLiteral("reads_nobody"), Password).value(QStringLiteral("Success")),
            QStringLiteral("1"));
  EXPECT_EQ(Value(*c, QStringLiteral("EXECUTE labour")), QStringLiteral("0"));
}

// A contains search of invoices is found with the owner's plan for a user
// who may read them all, and under the client's policies, which hide them,
// for one who may not.
TEST_F(ReadRightsTest, AnInvoiceSearchUsesTheOwnersPlanOnlyForItsReaders) {
  const QString search = QStringLiteral(
      "SELECT \"InvoiceNo\" FROM \"PurchaseInvoice_Search\"(1, 1, 0, 1000, NULL, true, 'InvoiceNo', '-9', NULL, "
      "'2', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  const QString ownerMayFind = QStringLiteral("SELECT \"sa_Search_OwnerMayFind\"('\"PurchaseInvoiceSearch\"', NULL)");
  const auto office = LogIn(QStringLiteral("reads_office"));
  EXPECT_EQ(Value(*office, ownerMayFind), QStringLiteral("t"));
  EXPECT_EQ(Value(*office, search), QStringLiteral("S-90"));
  const auto nobody = LogIn(QStringLiteral("reads_nobody"));
  EXPECT_EQ(Value(*nobody, ownerMayFind), QStringLiteral("f"));
  EXPECT_EQ(RowsOrRefusal(*nobody, search), QStringLiteral("0"));
}

// --- the job form's users -----------------------------------------------------------------

// A technician holding only the job form's rights reads the job's labour
// and costs, the numbers of the order and invoices on them and the sale
// invoice that bills the job, but none of the invoices, their lines or the
// orders' items themselves.
TEST_F(ReadRightsTest, TheJobFormShowsItsCostsAndInvoiceNumbersToItsUsers) {
  const auto tech = LogIn(QStringLiteral("reads_technician"));
  EXPECT_EQ(Value(*tech, QStringLiteral("SELECT string_agg(concat_ws('/', \"JobLabourID\", \"ChargeExTax\"::numeric(18,2), "
                                        "\"SaleInvoiceNo\"), ',') FROM \"Job_Labour_ByJobID\"(12)")),
            QStringLiteral("401/150.00/INV501"));
  EXPECT_EQ(Value(*tech, QStringLiteral("SELECT string_agg(concat_ws('/', \"JobAdditionalCostID\", \"PurchaseOrderNo\", "
                                        "\"PIInvoiceNo\", \"GrossCost\"::numeric(18,2)), ',') "
                                        "FROM \"JobAdditionalCost_Details_ByJobID\"(12)")),
            QStringLiteral("301/PO8000/S-90/110.00"));
  EXPECT_EQ(Value(*tech, QStringLiteral("SELECT concat_ws('/', \"TotalCost\"::numeric(18,2), \"TotalCharge\"::numeric(18,2), "
                                        "\"Invoiced\"::numeric(18,2)) FROM \"Job_Costs\"(12)")),
            QStringLiteral("200.00/150.00/150.00"));
  EXPECT_EQ(Value(*tech, QStringLiteral("SELECT string_agg(\"InvoiceNo\", ',') FROM \"Job_GetSalesInvoice_ByJobID\"(12)")),
            QStringLiteral("INV501"));
  EXPECT_EQ(Value(*tech, QStringLiteral("SELECT string_agg(\"PurchaseOrderNo\", ',') "
                                        "FROM \"Job_PurchaseOrderDetail_ByJobID\"(12)")),
            QStringLiteral("PO8000"));
  EXPECT_EQ(Value(*tech, QStringLiteral("SELECT string_agg(\"TotalExcGST\"::numeric(18,2)::text, ',') "
                                        "FROM \"Job_GetSalesInvoiceItem_BySaleInvoiceID\"(501)")),
            QStringLiteral("150.00"));
  for (const char *table : {"SaleInvoice", "SaleInvoiceItem", "PurchaseInvoice", "PurchaseOrderItem",
                            "DeliveryDocketLine", "ContractSchedule"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(RowsOrRefusal(*tech, QStringLiteral("SELECT * FROM \"%1\"").arg(QString::fromLatin1(table))),
              QStringLiteral("0"));
  }
}

// A sale invoice that bills no job is not the job form's to show.
TEST_F(ReadRightsTest, TheJobFormShowsOnlyTheItemsOfInvoicesThatBillAJob) {
  Sql(QStringLiteral("UPDATE \"SaleInvoiceItem\" SET \"JobID\" = NULL, \"JobLabourID\" = NULL "
                     "WHERE \"SaleInvoiceItemID\" = 5011"));
  const auto tech = LogIn(QStringLiteral("reads_technician"));
  EXPECT_EQ(RowsOrRefusal(*tech, QStringLiteral("SELECT * FROM \"Job_GetSalesInvoiceItem_BySaleInvoiceID\"(501)")),
            QStringLiteral("0"));
}

// The technician enters, corrects and deletes labour through the server's
// writer, which sees the rows only as the technician may read them.
TEST_F(ReadRightsTest, ATechnicianWhoMayNotOpenInvoicesStillWritesTheJobsLabour) {
  const auto tech = LogIn(QStringLiteral("reads_technician"));
  tech->BeginTrans();
  tech->Execute(QStringLiteral(
      "INSERT INTO \"JobLabour\" (\"JobLabourID\", \"JobID\", \"CompanyContactID\", \"LabourDate\", \"Hours\", "
      "\"LabourHours\", \"CostExTax\", \"CostTax\", \"CostIncTax\") VALUES (402, 12, 70, '2025-09-04', 1, 1, 50, 5, 55)"));
  tech->Exec(QStringLiteral("SELECT * FROM \"sa_Row_Update\"('JobLabour', '{JobLabourID}', '{401}', '{Comment}', "
                            "ARRAY['Fitted and tested']::text[], '{}', '{}', '{}')"));
  tech->Execute(QStringLiteral("SELECT \"JobLabour_Delete\"(402)"));
  tech->Exec(QStringLiteral("SELECT * FROM \"sa_Row_Update\"('JobLabour', '{JobLabourID}', '{401}', '{Hours}', "
                            "ARRAY['3']::text[], '{}', '{}', '{}')"));
  tech->CommitTrans();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(concat_ws('/', \"JobLabourID\", \"Hours\", \"Comment\"), ',') "
                                  "FROM \"JobLabour\"")),
            QStringLiteral("401/3/Fitted and tested"));
}

// --- contacts' approval limits -------------------------------------------------------------

// A contact's approval limit is read by the company form's users (and by the
// job form's, in its list of a client's approvers); anyone else finds it
// neither in the table nor through the company's readers.
TEST_F(ReadRightsTest, ApprovalLimitsAreReadOnlyByTheFormsThatShowThem) {
  const QString reads[] = {
      QStringLiteral("SELECT \"ApprovalAmount\"::numeric(18,2) FROM \"Company_Contact_ByCompanyID\"(8)"),
      QStringLiteral("SELECT \"ApprovalAmount\"::numeric(18,2) FROM \"CompanyContact_Detail_ByCompanyContactID\"(71)"),
      QStringLiteral("SELECT \"ApprovalAmount\"::numeric(18,2) FROM \"Job_ListApproval_ByCompanyDepartmentID\"(8, NULL)"),
  };
  const auto office = LogIn(QStringLiteral("reads_office"));
  for (const QString &sql : reads)
    EXPECT_EQ(Value(*office, sql), QStringLiteral("2500.00")) << sql.toStdString();

  const auto nobody = LogIn(QStringLiteral("reads_nobody"));
  EXPECT_EQ(StateOf(*nobody, QStringLiteral("SELECT \"ApprovalAmount\" FROM \"CompanyContact\"")),
            QStringLiteral("42501"));
  for (const QString &sql : reads)
    EXPECT_EQ(Value(*nobody, sql), QString()) << sql.toStdString();

  // The job form's users read them where it lists approvers, not elsewhere.
  const auto tech = LogIn(QStringLiteral("reads_technician"));
  EXPECT_EQ(Value(*tech, reads[2]), QStringLiteral("2500.00"));
  EXPECT_EQ(Value(*tech, reads[0]), QString());

  const auto before = NotLoggedIn();
  for (const QString &sql : reads)
    EXPECT_EQ(StateOf(*before, sql), QStringLiteral("42501")) << sql.toStdString();
}

// Who may read is the server's own to declare: a client can neither call
// the declaring function nor add itself to the readers.
TEST_F(ReadRightsTest, AClientCannotMakeItselfAReader) {
  const auto nobody = LogIn(QStringLiteral("reads_nobody"));
  EXPECT_EQ(StateOf(*nobody, QStringLiteral("SELECT \"sa_Declare_TableReaders\"('JobLabour', 'TMainFrm', "
                                            "'OpenNewsAction')")),
            QStringLiteral("42501"));
  EXPECT_EQ(StateOf(*nobody, QStringLiteral("INSERT INTO \"sa_TableReadRight\" VALUES ('JobLabour', 'TMainFrm', "
                                            "'OpenJobDetailsAction')")),
            QStringLiteral("42501"));
  EXPECT_EQ(RowsOrRefusal(*nobody, QStringLiteral("SELECT * FROM \"JobLabour\"")), QStringLiteral("0"));
}

} // namespace read_rights_test
