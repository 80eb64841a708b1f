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

-- An order, its items and the job's service lines it carries are changed by
-- the users who may create, edit, save or cancel orders.
SELECT "sa_Declare_TableRights"('PurchaseOrder', 'TPurchaseOrderDetailsFrm', 'NewPurchaseOrderAction', 'EditPurchaseOrderAction', 'SavePurchaseOrderAction', 'CancelPOAction');
SELECT "sa_Declare_TableRights"('PurchaseOrderItem', 'TPurchaseOrderDetailsFrm', 'NewPurchaseOrderAction', 'EditPurchaseOrderAction', 'SavePurchaseOrderAction', 'AddPurchaseOrderItemAction', 'DeletePurchaseOrderItemAction');
SELECT "sa_Declare_TableRights"('Comment', 'TPurchaseOrderDetailsFrm', 'NewPurchaseOrderAction', 'EditPurchaseOrderAction', 'SavePurchaseOrderAction', 'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TPurchaseOrderDetailsFrm', 'Purchase Order Details');
SELECT "sa_Declare_TableRights"('JobAdditionalCost', 'TPurchaseOrderDetailsFrm', 'NewPurchaseOrderAction', 'EditPurchaseOrderAction', 'SavePurchaseOrderAction', 'CancelPOAction');
-- The stock ordered and the labour booked against an order are typed in the
-- order's edit, by its users as much as by the stock's and the job's.
SELECT "sa_Declare_TableRights"('StorePositionInventory', 'TPurchaseOrderDetailsFrm', 'NewPurchaseOrderAction', 'EditPurchaseOrderAction', 'SavePurchaseOrderAction', 'AddPurchaseOrderLineAction', 'RemovePurchaseOrderLineAction');
SELECT "sa_Declare_TableRights"('JobLabour', 'TPurchaseOrderDetailsFrm', 'NewPurchaseOrderAction', 'EditPurchaseOrderAction', 'SavePurchaseOrderAction');
-- With only the order's rights a user changes an order's lines and nothing
-- else: not a job's own costs, material or labour, nor a store's moves.
SELECT "sa_Declare_TableRoute"('JobAdditionalCost', 'TPurchaseOrderDetailsFrm', 'PurchaseOrderID',
  'Only the lines of a purchase order can be changed with the purchase order''s rights.');
SELECT "sa_Declare_TableRoute"('JobLabour', 'TPurchaseOrderDetailsFrm', 'PurchaseOrderID',
  'Only the lines of a purchase order can be changed with the purchase order''s rights.');
SELECT "sa_Declare_TableRoute"('StorePositionInventory', 'TPurchaseOrderDetailsFrm', 'PurchaseOrderID',
  'Only the lines of a purchase order can be changed with the purchase order''s rights.', NULL, 'JobID');
SELECT "sa_Declare_TableRights"('PurchaseInvoice', 'TMainFrm', 'OpenPurchaseInvoiceAction');
SELECT "sa_Declare_TableRights"('SaleInvoice', 'TMainFrm', 'OpenSaleInvoiceAction');
SELECT "sa_Declare_TableRights"('Comment', 'TSaleInvoiceFrm', 'NewAction', 'EditAction', 'SaveAction', 'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TSaleInvoiceFrm', 'Sale Invoice Details');
SELECT "sa_Declare_TableRights"('SaleInvoiceItem', 'TMainFrm', 'OpenSaleInvoiceAction');
-- Written by the accounting package's side, read by the form.
SELECT "sa_Declare_TableForAdministrators"('SaleTransaction');
SELECT "sa_Declare_TableForAdministrators"('LU_TransactionType');
SELECT "sa_Declare_TableForAdministrators"('LU_SaleInvoiceType');
SELECT "sa_Declare_TableForAdministrators"('LU_PurchaseOrderStatus');
SELECT "sa_Declare_TableForAdministrators"('LU_PurchaseInvoiceStatus');
SELECT "sa_Declare_TableForAdministrators"('LU_SaleInvoiceStatus');
SELECT "sa_Declare_TableForAdministrators"('LU_PaymentType');

-- A docket's lines receive stock: their trigger writes the stock lines.
SELECT "sa_Declare_TableRights"('DeliveryDocket', 'TDeliveryDocketDetailsFrm', 'NewDeliveryDocketAction', 'EditDeliveryDocketAction', 'SaveDeliveryDocketAction');
SELECT "sa_Declare_TableRights"('DeliveryDocketLine', 'TDeliveryDocketDetailsFrm', 'NewDeliveryDocketAction', 'EditDeliveryDocketAction', 'SaveDeliveryDocketAction', 'AddDeliveryDocketLineAction', 'RemoveDeliveryDocketLineAction');
SELECT "sa_Declare_TableRights"('Comment', 'TDeliveryDocketDetailsFrm', 'NewDeliveryDocketAction', 'EditDeliveryDocketAction', 'SaveDeliveryDocketAction', 'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TDeliveryDocketDetailsFrm', 'Delivery Docket Details');

-- A petty cash claim, its lines and comments are changed by the users who
-- may create, edit or save claims; approval is the claim trigger's.
SELECT "sa_Declare_TableRights"('PettyCashClaim', 'TPettyCashFrm', 'NewPettyCashClaimAction', 'EditPettyCashClaimAction', 'SavePettyCashClaimAction');
SELECT "sa_Declare_TableRights"('JobAdditionalCost', 'TPettyCashFrm', 'NewPettyCashClaimAction', 'EditPettyCashClaimAction', 'SavePettyCashClaimAction', 'AddCostAction', 'DeleteCostAction');
SELECT "sa_Declare_TableRoute"('JobAdditionalCost', 'TPettyCashFrm', 'PettyCashClaimID',
  'Only the lines of a petty cash claim can be changed with the petty cash claim''s rights.');
SELECT "sa_Declare_TableRights"('Comment', 'TPettyCashFrm', 'NewPettyCashClaimAction', 'EditPettyCashClaimAction', 'SavePettyCashClaimAction', 'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TPettyCashFrm', 'Petty Cash');
-- The minimum charges Approve warns about are configuration.
SELECT "sa_Declare_TableForAdministrators"('SaleInvoiceMinimumCharge');
-- A purchase invoice is changed by the users who may create, edit or save
-- it on its form; its approval only through the form's save on the server.
SELECT "sa_Declare_TableRights"('PurchaseInvoice', 'TPurchaseInvoiceFrm', 'NewPurchaseInvoiceAction', 'EditPurchaseInvoiceAction', 'SavePurchaseInvoiceAction');
SELECT "sa_Declare_TableRights"('Comment', 'TPurchaseInvoiceFrm', 'NewPurchaseInvoiceAction', 'EditPurchaseInvoiceAction', 'SavePurchaseInvoiceAction', 'AddCommentAction', 'DeleteCommentAction');
SELECT "Comment_Declare_Route"('TPurchaseInvoiceFrm', 'Purchase Invoice Details');
SELECT "sa_Declare_TableForAdministrators"('LU_PurchaseInvoiceType');
SELECT "sa_Declare_TableForFunctions"('CostDisbursement');
