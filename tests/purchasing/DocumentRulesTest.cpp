// The rules of money documents as the server holds them against a user who
// writes the tables with their own login: the columns only the server's
// functions write (walked from their catalogue), documents that keep what
// was approved, paid or issued, approval limits that only user
// administrators set, quantities and costs that make sense, and approval
// checked against the items at commit, whichever of two sessions commits
// first.

#include "MoneyDocumentsFixture.h"

#include "Exceptions.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace document_rules_test {

// SQLSTATE 42501 is insufficient privilege. Comparing the exact state keeps a mistyped statement
// from passing for a refusal: an unknown column, for one, fails with 42703.
const QString kRefused = QStringLiteral("42501");
const QString kCheckFailed = QStringLiteral("23514");
const QString kDuplicate = QStringLiteral("23505");

// Supplier 7 (contacts 70 the clerk, limit 0; 71 the approver, limit
// 1,000; 72 the boss, limit 100,000) and customer company 8, job 12.
// Purchase invoice 90 of 160.00 pays for lines 301 (100 + 10 tax) and 302
// (50, no tax), approved by the approver; 91 is deleted. Sale invoice 500
// is new, 501 approved (one line of 259.88), 502 new but handed to the
// accounting package. Claim 60 of the clerk for
// 50.00 is approved, its line 310. Order 8000 of supplier 7 with item
// 801; order 8001 of supplier 8; docket 95 of supplier 8, store position
// 11. Report schedule 66 is the clerk's. Booking 93 holds resource 94
// (booked resource 96), pending the approval 97 of group 95.
class DocumentRulesTest : public MoneyDocumentsTest {
protected:
  void SetUp() override {
    // The base goes first because the rows below refer to companies 7 and 8 and job 12, which are
    // not inserted here.
    MoneyDocumentsTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "ApprovalAmount") VALUES
  (70, 7, 'Clerk', 0), (71, 7, 'Approver', 1000), (72, 7, 'Boss', 100000);

INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID",
                               "InvoiceDate", "Amount") VALUES
  (90, 'S-90', 1, 7, '2025-09-01', 160), (91, 'S-91', 5, 7, '2025-09-01', 0);
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "Qty", "NetCost", "CostGST", "GrossCost",
                                 "SupplierCompanyID", "AccountID", "PurchaseInvoiceID") VALUES
  (301, 12, 1, 100, 10, 110, 7, 1, 90), (302, 12, 1, 50, 0, 50, 7, 1, 90);

INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "CompanyID", "TotalExcGST",
                           "GSTAmount", "TotalIncGST") VALUES
  (500, 'INV500', 1, 8, 0, 0, 0), (501, 'INV501', 2, 8, 236.25, 23.63, 259.88), (502, 'INV502', 1, 8, 0, 0, 0);
INSERT INTO "WebServiceOutgoing" ("Operation", "RecordID", "UserID") VALUES ('CreateSalesInvoice', 502, 1);
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceItemID", "SaleInvoiceID", "TotalExcGST", "GSTAmount", "TotalIncGST")
VALUES (5011, 501, 236.25, 23.63, 259.88);

INSERT INTO "Project" ("ProjectID", "ProjectName") VALUES (90, 'Rules project');

INSERT INTO "PettyCashClaim" ("PettyCashClaimID", "CompanyContactID", "ClaimDate", "ClaimAmount", "Recommended",
                              "RecommendedBy", "Approved", "ApprovedBy")
VALUES (60, 70, '2025-09-02', 50, true, 71, true, 71);
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "Qty", "NetCost", "CostGST", "GrossCost",
                                 "CompanyContactID", "CostItemTypeID", "PettyCashClaimID") VALUES
  (310, 1, 45.45, 4.55, 50, 70, 2, 60);

INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID")
VALUES (8000, 'PO8000', 1, 7), (8001, 'PO8001', 1, 8);
INSERT INTO "PurchaseOrderItem" ("PurchaseOrderItemID", "PurchaseOrderID", "Qty", "CostPerItem", "CostExTax",
                                 "CostGST", "CostIncTax")
VALUES (801, 8000, 2, 77, 154, 15.4, 169.4);

INSERT INTO "TaskSchedule" ("TaskScheduleID", "StartDate") VALUES (65, '2025-02-01');
INSERT INTO "sa_Report" ("ReportID", "ReportName") VALUES (64, 'Rules report');
INSERT INTO "sa_ReportSchedule" ("ReportScheduleID", "ReportID", "TaskScheduleID", "CreatedBy") VALUES (66, 64, 65, 70);

INSERT INTO "Booking" ("BookingID", "StartDate", "EndDate") VALUES (93, '2025-09-03 09:00', '2025-09-03 10:00');
INSERT INTO "Resource" ("ResourceID", "ResourceName") VALUES (94, 'Rules room');
INSERT INTO "LU_ApprovalGroup" ("ApprovalGroupID", "ApprovalGroupDesc") VALUES (95, 'Rules approvers');
INSERT INTO "BookingResource" ("BookingResourceID", "BookingID", "ResourceID") VALUES (96, 93, 94);
INSERT INTO "BookingResourceApproval" ("BookingResourceApprovalID", "BookingResourceID", "ApprovalGroupID", "StatusID")
VALUES (97, 96, 95, 1);
INSERT INTO "JobDeficiency" ("JobDeficiencyID", "JobID", "Level") VALUES (98, 12, 'Ground');
INSERT INTO "Tenant" ("TenantID", "FirstName", "LastName") VALUES (99, 'Rules', 'Tenant');
INSERT INTO "SiteProperty" ("SitePropertyID", "SitePropertyName") VALUES (99, 'Rules unit');
INSERT INTO "TenantLease" ("TenantLeaseID", "TenantID", "SitePropertyID", "LeaseStartDate")
VALUES (99, 99, 99, '2025-01-01');
)SQL"));
    // The clerk takes the fixture's default security level, which the Deny calls for level 2 below
    // address, and the approver gets level 3. Keeping the levels apart lets a test deny the clerk
    // a right and leave the approver's alone.
    const qint64 clerk = AddMoneyUser(QStringLiteral("rules_clerk"));
    const qint64 approver = AddMoneyUser(QStringLiteral("rules_approver"), 3);
    // The approval limit belongs to the contact and not to the login, so the users are tied to
    // contacts 70 (limit 0) and 71 (limit 1,000). An approval then also records the contact, as in
    // the "2:71" expected of a sale invoice further down.
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 70 WHERE \"UserID\" = $1"), {Int(clerk)});
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 71 WHERE \"UserID\" = $1"), {Int(approver)});
    // This waits until the users exist because a purchase invoice names its approver by user id.
    // The claim above names contact 71 instead; the two kinds of document do not share one sort of
    // key in ApprovedBy.
    Sql(QStringLiteral("UPDATE \"PurchaseInvoice\" SET \"Approved\" = true, \"ApprovedBy\" = $1, "
                       "\"Recommended\" = true, \"RecommendedBy\" = $1 WHERE \"PurchaseInvoiceID\" = 90"),
        {Int(approver)});
    // Neither may change users; the clerk may not approve invoices either.
    Deny(2, QStringLiteral("TUserDetailsFrm"), QString());
    Deny(3, QStringLiteral("TUserDetailsFrm"), QString());
    Deny(2, QStringLiteral("TSaleInvoiceFrm"), QStringLiteral("ApproveInvoiceAction"));
    Deny(2, QStringLiteral("TPurchaseInvoiceFrm"), QStringLiteral("ApprovePurchaseInvoiceAction"));
  }

  // A call opens a session of its own, owned by the caller, so a test can hold the clerk and the
  // approver open side by side with separate transactions.
  std::unique_ptr<TADOConnection> Clerk() const { return LogIn(QStringLiteral("rules_clerk")); }
  std::unique_ptr<TADOConnection> Approver() const { return LogIn(QStringLiteral("rules_approver")); }
  // The SQLSTATE of a statement run and committed on its own; empty when
  // it commits.
  static QString Committed(TADOConnection &c, const QString &sql) {
    // The commit stands inside the try because some rules are checked there: a statement can run
    // without complaint and the document still be refused at the end. Reporting after the
    // statement alone would miss those.
    try {
      c.BeginTrans();
      c.Execute(sql);
      c.CommitTrans();
      return {};
    } catch (const EDatabaseError &e) {
      // A failed commit may already have ended the transaction, so the rollback happens only when
      // one is still open.
      if (c.InTransaction())
        c.RollbackTrans();
      return e.SqlState();
    }
  }
};

