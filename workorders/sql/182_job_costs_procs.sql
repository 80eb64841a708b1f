-- ---------------------------------------------------------------------------
-- The job's costs tab: the summary of what a job costs and charges, its
-- stock lines, the purchase orders raised for it and the sale invoices that
-- bill it; the delete and edit-right checks of its stock lines; the cost
-- statuses; the store levels that a job's stock lines change at Save; and
-- the jobs that other records' forms list, with what they cost and charge.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- The tab's commands on the job form, administered with the form's others
-- ===========================================================================

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TJobDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'ViewInventoryAction', 'View a stock line of a job'),
  (2, 'OpenInventoryAction', 'Open the stock item of a job''s stock line'),
  (3, 'OpenInventoryPurchaseOrderAction', 'Open the purchase order of a job''s stock line'),
  (4, 'OpenInventoryPurchaseInvoiceAction', 'Open the purchase invoice of a job''s stock line'),
  (5, 'OpenPurchaseOrderAction2', 'Open a purchase order of a job'),
  (6, 'OpenSalesInvoiceAction', 'Open a sale invoice of a job')
) AS a (ord, name, description)
WHERE NOT EXISTS (SELECT 1 FROM "sa_SecurityAction" s WHERE s."FormName" = 'TJobDetailsFrm' AND s."ActionName" = a.name)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

-- ===========================================================================
-- Lookups
-- ===========================================================================

SELECT "sa_Define_List"('LU_CostStatus_All', '"LU_CostStatus"', '{CostStatusDesc,CostStatusID}');

-- ===========================================================================
-- The summary
-- ===========================================================================

-- What the job's lines cost and charge (labour, stock and additional cost),
-- ex and inc tax; the cost carried by purchase invoices; what its sale
-- invoices (not deleted) bill. Stock lines that are not the job's material (orders,
-- moves) count nowhere here.
CREATE OR REPLACE FUNCTION "Job_Costs"(
  "JobID" bigint)
RETURNS TABLE ("TotalCost" numeric(19,4), "TotalCharge" numeric(19,4), "GrossMargin" numeric(19,4),
               "Invoiced" numeric(19,4), "TotalCostIncTax" numeric(19,4), "TotalChargeIncTax" numeric(19,4),
               "InvoicedIncTax" numeric(19,4), "InvoicePaid" numeric(19,4), "InvoicePaidIncTax" numeric(19,4))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  WITH line AS (
    SELECT coalesce(l."CostExTax", 0) AS cost, coalesce(l."CostIncTax", 0) AS cost_inc,
           coalesce(l."ChargeExTax", 0) AS charge, coalesce(l."ChargeIncTax", 0) AS charge_inc,
           l."PurchaseInvoiceID" IS NOT NULL AS purchase_invoiced
    FROM public."JobLabour" l WHERE l."JobID" = "Job_Costs"."JobID"
    UNION ALL
    SELECT coalesce(s."CostExTax", 0), coalesce(s."CostIncTax", 0), coalesce(s."ChargeExTax", 0),
           coalesce(s."ChargeIncTax", 0), s."InvoiceNo" IS NOT NULL
    FROM public."StorePositionInventory" s WHERE s."JobID" = "Job_Costs"."JobID"
    UNION ALL
    SELECT coalesce(a."NetCost", 0), coalesce(a."GrossCost", 0), coalesce(a."NetCharge", 0),
           coalesce(a."ChargeTotal", 0), a."PurchaseInvoiceID" IS NOT NULL
    FROM public."JobAdditionalCost" a WHERE a."JobID" = "Job_Costs"."JobID"),
  totals AS (
    SELECT coalesce(sum(line.cost), 0) AS cost, coalesce(sum(line.cost_inc), 0) AS cost_inc,
           coalesce(sum(line.charge), 0) AS charge, coalesce(sum(line.charge_inc), 0) AS charge_inc,
           coalesce(sum(line.cost) FILTER (WHERE line.purchase_invoiced), 0) AS paid,
           coalesce(sum(line.cost_inc) FILTER (WHERE line.purchase_invoiced), 0) AS paid_inc
    FROM line),
  invoiced AS (
    SELECT coalesce(sum(i."JobAmount"), 0) AS amount,
           coalesce(sum(i."JobAmount" * CASE WHEN i."TotalExcGST" = 0 THEN 1
                                             ELSE i."TotalIncGST" / i."TotalExcGST" END), 0) AS amount_inc
    FROM public."Job_GetSalesInvoice_ByJobID"("Job_Costs"."JobID") i
    -- A deleted invoice bills nothing.
    WHERE i."SaleInvoiceStatusID" <> 8)
  SELECT t.cost::numeric(19,4), t.charge::numeric(19,4), (t.charge - t.cost)::numeric(19,4),
         v.amount::numeric(19,4), t.cost_inc::numeric(19,4), t.charge_inc::numeric(19,4),
         v.amount_inc::numeric(19,4), t.paid::numeric(19,4), t.paid_inc::numeric(19,4)
  FROM totals t CROSS JOIN invoiced v;
