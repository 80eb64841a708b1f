-- ---------------------------------------------------------------------------
-- What the labour line needs of the database besides its table: the row of
-- the costs tab's list, the table its mandatory fields are set up for, and
-- the rights the labour dialog and the costs tab ask for by name.
-- ---------------------------------------------------------------------------

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + 1, 'JobLabour', 'Job Labour'
ON CONFLICT ("TableName") DO NOTHING;

-- A right that has no row in a level's list is granted.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       a.form, a.name, a.description
FROM (VALUES
  (1, 'TJobLabourDlg', 'EditLabourHours', 'Change the hours of a labour line already entered'),
  (2, 'TJobDetailsFrm', 'ChangeInvoiceNo', 'Enter the purchase invoice number of a cost line'),
  (3, 'TJobDetailsFrm', 'MoveLabourAction', 'Move labour lines to another job')
) AS a (ord, form, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

-- A row of a job's labour list: the line with its technician, work type,
-- rate, order and invoices. Amounts keep their money type.
CREATE TYPE "JobLabourListRow" AS (
  "JobLabourID" bigint, "LabourDate" timestamp, "ContactName" varchar(101), "WorkTypeDescription" varchar(50),
  "RateDesc" varchar(50), "Hours" integer, "Minutes" integer, "LabourHours" numeric(18,2), "PurchaseOrderID" bigint,
  "PurchaseOrderNo" varchar(20), "PurchaseOrderStatus" varchar(50), "CostRate" numeric(19,4),
  "CostExTax" numeric(19,4), "CostTax" numeric(19,4), "CostIncTax" numeric(19,4), "ChargeRate" numeric(19,4),
  "ChargeExTax" numeric(19,4), "ChargeTax" numeric(19,4), "ChargeIncTax" numeric(19,4), "CommentStr" varchar(8000),
  "PurchaseInvoiceID" bigint, "PIInvoiceNo" varchar(20), "PIInvoiceDate" date, "PurchaseInvoiceStatusDesc" varchar(50),
  "SaleInvoiceNo" varchar(20), "SupplierCompanyID" integer, "BackgroundColor" integer, "FontColor" integer);