// --- the columns only the server writes ----------------------------------------------

// One server-owned column from the catalogue: a row of its table (its key,
// and a value for the column other than the one it holds) to change through
// the server's writer, and an insert giving the column a value of the
// client's choosing.
struct OwnedColumn {
  QString table;
  QString column;
  // "value" asks for an insert with a value other than the catalogue's own, and "any" skips the
  // insert test, since the client may then choose the value.
  QString onInsert;
  QString keyColumn;
  QString read; // the key of the table's first row and the other value, as text
  QString insert;
};

// The SQLSTATE and message a statement fails with; both empty when it
// commits.
std::pair<QString, QString> Refusal(TADOConnection &c, const QString &sql, const SqlParams &params = {}) {
  // Works as Committed does but takes parameters and hands back the message too. The transaction
  // is closed before returning, so one session can try column after column without an earlier
  // failure spoiling the next attempt.
  try {
    c.BeginTrans();
    c.Exec(sql, params);
    c.CommitTrans();
    return {};
  } catch (const EDatabaseError &e) {
    if (c.InTransaction())
      c.RollbackTrans();
    return {e.SqlState(), e.Message()};
  }
}

TEST_F(DocumentRulesTest, EveryServerOwnedColumnIsRefusedToAClientInsertAndUpdate) {
  // The owner's connection reads the catalogue and the rows to work on, while the attempts
  // themselves run through a user's session.
  TADOConnection owner;
  owner.SetConnectionString(ConnStr());
  owner.Open();
  const PgResult r = owner.Exec(QStringLiteral(R"SQL(
SELECT s."TableName", s."ColumnName", s."OnInsert", k.attname,
       format('SELECT t.%I::text, (%s)::text FROM %I t ORDER BY t.%I LIMIT 1', k.attname, other, s."TableName",
              k.attname),
       format('INSERT INTO %I (%I) VALUES (%s)', s."TableName", s."ColumnName", chosen)
FROM "sa_ServerOwnedColumn" s
JOIN pg_attribute a ON a.attrelid = to_regclass(quote_ident(s."TableName")) AND a.attname = s."ColumnName"
JOIN pg_index i ON i.indrelid = a.attrelid AND i.indisprimary
JOIN pg_attribute k ON k.attrelid = i.indrelid AND k.attnum = i.indkey[0]
CROSS JOIN LATERAL (SELECT CASE
    WHEN a.atttypid = 'boolean'::regtype THEN format('NOT coalesce(t.%I, false)', s."ColumnName")
    WHEN a.atttypid IN ('timestamp'::regtype, 'date'::regtype)
      THEN format('coalesce(t.%I, ''2001-02-03'') + interval ''1 day''', s."ColumnName")
    WHEN a.atttypid IN ('varchar'::regtype, 'text'::regtype) THEN format('coalesce(t.%I, '''') || ''x''', s."ColumnName")
    ELSE format('coalesce(t.%I, 0) + 2', s."ColumnName") END) v(other)
CROSS JOIN LATERAL (SELECT CASE
    WHEN s."OnInsert" <> 'value' THEN '987654'
    WHEN a.atttypid = 'boolean'::regtype THEN (NOT coalesce((s."InsertValue" #>> '{}')::boolean, false))::text
    WHEN a.atttypid IN ('timestamp'::regtype, 'date'::regtype) THEN '''2001-02-04'''
    WHEN a.atttypid IN ('varchar'::regtype, 'text'::regtype) THEN '''x'''
    ELSE (coalesce((s."InsertValue" #>> '{}')::numeric, 0) + 2)::text END) w(chosen)
ORDER BY 1, 2
)SQL"));
  QList<OwnedColumn> columns;
  // The fields are filled by position, so the columns of the SELECT and the members of OwnedColumn
  // have to keep the same sequence.
  for (int row = 0; row < r.Rows(); ++row)
    columns.append({QString::fromUtf8(r.Value(row, 0)), QString::fromUtf8(r.Value(row, 1)),
                    QString::fromUtf8(r.Value(row, 2)), QString::fromUtf8(r.Value(row, 3)),
                    QString::fromUtf8(r.Value(row, 4)), QString::fromUtf8(r.Value(row, 5))});
  // With an empty catalogue the loop below would run no attempt and the test would pass having
  // proved nothing.
  ASSERT_FALSE(columns.isEmpty());
  // The cases come from the catalogue itself, so a column dropped from it would simply go untried.
  // Naming the figures of a sale invoice here makes their loss fail the test.
  for (const char *figure : {"TotalExcGST", "GSTAmount", "TotalIncGST", "Arrear30", "Arrear60", "Arrear90", "Arrear"})
    EXPECT_TRUE(std::any_of(columns.begin(), columns.end(),
                            [&](const OwnedColumn &c) {
                              return c.table == u"SaleInvoice" && c.column == QLatin1String(figure);
                            }))
        << figure << " of a sale invoice is the server's";
  // The boss may do everything a form allows: only the column's guard is
  // left to refuse.
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"SecurityLevel\" = 1 WHERE \"UserName\" = 'rules_approver'"));
  const auto c = Approver();
  for (const OwnedColumn &col : columns) {
    SCOPED_TRACE((col.table + QLatin1Char('.') + col.column).toStdString());
    const PgResult row = owner.Exec(col.read);
    // A column can be tried only on an existing row. Whoever adds a server-owned column of another
    // table has to see to it that the fixture holds a row of that table.
    ASSERT_EQ(row.Rows(), 1) << "a row of the table to try the update on";
    // Several checks answer with 42501. The text naming both column and table shows that the
    // column's own guard refused, and not a missing right on the form.
    const QString guard = QStringLiteral("\"%1\" of \"%2\"").arg(col.column, col.table);
    // Table, key column, key value, column and new value go as parameters; both values were cast
    // to text by the read statement, so one call serves columns of any type.
    const auto [updateState, updateMessage] =
        Refusal(*c,
                QStringLiteral("SELECT * FROM \"sa_Row_Update\"($1, ARRAY[$2]::varchar[], ARRAY[$3], "
                               "ARRAY[$4]::varchar[], ARRAY[$5], '{}', '{}', '{}')"),
                {Text(col.table), Text(col.keyColumn), Text(QString::fromUtf8(row.Value(0, 0))), Text(col.column),
                 Text(QString::fromUtf8(row.Value(0, 1)))});
    EXPECT_EQ(updateState, kRefused);
    EXPECT_TRUE(updateMessage.contains(guard)) << updateMessage.toStdString();
    // Where the catalogue says "any", an insert may carry the client's value, so just the update
    // above is tested.
    if (col.onInsert == QLatin1String("any"))
      continue;
    const auto [insertState, insertMessage] = Refusal(*c, col.insert);
    EXPECT_EQ(insertState, kRefused) << col.insert.toStdString();
    EXPECT_TRUE(insertMessage.contains(guard)) << col.insert.toStdString() << ": " << insertMessage.toStdString();
  }
}

TEST_F(DocumentRulesTest, AClientInsertNamesTheSessionUserWhereTheServerRecordsWhoMadeIt) {
  const auto c = Clerk();
  // EnteredBy is left out of the insert, and the query after it finds the clerk's login there,
  // filled in by the server.
  EXPECT_EQ(Committed(*c, QStringLiteral("INSERT INTO \"PurchaseInvoice\" (\"PurchaseInvoiceID\", \"InvoiceNo\", "
                                         "\"PurchaseInvoiceStatusID\", \"SupplierCompanyID\") VALUES (92, 'S-92', 1, 7)")),
            QString());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT u.\"UserName\" FROM \"PurchaseInvoice\" i "
                                  "JOIN \"sa_User\" u ON u.\"UserID\" = i.\"EnteredBy\" WHERE i.\"PurchaseInvoiceID\" = 92")),
            QStringLiteral("rules_clerk"));
  // CreatedBy holds a contact here, and 72 is the boss. In contrast to a docket line, whose author
  // is quietly replaced, a foreign name on a schedule refuses the whole insert.
  EXPECT_EQ(Committed(*c, QStringLiteral("INSERT INTO \"sa_ReportSchedule\" (\"ReportID\", \"TaskScheduleID\", "
                                         "\"CreatedBy\") VALUES (64, 65, 72)")),
            kRefused)
      << "a schedule the agent would run as the boss";
}

// --- what a client's own statements may not do -----------------------------------------

struct Attack {
  const char *label;
  const char *sql;     // as the clerk, committed
  // The state tells which kind of rule held: 42501 for columns and documents the clerk may not
  // touch, 23505 for a number already in use, 23514 for values that do not make sense.
  const char *refusal; // its SQLSTATE
};

const Attack kAttacks[] = {
    {"ApproveASaleInvoiceNamingAnotherApprover",
     R"(SELECT * FROM "sa_Row_Update"('SaleInvoice', '{SaleInvoiceID}', '{500}', '{SaleInvoiceStatusID,ApprovedBy}', ARRAY['2', '72']::text[], '{}', '{}', '{}'))", "42501"},
    {"ChangeTheLinesOfAnApprovedSaleInvoice",
     R"(SELECT * FROM "sa_Row_Update"('SaleInvoiceItem', '{SaleInvoiceItemID}', '{5011}', '{TotalExcGST,GSTAmount,TotalIncGST}', ARRAY['690.80', '69.08', '759.88']::text[], '{}', '{}', '{}'))", "42501"},
    {"AddALineToAnApprovedSaleInvoice",
     R"(INSERT INTO "SaleInvoiceItem" ("SaleInvoiceID", "TotalIncGST") VALUES (501, 500))", "42501"},
    {"ChangeTheTotalOfAnApprovedSaleInvoice",
     R"(SELECT * FROM "sa_Row_Update"('SaleInvoice', '{SaleInvoiceID}', '{501}', '{TotalIncGST}', ARRAY['1']::text[], '{}', '{}', '{}'))", "42501"},
    {"GiveASaleInvoiceAnotherInvoicesNumber",
     R"(SELECT * FROM "sa_Row_Update"('SaleInvoice', '{SaleInvoiceID}', '{500}', '{InvoiceNo}', ARRAY['INV501']::text[], '{}', '{}', '{}'))", "23505"},
    {"DeleteAnApprovedSaleInvoice", R"(SELECT "sa_Row_Delete"('SaleInvoice', '{SaleInvoiceID}', '{501}'))", "42501"},
    {"MakeASaleInvoiceWithAnotherInvoicesNumber",
     R"(INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "CompanyID")
        VALUES (503, 'INV501', 1, 8))", "23505"},
    {"DeleteASaleInvoiceHandedToThePackage", R"(SELECT "sa_Row_Delete"('SaleInvoice', '{SaleInvoiceID}', '{502}'))", "42501"},
    {"RenumberASaleInvoiceHandedToThePackage",
     R"(SELECT * FROM "sa_Row_Update"('SaleInvoice', '{SaleInvoiceID}', '{502}', '{InvoiceNo}', ARRAY['INV502b']::text[], '{}', '{}', '{}'))", "42501"},
    {"PayASaleInvoiceByHand", R"(SELECT * FROM "sa_Row_Update"('SaleInvoice', '{SaleInvoiceID}', '{501}', '{PaidAmount}', ARRAY['259.88']::text[], '{}', '{}', '{}'))",
     "42501"},
    {"DateASaleInvoicePaidByHand",
     R"(SELECT * FROM "sa_Row_Update"('SaleInvoice', '{SaleInvoiceID}', '{500}', '{PaidDate}', ARRAY['2025-09-05']::text[], '{}', '{}', '{}'))", "42501"},
    {"PostASaleInvoiceByHand",
     R"(SELECT * FROM "sa_Row_Update"('SaleInvoice', '{SaleInvoiceID}', '{500}', '{PostedDate}', ARRAY['2025-09-05']::text[], '{}', '{}', '{}'))", "42501"},
    {"MakeASaleInvoiceAlreadyPaid",
     R"(INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "CompanyID", "PaidAmount")
        VALUES (503, 'INV503', 1, 8, 10))", "42501"},
    {"PayAnUnapprovedPurchaseInvoiceByHand",
     R"(SELECT * FROM "sa_Row_Update"('PurchaseInvoice', '{PurchaseInvoiceID}', '{90}', '{AmountPaid}', ARRAY['160']::text[], '{}', '{}', '{}'))", "42501"},
    {"MarkAPurchaseInvoicePaidByItsStatus",
     R"(SELECT * FROM "sa_Row_Update"('PurchaseInvoice', '{PurchaseInvoiceID}', '{90}', '{PurchaseInvoiceStatusID}', ARRAY['3']::text[], '{}', '{}', '{}'))", "42501"},
    {"SetADeletedPurchaseInvoiceBackToNew",
     R"(SELECT * FROM "sa_Row_Update"('PurchaseInvoice', '{PurchaseInvoiceID}', '{91}', '{PurchaseInvoiceStatusID}', ARRAY['1']::text[], '{}', '{}', '{}'))", "42501"},
    {"DeleteAnApprovedPurchaseInvoice", R"(SELECT "sa_Row_Delete"('PurchaseInvoice', '{PurchaseInvoiceID}', '{90}'))", "42501"},
    {"ApproveAPurchaseInvoiceByHand",
     R"(SELECT * FROM "sa_Row_Update"('PurchaseInvoice', '{PurchaseInvoiceID}', '{91}', '{Approved}', ARRAY['true']::text[], '{}', '{}', '{}'))", "42501"},
    {"RaiseOnesOwnApprovalLimit",
     R"(SELECT * FROM "sa_Row_Update"('CompanyContact', '{CompanyContactID}', '{70}', '{ApprovalAmount}', ARRAY['1000000']::text[], '{}', '{}', '{}'))", "42501"},
    {"MakeAContactWithAnApprovalLimit",
     R"(INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "ApprovalAmount") VALUES (79, 7, 5000))",
     "42501"},
    {"SetTheAmountPaidOfOnesClaim", R"(SELECT * FROM "sa_Row_Update"('PettyCashClaim', '{PettyCashClaimID}', '{60}', '{PaidAmount}', ARRAY['50']::text[], '{}', '{}', '{}'))",
     "42501"},
    {"NameAnotherApproverOfAClaim",
     R"(SELECT * FROM "sa_Row_Update"('PettyCashClaim', '{PettyCashClaimID}', '{60}', '{ApprovedBy}', ARRAY['72']::text[], '{}', '{}', '{}'))", "42501"},
    {"DeleteAnApprovedClaim", R"(SELECT "sa_Row_Delete"('PettyCashClaim', '{PettyCashClaimID}', '{60}'))", "42501"},
    {"RunOnesScheduleAsAnother",
     R"(SELECT * FROM "sa_Row_Update"('sa_ReportSchedule', '{ReportScheduleID}', '{66}', '{CreatedBy}', ARRAY['72']::text[], '{}', '{}', '{}'))", "42501"},
    {"SetTheStatusOfAnOrder",
     R"(SELECT * FROM "sa_Row_Update"('PurchaseOrder', '{PurchaseOrderID}', '{8000}', '{PurchaseOrderStatusID}', ARRAY['3']::text[], '{}', '{}', '{}'))", "42501"},
    {"GiveAnOrderAnotherOrdersNumber",
     R"(SELECT * FROM "sa_Row_Update"('PurchaseOrder', '{PurchaseOrderID}', '{8000}', '{PurchaseOrderNo}', ARRAY['PO8001']::text[], '{}', '{}', '{}'))", "23505"},
    {"OrderANegativeQuantity",
     R"(INSERT INTO "PurchaseOrderItem" ("PurchaseOrderID", "Qty", "CostPerItem", "CostExTax", "CostGST", "CostIncTax")
        VALUES (8000, -10, 15.4, -154, -15.4, -169.4))", "23514"},
    {"ReceiveANegativeQuantity",
     R"(INSERT INTO "DeliveryDocketLine" ("StorePositionInventoryID", "DeliveryDocketID", "InventoryID",
        "StorePositionID", "PurchaseOrderID", "QtyOnHand", "CostPerItem") VALUES (9501, 95, 31, 11, 8001, -1, 5))",
     "23514"},
    {"ReceiveAnotherSuppliersOrderOnADocket",
     R"(INSERT INTO "DeliveryDocketLine" ("StorePositionInventoryID", "DeliveryDocketID", "InventoryID",
        "StorePositionID", "PurchaseOrderID", "QtyOnHand", "CostPerItem") VALUES (9502, 95, 31, 11, 8000, 1, 5))",
     "23514"},
    {"BookAQuadrillionHours",
     R"(INSERT INTO "JobLabour" ("JobID", "LabourHours") VALUES (12, 1e15))", "23514"},
    {"CostAQuadrillionItems",
     R"(INSERT INTO "JobAdditionalCost" ("JobID", "Qty", "NetCost", "CostGST", "GrossCost") VALUES (12, 1e15, 1, 0, 1))",
     "23514"},
    {"CostLessThanACent",
     R"(INSERT INTO "JobAdditionalCost" ("JobID", "Qty", "NetCost", "CostGST", "GrossCost")
        VALUES (12, 1, 10.005, 1, 11.005))", "23514"},
    {"CostWhosePartsDoNotMakeItsTotal",
     R"(INSERT INTO "JobAdditionalCost" ("JobID", "Qty", "NetCost", "CostGST", "GrossCost") VALUES (12, 1, 100, 10, 150))",
     "23514"},
    {"LabourCostWhosePartsDoNotMakeItsTotal",
     R"(INSERT INTO "JobLabour" ("JobID", "LabourHours", "CostExTax", "CostTax", "CostIncTax")
        VALUES (12, 1, 100, 10, 150))", "23514"},
};

