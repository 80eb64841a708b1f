-- ---------------------------------------------------------------------------
-- Demonstration stock: item classes, two stores with their positions,
-- stock items, and stock received and moved so that several items hold 20
-- or more at a position
-- ---------------------------------------------------------------------------

INSERT INTO "LU_InventoryType" ("InventoryTypeID", "InventoryTypeName") VALUES
  (1, 'Consumable'), (2, 'Spare Part'), (3, 'Safety Equipment')
ON CONFLICT ("InventoryTypeID") DO NOTHING;

INSERT INTO "LU_InventoryItem" ("InventoryItemID", "InventoryItemDesc") VALUES
  (1, 'Filters'), (2, 'Lamps'), (3, 'Fire Equipment'), (4, 'Fasteners')
ON CONFLICT ("InventoryItemID") DO NOTHING;

INSERT INTO "LU_InventorySubItem" ("InventorySubItemID", "InventoryItemID", "InventorySubItemDesc") VALUES
  (1, 1, 'Pleated panel'), (2, 1, 'Bag filter'), (3, 2, 'LED tube'), (4, 3, 'Extinguisher'),
  (5, 4, 'Anchor')
ON CONFLICT ("InventorySubItemID") DO NOTHING;

INSERT INTO "Store" ("StoreID", "StoreDesc", "Address", "Suburb", "State", "PostCode", "Country", "PhoneNo",
                     "EmailAddress") VALUES
  (1, 'Central Workshop', '12 Foundry Lane', 'Richmond', 'VIC', '3121', 'Australia', '03 9428 1100',
   'workshop@example.com'),
  (2, 'North Depot', '4 Depot Road', 'Brunswick', 'VIC', '3056', 'Australia', '03 9380 2200', NULL),
  (3, 'Van 7', NULL, NULL, NULL, NULL, NULL, '0400 700 007', NULL)
ON CONFLICT ("StoreID") DO NOTHING;

INSERT INTO "StorePosition" ("StorePositionID", "StoreID", "PositionName") VALUES
  (1, 1, 'Aisle 1 Bay A'), (2, 1, 'Aisle 1 Bay B'), (3, 1, 'Aisle 2 Bay A'), (4, 1, 'Cage'),
  (5, 2, 'Rack 1'), (6, 2, 'Rack 2'), (7, 2, 'Floor'), (8, 3, 'Drawer 1'), (9, 3, 'Drawer 2')
ON CONFLICT ("StorePositionID") DO NOTHING;

INSERT INTO "Inventory" ("InventoryID", "InventoryTypeID", "InventoryNo", "InventoryItemID", "InventorySubItemID",
                         "MinQty", "ReorderQty", "InventoryDesc", "Barcode", "TaxCodeID", "CostPerItem",
                         "ChargePerItem") VALUES
  (1, 1, 'FLT-592', 1, 1, 10, 40, 'Pleated filter 592 x 592 x 48', '9300001000012', 1, 18.50, 27.75),
  (2, 1, 'FLT-BAG6', 1, 2, 5, 20, 'Bag filter F7, 6 pocket', '9300001000029', 1, 42.00, 63.00),
  (3, 2, 'LED-T8-1200', 2, 3, 20, 100, 'LED T8 tube 1200 mm 18 W', '9300001000036', 1, 9.80, 16.50),
  (4, 3, 'EXT-DCP-2.5', 3, 4, 2, 6, 'Dry chemical extinguisher 2.5 kg', '9300001000043', 1, 64.00, 96.00),
  (5, 2, 'ANC-M10', 4, 5, 50, 200, 'Sleeve anchor M10 x 75', '9300001000050', 1, 0.85, 1.60),
  (6, 1, 'SEAL-SIL', NULL, NULL, 4, 12, 'Neutral cure silicone 300 ml', NULL, 1, 7.40, 11.90)
ON CONFLICT ("InventoryID") DO NOTHING;

-- Stock received (the lines' trigger keeps the levels).
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "StorePositionID", "QtyOnHand",
                                      "CostPerItem", "DateCreated", "CreatedBy", "Notes") VALUES
  (1, 1, 1, 48, 18.50, '2026-10-01 09:00', 1, 'Opening stock'),
  (2, 2, 2, 12, 42.00, '2026-10-01 09:05', 1, 'Opening stock'),
  (3, 3, 3, 120, 9.80, '2026-10-01 09:10', 1, 'Opening stock'),
  (4, 4, 4, 6, 64.00, '2026-10-01 09:15', 1, 'Opening stock'),
  (5, 5, 5, 400, 0.85, '2026-10-02 08:00', 1, 'Opening stock'),
  (6, 6, 6, 24, 7.40, '2026-10-02 08:10', 1, 'Opening stock'),
  (7, 3, 7, 30, 9.80, '2026-10-02 08:20', 1, 'Opening stock'),
  -- A move to the van, both sides.
  (8, 3, 3, -20, 9.80, '2026-11-03 07:30', 1, 'Moved to Drawer 1'),
  (9, 3, 8, 20, 9.80, '2026-11-03 07:30', 1, 'Moved from Aisle 2 Bay A'),
  -- Everything of the bag filters left Rack 2 for the workshop.
  (10, 1, 6, 5, 18.50, '2026-11-04 10:00', 1, 'Returned from site'),
  (11, 1, 6, -5, 18.50, '2026-11-05 10:00', 1, 'Moved to Aisle 1 Bay A'),
  (12, 1, 1, 5, 18.50, '2026-11-05 10:00', 1, 'Moved from Rack 2')
ON CONFLICT ("StorePositionInventoryID") DO NOTHING;
UPDATE "StorePositionInventory" SET "RefID" = 9 WHERE "StorePositionInventoryID" = 8 AND "RefID" IS NULL;
UPDATE "StorePositionInventory" SET "RefID" = 8 WHERE "StorePositionInventoryID" = 9 AND "RefID" IS NULL;
UPDATE "StorePositionInventory" SET "RefID" = 12 WHERE "StorePositionInventoryID" = 11 AND "RefID" IS NULL;
UPDATE "StorePositionInventory" SET "RefID" = 11 WHERE "StorePositionInventoryID" = 12 AND "RefID" IS NULL;
