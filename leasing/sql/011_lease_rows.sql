-- ---------------------------------------------------------------------------
-- Rows the lease form's lists return that carry the lease's own key beside
-- others.
-- ---------------------------------------------------------------------------

-- A lease of a tenancy's history with its tenant.
CREATE TYPE "LeaseHistoryRow" AS (
  "LeaseID" bigint, "StartDate" date, "ExpiryDate" date, "CompanyName" varchar, "CompanyTenant" varchar,
  "ContactName" varchar);

-- Rows whose amounts the form shows as money: a row type keeps the
-- amounts' numeric(19,4), which a function's own result columns lose.

-- An outgoing of a lease with its budget and the lease's yearly share.
CREATE TYPE "LeaseOutgoingRow" AS (
  "LeaseOutgoingID" bigint, "ServiceTypeID" integer, "ServiceTypeDesc" varchar(200), "Budget" numeric(19,4),
  "Contribution" numeric(19,4), "CurrentPercentCharged" numeric(18,4));

-- A line of a sale invoice billing a lease.
CREATE TYPE "LeaseInvoiceItemRow" AS (
  "SaleInvoiceItemID" bigint, "StartDate" timestamp, "EndDate" timestamp, "Description" varchar,
  "ServiceTypeDesc" varchar, "TotalExcGST" numeric(19,4), "GSTAmount" numeric(19,4), "TotalIncGST" numeric(19,4));

-- A job of a lease in its status's colours, with what it costs and charges.
CREATE TYPE "LeaseJobRow" AS (
  "JobID" bigint, "JobDesc" text, "CallerName" varchar(50), "ReceivedDate" timestamp, "CompletedDate" timestamp,
  "JobTypeDesc" varchar, "JobStatusDescription" varchar(50), "BackgroundColor" integer, "FontColor" integer,
  "Cost" numeric(19,4), "Charge" numeric(19,4));

-- A charge of the lease a sale invoice bills, as its "Lease Details" tab
-- shows it: the yearly amount in effect at the invoice's date and its
-- month.
CREATE TYPE "SaleInvoiceLeaseChargeRow" AS (
  "LeaseID" bigint, "ChargeTypeID" integer, "ChargeTypeDesc" varchar(50), "ServiceTypeDesc" varchar(200),
  "ReviewTypeDesc" varchar(50), "ReviewIndex" numeric(18,4), "Note" varchar(8000), "ReviewValue" numeric(19,4),
  "MonthValue" numeric(19,4));
