-- ---------------------------------------------------------------------------
-- Who may change the tables of purchasing
--
-- The budgets and accounting packages belong to account maintenance, like
-- the chart itself (declared with the registers, which come first); orders
-- and invoices to their forms. What the accounting
-- package sends back is written by the transmission functions.
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableRights"('AccountBudget', 'TMainFrm', 'OpenAccountMaintenanceAction');
SELECT "sa_Declare_TableRights"('AccountingPackage', 'TMainFrm', 'OpenAccountMaintenanceAction');

SELECT "sa_Declare_TableRights"('PurchaseOrder', 'TMainFrm', 'OpenPurchaseOrderDetailsAction');
SELECT "sa_Declare_TableRights"('PurchaseInvoice', 'TMainFrm', 'OpenPurchaseInvoiceAction');
SELECT "sa_Declare_TableRights"('SaleInvoice', 'TMainFrm', 'OpenSaleInvoiceAction');
SELECT "sa_Declare_TableRights"('SaleInvoiceItem', 'TMainFrm', 'OpenSaleInvoiceAction');
-- Written by the accounting package's side, read by the form.
SELECT "sa_Declare_TableForAdministrators"('SaleTransaction');
SELECT "sa_Declare_TableForAdministrators"('LU_TransactionType');
SELECT "sa_Declare_TableForAdministrators"('LU_SaleInvoiceType');
SELECT "sa_Declare_TableForAdministrators"('LU_PurchaseOrderStatus');
SELECT "sa_Declare_TableForAdministrators"('LU_PurchaseInvoiceStatus');
SELECT "sa_Declare_TableForAdministrators"('LU_SaleInvoiceStatus');
