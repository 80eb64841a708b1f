/*
 * Seeds suppliers, orders, stock and one empty docket on top of the record form fixture, and reads
 * stock levels back for the tests. SetUp must come first, since the helpers rely on its keys.
 * Level shows a single position, while LevelsAreTheirLines compares the stored levels with the
 * stock lines under them, so a test can check both the figure it expects and that the two still
 * agree.
 */
#include "DeliveryDocketFixture.h"

#include "Connection.h"

namespace {
constexpr const char *kDocketClerkPassword = "Docket#2026";
}

void DeliveryDocketTest::SetUp() {
  RecordFormTest::SetUp();
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (51, 'Coolair Supplies'), (52, 'Brightlite');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES (61, 51, 'Dana', 'Ward');
INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Rate", "Default") VALUES
  (81, 'GST', 10, true), (82, 'Free', 0, false);
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES (1, 'Raised')
  ON CONFLICT DO NOTHING;
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID",
                             "DateCreated") VALUES
  (71, 'PO00071', 1, 51, '2026-11-02'), (72, 'PO00072', 1, 51, '2026-11-09'), (73, 'PO00073', 1, 52, '2026-11-10');
INSERT INTO "Store" ("StoreID", "StoreDesc") VALUES (1, 'Main Store');
INSERT INTO "StorePosition" ("StorePositionID", "StoreID", "PositionName") VALUES (11, 1, 'A1'), (12, 1, 'A2');
INSERT INTO "Inventory" ("InventoryID", "InventoryNo", "InventoryDesc", "CostPerItem") VALUES
  (31, 'FLT-1', 'Pleated filter', 18.50), (32, 'LED-T8', 'LED tube', 9.80);
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "StorePositionID",
                                      "PurchaseOrderID", "QtyOrdered", "QtyOnHand", "DateCreated") VALUES
  (1, 31, NULL, 71, 10, 0, '2026-11-02'), (2, 32, NULL, 71, 4, 0, '2026-11-02'),
  (3, 31, 11, NULL, NULL, 5, '2026-10-01');
INSERT INTO "DeliveryDocket" ("DeliveryDocketID", "SupplierCompanyID", "DeliveryDocketNo", "DateReceived")
VALUES (91, 51, 'DD-4410', '2026-11-12 09:30');
)SQL"));
}

std::unique_ptr<TADOConnection> DeliveryDocketTest::DocketClerk(bool denied) {
  // The refused list names the stock, store and main forms as well as the docket's own, so a right
  // held through one of those cannot let the clerk in. An empty list refuses nothing.
  return OrdinaryClient(QStringLiteral("docket_clerk"), QString::fromLatin1(kDocketClerkPassword),
                        denied ? QStringList{QStringLiteral("TDeliveryDocketDetailsFrm"),
                                             QStringLiteral("TInventoryDetailsFrm"), QStringLiteral("TStoreDetailsFrm"),
                                             QStringLiteral("TMainFrm")}
                               : QStringList{});
}

QString DeliveryDocketTest::Level(int inventoryId, int positionId) const {
  return Scalar(QStringLiteral("SELECT coalesce((SELECT \"QtyOnHand\"::text FROM \"StorePositionInventoryLevel\" "
                               "WHERE \"InventoryID\" = $1 AND \"StorePositionID\" = $2), '<none>')"),
                {Int(inventoryId), Int(positionId)});
}

bool DeliveryDocketTest::LevelsAreTheirLines() const {
  // Counts the levels that differ from their lines, so "0" means that all agree. A level without
  // lines is compared with 0. With lines of 3 and -2 a level has to be 1. The query starts from
  // the levels, so it does not look for lines whose position has no level.
  return Scalar(QStringLiteral(
             "SELECT count(*) FROM \"StorePositionInventoryLevel\" v WHERE v.\"QtyOnHand\" <> "
             "(SELECT coalesce(sum(s.\"QtyOnHand\"), 0) FROM \"StorePositionInventory\" s "
             "WHERE s.\"InventoryID\" = v.\"InventoryID\" AND s.\"StorePositionID\" = v.\"StorePositionID\")")) ==
         QLatin1String("0");
}
