-- ---------------------------------------------------------------------------
-- A job's additional costs as its costs page lists them, and what the cost
-- dialog checks before its OK
-- ---------------------------------------------------------------------------

-- A line of the page: the cost line with its cost type, supplier, service
-- type, order and purchase invoice (a sale invoice's when sale invoices
-- carry cost lines). The amounts keep their money type.
CREATE TYPE "JobAdditionalCostRow" AS (
  "JobAdditionalCostID" bigint, "JobID" bigint, "RefID" integer, "CostDate" timestamp, "CostTypeID" integer,
  "CostTypeDesc" varchar(50), "SupplierCompanyID" integer, "SupplierName" varchar(200), "Description" varchar(8000),
  "ServiceTypeID" integer, "ServiceTypeDesc" varchar(200), "PurchaseOrderID" bigint, "PurchaseOrderNo" varchar(20),
  "PurchaseOrderStatus" varchar(50), "Qty" numeric(22,4), "CostPerItem" numeric(19,4), "NetCost" numeric(19,4),
  "CostGST" numeric(19,4), "GrossCost" numeric(19,4), "MarkupPercent" numeric(18,2), "NetCharge" numeric(19,4),
  "ChargeGST" numeric(19,4), "ChargeTotal" numeric(19,4), "PIInvoiceNo" varchar(20), "PIInvoiceDate" date,
  "PurchaseInvoiceStatusDesc" varchar(50), "LinkPurchaseInvoiceID" bigint, "SaleInvoiceNo" varchar(20),
  "SaleInvoiceStatusDesc" varchar(50), "AssetID" bigint, "CreditNote" boolean, "BackgroundColor" integer,
  "FontColor" integer);
COMMENT ON TYPE "JobAdditionalCostRow" IS 'An additional-cost line as the job''s costs page lists it.';

-- A cost line says what kind of cost it is: the cost dialog's OK checks it.
INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + 1, 'JobAdditionalCost', 'Additional Cost'
ON CONFLICT ("TableName") DO NOTHING;
INSERT INTO "sa_DataTable_MandatoryField" ("FieldID", "DataTableID", "FieldName", "DisplayName", "RequiredToSave")
SELECT coalesce((SELECT max(f."FieldID") FROM "sa_DataTable_MandatoryField" f), 0) + 1, t."DataTableID",
       'CostTypeID', 'Cost Type', true
FROM "sa_DataTable" t WHERE t."TableName" = 'JobAdditionalCost'
ON CONFLICT ("DataTableID", "FieldName") DO NOTHING;

-- Who may record the invoice number of a job's cost line.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + 1, 'TJobDetailsFrm', 'ChangeInvoiceNo',
       'Record the invoice number of a job''s cost'
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
