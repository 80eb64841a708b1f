-- ---------------------------------------------------------------------------
-- The purchase invoice form: its commands as rights, its validation and
-- history table, and its search.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_PurchaseInvoiceType" (
  "PurchaseInvoiceTypeID" integer PRIMARY KEY,
  "PurchaseInvoiceTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_PurchaseInvoiceType" IS 'Invoice, credit note or debit note of a supplier.';

INSERT INTO "LU_PurchaseInvoiceType" ("PurchaseInvoiceTypeID", "PurchaseInvoiceTypeDesc") VALUES
  (1, 'Invoice'), (2, 'Credit Note'), (3, 'Debit Note')
ON CONFLICT ("PurchaseInvoiceTypeID") DO NOTHING;

-- An item of an invoice as its form lists it: the job line it is, by kind
-- (1 additional cost, 2 labour, 3 stock line), with its money exact.
CREATE TYPE "PurchaseInvoiceItemRow" AS (
  "ID" bigint, "ItemTypeID" integer, "JobID" bigint, "PurchaseOrderID" bigint, "PurchaseOrderNo" varchar(20),
  "ServiceTypeID" integer, "ServiceTypeDesc" varchar(200), "Description" varchar(8000), "SiteName" varchar(200),
  "CostDate" timestamp, "Qty" numeric(18,4), "NetCost" numeric(19,4), "CostGST" numeric(19,4),
  "GrossCost" numeric(19,4), "CostPerItem" numeric(19,4), "FixedPrice" numeric(19,4), "AssetID" bigint,
  "AssetNumber" varchar(50), "CostStatusDesc" varchar(50), "SupplierCompanyID" integer,
  "ClientCompanyName" varchar(200));

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TPurchaseInvoiceFrm', a.name, a.description
FROM (VALUES
  (1, 'NewPurchaseInvoiceAction', 'New purchase invoice'),
  (2, 'EditPurchaseInvoiceAction', 'Edit purchase invoice'),
  (3, 'SavePurchaseInvoiceAction', 'Save purchase invoice'),
  (4, 'CancelPurchaseInvoiceAction', 'Cancel purchase invoice'),
  (5, 'RecommendPurchaseInvoiceAction', 'Recommend a purchase invoice'),
  (6, 'ApprovePurchaseInvoiceAction', 'Approve a purchase invoice within the approval limit'),
  (7, 'RejectInvoiceAction', 'Reject an approved purchase invoice'),
  (8, 'DeleteInvoiceAction', 'Delete a purchase invoice not approved'),
  (9, 'CreateCreditNoteAction', 'Create a credit note for a purchase invoice'),
  (10, 'CreateDebitNoteAction', 'Create a debit note for a purchase invoice'),
  (11, 'CreateSalesJobAction', 'Disburse a purchase invoice''s cost to sales jobs'),
  (12, 'AllowChangeOfPayment', 'Change the due date of a purchase invoice'),
  (13, 'AttachInvoiceItemAction', 'Attach job lines to a purchase invoice'),
  (14, 'NewCostAction', 'Add a new cost item to a purchase invoice'),
  (15, 'SplitItemAction', 'Split an item of a purchase invoice'),
  (16, 'ItemCostDisbursementAction', 'Disburse an item''s cost to sales jobs'),
  (17, 'OpenJobAction', 'Open the job of a purchase invoice item'),
  (18, 'OpenPurchaseOrderAction', 'Open the order of a purchase invoice item'),
  (19, 'OpenDocumentDetailAction', 'Open a document of a purchase invoice'),
  (20, 'AddCommentAction', 'Add comments on purchase invoices'),
  (21, 'DeleteCommentAction', 'Delete own comments on purchase invoices'),
  (22, 'OpenPurchaseAssetAction', 'Open the asset of a purchase invoice item')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + 1, 'PurchaseInvoice', 'Purchase Invoice'
ON CONFLICT ("TableName") DO NOTHING;

-- A deleted invoice counts as inactive.
CREATE VIEW "PurchaseInvoiceSearch" AS
  SELECT i."PurchaseInvoiceID", i."InvoiceNo", i."InvoiceDate", c."CompanyName" AS "Supplier",
         ty."PurchaseInvoiceTypeDesc" AS "Type", s."PurchaseInvoiceStatusDesc" AS "Status",
         i."Amount" AS "Amount (Inc Tax)", i."PurchaseInvoiceStatusID" = 5 AS "InActive"
  FROM "PurchaseInvoice" i
  LEFT JOIN "Company" c ON c."CompanyID" = i."SupplierCompanyID"
  LEFT JOIN "LU_PurchaseInvoiceType" ty ON ty."PurchaseInvoiceTypeID" = i."PurchaseInvoiceTypeID"
  LEFT JOIN "LU_PurchaseInvoiceStatus" s ON s."PurchaseInvoiceStatusID" = i."PurchaseInvoiceStatusID";
COMMENT ON VIEW "PurchaseInvoiceSearch" IS 'Purchase invoices as the purchase invoice form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Purchase Invoice Details', 'PurchaseInvoice_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Purchase Invoice Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Invoice No', 'InvoiceNo', 'string'),
             (2, 'Invoice Date', 'InvoiceDate', 'date'),
             (3, 'Invoice ID', 'PurchaseInvoiceID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;

-- A sales job made by disbursing a purchase invoice's cost: its charge line
-- (which carries the invoice in "CostDisbursementInvoiceID") and the site
-- tenancy it recharges. Written only by the disbursement function.
CREATE TABLE "CostDisbursement" (
  "JobAdditionalCostID" bigint PRIMARY KEY REFERENCES "JobAdditionalCost" ("JobAdditionalCostID") ON DELETE CASCADE,
  "PurchaseInvoiceID" bigint NOT NULL REFERENCES "PurchaseInvoice" ("PurchaseInvoiceID") ON DELETE CASCADE,
  "SiteTenancyID" integer REFERENCES "SiteTenancy" ("SiteTenancyID") ON DELETE SET NULL
);
CREATE INDEX "CostDisbursement_PurchaseInvoiceID" ON "CostDisbursement" ("PurchaseInvoiceID");
COMMENT ON TABLE "CostDisbursement" IS 'A sales job''s charge recharging part of a purchase invoice to a tenancy.';