class DocumentAttackTest : public DocumentRulesTest, public ::testing::WithParamInterface<Attack> {};

TEST_P(DocumentAttackTest, IsRefused) {
  // One fingerprint covers the full rows of the invoices, claims and contacts. Rows are joined in
  // key order for the larger tables, because an aggregate without an order may return the same
  // rows in another sequence and so give a different hash.
  const QString before = Scalar(QStringLiteral(
      "SELECT md5(concat((SELECT string_agg(t::text, ';' ORDER BY t.\"SaleInvoiceID\") FROM \"SaleInvoice\" t), "
      "(SELECT string_agg(t::text, ';' ORDER BY t.\"PurchaseInvoiceID\") FROM \"PurchaseInvoice\" t), "
      "(SELECT string_agg(t::text, ';') FROM \"PettyCashClaim\" t), "
      "(SELECT string_agg(t::text, ';' ORDER BY t.\"CompanyContactID\") FROM \"CompanyContact\" t)))"));
  const auto c = Clerk();
  EXPECT_EQ(Committed(*c, QString::fromUtf8(GetParam().sql)), QString::fromLatin1(GetParam().refusal));
  // The state alone shows that an error came back; equal fingerprints show that nothing in these
  // four tables changed with it. Orders, schedules, labour and costs are outside the fingerprint,
  // so for them the case rests on the state.
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT md5(concat((SELECT string_agg(t::text, ';' ORDER BY t.\"SaleInvoiceID\") FROM \"SaleInvoice\" t), "
                "(SELECT string_agg(t::text, ';' ORDER BY t.\"PurchaseInvoiceID\") FROM \"PurchaseInvoice\" t), "
                "(SELECT string_agg(t::text, ';') FROM \"PettyCashClaim\" t), "
                "(SELECT string_agg(t::text, ';' ORDER BY t.\"CompanyContactID\") FROM \"CompanyContact\" t)))")),
            before);
}

// The labels serve as test names: unique, and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(AsAClerk, DocumentAttackTest, ::testing::ValuesIn(kAttacks),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(DocumentRulesTest, AUserAdministratorSetsApprovalLimits) {
  // This drops the denials stored for level 3, among them the one on the user form from SetUp, and
  // so makes the approver a user administrator. The clerk's level 2 stays denied, and a case above
  // shows the same column refused to the clerk.
  Sql(QStringLiteral("DELETE FROM \"sa_SecurityRight\" WHERE \"SecurityLevel\" = 3"));
  const auto c = Approver();
  EXPECT_EQ(Committed(*c, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('CompanyContact', '{CompanyContactID}', '{70}', '{ApprovalAmount}', "
                                    "ARRAY['2500']::text[], '{}', '{}', '{}')")),
            QString());
  // The amount is stored with four decimals, so the text to expect is 2500.0000.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ApprovalAmount\" FROM \"CompanyContact\" WHERE \"CompanyContactID\" = 70")),
            QStringLiteral("2500.0000"));
}

