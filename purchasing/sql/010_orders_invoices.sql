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
CREATE UNIQUE INDEX "PurchaseOrder_PurchaseOrderNo" ON "PurchaseOrder" ("PurchaseOrderNo");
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

-- An invoice (type 1), a credit note (2) or a debit note (3). Notes store
-- their amounts negative and refer to the invoice they correct. The totals
-- and arrears are the server's, summed from the lines.
CREATE TABLE "SaleInvoice" (
  "SaleInvoiceID" bigint PRIMARY KEY,
  "InvoiceNo" varchar(20) NOT NULL,
  "SaleInvoiceTypeID" integer NOT NULL DEFAULT 1 CHECK ("SaleInvoiceTypeID" IN (1, 2, 3)),
  "SaleInvoiceStatusID" integer NOT NULL REFERENCES "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID"),
  -- The company of the debtor billed.
  "CompanyID" integer REFERENCES "Company" ("CompanyID"),
  -- The debtor billed.
  "CompanyTenantID" integer REFERENCES "CompanyTenant" ("CompanyTenantID"),
  "CompanyTenantAddressID" integer REFERENCES "CompanyAddress" ("CompanyAddressID"),
  "CompanyTenantContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "InvoiceDate" date NOT NULL DEFAULT current_date,
  "TotalExcGST" numeric(19,4) NOT NULL DEFAULT 0,
  "GSTAmount" numeric(19,4) NOT NULL DEFAULT 0,
  "TotalIncGST" numeric(19,4) NOT NULL DEFAULT 0,
  "PaidAmount" numeric(19,4) NOT NULL DEFAULT 0,
  "BatchNo" varchar(15),
  "RecordLockedBy" varchar(30),
  -- Company contacts.
  "CreatedBy" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "ApprovedBy" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "SiteID" integer REFERENCES "Site" ("SiteID"),
  "EntityID" varchar(5),
  "Note" varchar(8000),
  "Description" varchar(8000),
  "Arrear30" numeric(19,4) NOT NULL DEFAULT 0,
  "Arrear60" numeric(19,4) NOT NULL DEFAULT 0,
  "Arrear90" numeric(19,4) NOT NULL DEFAULT 0,
  "Arrear" numeric(19,4) NOT NULL DEFAULT 0,
  -- A note: the invoice it corrects, and that invoice's number.
  "ParentID" bigint REFERENCES "SaleInvoice" ("SaleInvoiceID"),
  "Reference" varchar(50),
  "PaidDate" timestamp,
  "PostedDate" timestamp,
  "DueDate" timestamp
);

CREATE INDEX "SaleInvoice_SaleInvoiceStatusID" ON "SaleInvoice" ("SaleInvoiceStatusID", "SaleInvoiceID");
CREATE INDEX "SaleInvoice_CompanyTenantID" ON "SaleInvoice" ("CompanyTenantID", "InvoiceDate");
-- The form's search: by number (from its start or anywhere in it) and date.
CREATE INDEX "SaleInvoice_InvoiceNo_Prefix" ON "SaleInvoice" (lower("InvoiceNo") text_pattern_ops);
CREATE INDEX "SaleInvoice_InvoiceNo_Order" ON "SaleInvoice" ("InvoiceNo", "SaleInvoiceID");
CREATE INDEX "SaleInvoice_InvoiceNo_Contains" ON "SaleInvoice" USING gin (lower("InvoiceNo") gin_trgm_ops);
CREATE INDEX "SaleInvoice_InvoiceDate" ON "SaleInvoice" ("InvoiceDate");
-- One invoice to a number: the accounting package knows invoices by it.
CREATE UNIQUE INDEX "SaleInvoice_InvoiceNo" ON "SaleInvoice" ("InvoiceNo");
CREATE INDEX "SaleInvoice_ParentID" ON "SaleInvoice" ("ParentID") WHERE "ParentID" IS NOT NULL;

COMMENT ON TABLE "SaleInvoice" IS 'An invoice sent to a client or tenant.';

