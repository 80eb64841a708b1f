-- ---------------------------------------------------------------------------
-- Who may read the money documents, their lines and costs
--
-- Invoices, orders, dockets, petty cash claims, the lines and costs they
-- carry and the contracts' figures are read by the users who hold a right
-- of a form that shows them: the rights declared for changing them, and
-- the further rights of the forms that show them without changing them.
-- What other forms show of them comes through their own functions, which
-- return only that.
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableReadByRights"('PurchaseInvoice', 'SaleInvoice', 'PettyCashClaim');

-- A sale invoice's lines are read with the invoice.
SELECT "sa_Declare_TableReadByRights"('SaleInvoiceItem');

-- A job's labour and additional costs: the job form shows them (also to a
-- user who opens it only to look); an order, a purchase invoice and a petty
-- cash claim carry them as their lines; a sale invoice bills them.
SELECT "sa_Declare_TableReadByRights"('JobLabour', 'JobAdditionalCost');
SELECT "sa_Declare_TableReaders"(t, 'TMainFrm', 'OpenJobDetailsAction', 'OpenPurchaseOrderDetailsAction',
                                 'OpenPurchaseInvoiceAction', 'OpenSaleInvoiceAction', 'OpenPettyCashClaimAction')
FROM unnest(ARRAY['JobLabour', 'JobAdditionalCost']::varchar[]) AS t;
SELECT "sa_Declare_TableReaders"(t, 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction')
FROM unnest(ARRAY['JobLabour', 'JobAdditionalCost']::varchar[]) AS t;
SELECT "sa_Declare_TableReaders"(t, 'TPurchaseOrderDetailsFrm', 'NewPurchaseOrderAction', 'EditPurchaseOrderAction',
                                 'SavePurchaseOrderAction')
FROM unnest(ARRAY['JobLabour', 'JobAdditionalCost']::varchar[]) AS t;
SELECT "sa_Declare_TableReaders"(t, 'TPurchaseInvoiceFrm', 'NewPurchaseInvoiceAction', 'EditPurchaseInvoiceAction',
                                 'SavePurchaseInvoiceAction')
FROM unnest(ARRAY['JobLabour', 'JobAdditionalCost']::varchar[]) AS t;

-- Orders: the order form; the job form lists the job's orders and picks one
-- for a cost; a docket receives them; a purchase invoice pays them. Their
-- items and costs are the order form's alone.
SELECT "sa_Declare_TableReadByRights"('PurchaseOrder', 'PurchaseOrderItem');
SELECT "sa_Declare_TableReaders"(t, 'TMainFrm', 'OpenPurchaseOrderDetailsAction')
FROM unnest(ARRAY['PurchaseOrder', 'PurchaseOrderItem']::varchar[]) AS t;
SELECT "sa_Declare_TableReaders"('PurchaseOrder', 'TMainFrm', 'OpenJobDetailsAction',
                                 'OpenDeliveryDocketDetailsAction', 'OpenPurchaseInvoiceAction');
SELECT "sa_Declare_TableReaders"('PurchaseOrder', 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction');
SELECT "sa_Declare_TableReaders"('PurchaseOrder', 'TDeliveryDocketDetailsFrm', 'NewDeliveryDocketAction',
                                 'EditDeliveryDocketAction', 'SaveDeliveryDocketAction');
SELECT "sa_Declare_TableReaders"('PurchaseOrder', 'TPurchaseInvoiceFrm', 'NewPurchaseInvoiceAction',
                                 'EditPurchaseInvoiceAction', 'SavePurchaseInvoiceAction');

-- Dockets and their lines: the docket form.
SELECT "sa_Declare_TableReadByRights"('DeliveryDocket', 'DeliveryDocketLine');
SELECT "sa_Declare_TableReaders"(t, 'TMainFrm', 'OpenDeliveryDocketDetailsAction')
FROM unnest(ARRAY['DeliveryDocket', 'DeliveryDocketLine']::varchar[]) AS t;

-- A contract's figures: its schedules' monthly amounts, its rates and its
-- markups, shown by the contract form. A schedule's form asks which
-- contracts hold it and takes it off them; the monthly run of sale
-- invoices bills the contracts' months.
SELECT "sa_Declare_TableReadByRights"('ContractSchedule', 'ContractDateWorkType', 'ContractWorkTypeRate',
                                      'ContractMarkupCostTypeRate');
SELECT "sa_Declare_TableReaders"(t, 'TMainFrm', 'OpenContractDetailAction')
FROM unnest(ARRAY['ContractSchedule', 'ContractDateWorkType', 'ContractWorkTypeRate',
                  'ContractMarkupCostTypeRate']::varchar[]) AS t;
SELECT "sa_Declare_TableReaders"('ContractSchedule', 'TMainFrm', 'OpenScheduleDetailsAction', 'OpenSaleInvoiceAction');
SELECT "sa_Declare_TableReaders"('ContractSchedule', 'TScheduleDetailsFrm', 'NewScheduleAction', 'EditScheduleAction',
                                 'SaveScheduleAction');

-- Stock lines carry what stock cost and what a job is charged for it: the
-- stock item form and the job form show them; an order, a docket, a
-- purchase invoice and a sale invoice carry them as their lines.
SELECT "sa_Declare_TableReadByRights"('StorePositionInventory');
SELECT "sa_Declare_TableReaders"('StorePositionInventory', 'TMainFrm', 'OpenInventoryDetailsAction',
                                 'OpenJobDetailsAction', 'OpenPurchaseOrderDetailsAction',
                                 'OpenDeliveryDocketDetailsAction', 'OpenPurchaseInvoiceAction',
                                 'OpenSaleInvoiceAction');
SELECT "sa_Declare_TableReaders"('StorePositionInventory', 'TPurchaseOrderDetailsFrm', 'NewPurchaseOrderAction',
                                 'EditPurchaseOrderAction', 'SavePurchaseOrderAction');
SELECT "sa_Declare_TableReaders"('StorePositionInventory', 'TDeliveryDocketDetailsFrm', 'NewDeliveryDocketAction',
                                 'EditDeliveryDocketAction', 'SaveDeliveryDocketAction');
SELECT "sa_Declare_TableReaders"('StorePositionInventory', 'TPurchaseInvoiceFrm', 'NewPurchaseInvoiceAction',
                                 'EditPurchaseInvoiceAction', 'SavePurchaseInvoiceAction');