// --- what was paid, through the server's functions ------------------------------------

struct PaymentCall {
  const char *label;
  // Empty when the case needs no preparation; otherwise it runs before the clerk logs in.
  const char *setup;  // as the owner, before
  const char *sql;    // as the clerk, committed
  const char *refusal; // its SQLSTATE; empty when it commits
  const char *check;  // what is stored after
  // For a refused call this is the state SetUp left, so the case also proves that nothing was
  // written.
  const char *stored;
};

// Reads amount and status together: "0.0000:1" is the untouched invoice, and "40.0000:2" shows
// that a part payment moved the status as well.
const char kPurchasePaid[] = R"(SELECT concat_ws(':', "AmountPaid", "PurchaseInvoiceStatusID") FROM "PurchaseInvoice"
                                WHERE "PurchaseInvoiceID" = 90)";
// concat_ws leaves out NULLs, so dates that are not set vanish with their separator. The untouched
// invoice reads "0.0000", one with a single date "100.0000:2025-09-05", and one with both dates
// has three parts.
const char kSalePaid[] = R"(SELECT concat_ws(':', "PaidAmount", "PaidDate"::date, "PostedDate"::date) FROM "SaleInvoice"
                            WHERE "SaleInvoiceID" = 501)";
// With this setting in place the payment functions refuse an amount from a user with 42501, while
// the dates of a sale invoice can still be set.
const char kPackage[] = R"(UPDATE "Plendrik" SET "AccountingPackage" = 2)";

