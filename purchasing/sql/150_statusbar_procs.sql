-- ---------------------------------------------------------------------------
-- The task pane's sale-invoice, purchase-order and purchase-invoice trees:
-- the statuses shown ("VisibleTree") with their counts, and the records of
-- one status. "UserID" is what the client sends; the lists are the same for
-- every user. A status may hold tens of thousands of records, so the tree
-- reads them a page at a time by key: those after "AfterID" (null: from the
-- first), at most "MaxRows" (null: all), each page one range of the index on
-- status and key.
-- ---------------------------------------------------------------------------

SELECT "sa_Define_StatusCounts"('StatusBar_SaleInvoice_ByStatus', '"LU_SaleInvoiceStatus"',
                               'SaleInvoiceStatusID', 'SaleInvoiceStatusDesc', '"SaleInvoice"', 'InvoiceCount',
                               'Roots of the sale-invoice tree: the statuses shown with their invoice counts.');
SELECT "sa_Define_StatusPage"('StatusBar_SaleInvoice_InvoiceDetail', '"SaleInvoice"', 'SaleInvoiceID',
                             'SaleInvoiceStatusID', 'InvoiceNo', 'InvoiceDate',
                             'CompanyID', '"Company"', 'CompanyID', 'CompanyName', 'CompanyTenant',
                             'The sale invoices of one status with their debtor and date.');

SELECT "sa_Define_StatusCounts"('StatusBar_PurchaseOrder_ByStatus', '"LU_PurchaseOrderStatus"',
                               'PurchaseOrderStatusID', 'PurchaseOrderStatus', '"PurchaseOrder"', 'POCount',
                               'Roots of the purchase-order tree: the statuses shown with their order counts.');
SELECT "sa_Define_StatusPage"('StatusBar_PurchaseOrder_Detail', '"PurchaseOrder"', 'PurchaseOrderID',
                             'PurchaseOrderStatusID', 'PurchaseOrderNo', 'DateCreated',
                             'SupplierCompanyID', '"Company"', 'CompanyID', 'CompanyName', 'Supplier',
                             'The purchase orders of one status with their supplier and date.');

SELECT "sa_Define_StatusCounts"('StatusBar_PurchaseInvoice_ByStatus', '"LU_PurchaseInvoiceStatus"',
                               'PurchaseInvoiceStatusID', 'PurchaseInvoiceStatusDesc', '"PurchaseInvoice"', 'PICount',
                               'Roots of the purchase-invoice tree: the statuses shown with their invoice counts.');
SELECT "sa_Define_StatusPage"('StatusBar_PurchaseInvoice_Detail', '"PurchaseInvoice"', 'PurchaseInvoiceID',
                             'PurchaseInvoiceStatusID', 'InvoiceNo', 'InvoiceDate',
                             'SupplierCompanyID', '"Company"', 'CompanyID', 'CompanyName', 'Supplier',
                             'The purchase invoices of one status with their supplier and date.');