CREATE TABLE "LU_PurchaseInvoiceStatus" (
  "PurchaseInvoiceStatusID" integer PRIMARY KEY,
  "PurchaseInvoiceStatusDesc" varchar(50) NOT NULL,
  "OrderNo" integer,
  "VisibleTree" boolean NOT NULL DEFAULT true,
  "InActive" boolean NOT NULL DEFAULT false,
  -- an invoice in the status counts as inactive
  "InActiveInvoice" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_PurchaseInvoiceStatus" IS 'A step of the purchase-invoice workflow.';

-- A supplier's invoice (type 1), credit note (2) or debit note (3): the job
-- lines that carry its key are its items. Credit notes hold their amounts
-- negative. Status 1 unpaid, 2 part paid, 3 paid, 4 rejected, 5 deleted.
-- Approval and recommendation are recorded by the server's save for the
-- session's user; "PreviousApprovedBy" keeps who approved an invoice last
-- unapproved, the only user a refused unapproval may give it back to.
CREATE TABLE "PurchaseInvoice" (
  "PurchaseInvoiceID" bigint PRIMARY KEY,
  "InvoiceNo" varchar(20) NOT NULL,
  "PurchaseInvoiceStatusID" integer NOT NULL REFERENCES "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID"),
  "PurchaseInvoiceTypeID" integer NOT NULL DEFAULT 1 CHECK ("PurchaseInvoiceTypeID" IN (1, 2, 3)),
  "SupplierCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "InvoiceDate" date NOT NULL DEFAULT current_date,
  "RecordLockedBy" varchar(30),
  "Amount" numeric(19,4) NOT NULL DEFAULT 0 CHECK (abs("Amount") < 1000000000000),
  "AmountPaid" numeric(19,4) NOT NULL DEFAULT 0 CHECK (abs("AmountPaid") < 1000000000000),
  "Approved" boolean NOT NULL DEFAULT false,
  "ApprovedBy" bigint,
  "ApprovedDate" timestamp,
  "PreviousApprovedBy" bigint,
  "Recommended" boolean NOT NULL DEFAULT false,
  "RecommendedBy" bigint,
  "RecommendedDate" timestamp,
  "ParentID" bigint REFERENCES "PurchaseInvoice" ("PurchaseInvoiceID"),
  "Reference" varchar(50),
  "InvoiceCalIncGST" boolean NOT NULL DEFAULT true,
  -- Per cent, exact: 12.5 stays 12.5.
  "TaxRate" numeric(9,4) NOT NULL DEFAULT 0 CHECK ("TaxRate" BETWEEN 0 AND 1000),
  "CreatedDate" timestamp NOT NULL DEFAULT localtimestamp,
  "Note" varchar(8000),
  "PaymentDueDate" date,
  -- The user who entered the invoice.
  "EnteredBy" bigint
);

CREATE INDEX "PurchaseInvoice_PurchaseInvoiceStatusID" ON "PurchaseInvoice" ("PurchaseInvoiceStatusID", "PurchaseInvoiceID");
-- The form's search: by number (from its start or anywhere in it) and date.
CREATE INDEX "PurchaseInvoice_InvoiceNo_Prefix" ON "PurchaseInvoice" (lower("InvoiceNo") text_pattern_ops);
CREATE INDEX "PurchaseInvoice_InvoiceNo_Order" ON "PurchaseInvoice" ("InvoiceNo", "PurchaseInvoiceID");
CREATE INDEX "PurchaseInvoice_InvoiceNo_Contains" ON "PurchaseInvoice" USING gin (lower("InvoiceNo") gin_trgm_ops);
CREATE INDEX "PurchaseInvoice_InvoiceDate" ON "PurchaseInvoice" ("InvoiceDate");
CREATE INDEX "PurchaseInvoice_ParentID" ON "PurchaseInvoice" ("ParentID") WHERE "ParentID" IS NOT NULL;

COMMENT ON TABLE "PurchaseInvoice" IS 'A supplier''s invoice received.';