END
$$;

COMMENT ON FUNCTION "Job_Costs"(bigint) IS
  'What a job''s labour, stock and additional-cost lines cost and charge, and what its sale invoices bill.';

-- ===========================================================================
-- The job's stock lines
-- ===========================================================================

-- The number of the sale invoice that bills each stock, labour and
-- additional-cost line of a job (the latest, leaving deleted invoices out),
-- one row per line, keyed by the line's own column. Sale invoices are
-- purchasing's: without them no line is billed.
DROP FUNCTION IF EXISTS "Job_StockSaleInvoiceNo_ByJobID"(bigint);
CREATE OR REPLACE FUNCTION "Job_LineSaleInvoiceNo_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("StorePositionInventoryID" bigint, "JobLabourID" bigint, "JobAdditionalCostID" bigint,
               "InvoiceNo" varchar(20))
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- The job form's, for the users who may read the job's costs.
  IF NOT public."sa_HasTables"('SaleInvoice', 'SaleInvoiceItem')
     OR NOT public."sa_TableRights_MayRead"('JobLabour') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT DISTINCT ON (l."StorePositionInventoryID", l."JobLabourID", l."JobAdditionalCostID")
         l."StorePositionInventoryID", l."JobLabourID", l."JobAdditionalCostID", i."InvoiceNo"
  FROM public."SaleInvoiceItem" l
  JOIN public."SaleInvoice" i ON i."SaleInvoiceID" = l."SaleInvoiceID"
  WHERE l."JobID" = "Job_LineSaleInvoiceNo_ByJobID"."JobID"
    AND num_nonnulls(l."StorePositionInventoryID", l."JobLabourID", l."JobAdditionalCostID") > 0
    AND i."SaleInvoiceStatusID" <> 8
  ORDER BY l."StorePositionInventoryID", l."JobLabourID", l."JobAdditionalCostID",
           i."InvoiceDate" DESC, i."SaleInvoiceID" DESC;
END
$$;

COMMENT ON FUNCTION "Job_LineSaleInvoiceNo_ByJobID"(bigint) IS
  'The number of the sale invoice that bills each stock, labour and additional-cost line of a job.';

