-- ---------------------------------------------------------------------------
-- Demonstration delivery dockets: stock ordered on three of the orders and
-- received on dockets into the workshop and the depot (the lines' trigger
-- writes their stock lines and moves the levels), one order only partly
-- delivered so far
-- ---------------------------------------------------------------------------

-- What the orders asked for: their stock lines, nothing on hand yet.
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "PurchaseOrderID", "QtyOrdered",
                                      "QtyOnHand", "CostPerItem", "TaxCodeID", "DateCreated", "CreatedBy")
SELECT v.id, v.item, v.purchase_order, v.ordered, 0, i."CostPerItem", 1,
       (SELECT o."DateCreated" FROM "PurchaseOrder" o WHERE o."PurchaseOrderID" = v.purchase_order), 1
FROM (VALUES (201, 4, 1, 20), (202, 4, 3, 50), (203, 1, 2, 6), (204, 2, 5, 200))
  AS v(id, purchase_order, item, ordered)
JOIN "Inventory" i ON i."InventoryID" = v.item
WHERE EXISTS (SELECT 1 FROM "PurchaseOrder" o WHERE o."PurchaseOrderID" = v.purchase_order)
ON CONFLICT ("StorePositionInventoryID") DO NOTHING;

INSERT INTO "DeliveryDocket" ("DeliveryDocketID", "SupplierCompanyID", "DeliveryDocketNo", "DateReceived",
                              "ReceivedByContactID", "Notes")
SELECT v.id, o."SupplierCompanyID", v.number, v.received, 1, v.notes
FROM (VALUES (1, 4, 'DD-10482', timestamp '2026-11-20 08:40', 'Two cartons, signed for at the dock'),
             (2, 1, 'INV-55310', timestamp '2026-11-21 13:15', NULL),
             (3, 2, '0007781', timestamp '2026-11-24 10:05', 'Rest of the anchors to follow'))
  AS v(id, purchase_order, number, received, notes)
JOIN "PurchaseOrder" o ON o."PurchaseOrderID" = v.purchase_order
ON CONFLICT ("DeliveryDocketID") DO NOTHING;

INSERT INTO "DeliveryDocketLine" ("StorePositionInventoryID", "DeliveryDocketID", "InventoryID", "StorePositionID",
                                  "PurchaseOrderID", "QtyOnHand", "CostPerItem", "TaxCodeID", "DateCreated",
                                  "CreatedBy", "Notes")
SELECT v.id, v.docket, v.item, v.position, v.purchase_order, v.qty, v.cost, 1, d."DateReceived", 1, v.notes
FROM (VALUES (301, 1, 1, 1, 4, 12, 18.50, NULL), (302, 1, 3, 3, 4, 50, 9.80, 'Replaces the car park tubes'),
             (303, 2, 2, 2, 1, 6, 41.20, 'Price as quoted'), (304, 3, 5, 5, 2, 100, 0.85, 'Part delivery'))
  AS v(id, docket, item, position, purchase_order, qty, cost, notes)
JOIN "DeliveryDocket" d ON d."DeliveryDocketID" = v.docket
ON CONFLICT ("StorePositionInventoryID") DO NOTHING;
