-- ---------------------------------------------------------------------------
-- Who may read purchasing's money documents
--
-- Invoices and petty cash claims are read by the users who hold a right of
-- their forms (the rights declared for changing them). What the job,
-- company, contract, site and stock forms show of them comes through their
-- own functions, which return only that.
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableReadByRights"('PurchaseInvoice', 'SaleInvoice', 'PettyCashClaim');
