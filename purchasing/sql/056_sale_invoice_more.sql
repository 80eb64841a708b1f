-- ---------------------------------------------------------------------------
-- The smallest amount worth billing for a service type: Approve warns about
-- an invoice with an active line charging less; how an invoice lists the
-- lines of its credit notes.
-- ---------------------------------------------------------------------------

CREATE TABLE "SaleInvoiceMinimumCharge" (
  "ServiceTypeID" integer PRIMARY KEY REFERENCES "LU_ServiceType" ("ServiceTypeID") ON DELETE CASCADE,
  "MinWarningAmount" numeric(19,4) NOT NULL CHECK ("MinWarningAmount" >= 0 AND "MinWarningAmount" < 1e12)
);

COMMENT ON TABLE "SaleInvoiceMinimumCharge" IS
  'The least a sale invoice line of a service type should charge before Approve warns.';

-- A line of a credit note as the invoice it was made from lists it: with
-- its service type's name and the note's date (money, so that the sums are
-- exact).
CREATE TYPE "SaleInvoiceCreditNoteItemRow" AS (
  "SaleInvoiceItemID" bigint, "CreditNoteID" bigint, "Description" varchar(4000), "ServiceTypeID" integer,
  "ServiceTypeDesc" varchar(200), "TaxCodeID" integer, "InvoiceDate" date, "LabourHours" numeric(18,2),
  "TotalExcGST" numeric(19,4), "GSTAmount" numeric(19,4), "TotalIncGST" numeric(19,4), "JobID" bigint,
  "LeaseID" bigint, "InActive" boolean);
