-- ---------------------------------------------------------------------------
-- The rows of the contract form's side lists that carry amounts. Each is a
-- type of its own so that its amounts reach the program with their scale
-- and show as money (a function's own result columns lose it).
-- ---------------------------------------------------------------------------

CREATE TYPE "Contract_JobHistoryRow" AS (
  "JobID" bigint,
  "JobDesc" text,
  "CallerName" varchar,
  "ReceivedDate" timestamp,
  "CompletedDate" timestamp,
  "JobTypeDesc" varchar,
  "JobStatusDescription" varchar,
  "JobCost" numeric(19,4),
  "JobCostPaid" numeric(19,4),
  "JobCharge" numeric(19,4),
  "JobChargePaid" numeric(19,4),
  "BackgroundColor" integer,
  "FontColor" integer
);

CREATE TYPE "Contract_SaleInvoiceItemRow" AS (
  "SaleInvoiceItemID" bigint,
  "StartDate" timestamp,
  "EndDate" timestamp,
  "Description" varchar,
  "ServiceTypeDesc" varchar,
  "TotalExcGST" numeric(19,4),
  "GSTAmount" numeric(19,4),
  "TotalIncGST" numeric(19,4)
);

CREATE TYPE "Contract_PurchaseInvoiceRow" AS (
  "PurchaseInvoiceID" bigint,
  "InvoiceNo" varchar,
  "InvoiceDate" date,
  "Amount" numeric(19,4),
  "AmountPaid" numeric(19,4)
);

CREATE TYPE "Contract_PurchaseInvoiceItemRow" AS (
  "ID" bigint,
  "ItemTypeID" integer,
  "CostDate" timestamp,
  "Description" varchar,
  "ServiceTypeDesc" varchar,
  "NetCost" numeric(19,4),
  "CostGST" numeric(19,4),
  "GrossCost" numeric(19,4)
);
