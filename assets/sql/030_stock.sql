-- ---------------------------------------------------------------------------
-- Stock: stock items with their classification, stores divided into
-- positions, the stock lines that move stock in and out (job material,
-- order and invoice lines, moves and adjustments) and the quantity each
-- position holds of each item
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Classification of stock items
-- ===========================================================================

CREATE TABLE "LU_InventoryType" (
  "InventoryTypeID" integer PRIMARY KEY,
  "InventoryTypeName" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_InventoryType" IS 'Kinds of stock items (consumables, spare parts).';

CREATE TABLE "LU_InventoryItem" (
  "InventoryItemID" integer PRIMARY KEY,
  "InventoryItemDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_InventoryItem" IS 'The item classification of stock items.';

CREATE TABLE "LU_InventorySubItem" (
  "InventorySubItemID" integer PRIMARY KEY,
  "InventoryItemID" integer NOT NULL REFERENCES "LU_InventoryItem" ON DELETE CASCADE,
  "InventorySubItemDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
CREATE INDEX "LU_InventorySubItem_InventoryItemID" ON "LU_InventorySubItem" ("InventoryItemID");
COMMENT ON TABLE "LU_InventorySubItem" IS 'The sub-items of an item classification.';

-- ===========================================================================
-- Stock items
-- ===========================================================================

-- Service types, accounts and tax codes belong to purchasing, whose tables
-- are made after these: the columns hold their keys without a reference.
CREATE TABLE "Inventory" (
  "InventoryID" integer PRIMARY KEY,
  "InventoryTypeID" integer REFERENCES "LU_InventoryType",
  "InventoryNo" varchar(20),
  "InventoryItemID" integer REFERENCES "LU_InventoryItem",
  "InventorySubItemID" integer REFERENCES "LU_InventorySubItem",
  "MinQty" numeric(18,4),
  "ReorderQty" numeric(18,4),
  "RecordLockedBy" varchar(30),
  "InActive" boolean NOT NULL DEFAULT false,
  "InventoryDesc" varchar(1000),
  "Barcode" varchar(50),
  "ServiceTypeID" integer,
  "AccountID" bigint,
  "TaxCodeID" integer,
  "CostPerItem" numeric(19,4),
  "ChargePerItem" numeric(19,4)
);
CREATE INDEX "Inventory_InventoryNo" ON "Inventory" ("InventoryNo", "InventoryID");
COMMENT ON TABLE "Inventory" IS 'A stock item: what it is and the prices its stock lines start from.';

-- ===========================================================================
-- Stores and their positions
-- ===========================================================================

CREATE TABLE "Store" (
  "StoreID" integer PRIMARY KEY,
  "StoreDesc" varchar(100),
  "Address" varchar(500),
  "Suburb" varchar(100),
  "State" varchar(30),
  "PostCode" varchar(10),
  "Country" varchar(30),
  "PhoneNo" varchar(20),
  "FaxNo" varchar(20),
  "EmailAddress" varchar(200),
  "InActive" boolean NOT NULL DEFAULT false,
  "RecordLockedBy" varchar(30)
);
COMMENT ON TABLE "Store" IS 'A place that holds stock, with its postal address.';

CREATE TABLE "StorePosition" (
  "StorePositionID" integer PRIMARY KEY,
  "StoreID" integer NOT NULL REFERENCES "Store" ON DELETE CASCADE,
  "PositionName" varchar(50),
  "InActive" boolean NOT NULL DEFAULT false
);
CREATE INDEX "StorePosition_StoreID" ON "StorePosition" ("StoreID", "PositionName");
COMMENT ON TABLE "StorePosition" IS 'A named place in a store (a shelf, a bin) where stock sits.';

-- ===========================================================================
-- Stock lines
-- ===========================================================================

-- One movement of a stock item: job material ("QtyOnHand" negative: used
-- from the position), an order or invoice line ("QtyOrdered"), or one side
-- of a move or an adjustment ("QtyOnHand" taken from or added to the
-- position). Jobs, orders, dockets, tax codes, accounts, service types and
-- cost statuses are kept by later subsystems: their keys are held without
-- a reference.
CREATE TABLE "StorePositionInventory" (
  "StorePositionInventoryID" bigint PRIMARY KEY,
  "InventoryID" integer NOT NULL REFERENCES "Inventory",
  "StorePositionID" integer REFERENCES "StorePosition",
  "CompanyContactID" integer REFERENCES "CompanyContact",
  "JobID" bigint,
  "PurchaseOrderID" bigint,
  -- The purchase invoice that carries the line.
  "PurchaseInvoiceID" bigint,
  "DeliveryDocketID" bigint,
  "CostPerItem" numeric(19,4),
  "MarkupPercent" numeric(18,2),
  "MarkupAmount" numeric(19,4),
  "TaxCodeID" integer,
  "DateCreated" timestamp,
  "CreatedBy" bigint,
  "QtyRequested" numeric(18,4),
  "QtyOnHand" numeric(18,4),
  "QtyOrdered" numeric(18,4),
  "Notes" varchar(8000),
  "InvoiceNo" varchar(20),
  "InvoiceDate" timestamp,
  "ServiceTypeID" integer,
  "AccountID" bigint,
  "Paid" boolean NOT NULL DEFAULT false,
  "CostStatusID" integer,
  "CreditNote" boolean NOT NULL DEFAULT false,
  -- The other side of a move.
  "RefID" integer,
  "CostExTax" numeric(19,4),
  "CostTax" numeric(19,4),
  "CostIncTax" numeric(19,4),
  "ChargeExTax" numeric(19,4),
  "ChargeTax" numeric(19,4),
  "ChargeIncTax" numeric(19,4),
  "ChargeTaxCodeID" integer,
  "ChargePerItem" numeric(19,4)
);
CREATE INDEX "StorePositionInventory_InventoryID" ON "StorePositionInventory" ("InventoryID", "DateCreated");
CREATE INDEX "StorePositionInventory_StorePositionID" ON "StorePositionInventory" ("StorePositionID");
CREATE INDEX "StorePositionInventory_JobID" ON "StorePositionInventory" ("JobID") WHERE "JobID" IS NOT NULL;
CREATE INDEX "StorePositionInventory_PurchaseOrderID" ON "StorePositionInventory" ("PurchaseOrderID")
  WHERE "PurchaseOrderID" IS NOT NULL;
CREATE INDEX "StorePositionInventory_PurchaseInvoiceID" ON "StorePositionInventory" ("PurchaseInvoiceID")
  WHERE "PurchaseInvoiceID" IS NOT NULL;
COMMENT ON TABLE "StorePositionInventory" IS 'A stock line: a movement of a stock item at a store position.';

-- A row of a stock item's movement history: the line with its store,
-- position, order number and contact.
CREATE TYPE "StorePositionInventoryHistoryRow" AS (
  "StorePositionInventoryID" bigint, "InventoryID" integer, "StorePositionID" integer, "CompanyContactID" integer,
  "JobID" bigint, "PurchaseOrderID" bigint, "PurchaseOrderNo" varchar(17), "DeliveryDocketID" bigint,
  "DateCreated" timestamp, "CostPerItem" numeric(19,4), "MarkupPercent" numeric(18,2), "MarkupAmount" numeric(19,4),
  "CreatedBy" bigint, "StoreDesc" varchar, "PositionName" varchar(30), "QtyRequested" numeric(18,4),
  "QtyOnHand" numeric(18,4), "QtyOrdered" numeric(18,4), "ContactName" varchar(112), "Notes" varchar,
  "CostPerItem_1" numeric(19,4), "MarkupPercent_1" numeric(18,2), "MarkupAmount_1" numeric(19,4));

-- What a position holds of an item: the sum of its stock lines' "QtyOnHand",
-- kept by the lines' trigger. Its row is what a move or an adjustment locks,
-- so two users moving the same stock wait for each other, and stock is
-- never taken below nothing.
CREATE TABLE "StorePositionInventoryLevel" (
  "InventoryID" integer NOT NULL REFERENCES "Inventory" ON DELETE CASCADE,
  "StorePositionID" integer NOT NULL REFERENCES "StorePosition",
  "QtyOnHand" numeric(18,4) NOT NULL DEFAULT 0,
  PRIMARY KEY ("InventoryID", "StorePositionID"),
  CONSTRAINT "StorePositionInventoryLevel_NotNegative" CHECK ("QtyOnHand" >= 0)
);
CREATE INDEX "StorePositionInventoryLevel_StorePositionID" ON "StorePositionInventoryLevel" ("StorePositionID");
COMMENT ON TABLE "StorePositionInventoryLevel" IS 'The quantity of a stock item at a store position.';

-- ===========================================================================
-- Tables for validation, history and locks; the forms' commands; search
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Inventory', 'Inventory'), (2, 'Store', 'Store'), (3, 'StorePosition', 'Store Position'),
             (4, 'StorePositionInventory', 'Stock Line')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

-- A stock line needs its item: the line dialog's OK checks it.
INSERT INTO "sa_DataTable_MandatoryField" ("FieldID", "DataTableID", "FieldName", "DisplayName", "RequiredToSave")
SELECT coalesce((SELECT max(f."FieldID") FROM "sa_DataTable_MandatoryField" f), 0) + 1, t."DataTableID",
       'InventoryID', 'Inventory', true
FROM "sa_DataTable" t WHERE t."TableName" = 'StorePositionInventory'
ON CONFLICT ("DataTableID", "FieldName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       a.form, a.name, a.description
FROM (VALUES
  (1, 'TInventoryDetailsFrm', 'NewInventoryAction', 'New stock item'),
  (2, 'TInventoryDetailsFrm', 'EditInventoryAction', 'Edit stock item'),
  (3, 'TInventoryDetailsFrm', 'SaveInventoryAction', 'Save stock item'),
  (4, 'TInventoryDetailsFrm', 'CancelInventoryAction', 'Cancel stock item'),
  (5, 'TInventoryDetailsFrm', 'CopyInventoryAction', 'Copy a stock item'),
  (6, 'TInventoryDetailsFrm', 'MoveInventoryAction', 'Move stock between store positions'),
  (7, 'TInventoryDetailsFrm', 'AdjustInventoryAction', 'Adjust the stock at a store position'),
  (8, 'TInventoryDetailsFrm', 'OpenJobAction', 'Open the job of a stock line'),
  (9, 'TInventoryDetailsFrm', 'OpenPurchaseOrderAction', 'Open the purchase order of a stock line'),
  (10, 'TInventoryDetailsFrm', 'OpenDeliveryDocketAction', 'Open the delivery docket of a stock line'),
  (11, 'TInventoryDetailsFrm', 'OpenDocumentDetailAction', 'Open a document of a stock item'),
  (12, 'TInventoryDetailsFrm', 'AddCommentAction', 'Add comments on stock items'),
  (13, 'TInventoryDetailsFrm', 'DeleteCommentAction', 'Delete own comments on stock items'),
  (14, 'TStoreDetailsFrm', 'NewStoreAction', 'New store'),
  (15, 'TStoreDetailsFrm', 'EditStoreAction', 'Edit store'),
  (16, 'TStoreDetailsFrm', 'SaveStoreAction', 'Save store'),
  (17, 'TStoreDetailsFrm', 'CancelStoreAction', 'Cancel store'),
  (18, 'TStoreDetailsFrm', 'AddStorePositionAction', 'Add positions of a store'),
  (19, 'TStoreDetailsFrm', 'RemoveStorePositionAction', 'Remove positions of a store'),
  (20, 'TStoreDetailsFrm', 'MoveInventoryAction', 'Move stock between store positions'),
  (21, 'TStoreDetailsFrm', 'OpenDocumentDetailAction', 'Open a document of a store'),
  (22, 'TStoreDetailsFrm', 'AddCommentAction', 'Add comments on stores'),
  (23, 'TStoreDetailsFrm', 'DeleteCommentAction', 'Delete own comments on stores')
) AS a (ord, form, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

CREATE VIEW "InventorySearch" AS
  SELECT i."InventoryID", i."InventoryNo", i."InventoryDesc", t."InventoryTypeName", it."InventoryItemDesc",
         si."InventorySubItemDesc", i."Barcode",
         coalesce((SELECT sum(l."QtyOnHand") FROM "StorePositionInventoryLevel" l
                   WHERE l."InventoryID" = i."InventoryID"), 0)::numeric(18,4) AS "QtyOnHand",
         i."InActive"
  FROM "Inventory" i
  LEFT JOIN "LU_InventoryType" t ON t."InventoryTypeID" = i."InventoryTypeID"
  LEFT JOIN "LU_InventoryItem" it ON it."InventoryItemID" = i."InventoryItemID"
  LEFT JOIN "LU_InventorySubItem" si ON si."InventorySubItemID" = i."InventorySubItemID";
COMMENT ON VIEW "InventorySearch" IS 'Stock items as the stock item form''s search lists them.';

CREATE VIEW "StoreSearch" AS
  SELECT s."StoreID", s."StoreDesc", s."Suburb", s."State", s."PostCode", s."PhoneNo",
         (SELECT count(*) FROM "StorePosition" p WHERE p."StoreID" = s."StoreID")::integer AS "Positions",
         s."InActive"
  FROM "Store" s;
COMMENT ON VIEW "StoreSearch" IS 'Stores as the store form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Inventory Details', 'Inventory_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;
INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Store Details', 'Store_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = v.form),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Inventory Details', 'Inventory Nº', 'InventoryNo', 'string'),
             (2, 'Inventory Details', 'Description', 'InventoryDesc', 'string'),
             (3, 'Inventory Details', 'Inventory Type', 'InventoryTypeName', 'string'),
             (4, 'Inventory Details', 'Item', 'InventoryItemDesc', 'string'),
             (5, 'Inventory Details', 'Qty On Hand', 'QtyOnHand', 'number'),
             (6, 'Inventory Details', 'Inventory ID', 'InventoryID', 'number'),
             (7, 'Inventory Details', 'Sub Item', 'InventorySubItemDesc', 'string'),
             (8, 'Inventory Details', 'Barcode', 'Barcode', 'string'),
             (9, 'Store Details', 'Description', 'StoreDesc', 'string'),
             (10, 'Store Details', 'Suburb', 'Suburb', 'string'),
             (11, 'Store Details', 'Post Code', 'PostCode', 'string'),
             (12, 'Store Details', 'Store ID', 'StoreID', 'number'),
             (13, 'Store Details', 'State', 'State', 'string'),
             (14, 'Store Details', 'Phone Nº', 'PhoneNo', 'string'),
             (15, 'Store Details', 'Positions', 'Positions', 'number')) AS v(n, form, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