-- The job's material: its stock lines with the stock item, the cost tax
-- code and the order number (when purchasing keeps orders); what is used shows as a positive quantity
-- (the line holds it taken away, below nothing). A line on a purchase
-- invoice shows that invoice's number, date and status, any other the
-- supplier's invoice number typed on it; a line a sale invoice bills shows
-- that invoice's number.
CREATE OR REPLACE FUNCTION "Job_StorePositionInventory_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("StorePositionInventoryID" bigint, "InventoryID" integer, "StorePositionID" integer,
               "PurchaseOrderID" bigint, "PurchaseInvoiceID" bigint,
               "QtyRequested" numeric(18,4), "QtyOnHand" numeric(18,4), "QtyOrdered" numeric(18,4),
               "C_QtyOnHand" numeric(18,4), "CostPerItem" numeric(19,4), "CostExTax" numeric(19,4),
               "CostTax" numeric(19,4), "CostIncTax" numeric(19,4), "MarkupPercent" numeric(18,2), "ChargePerItem" numeric(19,4),
               "ChargeExTax" numeric(19,4), "ChargeTax" numeric(19,4), "ChargeIncTax" numeric(19,4),
               "TaxCodeID" integer, "InventoryDesc" varchar(1000), "TaxCodeDesc" varchar(50),
               "PurchaseOrderNo" varchar(17), "PIInvoiceNo" varchar(20), "PIInvoiceDate" timestamp,
               "PurchaseInvoiceStatusDesc" varchar(50), "SaleInvoiceNo" varchar(20), "NotesStr" varchar(8000),
               "DateCreated" timestamp)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT s."StorePositionInventoryID", s."InventoryID", s."StorePositionID", s."PurchaseOrderID",
         s."PurchaseInvoiceID", s."QtyRequested", s."QtyOnHand", s."QtyOrdered", abs(s."QtyOnHand"), s."CostPerItem",
         s."CostExTax", s."CostTax", s."CostIncTax", s."MarkupPercent", s."ChargePerItem", s."ChargeExTax", s."ChargeTax",
         s."ChargeIncTax", s."TaxCodeID", i."InventoryDesc", t."Description",
         CASE WHEN s."PurchaseOrderID" IS NULL THEN NULL
              ELSE public."StorePositionInventory_OrderNo"(s."PurchaseOrderID") END::varchar(17),
         coalesce(pi."InvoiceNo", s."InvoiceNo"), coalesce(pi."InvoiceDate", s."InvoiceDate"),
         pi."PurchaseInvoiceStatusDesc", si."InvoiceNo",
         s."Notes", s."DateCreated"
  FROM public."StorePositionInventory" s
  JOIN public."Inventory" i ON i."InventoryID" = s."InventoryID"
  LEFT JOIN public."LU_TaxCode" t ON t."TaxCodeID" = s."TaxCodeID"
  -- Asked only for the lines on an invoice.
  LEFT JOIN LATERAL (SELECT v.* FROM public."StorePositionInventory_PurchaseInvoice"(s."PurchaseInvoiceID") v
                     WHERE s."PurchaseInvoiceID" IS NOT NULL) pi ON true
  LEFT JOIN public."Job_LineSaleInvoiceNo_ByJobID"("Job_StorePositionInventory_ByJobID"."JobID") si
    ON si."StorePositionInventoryID" = s."StorePositionInventoryID"
  WHERE s."JobID" = "Job_StorePositionInventory_ByJobID"."JobID"
  ORDER BY s."DateCreated" NULLS FIRST, s."StorePositionInventoryID";
END
$$;

COMMENT ON FUNCTION "Job_StorePositionInventory_ByJobID"(bigint) IS
  'A job''s stock lines with their stock item, tax code and order number.';

