-- ---------------------------------------------------------------------------
-- Demonstration sale invoices: every client of the demonstration jobs is a
-- customer (debtor); the charges of their jobs' labour and costs wait for
-- an invoice, and each customer has a new invoice holding the charges of
-- its older jobs, with the receivables the accounting package reports.
-- ---------------------------------------------------------------------------

-- New invoices are numbered INV and six digits.
UPDATE "Plendrik" SET "InvoiceNumberPrefix" = 'INV', "InvoiceNumberLength" = 6
WHERE "InvoiceNumberPrefix" IS NULL AND "InvoiceNumberLength" IS NULL;

INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc", "OrderNo", "VisibleTree") VALUES
  (7, 'Returned', 7, false), (8, 'Deleted', 8, false)
ON CONFLICT ("SaleInvoiceStatusID") DO NOTHING;

INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "DebtorID", "CustomerNumber",
                             "TaxCodeID")
SELECT 5300 + c."CompanyID", c."CompanyID", left(c."CompanyName", 100), 'D' || lpad(c."CompanyID"::text, 5, '0'),
       '53-' || c."CompanyID", 1
FROM "Company" c
WHERE c."CompanyID" IN (SELECT j."ClientCompanyID" FROM "Job" j WHERE j."JobID" IN
                          (SELECT l."JobID" FROM "JobLabour" l UNION SELECT a."JobID" FROM "JobAdditionalCost" a))
  AND NOT EXISTS (SELECT 1 FROM "CompanyTenant" t WHERE t."CompanyID" = c."CompanyID")
ON CONFLICT ("CompanyTenantID") DO NOTHING;

-- The invoices made before invoicing had lines bill their company's
-- customer.
UPDATE "SaleInvoice" i
SET "CompanyTenantID" = (SELECT min(t."CompanyTenantID") FROM "CompanyTenant" t WHERE t."CompanyID" = i."CompanyID")
WHERE i."CompanyTenantID" IS NULL AND i."CompanyID" IS NOT NULL;

-- The jobs' charges, as lines not invoiced yet.
INSERT INTO "SaleInvoiceItem" ("CompanyTenantID", "SiteID", "StartDate", "EndDate", "Description", "LabourHours",
                               "TotalExcGST", "GSTAmount", "TotalIncGST", "TaxCodeID", "ServiceTypeID", "JobID",
                               "JobLabourID")
SELECT t."CompanyTenantID", j."SiteID", l."LabourDate"::date, l."LabourDate"::date, 'Labour, job ' || j."JobID", l."LabourHours",
       l."ChargeExTax", l."ChargeTax", l."ChargeIncTax", l."TaxCodeID", l."ServiceTypeID", j."JobID", l."JobLabourID"
FROM "JobLabour" l
JOIN "Job" j ON j."JobID" = l."JobID"
JOIN LATERAL (SELECT min(t."CompanyTenantID") AS "CompanyTenantID" FROM "CompanyTenant" t
              WHERE t."CompanyID" = j."ClientCompanyID") t ON t."CompanyTenantID" IS NOT NULL
WHERE l."ChargeIncTax" > 0
  AND NOT EXISTS (SELECT 1 FROM "SaleInvoiceItem" s WHERE s."JobLabourID" = l."JobLabourID");

INSERT INTO "SaleInvoiceItem" ("CompanyTenantID", "SiteID", "StartDate", "EndDate", "Description", "TotalExcGST",
                               "GSTAmount", "TotalIncGST", "TaxCodeID", "ServiceTypeID", "JobID",
                               "JobAdditionalCostID")
SELECT t."CompanyTenantID", j."SiteID", a."CostDate"::date, a."CostDate"::date, left(coalesce(a."Description", 'Cost'), 4000),
       a."NetCharge", a."ChargeGST", a."ChargeTotal", a."ChargeTaxCodeID", a."ServiceTypeID", j."JobID",
       a."JobAdditionalCostID"
FROM "JobAdditionalCost" a
JOIN "Job" j ON j."JobID" = a."JobID"
JOIN LATERAL (SELECT min(t."CompanyTenantID") AS "CompanyTenantID" FROM "CompanyTenant" t
              WHERE t."CompanyID" = j."ClientCompanyID") t ON t."CompanyTenantID" IS NOT NULL
WHERE a."ChargeTotal" > 0
  AND NOT EXISTS (SELECT 1 FROM "SaleInvoiceItem" s WHERE s."JobAdditionalCostID" = a."JobAdditionalCostID");

-- The approved invoices bill one waiting charge of their customer each.
UPDATE "SaleInvoiceItem" s SET "SaleInvoiceID" = a."SaleInvoiceID"
FROM (SELECT DISTINCT ON (i."CompanyTenantID") i."SaleInvoiceID", i."CompanyTenantID"
      FROM "SaleInvoice" i
      WHERE i."SaleInvoiceStatusID" = 2
        AND NOT EXISTS (SELECT 1 FROM "SaleInvoiceItem" l WHERE l."SaleInvoiceID" = i."SaleInvoiceID")
      ORDER BY i."CompanyTenantID", i."SaleInvoiceID") a
