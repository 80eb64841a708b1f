-- ---------------------------------------------------------------------------
-- Demonstration costing: where a cost line stands, and the stock the
-- demonstration jobs used from the stores (their labour and additional
-- costs come with those lines).
-- ---------------------------------------------------------------------------

INSERT INTO "LU_CostStatus" ("CostStatusID", "CostStatusDesc", "InActive") VALUES
  (1, 'Entered', false), (2, 'Approved', false), (3, 'On Hold', false), (4, 'Invoiced', false),
  (5, 'Disputed', true)
ON CONFLICT ("CostStatusID") DO NOTHING;

-- Material of the jobs under way and done: filters, tubes, anchors and
-- sealant, taken from the workshop and the depot at their stock prices,
-- marked up by half, with 10 % tax on cost and charge.
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "StorePositionID", "JobID",
                                      "QtyRequested", "QtyOnHand", "CostPerItem", "MarkupPercent", "ChargePerItem",
                                      "TaxCodeID", "ChargeTaxCodeID", "CostExTax", "CostTax", "CostIncTax",
                                      "ChargeExTax", "ChargeTax", "ChargeIncTax", "CostStatusID", "DateCreated",
                                      "CreatedBy", "Notes")
SELECT 100 + n, i."InventoryID", v.position, v.job, v.qty, -v.qty, i."CostPerItem", 50, i."CostPerItem" * 1.5, 1, 1,
       i."CostPerItem" * v.qty, round(i."CostPerItem" * v.qty * 0.1, 2), round(i."CostPerItem" * v.qty * 1.1, 2),
       i."CostPerItem" * 1.5 * v.qty, round(i."CostPerItem" * 1.5 * v.qty * 0.1, 2),
       round(i."CostPerItem" * 1.5 * v.qty * 1.1, 2), v.status,
       (SELECT j."ReceivedDate" + interval '1 day' FROM "Job" j WHERE j."JobID" = v.job), 1, v.note
FROM (VALUES (1, 1003, 3, 3, 4, 1, 'Corridor lights'),
             (2, 1003, 5, 5, 8, 1, NULL),
             (3, 1005, 1, 1, 2, 2, 'Both units on level 2'),
             (4, 1007, 6, 6, 1, 2, NULL),
             (5, 1008, 3, 3, 6, 4, 'Car park'),
             (6, 1011, 1, 1, 4, 4, NULL),
             (7, 1011, 6, 6, 2, 4, NULL),
             (8, 1014, 5, 5, 12, 1, 'Fire door closer bracket')) AS v(n, job, item, position, qty, status, note)
JOIN "Inventory" i ON i."InventoryID" = v.item
WHERE EXISTS (SELECT 1 FROM "Job" j WHERE j."JobID" = v.job)
ON CONFLICT ("StorePositionInventoryID") DO NOTHING;
