-- ---------------------------------------------------------------------------
-- Delivery dockets: the paper a supplier sends with delivered goods, and
-- its lines, each receiving a quantity of a stock item ordered on one of
-- the supplier's purchase orders into a store position. A line is kept
-- here and, by its trigger, as the stock line of the same key that moves
-- the position's stock.
-- ---------------------------------------------------------------------------

CREATE TABLE "DeliveryDocket" (
  "DeliveryDocketID" bigint PRIMARY KEY,
  "SupplierCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "DeliveryDocketNo" varchar(20),
  "DateReceived" timestamp,
  "ReceivedByContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "Notes" varchar(500),
  "RecordLockedBy" varchar(30)
);
CREATE INDEX "DeliveryDocket_SupplierCompanyID" ON "DeliveryDocket" ("SupplierCompanyID");
-- The search's fields: the docket number from its start and anywhere in
-- it, and the date received.
CREATE INDEX "DeliveryDocket_DeliveryDocketNo_Prefix" ON "DeliveryDocket" (lower("DeliveryDocketNo") text_pattern_ops);
CREATE INDEX "DeliveryDocket_DeliveryDocketNo_Contains" ON "DeliveryDocket"
  USING gin (lower("DeliveryDocketNo") gin_trgm_ops);
CREATE INDEX "DeliveryDocket_DateReceived" ON "DeliveryDocket" ("DateReceived");
COMMENT ON TABLE "DeliveryDocket" IS 'A supplier''s delivery docket: goods received into stock.';

-- The carried columns (contact, job, requested and ordered quantities,
-- markup) are not set by the docket form; they are kept for the stock line.
CREATE TABLE "DeliveryDocketLine" (
  "StorePositionInventoryID" bigint PRIMARY KEY,
  "DeliveryDocketID" bigint NOT NULL REFERENCES "DeliveryDocket" ON DELETE CASCADE,
  "InventoryID" integer REFERENCES "Inventory",
  "StorePositionID" integer REFERENCES "StorePosition",
  "CompanyContactID" integer REFERENCES "CompanyContact",
  "JobID" bigint,
  "PurchaseOrderID" bigint REFERENCES "PurchaseOrder",
  "CostPerItem" numeric(19,4),
  "DateCreated" timestamp,
  "CreatedBy" bigint,
  "QtyRequested" numeric(18,4),
  "QtyOnHand" numeric(18,4),
  "QtyOrdered" numeric(18,4),
  "Notes" varchar(150),
  "MarkupPercent" numeric(18,2),
  "MarkupAmount" numeric(19,4),
  "TaxCodeID" integer REFERENCES "LU_TaxCode",
  -- numeric takes NaN, which no quantity or cost is.
  CONSTRAINT "DeliveryDocketLine_Numbers" CHECK (
    "CostPerItem" <> 'NaN' AND "QtyRequested" <> 'NaN' AND "QtyOnHand" <> 'NaN' AND "QtyOrdered" <> 'NaN'
    AND "MarkupPercent" <> 'NaN' AND "MarkupAmount" <> 'NaN'),
  -- A docket brings goods in: a quantity received, and a sane one.
  CONSTRAINT "DeliveryDocketLine_Qty_Received" CHECK (
    "QtyOnHand" > 0 AND "QtyOnHand" <= 999999999 AND abs("QtyRequested") <= 999999999
    AND abs("QtyOrdered") <= 999999999)
);
CREATE INDEX "DeliveryDocketLine_DeliveryDocketID" ON "DeliveryDocketLine" ("DeliveryDocketID", "StorePositionInventoryID");
CREATE INDEX "DeliveryDocketLine_PurchaseOrderID" ON "DeliveryDocketLine" ("PurchaseOrderID", "InventoryID");
COMMENT ON TABLE "DeliveryDocketLine" IS 'A line of a delivery docket: stock of an item received into a store position.';

-- A docket line as its form lists and edits it, with its total cost, tax
-- included; its numbers keep their declared scale, so that they are read
-- and shown as the amounts and quantities they are.
CREATE TYPE "DeliveryDocketLineRow" AS (
  "StorePositionInventoryID" bigint, "DeliveryDocketID" bigint, "InventoryID" integer, "StorePositionID" integer,
  "CompanyContactID" integer, "JobID" bigint, "PurchaseOrderID" bigint, "CostPerItem" numeric(19,4),
  "DateCreated" timestamp, "CreatedBy" bigint, "QtyRequested" numeric(18,4), "QtyOnHand" numeric(18,4),
  "QtyOrdered" numeric(18,4), "Notes" varchar(150), "MarkupPercent" numeric(18,2), "MarkupAmount" numeric(19,4),
  "TaxCodeID" integer, "C_TotalCost" numeric(19,4));

-- ===========================================================================
-- Tables for validation, history and locks; the form's commands; search
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'DeliveryDocket', 'Delivery Docket'), (2, 'DeliveryDocketLine', 'Delivery Docket Line'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       a.form, a.name, a.description
FROM (VALUES
  (1, 'TDeliveryDocketDetailsFrm', 'NewDeliveryDocketAction', 'New delivery docket'),
  (2, 'TDeliveryDocketDetailsFrm', 'EditDeliveryDocketAction', 'Edit delivery docket'),
  (3, 'TDeliveryDocketDetailsFrm', 'SaveDeliveryDocketAction', 'Save delivery docket'),
  (4, 'TDeliveryDocketDetailsFrm', 'CancelDeliveryDocketAction', 'Cancel delivery docket'),
  (5, 'TDeliveryDocketDetailsFrm', 'AddDeliveryDocketLineAction', 'Add lines of a delivery docket'),
  (6, 'TDeliveryDocketDetailsFrm', 'RemoveDeliveryDocketLineAction', 'Remove lines of a delivery docket'),
  (7, 'TDeliveryDocketDetailsFrm', 'OpenInventoryAction', 'Open the stock item of a docket line'),
  (8, 'TDeliveryDocketDetailsFrm', 'OpenPurchaseOrderAction', 'Open the purchase order of a docket line'),
  (9, 'TDeliveryDocketDetailsFrm', 'OpenJobAction', 'Open the job of a docket line'),
  (10, 'TDeliveryDocketDetailsFrm', 'OpenDocumentDetailAction', 'Open a document of a delivery docket'),
  (11, 'TDeliveryDocketDetailsFrm', 'AddCommentAction', 'Add comments on delivery dockets'),
  (12, 'TDeliveryDocketDetailsFrm', 'DeleteCommentAction', 'Delete own comments on delivery dockets')
) AS a (ord, form, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

CREATE VIEW "DeliveryDocketSearch" AS
  SELECT d."DeliveryDocketID", d."DeliveryDocketNo", c."CompanyName" AS "SupplierName", d."DateReceived",
         false AS "InActive"
  FROM "DeliveryDocket" d
  LEFT JOIN "Company" c ON c."CompanyID" = d."SupplierCompanyID";
COMMENT ON VIEW "DeliveryDocketSearch" IS 'Delivery dockets as the docket form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Delivery Docket Details', 'DeliveryDocket_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Delivery Docket Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Delivery Docket No', 'DeliveryDocketNo', 'string'),
             (2, 'Supplier', 'SupplierName', 'string'),
             (3, 'Date Received', 'DateReceived', 'date'),
             (4, 'Delivery Docket ID', 'DeliveryDocketID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
