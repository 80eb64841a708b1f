-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the sale and purchase invoices the registers list
-- ---------------------------------------------------------------------------

-- Invoices' keys are bigint; a site's purchase item names its invoice whole.
ALTER TYPE "SitePurchaseItem" ALTER ATTRIBUTE "PurchaseInvoiceID" TYPE bigint;

-- A function's result type cannot be replaced in place: it comes again with
-- the debtor history functions.
DROP FUNCTION IF EXISTS "CompanyTenant_History_SalesInvoice"(integer);
