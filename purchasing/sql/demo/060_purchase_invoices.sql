-- ---------------------------------------------------------------------------
-- Demonstration purchase invoices: each pays for up to three of its
-- supplier's ordered cost lines and is entered for what they come to; a
-- few are part paid or paid, one is a credit note.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc", "OrderNo",
                                        "VisibleTree") VALUES
  (1, 'Unpaid', 1, true), (2, 'Part Paid', 2, true), (3, 'Paid', 3, false), (4, 'Rejected', 4, false),
  (5, 'Deleted', 5, false)
ON CONFLICT ("PurchaseInvoiceStatusID") DO UPDATE
SET "PurchaseInvoiceStatusDesc" = EXCLUDED."PurchaseInvoiceStatusDesc", "OrderNo" = EXCLUDED."OrderNo",
    "VisibleTree" = EXCLUDED."VisibleTree";

DO $$
DECLARE
  invoice record;
BEGIN
  FOR invoice IN SELECT i."PurchaseInvoiceID", i."SupplierCompanyID" FROM "PurchaseInvoice" i
                 WHERE NOT EXISTS (SELECT 1 FROM "JobAdditionalCost" c WHERE c."PurchaseInvoiceID" = i."PurchaseInvoiceID")
                 ORDER BY i."PurchaseInvoiceID" LOOP
    UPDATE "JobAdditionalCost" c SET "PurchaseInvoiceID" = invoice."PurchaseInvoiceID"
    WHERE c."JobAdditionalCostID" IN (
      SELECT l."JobAdditionalCostID" FROM "JobAdditionalCost" l
      WHERE l."PurchaseInvoiceID" IS NULL AND l."PurchaseOrderID" IS NOT NULL AND l."GrossCost" IS NOT NULL
        AND l."SupplierCompanyID" = invoice."SupplierCompanyID"
      ORDER BY l."JobAdditionalCostID" LIMIT 3);
  END LOOP;
END
$$;

UPDATE "PurchaseInvoice" i
SET "Amount" = t.gross * CASE WHEN i."PurchaseInvoiceID" = 12 THEN -1 ELSE 1 END,
    "PurchaseInvoiceTypeID" = CASE WHEN i."PurchaseInvoiceID" = 12 THEN 2 ELSE 1 END,
    "TaxRate" = coalesce((SELECT x."Rate" FROM "Company" c JOIN "LU_TaxCode" x ON x."TaxCodeID" = c."TaxCodeID"
                          WHERE c."CompanyID" = i."SupplierCompanyID"), 0),
    "InvoiceCalIncGST" = true,
    "PaymentDueDate" = i."InvoiceDate" + 30,
    "Note" = 'Checked against the order.'
FROM (SELECT p."PurchaseInvoiceID",
             coalesce((SELECT sum(c."GrossCost") FROM "JobAdditionalCost" c
                       WHERE c."PurchaseInvoiceID" = p."PurchaseInvoiceID"), 0)
             + coalesce((SELECT sum(l."CostExTax" + round(l."CostExTax" * coalesce(x."Rate", 0) / 100, 2))
                         FROM "StorePositionInventory" l LEFT JOIN "LU_TaxCode" x ON x."TaxCodeID" = l."TaxCodeID"
                         WHERE l."PurchaseInvoiceID" = p."PurchaseInvoiceID"), 0) gross
      FROM "PurchaseInvoice" p) t
WHERE t."PurchaseInvoiceID" = i."PurchaseInvoiceID" AND i."Note" IS NULL;

-- Paid in part and in full; the older ones approved (and so recommended).
UPDATE "PurchaseInvoice" i SET "AmountPaid" = round(i."Amount" / 2, 2) WHERE i."PurchaseInvoiceID" IN (8, 9);
UPDATE "PurchaseInvoice" i SET "AmountPaid" = i."Amount" WHERE i."PurchaseInvoiceID" IN (10, 11);
UPDATE "PurchaseInvoice" i
SET "Approved" = true, "ApprovedBy" = 1, "ApprovedDate" = i."InvoiceDate" + 2,
    "Recommended" = true, "RecommendedBy" = 1, "RecommendedDate" = i."InvoiceDate" + 1
WHERE i."PurchaseInvoiceID" >= 6 AND NOT i."Approved";