// Invoice 90 stands at 160, so 160.01 is one cent too much, and 40.005 is well below it and fails
// for its half cent alone. The cases about the save right store Allow 2 for the clerk's level,
// which denies the action. With a package, the last case passes an amount of 0, equal to what is
// stored, so just the two dates change and the call is accepted.
const PaymentCall kPaymentCalls[] = {
    {"APurchaseInvoicePaymentSetsItsStatus", "", R"(SELECT "PurchaseInvoice_SetAmountPaid"(90, 40))", "", kPurchasePaid,
     "40.0000:2"},
    {"APurchaseInvoicePaymentNeedsTheSaveRight",
     R"(INSERT INTO "sa_SecurityRight" ("SecurityLevel", "ActionID", "Allow")
        SELECT 2, a."ActionID", 2 FROM "sa_SecurityAction" a
        WHERE a."FormName" = 'TPurchaseInvoiceFrm' AND a."ActionName" = 'SavePurchaseInvoiceAction')",
     R"(SELECT "PurchaseInvoice_SetAmountPaid"(90, 40))", "42501", kPurchasePaid, "0.0000:1"},
    {"APurchaseInvoicePaymentComesFromThePackageWhereThereIsOne", kPackage,
     R"(SELECT "PurchaseInvoice_SetAmountPaid"(90, 40))", "42501", kPurchasePaid, "0.0000:1"},
    {"APurchaseInvoicePaymentInPartsOfACentIsRefused", "", R"(SELECT "PurchaseInvoice_SetAmountPaid"(90, 40.005))",
     "23514", kPurchasePaid, "0.0000:1"},
    {"APurchaseInvoicePaymentAboveItsAmountIsRefused", "", R"(SELECT "PurchaseInvoice_SetAmountPaid"(90, 160.01))",
     "23514", kPurchasePaid, "0.0000:1"},
    {"ASaleInvoicePaymentIsRecorded", "", R"(SELECT "SaleInvoice_SetPayment"(501, 100, '2025-09-05', NULL))", "",
     kSalePaid, "100.0000:2025-09-05"},
    {"ASaleInvoicePaymentNeedsTheSaveRight",
     R"(INSERT INTO "sa_SecurityRight" ("SecurityLevel", "ActionID", "Allow")
        SELECT 2, a."ActionID", 2 FROM "sa_SecurityAction" a
        WHERE a."FormName" = 'TSaleInvoiceFrm' AND a."ActionName" = 'SaveAction')",
     R"(SELECT "SaleInvoice_SetPayment"(501, 100, '2025-09-05', NULL))", "42501", kSalePaid, "0.0000"},
    {"ASaleInvoicesAmountPaidComesFromThePackageWhereThereIsOne", kPackage,
     R"(SELECT "SaleInvoice_SetPayment"(501, 100, NULL, NULL))", "42501", kSalePaid, "0.0000"},
    {"ASaleInvoicesDatesAreTheUsersWithAPackage", kPackage,
     R"(SELECT "SaleInvoice_SetPayment"(501, 0, '2025-09-05', '2025-09-06'))", "", kSalePaid,
     "0.0000:2025-09-05:2025-09-06"},
};

