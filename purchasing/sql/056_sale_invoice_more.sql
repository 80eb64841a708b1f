-- ---------------------------------------------------------------------------
-- The smallest amount worth billing for a service type: Approve warns about
-- an invoice with an active line charging less.
-- ---------------------------------------------------------------------------

CREATE TABLE "SaleInvoiceMinimumCharge" (
  "ServiceTypeID" integer PRIMARY KEY REFERENCES "LU_ServiceType" ("ServiceTypeID") ON DELETE CASCADE,
  "MinWarningAmount" numeric(19,4) NOT NULL CHECK ("MinWarningAmount" >= 0 AND "MinWarningAmount" < 1e12)
);

COMMENT ON TABLE "SaleInvoiceMinimumCharge" IS
  'The least a sale invoice line of a service type should charge before Approve warns.';