WHERE s."SaleInvoiceItemID" = (SELECT min(w."SaleInvoiceItemID") FROM "SaleInvoiceItem" w
                               WHERE w."SaleInvoiceID" IS NULL AND w."CompanyTenantID" = a."CompanyTenantID");

-- A new invoice for each customer with charges, holding those of its
-- older jobs (the others wait, to be attached).
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceTypeID", "SaleInvoiceStatusID", "CompanyID",
                           "CompanyTenantID", "InvoiceDate", "Description")
SELECT 5300 + t."CompanyTenantID" % 1000, 'INV' || lpad((5300 + t."CompanyTenantID" % 1000)::text, 6, '0'), 1, 1,
       t."CompanyID", t."CompanyTenantID", current_date, 'Work orders to date'
FROM "CompanyTenant" t
WHERE EXISTS (SELECT 1 FROM "SaleInvoiceItem" s WHERE s."CompanyTenantID" = t."CompanyTenantID")
ON CONFLICT ("SaleInvoiceID") DO NOTHING;

UPDATE "SaleInvoiceItem" s SET "SaleInvoiceID" = 5300 + s."CompanyTenantID" % 1000
WHERE s."SaleInvoiceID" IS NULL AND s."JobID" % 3 <> 0
  AND EXISTS (SELECT 1 FROM "SaleInvoice" i WHERE i."SaleInvoiceID" = 5300 + s."CompanyTenantID" % 1000
                                              AND i."CompanyTenantID" = s."CompanyTenantID");

UPDATE "SaleInvoice" i
SET "TotalExcGST" = s.ex, "GSTAmount" = s.tax, "TotalIncGST" = s.inc
FROM (SELECT l."SaleInvoiceID", sum(l."TotalExcGST") ex, sum(l."GSTAmount") tax, sum(l."TotalIncGST") inc
      FROM "SaleInvoiceItem" l WHERE NOT l."InActive" GROUP BY l."SaleInvoiceID") s
WHERE s."SaleInvoiceID" = i."SaleInvoiceID";

-- What the accounting package reports: each customer's approved invoices
-- and a payment of half of the first.
INSERT INTO "LU_TransactionType" ("LinkID", "TransactionTypeDesc", "Payment") VALUES
  (1, 'Sales / Invoice', false), (3, 'Debit Memo', false), (7, 'Credit Memo', true), (9, 'Payment', true)
ON CONFLICT ("LinkID") DO NOTHING;

INSERT INTO "SaleTransaction" ("CompanyTenantID", "CUSTNMBR", "DOCNUMBR", "DOCTYPE", "DOCDATE", "ORTRXAMT",
                               "CURTRXAM")
SELECT i."CompanyTenantID", t."CustomerNumber", i."InvoiceNo", 1, i."InvoiceDate", i."TotalIncGST", i."TotalIncGST"
FROM "SaleInvoice" i
JOIN "CompanyTenant" t ON t."CompanyTenantID" = i."CompanyTenantID"
WHERE i."SaleInvoiceStatusID" = 2 AND i."TotalIncGST" > 0
  AND NOT EXISTS (SELECT 1 FROM "SaleTransaction" d WHERE d."DOCNUMBR" = i."InvoiceNo");

INSERT INTO "SaleTransaction" ("CompanyTenantID", "CUSTNMBR", "DOCNUMBR", "DOCTYPE", "DOCDATE", "ORTRXAMT",
                               "CURTRXAM", "CHEKNMBR")
SELECT d."CompanyTenantID", d."CUSTNMBR", 'PAY-' || d."CompanyTenantID", 9, d."DOCDATE" + interval '14 days',
       round(d."ORTRXAMT" / 2, 2), 0, 'CHQ' || d."CompanyTenantID"
FROM (SELECT DISTINCT ON (s."CompanyTenantID") s.* FROM "SaleTransaction" s WHERE s."DOCTYPE" = 1
      ORDER BY s."CompanyTenantID", s."DOCDATE") d
WHERE NOT EXISTS (SELECT 1 FROM "SaleTransaction" p WHERE p."DOCNUMBR" = 'PAY-' || d."CompanyTenantID");

-- Each customer's first contact is its billing contact, named on its
-- invoices.
UPDATE "CompanyTenant" t
SET "CompanyTenantContactID" = (SELECT min(c."CompanyContactID") FROM "CompanyContact" c
                                WHERE c."CompanyID" = t."CompanyID" AND NOT c."InActive")
WHERE t."CompanyTenantContactID" IS NULL;

UPDATE "SaleInvoice" i SET "CompanyTenantContactID" = t."CompanyTenantContactID"
FROM "CompanyTenant" t
WHERE t."CompanyTenantID" = i."CompanyTenantID" AND i."CompanyTenantContactID" IS NULL;

-- A line of a service type charging under 50.00 is worth a second look
-- before it is approved.
INSERT INTO "SaleInvoiceMinimumCharge" ("ServiceTypeID", "MinWarningAmount")
SELECT t."ServiceTypeID", 50 FROM "LU_ServiceType" t WHERE NOT t."InActive"
ON CONFLICT ("ServiceTypeID") DO NOTHING;