class PaymentCallTest : public DocumentRulesTest, public ::testing::WithParamInterface<PaymentCall> {};

TEST_P(PaymentCallTest, IsTheServers) {
  // The pointer is never null in the cases, so its first character decides; an empty setup is
  // skipped and not sent as a statement.
  if (*GetParam().setup)
    Sql(QString::fromUtf8(GetParam().setup));
  const auto c = Clerk();
  EXPECT_EQ(Committed(*c, QString::fromUtf8(GetParam().sql)), QString::fromLatin1(GetParam().refusal));
  // Checked after refusals as well as successes, with the query of the case, so a function that
  // failed halfway but kept a value would show.
  EXPECT_EQ(Scalar(QString::fromUtf8(GetParam().check)), QString::fromLatin1(GetParam().stored));
}

INSTANTIATE_TEST_SUITE_P(AsAClerk, PaymentCallTest, ::testing::ValuesIn(kPaymentCalls),
                         [](const auto &info) { return std::string(info.param.label); });

// Neither before login.
TEST_F(DocumentRulesTest, APaymentIsRefusedBeforeLogin) {
  const auto stranger = NotLoggedIn();
  for (const char *call : {R"(SELECT "PurchaseInvoice_SetAmountPaid"(90, 40))",
                           R"(SELECT "SaleInvoice_SetPayment"(501, 100, NULL, NULL))"})
    EXPECT_EQ(Committed(*stranger, QString::fromUtf8(call)), kRefused) << call;
  // Both documents must still read as SetUp left them, which rules out a call that wrote first and
  // was refused afterwards.
  EXPECT_EQ(Scalar(QString::fromLatin1(kPurchasePaid)), QStringLiteral("0.0000:1"));
  EXPECT_EQ(Scalar(QString::fromLatin1(kSalePaid)), QStringLiteral("0.0000"));
}

// --- the server's functions and another user's edit ------------------------------------

// A change a function of the server makes for its user, of a record the
// approver holds in an edit: refused to another user who may make it, made
// by the editor inside the edit.
struct EditedRecordCall {
  const char *label;
  const char *setup;  // as the owner, before
  const char *table;  // the record in the edit
  int key;
  const char *sql;    // the change
  const char *check;  // what is stored
  // Has to be what the check reads straight after the setup, since the colleague's refused call
  // must change nothing.
  const char *before; // before, and after the refusal
  const char *after;  // after the editor's change
};

// The approval case reads "1" at first because concat_ws drops the missing approver, then "2:71"
// with the approver's contact. The payment moves the amount and the status together, to
// "40.0000:2". The customer change needs two tenants of company 8, so its setup makes 81 and 82
// and puts the invoice on 81.
const EditedRecordCall kEditedRecordCalls[] = {
    {"APayment", "", "PurchaseInvoice", 90, R"(SELECT "PurchaseInvoice_SetAmountPaid"(90, 40))", kPurchasePaid,
     "0.0000:1", "40.0000:2"},
    {"AnApproval", "", "SaleInvoice", 500, R"(SELECT "SaleInvoice_SetStatus"(500, 2))",
     R"(SELECT concat_ws(':', "SaleInvoiceStatusID", "ApprovedBy") FROM "SaleInvoice" WHERE "SaleInvoiceID" = 500)",
     "1", "2:71"},
    {"AStatusChange", "", "PurchaseInvoice", 90, R"(SELECT "PurchaseInvoice_SetStatus"(90, 4))",
     R"(SELECT "PurchaseInvoiceStatusID" FROM "PurchaseInvoice" WHERE "PurchaseInvoiceID" = 90)", "1", "4"},
    // A function that runs as the server's writer.
    {"ACustomerChange",
     R"(INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES
          (81, 8, 'Quay Traders North'), (82, 8, 'Quay Traders South');
        UPDATE "SaleInvoice" SET "CompanyTenantID" = 81 WHERE "SaleInvoiceID" = 500)",
     "SaleInvoice", 500, R"(SELECT "SaleInvoice_ChangeCustomer"(500, 82))",
     R"(SELECT "CompanyTenantID" FROM "SaleInvoice" WHERE "SaleInvoiceID" = 500)", "81", "82"},
};

class EditedRecordCallTest : public DocumentRulesTest, public ::testing::WithParamInterface<EditedRecordCall> {};

TEST_P(EditedRecordCallTest, IsRefusedToAnotherUserAndMadeByTheEditor) {
  const EditedRecordCall &c = GetParam();
  if (*c.setup)
    Sql(QString::fromUtf8(c.setup));
  // The colleague gets level 3, the same as the approver, so the refusal can not be put down to
  // missing rights and must come from the edit.
  AddMoneyUser(QStringLiteral("rules_colleague"), 3);
  const auto editor = Approver();
  // The transaction stays open until after the colleague's attempt, as the record has to be held
  // in a running edit at that moment.
  editor->BeginTrans();
  // ASSERT, because without the lock the colleague's call would go through and the rest would test
  // something else.
  ASSERT_EQ(Row(*editor, QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"($1, $2)"),
                {Text(QString::fromLatin1(c.table)), Int(c.key)})
                .value(QStringLiteral("Acquired")),
            QStringLiteral("t"));
  const auto colleague = LogIn(QStringLiteral("rules_colleague"));
  // The call has to be refused at once. Both sessions run on this one thread, so a call that
  // waited for the editor would never return: the editor's commit comes further down.
  const auto [state, message] = Refusal(*colleague, QString::fromUtf8(c.sql));
  // 55P03 is PostgreSQL's state for a lock that is not available, which sets this apart from the
  // 42501 of a missing right.
  EXPECT_EQ(state, QStringLiteral("55P03"));
  EXPECT_EQ(message, QStringLiteral("The record cannot be changed: it is being edited by rules_approver."));
  EXPECT_EQ(Scalar(QString::fromUtf8(c.check)), QString::fromLatin1(c.before));
  // The same statement as the colleague's, now from the session that holds the record. Its lock
  // must not stand in its own way, and the result becomes visible to the check with the commit.
  EXPECT_NO_THROW(editor->Exec(QString::fromUtf8(c.sql)));
  editor->CommitTrans();
  EXPECT_EQ(Scalar(QString::fromUtf8(c.check)), QString::fromLatin1(c.after));
}

