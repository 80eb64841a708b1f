-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the sale invoices, purchase orders and purchase
-- invoices
-- ---------------------------------------------------------------------------

-- Their keys come from the key names, which go past the integer range; the
-- task pane reads them a page at a time and hands the last key shown on as
-- the next page's start, so the key is bigint from the table to the tree.
ALTER TABLE "SaleInvoice" ALTER COLUMN "SaleInvoiceID" TYPE bigint;
ALTER TABLE "PurchaseOrder" ALTER COLUMN "PurchaseOrderID" TYPE bigint;
ALTER TABLE "PurchaseInvoice" ALTER COLUMN "PurchaseInvoiceID" TYPE bigint;

-- A request for the accounting package, and the log of what was sent, name
-- any register's record.
ALTER TABLE "WebServiceOutgoing" ALTER COLUMN "RecordID" TYPE bigint;
ALTER TABLE "WebServiceLog" ALTER COLUMN "RecordID" TYPE bigint;

-- Functions whose keys widen with them; a parameter's or result's type
-- cannot be replaced in place, so they come again with the purchasing
-- functions.
DROP FUNCTION IF EXISTS "StatusBar_SaleInvoice_InvoiceDetail"(integer, integer, integer, integer);
DROP FUNCTION IF EXISTS "StatusBar_PurchaseOrder_Detail"(integer, integer, integer, integer);
DROP FUNCTION IF EXISTS "StatusBar_PurchaseInvoice_Detail"(integer, integer, integer, integer);
DROP FUNCTION IF EXISTS "WebService_QueueRequest"(text, text, text, integer, smallint);
DROP FUNCTION IF EXISTS "WebServiceOut_CreateSalesInvoice"(integer, integer, varchar);
DROP FUNCTION IF EXISTS "WebServiceOut_ReturnSalesInvoice"(integer, integer, varchar);
DROP FUNCTION IF EXISTS "WebServiceOut_CreateSalesCredit"(integer, integer, varchar);
DROP FUNCTION IF EXISTS "WebServiceOut_SetInvoiceStatus"(integer, smallint, integer, varchar);
DROP FUNCTION IF EXISTS "WebServiceOut_CreatePurchaseOrder"(integer, integer, varchar);
DROP FUNCTION IF EXISTS "WebServiceOut_CancelPurchaseOrder"(integer, integer, varchar);
DROP FUNCTION IF EXISTS "SaleInvoice_UpdateStatus"(integer, integer);
DROP FUNCTION IF EXISTS "PurchaseOrder_UpdateStatus"(integer, integer);
