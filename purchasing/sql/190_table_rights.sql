-- ---------------------------------------------------------------------------
-- Who may change the tables of purchasing
--
-- The chart of accounts belongs to account maintenance (its own trigger
-- says so too); orders and invoices to their forms. What the accounting
-- package sends back is written by the transmission functions.
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableRights"('LU_TaxCode', 'TMainFrm', 'OpenAccountMaintenanceAction');
SELECT "sa_Declare_TableRights"('LU_FinancialYear', 'TMainFrm', 'OpenAccountMaintenanceAction');
SELECT "sa_Declare_TableRights"('LU_Segment', 'TMainFrm', 'OpenAccountMaintenanceAction');
SELECT "sa_Declare_TableRights"('LU_AccountSegment', 'TMainFrm', 'OpenAccountMaintenanceAction');
SELECT "sa_Declare_TableRights"('Account', 'TMainFrm', 'OpenAccountMaintenanceAction');
SELECT "sa_Declare_TableRights"('AccountBudget', 'TMainFrm', 'OpenAccountMaintenanceAction');
SELECT "sa_Declare_TableRights"('LU_ServiceType', 'TMainFrm', 'OpenAccountMaintenanceAction');
SELECT "sa_Declare_TableRights"('AccountingPackage', 'TMainFrm', 'OpenAccountMaintenanceAction');

SELECT "sa_Declare_TableRights"('PurchaseOrder', 'TMainFrm', 'OpenPurchaseOrderDetailsAction');
SELECT "sa_Declare_TableRights"('PurchaseInvoice', 'TMainFrm', 'OpenPurchaseInvoiceAction');
SELECT "sa_Declare_TableRights"('SaleInvoice', 'TMainFrm', 'OpenSaleInvoiceAction');
SELECT "sa_Declare_TableForAdministrators"('LU_PurchaseOrderStatus');
SELECT "sa_Declare_TableForAdministrators"('LU_PurchaseInvoiceStatus');
SELECT "sa_Declare_TableForAdministrators"('LU_SaleInvoiceStatus');
