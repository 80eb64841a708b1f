-- ---------------------------------------------------------------------------
-- Demonstration purchase orders: each order of a job goes to the job's
-- issued-to company and carries the job's cost lines; the orders without
-- lines carry free-form items. Status 3 is a cancelled order.
-- ---------------------------------------------------------------------------

UPDATE "LU_PurchaseOrderStatus" SET "PurchaseOrderStatus" = 'Cancelled', "VisibleTree" = false
WHERE "PurchaseOrderStatusID" = 3;

UPDATE "PurchaseOrder" o
SET "SupplierCompanyID" = coalesce(j."IssuedToCompanyID", o."SupplierCompanyID"),
    "Notes" = 'Please quote the order number on your invoice.',
    "EntityCompanyID" = (SELECT t."CompanyID" FROM "CompanyCompType" t WHERE t."CompTypeID" = 6
                         ORDER BY t."CompanyID" LIMIT 1),
    "DeliveryAddress" = (SELECT concat_ws(E'\r\n', a."Address", concat_ws(' ', a."Suburb", a."State", a."PostCode"))
                         FROM "CompanyAddress" a JOIN "Plendrik" p ON p."CompanyID" = a."CompanyID"
                         ORDER BY a."MainAddress" DESC, a."CompanyAddressID" LIMIT 1)
FROM "Job" j
WHERE j."JobID" = o."JobID" AND o."Notes" IS NULL;

-- The job's cost lines that are on no order yet go on the job's order.
UPDATE "JobAdditionalCost" c
SET "PurchaseOrderID" = o."PurchaseOrderID", "SupplierCompanyID" = o."SupplierCompanyID"
FROM "PurchaseOrder" o
WHERE o."JobID" = c."JobID" AND c."PurchaseOrderID" IS NULL AND o."PurchaseOrderStatusID" <> 3;

INSERT INTO "PurchaseOrderItem" ("PurchaseOrderID", "CostDate", "Description", "Qty", "CostPerItem", "CostExTax",
                                 "CostTaxCodeID")
SELECT o."PurchaseOrderID", o."DateCreated", v.description, v.qty, v.price, v.qty * v.price,
       (SELECT x."TaxCodeID" FROM "LU_TaxCode" x WHERE x."Default" ORDER BY x."TaxCodeID" LIMIT 1)
FROM "PurchaseOrder" o
CROSS JOIN (VALUES ('Cleaning chemicals, 5 L', 4, 38.5), ('Safety gloves, box of 100', 2, 24.9),
                   ('Replacement filter cartridges', 6, 17.25)) AS v(description, qty, price)
WHERE NOT EXISTS (SELECT 1 FROM "PurchaseOrderItem" i WHERE i."PurchaseOrderID" = o."PurchaseOrderID")
  AND NOT EXISTS (SELECT 1 FROM "JobAdditionalCost" c WHERE c."PurchaseOrderID" = o."PurchaseOrderID")
  AND NOT EXISTS (SELECT 1 FROM "JobLabour" l WHERE l."PurchaseOrderID" = o."PurchaseOrderID")
  AND NOT EXISTS (SELECT 1 FROM "StorePositionInventory" l WHERE l."PurchaseOrderID" = o."PurchaseOrderID");

-- Every demonstration supplier and service provider takes orders by e-mail
-- at its main address, so Email To Supplier has somewhere to send them.
UPDATE "CompanyAddress" a
SET "EmailAddress" = 'orders@' || lower(regexp_replace(c."CompanyName", '[^A-Za-z0-9]+', '', 'g')) || '.example'
FROM "Company" c
WHERE c."CompanyID" = a."CompanyID" AND a."MainAddress" AND nullif(trim(a."EmailAddress"), '') IS NULL
  AND EXISTS (SELECT 1 FROM "CompanyCompType" t WHERE t."CompanyID" = c."CompanyID" AND t."CompTypeID" IN (2, 3));
