/*
 * Puts two stores, their positions, two items and four stock movements into the test database, and
 * gives tests connections and quantities to check against it. The rows go in after the base
 * fixture's own set-up. Connections come from NotLoggedIn, and StockClerk builds on it by
 * preparing a user and logging in. Levels are read back from the server and are not inserted here.
 */
#include "StockFixture.h"

#include "Connection.h"
#include "TestDatabase.h"

void StockTest::SetUp() {
  RecordFormTest::SetUp();
  // Rows 3 and 4 add 3 and take 3 away at position 13, so item 31 has a history there but a
  // quantity of zero.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Store" ("StoreID", "StoreDesc", "Suburb", "PostCode") VALUES
  (1, 'Main Store', 'Richmond', '3121'), (2, 'Van', NULL, NULL);
INSERT INTO "StorePosition" ("StorePositionID", "StoreID", "PositionName") VALUES
  (11, 1, 'A1'), (12, 1, 'A2'), (13, 1, 'B1'), (21, 2, 'Drawer');
INSERT INTO "Inventory" ("InventoryID", "InventoryNo", "InventoryDesc", "CostPerItem", "ChargePerItem") VALUES
  (31, 'FLT-1', 'Pleated filter', 18.50, 27.75), (32, 'LED-T8', 'LED tube', 9.80, 16.50);
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "StorePositionID", "QtyOnHand",
                                      "DateCreated") VALUES
  (1, 31, 11, 25, '2026-10-01'), (2, 32, 12, 4, '2026-10-01'), (3, 31, 13, 3, '2026-10-02'),
  (4, 31, 13, -3, '2026-10-03');
)SQL"));
}

// The level's rights are cleared before the denials go in, and the user is added just when absent,
// so a second call with the other value of denied starts afresh.
std::unique_ptr<TADOConnection> StockTest::StockClerk(bool denied) {
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                     "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
  Sql(QStringLiteral("DELETE FROM \"sa_SecurityRight\" WHERE \"SecurityLevel\" = 2"));
  if (denied)
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" IN ('TInventoryDetailsFrm', 'TStoreDetailsFrm', 'TMainFrm')"));
  if (Scalar(QStringLiteral("SELECT count(*) FROM \"sa_User\" WHERE \"UserName\" = 'stock_clerk'")) == QLatin1String("0"))
    AddUser({QStringLiteral("stock_clerk"), QString::fromLatin1(ClerkPassword)});
  auto c = NotLoggedIn();
  EXPECT_EQ(CheckLogin(*c, QStringLiteral("stock_clerk"), QString::fromLatin1(ClerkPassword))
                .value(QStringLiteral("Success")),
            QStringLiteral("1"));
  return c;
}

std::unique_ptr<TADOConnection> StockTest::NotLoggedIn() const {
  auto c = std::make_unique<TADOConnection>();
  c->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
  c->Open();
  return c;
}

// The quantity is compared as the server's text, decimals included: 25 reads "25.0000".
QString StockTest::Level(int inventoryId, int positionId) const {
  const QString value = Scalar(QStringLiteral("SELECT coalesce((SELECT \"QtyOnHand\"::text FROM "
                                              "\"StorePositionInventoryLevel\" WHERE \"InventoryID\" = %1 AND "
                                              "\"StorePositionID\" = %2), '<none>')")
                                   .arg(inventoryId)
                                   .arg(positionId));
  return value;
}
