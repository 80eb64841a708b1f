-- ---------------------------------------------------------------------------
-- The task pane's sale-invoice, purchase-order and purchase-invoice trees:
-- the statuses shown ("VisibleTree") with their counts, and the records of
-- one status. "UserID" is what the client sends; the lists are the same for
-- every user. A status may hold tens of thousands of records, so the tree
-- reads them a page at a time by key: those after "AfterID" (null: from the
-- first), at most "MaxRows" (null: all), each page one range of the index on
-- status and key.
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "StatusBar_SaleInvoice_ByStatus"(
  "UserID" bigint DEFAULT NULL)
RETURNS TABLE ("SaleInvoiceStatusID" integer, "SaleInvoiceStatusDesc" varchar(50), "InvoiceCount" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."SaleInvoiceStatusID", s."SaleInvoiceStatusDesc",
         (SELECT count(*) FROM "SaleInvoice" i WHERE i."SaleInvoiceStatusID" = s."SaleInvoiceStatusID")::integer
  FROM "LU_SaleInvoiceStatus" s
  WHERE s."VisibleTree" AND NOT s."InActive"
  ORDER BY s."OrderNo" NULLS LAST, s."SaleInvoiceStatusDesc", s."SaleInvoiceStatusID"
$$;

COMMENT ON FUNCTION "StatusBar_SaleInvoice_ByStatus"(bigint) IS
  'Roots of the sale-invoice tree: the statuses shown with their invoice counts.';

CREATE OR REPLACE FUNCTION "StatusBar_SaleInvoice_InvoiceDetail"(
  "UserID" bigint DEFAULT NULL,
  "StatusID" integer DEFAULT NULL,
  "AfterID" bigint DEFAULT NULL,
  "MaxRows" integer DEFAULT NULL)
RETURNS TABLE ("SaleInvoiceID" bigint, "InvoiceNo" varchar(20), "CompanyTenant" varchar(200), "InvoiceDate" date)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT i."SaleInvoiceID", i."InvoiceNo", c."CompanyName", i."InvoiceDate"
  FROM "SaleInvoice" i
  LEFT JOIN "Company" c ON c."CompanyID" = i."CompanyID"
  WHERE i."SaleInvoiceStatusID" = "StatusBar_SaleInvoice_InvoiceDetail"."StatusID"
    AND i."SaleInvoiceID" > coalesce("StatusBar_SaleInvoice_InvoiceDetail"."AfterID", -2147483648)
  ORDER BY i."SaleInvoiceID"
  LIMIT "StatusBar_SaleInvoice_InvoiceDetail"."MaxRows"
$$;

COMMENT ON FUNCTION "StatusBar_SaleInvoice_InvoiceDetail"(bigint, integer, bigint, integer) IS
  'The sale invoices of one status with their debtor and date.';

CREATE OR REPLACE FUNCTION "StatusBar_PurchaseOrder_ByStatus"(
  "UserID" bigint DEFAULT NULL)
RETURNS TABLE ("PurchaseOrderStatusID" integer, "PurchaseOrderStatus" varchar(50), "POCount" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."PurchaseOrderStatusID", s."PurchaseOrderStatus",
         (SELECT count(*) FROM "PurchaseOrder" o WHERE o."PurchaseOrderStatusID" = s."PurchaseOrderStatusID")::integer
  FROM "LU_PurchaseOrderStatus" s
  WHERE s."VisibleTree" AND NOT s."InActive"
  ORDER BY s."OrderNo" NULLS LAST, s."PurchaseOrderStatus", s."PurchaseOrderStatusID"
$$;

COMMENT ON FUNCTION "StatusBar_PurchaseOrder_ByStatus"(bigint) IS
  'Roots of the purchase-order tree: the statuses shown with their order counts.';

CREATE OR REPLACE FUNCTION "StatusBar_PurchaseOrder_Detail"(
  "UserID" bigint DEFAULT NULL,
  "StatusID" integer DEFAULT NULL,
  "AfterID" bigint DEFAULT NULL,
  "MaxRows" integer DEFAULT NULL)
RETURNS TABLE ("PurchaseOrderID" bigint, "PurchaseOrderNo" varchar(20), "Supplier" varchar(200), "DateCreated" date)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT o."PurchaseOrderID", o."PurchaseOrderNo", c."CompanyName", o."DateCreated"
  FROM "PurchaseOrder" o
  LEFT JOIN "Company" c ON c."CompanyID" = o."SupplierCompanyID"
  WHERE o."PurchaseOrderStatusID" = "StatusBar_PurchaseOrder_Detail"."StatusID"
    AND o."PurchaseOrderID" > coalesce("StatusBar_PurchaseOrder_Detail"."AfterID", -2147483648)
  ORDER BY o."PurchaseOrderID"
  LIMIT "StatusBar_PurchaseOrder_Detail"."MaxRows"
$$;

COMMENT ON FUNCTION "StatusBar_PurchaseOrder_Detail"(bigint, integer, bigint, integer) IS
  'The purchase orders of one status with their supplier and date.';

CREATE OR REPLACE FUNCTION "StatusBar_PurchaseInvoice_ByStatus"(
  "UserID" bigint DEFAULT NULL)
RETURNS TABLE ("PurchaseInvoiceStatusID" integer, "PurchaseInvoiceStatusDesc" varchar(50), "PICount" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."PurchaseInvoiceStatusID", s."PurchaseInvoiceStatusDesc",
         (SELECT count(*) FROM "PurchaseInvoice" i
          WHERE i."PurchaseInvoiceStatusID" = s."PurchaseInvoiceStatusID")::integer
  FROM "LU_PurchaseInvoiceStatus" s
  WHERE s."VisibleTree" AND NOT s."InActive"
  ORDER BY s."OrderNo" NULLS LAST, s."PurchaseInvoiceStatusDesc", s."PurchaseInvoiceStatusID"
$$;

COMMENT ON FUNCTION "StatusBar_PurchaseInvoice_ByStatus"(bigint) IS
  'Roots of the purchase-invoice tree: the statuses shown with their invoice counts.';

CREATE OR REPLACE FUNCTION "StatusBar_PurchaseInvoice_Detail"(
  "UserID" bigint DEFAULT NULL,
  "StatusID" integer DEFAULT NULL,
  "AfterID" bigint DEFAULT NULL,
  "MaxRows" integer DEFAULT NULL)
RETURNS TABLE ("PurchaseInvoiceID" bigint, "InvoiceNo" varchar(20), "Supplier" varchar(200), "InvoiceDate" date)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT i."PurchaseInvoiceID", i."InvoiceNo", c."CompanyName", i."InvoiceDate"
  FROM "PurchaseInvoice" i
  LEFT JOIN "Company" c ON c."CompanyID" = i."SupplierCompanyID"
  WHERE i."PurchaseInvoiceStatusID" = "StatusBar_PurchaseInvoice_Detail"."StatusID"
    AND i."PurchaseInvoiceID" > coalesce("StatusBar_PurchaseInvoice_Detail"."AfterID", -2147483648)
  ORDER BY i."PurchaseInvoiceID"
  LIMIT "StatusBar_PurchaseInvoice_Detail"."MaxRows"
$$;

COMMENT ON FUNCTION "StatusBar_PurchaseInvoice_Detail"(bigint, integer, bigint, integer) IS
  'The purchase invoices of one status with their supplier and date.';