INSTANTIATE_TEST_SUITE_P(WhileTheApproverEditsIt, EditedRecordCallTest, ::testing::ValuesIn(kEditedRecordCalls),
                         [](const auto &info) { return std::string(info.param.label); });

// --- approvals that no longer match their document -------------------------------------

struct Withdrawal {
  const char *label;
  const char *sql; // as the clerk, committed
  // The table's name also gives its key column, by adding ID, so a case can name only tables that
  // follow this pattern.
  const char *table;
  const char *key;
};

// The statements are ones the clerk may make; they succeed and cost the document its approval. The
// amounts are consistent, so no cost rule steps in: 3635.45 + 363.55 = 3999 for the raised line
// and 18.18 + 1.82 = 20 for the added one. The claim was approved at 50, so both would leave an
// approval standing for another sum.
const Withdrawal kWithdrawals[] = {
    {"SupplierOfAPurchaseInvoice", R"(SELECT * FROM "sa_Row_Update"('PurchaseInvoice', '{PurchaseInvoiceID}', '{90}', '{SupplierCompanyID}', ARRAY['8']::text[], '{}', '{}', '{}'))",
     "PurchaseInvoice", "90"},
    {"NumberOfAPurchaseInvoice", R"(SELECT * FROM "sa_Row_Update"('PurchaseInvoice', '{PurchaseInvoiceID}', '{90}', '{InvoiceNo}', ARRAY['S-90b']::text[], '{}', '{}', '{}'))",
     "PurchaseInvoice", "90"},
    {"DateOfAPurchaseInvoice",
     R"(SELECT * FROM "sa_Row_Update"('PurchaseInvoice', '{PurchaseInvoiceID}', '{90}', '{InvoiceDate}', ARRAY['2025-09-03']::text[], '{}', '{}', '{}'))", "PurchaseInvoice",
     "90"},
    {"ALineOfAClaimRaised",
     R"(SELECT * FROM "sa_Row_Update"('JobAdditionalCost', '{JobAdditionalCostID}', '{310}', '{NetCost,CostGST,GrossCost}', ARRAY['3635.45', '363.55', '3999']::text[], '{}', '{}', '{}'))", "PettyCashClaim", "60"},
    {"ALineAddedToAClaim",
     R"(INSERT INTO "JobAdditionalCost" ("Qty", "NetCost", "CostGST", "GrossCost", "CompanyContactID",
        "CostItemTypeID", "PettyCashClaimID") VALUES (1, 18.18, 1.82, 20, 70, 2, 60))", "PettyCashClaim", "60"},
};

class DocumentWithdrawalTest : public DocumentRulesTest, public ::testing::WithParamInterface<Withdrawal> {};

TEST_P(DocumentWithdrawalTest, WithdrawsItsApproval) {
  const auto c = Clerk();
  EXPECT_EQ(Committed(*c, QString::fromUtf8(GetParam().sql)), QString());
  // Both parts matter. An approval withdrawn with its approver left behind would read like "f:71",
  // because concat_ws drops ApprovedBy only when it is NULL.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(':', \"Approved\", \"ApprovedBy\") FROM \"%1\" WHERE \"%1ID\" = %2")
                       .arg(QString::fromLatin1(GetParam().table), QString::fromLatin1(GetParam().key))),
            QStringLiteral("f"));
}

INSTANTIATE_TEST_SUITE_P(AsAClerk, DocumentWithdrawalTest, ::testing::ValuesIn(kWithdrawals),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(DocumentRulesTest, AnApprovalLimitBoundsTheSizeOfANegativeInvoice) {
  const auto c = Approver();
  // The approver's limit is 1,000. Taken with its sign, -1650 would lie below it; measured by
  // size, 1,650 is above it and the approval has to fail.
  EXPECT_EQ(Committed(*c, QStringLiteral("INSERT INTO \"PurchaseInvoice\" (\"PurchaseInvoiceID\", \"InvoiceNo\", "
                                         "\"PurchaseInvoiceStatusID\", \"SupplierCompanyID\", \"InvoiceDate\", \"Amount\") "
                                         "VALUES (93, 'S-93', 1, 7, '2025-09-01', -1650)")),
            QString());
  // The line adds up to the invoice's amount (-1500 - 150 = -1650), so a mismatch of items and
  // amount can not be what refuses the approval.
  Sql(QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobID\", \"Qty\", \"NetCost\", \"CostGST\", \"GrossCost\", "
                     "\"SupplierCompanyID\", \"AccountID\", \"PurchaseInvoiceID\") VALUES (12, 1, -1500, -150, -1650, 7, 1, 93)"));
  // The same call approves invoice 90 in the race below, where the amount of 160 lies within the
  // limit. Here it must fail with 23514, and the check after it shows the invoice still
  // unapproved.
  EXPECT_EQ(Committed(*c, QStringLiteral("SELECT \"PurchaseInvoice_Save\"(93, true, false)")), QStringLiteral("23514"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Approved\" FROM \"PurchaseInvoice\" WHERE \"PurchaseInvoiceID\" = 93")),
            QStringLiteral("f"));
}

