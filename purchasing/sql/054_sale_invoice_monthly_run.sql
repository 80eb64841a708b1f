-- ---------------------------------------------------------------------------
-- The monthly run of sale invoices: a right of its own on the invoice form,
-- so that the server can refuse it to a level denied it, and each job
-- charge billed by one line at most, however many runs there are at once.
-- ---------------------------------------------------------------------------

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + 1,
       'TSaleInvoiceFrm', 'CreateInvoiceAction', 'Create the invoices due for a month'
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

CREATE UNIQUE INDEX "SaleInvoiceItem_JobLabourID_Once" ON "SaleInvoiceItem" ("JobLabourID")
  WHERE "JobLabourID" IS NOT NULL;
CREATE UNIQUE INDEX "SaleInvoiceItem_JobAdditionalCostID_Once" ON "SaleInvoiceItem" ("JobAdditionalCostID")
  WHERE "JobAdditionalCostID" IS NOT NULL;
DROP INDEX "SaleInvoiceItem_JobLabourID";
DROP INDEX "SaleInvoiceItem_JobAdditionalCostID";
-- A job's stock line, and a month of a contract's schedule, billed once too;
-- the lines a credit or debit note copies point back at the line they copy
-- ("ParentID") and are not counted.
CREATE UNIQUE INDEX "SaleInvoiceItem_StorePositionInventoryID_Once" ON "SaleInvoiceItem" ("StorePositionInventoryID")
  WHERE "StorePositionInventoryID" IS NOT NULL;
CREATE UNIQUE INDEX "SaleInvoiceItem_ContractMonth_Once" ON "SaleInvoiceItem" ("ContractScheduleID", "ContractMonth")
  WHERE "ContractScheduleID" IS NOT NULL AND "ContractMonth" IS NOT NULL AND "ParentID" IS NULL;
-- A month of a lease's charge, billed once too.
CREATE UNIQUE INDEX "SaleInvoiceItem_LeaseMonth_Once" ON "SaleInvoiceItem" ("LeaseID", "ChargeTypeID", "StartDate")
  WHERE "LeaseID" IS NOT NULL AND "ChargeTypeID" IS NOT NULL AND "ParentID" IS NULL;
