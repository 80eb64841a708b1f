-- ---------------------------------------------------------------------------
-- Demonstration purchase orders, sale invoices and purchase invoices for the
-- demonstration jobs, clients and service providers.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus", "OrderNo", "VisibleTree") VALUES
  (1, 'Raised', 1, true), (2, 'Approved', 2, true), (3, 'Sent', 3, true), (4, 'Received', 4, true),
  (5, 'Closed', 5, false)
ON CONFLICT ("PurchaseOrderStatusID") DO NOTHING;

INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID",
                             "JobID", "DateCreated")
SELECT g, 'PO' || lpad(g::text, 5, '0'), 1 + g % 5, 11 + g % 4,
       (SELECT j."JobID" FROM "Job" j WHERE j."JobID" = 1000 + g * 2), current_date - g * 3
FROM generate_series(1, 18) g
ON CONFLICT ("PurchaseOrderID") DO NOTHING;

INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc", "OrderNo", "VisibleTree") VALUES
  (1, 'Draft', 1, true), (2, 'Approved', 2, true), (3, 'Sent', 3, true), (4, 'Paid', 4, false)
ON CONFLICT ("SaleInvoiceStatusID") DO NOTHING;

INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "CompanyID", "InvoiceDate")
SELECT g, 'INV' || lpad(g::text, 5, '0'), 1 + g % 4, 1 + g % 4, current_date - g * 4
FROM generate_series(1, 15) g
ON CONFLICT ("SaleInvoiceID") DO NOTHING;

INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc", "OrderNo",
                                        "VisibleTree") VALUES
  (1, 'Received', 1, true), (2, 'Approved', 2, true), (3, 'Paid', 3, false)
ON CONFLICT ("PurchaseInvoiceStatusID") DO NOTHING;

INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID",
                               "InvoiceDate")
SELECT g, 'SUP-' || (4000 + g), 1 + g % 3, 11 + g % 4, current_date - g * 5
FROM generate_series(1, 12) g
ON CONFLICT ("PurchaseInvoiceID") DO NOTHING;