-- Whether the session's user may change a stock line of a job: one of the
-- job's own, not yet on a purchase invoice, and of a job that is not priced
-- up unless the user may change priced-up jobs.
CREATE OR REPLACE FUNCTION "Job_CheckEditRightForInventory"(
  "StorePositionInventoryID" bigint,
  "CanEditInventory" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT s."InvoiceNo" IS NULL AND s."PurchaseInvoiceID" IS NULL AND NOT s."Paid"
         AND public."sa_SessionHasRight"('TJobDetailsFrm', 'EditJobAction')
         AND (NOT j."PricedUp" OR public."sa_SessionHasRight"('TJobDetailsFrm', 'EditPricedUpAction'))
  INTO "Job_CheckEditRightForInventory"."CanEditInventory"
  FROM public."StorePositionInventory" s
  JOIN public."Job" j ON j."JobID" = s."JobID"
  WHERE s."StorePositionInventoryID" = "Job_CheckEditRightForInventory"."StorePositionInventoryID";
  "Job_CheckEditRightForInventory"."CanEditInventory" :=
    coalesce("Job_CheckEditRightForInventory"."CanEditInventory", false);
END
$$;

COMMENT ON FUNCTION "Job_CheckEditRightForInventory"(bigint, boolean) IS
  'Whether the session''s user may change a job''s stock line.';

-- Removes a job's stock line, as the caller: the table's rights and the
-- priced-up guard apply. Only job material is removed here; a line of an
-- order or a move is the store's.
CREATE OR REPLACE FUNCTION "StorePositionInventory_Delete"(
  "StorePositionInventoryID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  DELETE FROM public."StorePositionInventory" s
  WHERE s."StorePositionInventoryID" = "StorePositionInventory_Delete"."StorePositionInventoryID"
    AND s."JobID" IS NOT NULL;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The material no longer exists.' USING ERRCODE = 'P0002';
  END IF;
END
$$;

COMMENT ON FUNCTION "StorePositionInventory_Delete"(bigint) IS 'Removes a stock line of a job.';

-- A priced-up job's stock lines change only for users who may change
-- priced-up jobs, whatever window writes them: guarded as its labour is.
CREATE OR REPLACE TRIGGER "StorePositionInventory_CheckPricedUp"
BEFORE INSERT OR UPDATE OR DELETE ON "StorePositionInventory"
FOR EACH ROW EXECUTE FUNCTION "Job_CheckLinePricedUp"('The job is priced up: its lines can not be changed.');

DROP FUNCTION IF EXISTS "StorePositionInventory_CheckPricedUp"();

-- Applies the store levels of the job's stock lines written in this
-- transaction now, instead of at the commit: Save calls it just before it
-- commits, so the levels are locked only for that moment, and a position
-- that no longer holds what the lines take refuses the Save with a text the
-- user can act on (the job stays in edit with its lines).
CREATE OR REPLACE FUNCTION "Job_ApplyStockLevels"(
  "JobID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  BEGIN
    SET CONSTRAINTS "StorePositionInventory_KeepJobLevel" IMMEDIATE;
  EXCEPTION WHEN check_violation THEN
    RAISE EXCEPTION 'There is not enough stock on hand for the inventory of this job. '
                    'Please change the quantity used and try again.'
      USING ERRCODE = '23514';
  END;
  -- Lines added after a refused Save wait for the next one again.
  SET CONSTRAINTS "StorePositionInventory_KeepJobLevel" DEFERRED;
END
$$;

COMMENT ON FUNCTION "Job_ApplyStockLevels"(bigint) IS
  'Applies the store levels of the job stock lines written in the transaction; refuses stock below nothing.';

-- ===========================================================================
-- Purchase orders and sale invoices of a job
-- ===========================================================================

-- The purchase orders raised for the job, each with the ex-tax total of the
-- job's lines on it, and whether all those lines are paid.
CREATE OR REPLACE FUNCTION "Job_PurchaseOrderDetail_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("PurchaseOrderID" bigint, "PurchaseOrderNo" varchar(17), "DateCreated" timestamp,
               "Supplier" varchar(100), "Entity" varchar(100), "Total" numeric(19,4), "Paid" boolean,
               "PurchaseOrderStatus" varchar(50))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- Orders are purchasing's; without it a job has none.
  IF NOT public."sa_HasTables"('PurchaseOrder', 'LU_PurchaseOrderStatus') THEN
    RETURN;
  END IF;
  RETURN QUERY
  WITH line AS (
    SELECT l."PurchaseOrderID" AS po, coalesce(l."CostExTax", 0) AS cost, l."Paid" AS paid
    FROM public."JobLabour" l WHERE l."JobID" = "Job_PurchaseOrderDetail_ByJobID"."JobID"
    UNION ALL
    SELECT s."PurchaseOrderID", coalesce(s."CostExTax", 0), s."Paid"
    FROM public."StorePositionInventory" s WHERE s."JobID" = "Job_PurchaseOrderDetail_ByJobID"."JobID"
    UNION ALL
    SELECT a."PurchaseOrderID", coalesce(a."NetCost", 0), a."Paid"
    FROM public."JobAdditionalCost" a WHERE a."JobID" = "Job_PurchaseOrderDetail_ByJobID"."JobID")
  SELECT o."PurchaseOrderID", o."PurchaseOrderNo"::varchar(17), o."DateCreated"::timestamp,
         left(c."CompanyName", 100)::varchar(100), NULL::varchar(100),
         coalesce((SELECT sum(line.cost) FROM line WHERE line.po = o."PurchaseOrderID"), 0)::numeric(19,4),
         coalesce((SELECT bool_and(line.paid) FROM line WHERE line.po = o."PurchaseOrderID"), false),
         st."PurchaseOrderStatus"
  FROM public."PurchaseOrder" o
  JOIN public."LU_PurchaseOrderStatus" st ON st."PurchaseOrderStatusID" = o."PurchaseOrderStatusID"
  LEFT JOIN public."Company" c ON c."CompanyID" = o."SupplierCompanyID"
  WHERE o."JobID" = "Job_PurchaseOrderDetail_ByJobID"."JobID"
  ORDER BY o."DateCreated", o."PurchaseOrderID";
END
$$;

COMMENT ON FUNCTION "Job_PurchaseOrderDetail_ByJobID"(bigint) IS
  'The purchase orders of a job with the total of the job''s lines on each.';

-- The sale invoices that bill the job (any item of theirs is the job's),
-- with the part of each that is the job's. Sale invoices are purchasing's:
-- without them no invoice bills a job.
CREATE OR REPLACE FUNCTION "Job_GetSalesInvoice_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("SaleInvoiceID" bigint, "InvoiceNo" varchar(20), "InvoiceDate" timestamp,
               "SaleInvoiceStatusDesc" varchar(50), "SaleInvoiceStatusID" integer, "PaidAmount" numeric(19,4),
               "TotalIncGST" numeric(19,4), "GSTAmount" numeric(19,4), "TotalExcGST" numeric(19,4),
               "JobAmount" numeric(19,4))
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- The job form's, for the users who may read the job's costs.
  IF NOT public."sa_HasTables"('SaleInvoice', 'SaleInvoiceItem', 'LU_SaleInvoiceStatus')
     OR NOT public."sa_TableRights_MayRead"('JobLabour') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT i."SaleInvoiceID", i."InvoiceNo", i."InvoiceDate"::timestamp, st."SaleInvoiceStatusDesc",
         i."SaleInvoiceStatusID", i."PaidAmount", i."TotalIncGST", i."GSTAmount", i."TotalExcGST",
         j.amount::numeric(19,4)
  FROM (SELECT l."SaleInvoiceID", sum(l."TotalExcGST") AS amount
        FROM public."SaleInvoiceItem" l
        WHERE l."JobID" = "Job_GetSalesInvoice_ByJobID"."JobID" AND l."SaleInvoiceID" IS NOT NULL
        GROUP BY l."SaleInvoiceID") j
  JOIN public."SaleInvoice" i ON i."SaleInvoiceID" = j."SaleInvoiceID"
  JOIN public."LU_SaleInvoiceStatus" st ON st."SaleInvoiceStatusID" = i."SaleInvoiceStatusID"
  ORDER BY i."InvoiceDate", i."SaleInvoiceID";
END
$$;

COMMENT ON FUNCTION "Job_GetSalesInvoice_ByJobID"(bigint) IS
  'The sale invoices that bill a job, with the job''s part of each.';

-- The items of a sale invoice, each with the job it bills (an invoice may
-- bill several jobs, or none). The job form shows them to the users who may
-- read the job's costs, whether or not they may open sale invoices.
CREATE OR REPLACE FUNCTION "Job_GetSalesInvoiceItem_BySaleInvoiceID"(
  "SaleInvoiceID" bigint)
RETURNS TABLE ("StartDate" timestamp, "EndDate" timestamp, "Description" varchar(500),
               "ServiceTypeDesc" varchar(200), "TotalExcGST" numeric(19,4), "GSTAmount" numeric(19,4),
               "TotalIncGST" numeric(19,4), "JobID" bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_TableRights_MayRead"('JobLabour') THEN
    RETURN;
  END IF;
  IF NOT public."sa_HasTables"('SaleInvoiceItem') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT l."StartDate", l."EndDate", left(l."Description", 500)::varchar(500), t."ServiceTypeDesc",
         l."TotalExcGST", l."GSTAmount", l."TotalIncGST", l."JobID"
  FROM public."SaleInvoiceItem" l
  LEFT JOIN public."LU_ServiceType" t ON t."ServiceTypeID" = l."ServiceTypeID"
  WHERE l."SaleInvoiceID" = "Job_GetSalesInvoiceItem_BySaleInvoiceID"."SaleInvoiceID"
    -- Only an invoice that bills a job is the job form's to show.
    AND EXISTS (SELECT 1 FROM public."SaleInvoiceItem" b
                WHERE b."SaleInvoiceID" = "Job_GetSalesInvoiceItem_BySaleInvoiceID"."SaleInvoiceID"
                  AND b."JobID" IS NOT NULL)
  ORDER BY l."StartDate" NULLS LAST, l."SaleInvoiceItemID";
END
$$;

COMMENT ON FUNCTION "Job_GetSalesInvoiceItem_BySaleInvoiceID"(bigint) IS
  'The items of a sale invoice with the job each bills.';

-- ===========================================================================
-- The jobs of other records' lists
-- ===========================================================================

-- Jobs by their keys as the forms of other records list them (a booking's,
-- a tenant's, a dwelling's): their type and status, the status's colours,
-- and what each costs and charges, tax excluded. Read as the user, so costs
-- show as far as the user may read them. In no order: the callers give it.
CREATE OR REPLACE FUNCTION "Job_ListWithFigures"(
  "JobIDs" bigint[])
RETURNS TABLE ("JobID" bigint, "JobDesc" text, "CallerName" varchar, "ReceivedDate" timestamp,
               "CompletedDate" timestamp, "JobTypeDesc" varchar, "JobStatusDescription" varchar,
               "BackgroundColor" integer, "FontColor" integer, "Cost" numeric(19,4), "Charge" numeric(19,4))
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID", j."JobDesc", j."CallerName"::varchar, j."ReceivedDate", j."CompletedDate", t."JobTypeDesc"::varchar,
         s."JobStatusDescription"::varchar, s."BackgroundColor", s."FontColor",
         ((SELECT coalesce(sum(l."CostExTax"), 0) FROM public."JobLabour" l WHERE l."JobID" = j."JobID")
          + (SELECT coalesce(sum(a."NetCost"), 0) FROM public."JobAdditionalCost" a WHERE a."JobID" = j."JobID"))::numeric(19,4),
         ((SELECT coalesce(sum(l."ChargeExTax"), 0) FROM public."JobLabour" l WHERE l."JobID" = j."JobID")
          + (SELECT coalesce(sum(a."NetCharge"), 0) FROM public."JobAdditionalCost" a WHERE a."JobID" = j."JobID"))::numeric(19,4)
  FROM public."Job" j
  LEFT JOIN public."LU_JobType" t ON t."JobTypeID" = j."JobTypeID"
  LEFT JOIN public."LU_JobStatus" s ON s."JobStatusID" = j."JobStatusID"
  WHERE j."JobID" = ANY ("Job_ListWithFigures"."JobIDs")
$$;

COMMENT ON FUNCTION "Job_ListWithFigures"(bigint[]) IS
  'Jobs by their keys with type, status colours, cost and charge, as other records'' lists show them.';
