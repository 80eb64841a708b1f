-- ---------------------------------------------------------------------------
-- Purchase orders, sale invoices and purchase invoices with their statuses:
-- the columns the work in progress reads; the record forms add the rest.
-- A status shows in the task pane while "VisibleTree" is set.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_PurchaseOrderStatus" (
  "PurchaseOrderStatusID" integer PRIMARY KEY,
  "PurchaseOrderStatus" varchar(50) NOT NULL,
  "OrderNo" integer,
  "VisibleTree" boolean NOT NULL DEFAULT true,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_PurchaseOrderStatus" IS 'A step of the purchase-order workflow.';

-- Status 1 is a new order's, 3 a cancelled one's; the server works out the
-- others each time the order is read. "Paid" is the order finalised.
CREATE TABLE "PurchaseOrder" (
  "PurchaseOrderID" bigint PRIMARY KEY,
  "PurchaseOrderNo" varchar(20) NOT NULL,
  "PurchaseOrderStatusID" integer NOT NULL REFERENCES "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID"),
  "SupplierCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "JobID" bigint REFERENCES "Job" ("JobID"),
  "DateCreated" date NOT NULL DEFAULT current_date,
  "RecordLockedBy" varchar(30),
  "CreatedBy" bigint,
  "Notes" varchar(500),
  "Paid" boolean NOT NULL DEFAULT false,
  "DeliveryAddress" varchar(2000),
  -- The organisation's own company that places the order.
  "EntityCompanyID" integer REFERENCES "Company" ("CompanyID")
);

CREATE INDEX "PurchaseOrder_PurchaseOrderStatusID" ON "PurchaseOrder" ("PurchaseOrderStatusID", "PurchaseOrderID");
CREATE INDEX "PurchaseOrder_JobID" ON "PurchaseOrder" ("JobID") WHERE "JobID" IS NOT NULL;

COMMENT ON TABLE "PurchaseOrder" IS 'An order placed with a supplier.';

CREATE TABLE "LU_SaleInvoiceStatus" (
  "SaleInvoiceStatusID" integer PRIMARY KEY,
  "SaleInvoiceStatusDesc" varchar(50) NOT NULL,
  "OrderNo" integer,
  "VisibleTree" boolean NOT NULL DEFAULT true,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_SaleInvoiceStatus" IS 'A step of the sale-invoice workflow.';

CREATE TABLE "SaleInvoice" (
  "SaleInvoiceID" bigint PRIMARY KEY,
  "InvoiceNo" varchar(20) NOT NULL,
  "SaleInvoiceStatusID" integer NOT NULL REFERENCES "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID"),
  -- The debtor billed.
  "CompanyID" integer REFERENCES "Company" ("CompanyID"),
  "InvoiceDate" date NOT NULL DEFAULT current_date,
  "RecordLockedBy" varchar(30)
);

CREATE INDEX "SaleInvoice_SaleInvoiceStatusID" ON "SaleInvoice" ("SaleInvoiceStatusID", "SaleInvoiceID");

COMMENT ON TABLE "SaleInvoice" IS 'An invoice sent to a client or tenant.';

CREATE TABLE "LU_PurchaseInvoiceStatus" (
  "PurchaseInvoiceStatusID" integer PRIMARY KEY,
  "PurchaseInvoiceStatusDesc" varchar(50) NOT NULL,
  "OrderNo" integer,
  "VisibleTree" boolean NOT NULL DEFAULT true,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_PurchaseInvoiceStatus" IS 'A step of the purchase-invoice workflow.';

CREATE TABLE "PurchaseInvoice" (
  "PurchaseInvoiceID" bigint PRIMARY KEY,
  "InvoiceNo" varchar(20) NOT NULL,
  "PurchaseInvoiceStatusID" integer NOT NULL REFERENCES "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID"),
  "SupplierCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "InvoiceDate" date NOT NULL DEFAULT current_date,
  "RecordLockedBy" varchar(30)
);

CREATE INDEX "PurchaseInvoice_PurchaseInvoiceStatusID" ON "PurchaseInvoice" ("PurchaseInvoiceStatusID", "PurchaseInvoiceID");

COMMENT ON TABLE "PurchaseInvoice" IS 'A supplier''s invoice received.';