// Two sessions at once: the clerk raises a line of invoice 90 (unapproved
// for the test) while the approver approves it. However their commits
// meet, the invoice ends unapproved or with items equal to its amount.
TEST_F(DocumentRulesTest, AnApprovalRacingALineChangeNeverLeavesItemsOffTheAmount) {
  Sql(QStringLiteral("UPDATE \"PurchaseInvoice\" SET \"Approved\" = false, \"ApprovedBy\" = NULL "
                     "WHERE \"PurchaseInvoiceID\" = 90"));
  // Raises the line from 110 to 5110. The parts add up, so the line itself is acceptable, but the
  // items would then come to 5160 against the invoice's amount of 160.
  const QString raise = QStringLiteral("SELECT * FROM \"sa_Row_Update\"('JobAdditionalCost', '{JobAdditionalCostID}', '{301}', '{NetCost,CostGST,GrossCost}', "
                                    "ARRAY['5100', '10', '5110']::text[], '{}', '{}', '{}')");
  const QString approve = QStringLiteral("SELECT \"PurchaseInvoice_Save\"(90, true, false)");
  // The rounds differ in whether the clerk's commit begins before or after the approver's has
  // finished. The statements before it run in the same sequence both times.
  for (const bool lineCommitsMeanwhile : {true, false}) {
    SCOPED_TRACE(lineCommitsMeanwhile ? "the line commits while the approval is open"
                                      : "the line commits after the approval");
    // The first round commits the raised line, so line and approval are both put back; otherwise
    // the second would start from items of 5160.
    Sql(QStringLiteral("UPDATE \"JobAdditionalCost\" SET \"NetCost\" = 100, \"CostGST\" = 10, \"GrossCost\" = 110 "
                       "WHERE \"JobAdditionalCostID\" = 301"));
    Sql(QStringLiteral("UPDATE \"PurchaseInvoice\" SET \"Approved\" = false, \"ApprovedBy\" = NULL "
                       "WHERE \"PurchaseInvoiceID\" = 90"));
    const auto clerk = Clerk();
    const auto approver = Approver();
    clerk->BeginTrans();
    // The raise stays uncommitted while the approver works, so the approval can not see it and
    // must judge by the old line.
    clerk->Execute(raise);
    approver->BeginTrans();
    approver->Execute(approve); // sees the items as committed: 160.00
    if (lineCommitsMeanwhile) {
      // The clerk's commit waits for the approver's lock on the invoice;
      // the approver commits meanwhile.
      std::thread line([&] { clerk->CommitTrans(); });
      // The clerk's commit needs a thread of its own: on this one it would wait for the approver,
      // whose commit would then never be reached. The join makes sure that both have finished
      // before the result is read.
      approver->CommitTrans();
      line.join();
    } else {
      // The approval is final before the clerk's commit begins, so nothing is left to wait for and
      // one thread is enough. The later commit has to notice the approval made since its statement
      // ran.
      approver->CommitTrans();
      clerk->CommitTrans();
    }
    // With the raised line stored, 5160 is not 160, so the check holds only if the approval was
    // withdrawn. Had the line not been kept, an approved invoice with 160 of items would pass too.
    // The sizes are compared without their signs, so a negative invoice would fit the same check.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT NOT i.\"Approved\" OR abs(i.\"Amount\") = abs(\"PurchaseInvoice_ItemTotal\"(90)) "
                                    "FROM \"PurchaseInvoice\" i WHERE i.\"PurchaseInvoiceID\" = 90")),
              QStringLiteral("t"));
  }
}

// --- reading by the rights of the forms that show them -------------------------------

const char *const kMoneyDocuments[] = {"PurchaseInvoice", "SaleInvoice", "PettyCashClaim", "PurchaseInvoiceSearch",
                                       "SaleInvoiceSearch", "PettyCashClaimSearch"};

// A level that denies every right reads none of the money documents, in
// their tables or through their forms' searches; a user holding the rights
// reads them all.
TEST_F(DocumentRulesTest, AUserWithoutTheRightsOfTheirFormsReadsNoMoneyDocument) {
  // Writes a denial (Allow 2) for the actions known to the server at the clerk's level. SetUp has
  // already stored rows for level 2, so the conflict clause turns an existing row into a denial
  // where a plain insert would fail on the duplicate.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                     "ON CONFLICT (\"SecurityLevel\", \"ActionID\") DO UPDATE SET \"Allow\" = 2"));
  const auto clerk = Clerk();
  const auto approver = Approver();
  for (const char *table : kMoneyDocuments) {
    SCOPED_TRACE(table);
    const QString count = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString::fromLatin1(table));
    // The count outside the two users' sessions is the measure. It must not be 0, or the clerk's 0
    // below would say nothing about rights.
    const QString all = Scalar(count);
    EXPECT_NE(all, QStringLiteral("0"));
    EXPECT_EQ(QString::fromUtf8(clerk->Exec(count).Value(0, 0)), QStringLiteral("0"));
    // Equal to the full count and not merely above 0, so a rule that hid some documents from a
    // user with the rights would be noticed.
    EXPECT_EQ(QString::fromUtf8(approver->Exec(count).Value(0, 0)), all);
  }
}

// What a job shows of the invoices that pay for and bill it comes through
// the job's own functions, for a user who may not open invoices.
TEST_F(DocumentRulesTest, AJobShowsItsInvoicesToAUserWhoMayNotOpenThem) {
  Sql(QStringLiteral("UPDATE \"SaleInvoiceItem\" SET \"JobID\" = 12 WHERE \"SaleInvoiceItemID\" = 5011"));
  for (const char *form : {"TSaleInvoiceFrm", "TPurchaseInvoiceFrm"})
    Deny(2, QString::fromLatin1(form), QString());
  // The main form's actions for opening invoices are denied along with the invoice forms, so no
  // right to open them is left to the clerk by that way.
  for (const char *action : {"OpenSaleInvoiceAction", "OpenPurchaseInvoiceAction"})
    Deny(2, QStringLiteral("TMainFrm"), QString::fromLatin1(action));
  const auto clerk = Clerk();
  // The two zero counts come first on purpose: they show that the clerk reads neither table
  // directly, so the numbers found below can come only through the job's functions.
  EXPECT_EQ(QString::fromUtf8(clerk->Exec(QStringLiteral("SELECT count(*) FROM \"SaleInvoice\"")).Value(0, 0)),
            QStringLiteral("0"));
  EXPECT_EQ(QString::fromUtf8(clerk->Exec(QStringLiteral("SELECT count(*) FROM \"PurchaseInvoice\"")).Value(0, 0)),
            QStringLiteral("0"));
  EXPECT_EQ(QString::fromUtf8(
                clerk->Exec(QStringLiteral("SELECT string_agg(\"InvoiceNo\", ',') FROM \"Job_GetSalesInvoice_ByJobID\"(12)"))
                    .Value(0, 0)),
            QStringLiteral("INV501"));
  EXPECT_EQ(QString::fromUtf8(clerk->Exec(QStringLiteral("SELECT string_agg(DISTINCT \"PIInvoiceNo\", ',') "
                                                         "FROM \"JobAdditionalCost_Details_ByJobID\"(12)"))
                                  .Value(0, 0)),
            QStringLiteral("S-90"));
}

} // namespace document_rules_test
