/*
 * Seeds the rows that money document tests build on and gives them helpers for users, rights and
 * sessions. SetUp inserts the fixed keys first; a test then adds a user with AddMoneyUser, may
 * narrow that user's level with Deny, and opens a session with LogIn. Password ties the two user
 * helpers together, which is why LogIn needs just a name.
 */
#include "MoneyDocumentsFixture.h"

#include <gtest/gtest.h>

const QString MoneyDocumentsTest::Password = QStringLiteral("Money#2026");

void MoneyDocumentsTest::SetUp() {
  // The base set-up goes first: the companies below refer to tax code 1, which this script does
  // not insert.
  AccountsTest::SetUp();
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (12, 1, 'Caller');
INSERT INTO "Company" ("CompanyID", "CompanyName", "TaxCodeID") VALUES (7, 'Harbour Supplies', 1), (8, 'Quay Traders', 1);
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES
  (1, 'Unpaid'), (2, 'Part Paid'), (3, 'Paid'), (4, 'Rejected'), (5, 'Deleted') ON CONFLICT DO NOTHING;
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES
  (1, 'New'), (2, 'Approved'), (7, 'Returned'), (8, 'Deleted') ON CONFLICT DO NOTHING;
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES
  (1, 'Raised'), (3, 'Cancelled') ON CONFLICT DO NOTHING;
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES
  (2, 'Staff'), (3, 'Approvers'), (4, 'Office') ON CONFLICT DO NOTHING;
INSERT INTO "Store" ("StoreID", "StoreDesc") VALUES (1, 'Main Store');
INSERT INTO "StorePosition" ("StorePositionID", "StoreID", "PositionName") VALUES (11, 1, 'A1');
INSERT INTO "Inventory" ("InventoryID", "InventoryNo", "InventoryDesc", "CostPerItem") VALUES (31, 'F-31', 'Filter', 5);
INSERT INTO "DeliveryDocket" ("DeliveryDocketID", "SupplierCompanyID", "DeliveryDocketNo") VALUES (95, 8, 'D-95');
)SQL"));
}

void MoneyDocumentsTest::Deny(int level, const QString &form, const QString &action) const {
  // A null action makes the IS NULL test true, so the whole form is denied in one statement, and
  // an existing right is overwritten with 2. A name not found in sa_SecurityAction selects no row
  // and so denies nothing, without an error.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT $1, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                     "WHERE a.\"FormName\" = $2 AND ($3::varchar IS NULL OR a.\"ActionName\" = $3) "
                     "ON CONFLICT (\"SecurityLevel\", \"ActionID\") DO UPDATE SET \"Allow\" = 2"),
      {Int(level), Text(form), action.isNull() ? SqlParam::Null() : Text(action)});
}

std::unique_ptr<TADOConnection> MoneyDocumentsTest::LogIn(const QString &name) const {
  auto c = NotLoggedIn();
  // ASSERT_EQ cannot be used in a function that returns a value, so a refused login is recorded
  // and the connection still returned.
  EXPECT_EQ(CheckLogin(*c, name, Password).value(QStringLiteral("Success")), QStringLiteral("1"));
  return c;
}

qint64 MoneyDocumentsTest::AddMoneyUser(const QString &name, int level) { return AddUser({name, Password, level}); }
