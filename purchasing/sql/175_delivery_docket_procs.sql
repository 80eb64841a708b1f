-- ---------------------------------------------------------------------------
-- Delivery dockets: the docket and its lines, the orders and ordered items
-- a line is chosen from, the line checks, the cost per item from a total,
-- receiving a line into stock, and the search
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- The docket and its lines
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('DeliveryDocket_Details_ByDeliveryDocketID', '"DeliveryDocket"', 'DeliveryDocketID');
-- The docket's lines with the total of each with its tax, as the grid shows
-- and edits them (their numbers at their scale); edited rows are written to
-- the line table.
DROP FUNCTION IF EXISTS "DeliveryDocket_StorePositionInventory_ByDeliveryDocketID"(bigint);
CREATE OR REPLACE FUNCTION "DeliveryDocket_StorePositionInventory_ByDeliveryDocketID"(
  "DeliveryDocketID" bigint)
RETURNS SETOF "DeliveryDocketLineRow"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT l."StorePositionInventoryID", l."DeliveryDocketID", l."InventoryID", l."StorePositionID",
         l."CompanyContactID", l."JobID", l."PurchaseOrderID", l."CostPerItem", l."DateCreated", l."CreatedBy",
         l."QtyRequested", l."QtyOnHand", l."QtyOrdered", l."Notes", l."MarkupPercent", l."MarkupAmount",
         l."TaxCodeID",
         (coalesce(l."QtyOnHand", 0) * coalesce(l."CostPerItem", 0) * (coalesce(t."Rate", 0) / 100 + 1))::numeric(19,4)
  FROM public."DeliveryDocketLine" l
  LEFT JOIN public."LU_TaxCode" t ON t."TaxCodeID" = l."TaxCodeID"
  WHERE l."DeliveryDocketID" = "DeliveryDocket_StorePositionInventory_ByDeliveryDocketID"."DeliveryDocketID"
  ORDER BY l."StorePositionInventoryID"
$$;

COMMENT ON FUNCTION "DeliveryDocket_StorePositionInventory_ByDeliveryDocketID"(bigint) IS
  'The lines of a delivery docket with the total cost of each, tax included.';

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('DeliveryDocket_StorePositionInventory_ByDeliveryDocketID', 'DeliveryDocketLine')
ON CONFLICT ("ProcedureName") DO UPDATE SET "BaseTable" = EXCLUDED."BaseTable";

-- ===========================================================================
-- What a line is chosen from
-- ===========================================================================

-- The supplier's purchase orders, newest first.
CREATE OR REPLACE FUNCTION "PurchaseOrder_List_BySupplierID"(
  "SupplierCompanyID" integer)
RETURNS TABLE ("PurchaseOrderID" bigint, "DateCreated" date, "PurchaseOrderNo" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT o."PurchaseOrderID", o."DateCreated", o."PurchaseOrderNo"
  FROM public."PurchaseOrder" o
  WHERE o."SupplierCompanyID" = "PurchaseOrder_List_BySupplierID"."SupplierCompanyID"
  ORDER BY o."PurchaseOrderID" DESC
$$;

COMMENT ON FUNCTION "PurchaseOrder_List_BySupplierID"(integer) IS 'The purchase orders of a supplier, newest first.';

-- The stock items ordered on an order (its stock lines), with the quantity
-- ordered and the quantity the dockets received so far.
CREATE OR REPLACE FUNCTION "PurchaseOrder_List_Inventory"(
  "PurchaseOrderID" bigint)
RETURNS TABLE ("InventoryID" integer, "InventoryDesc" varchar, "QtyOrdered" numeric(18,4),
               "QtyReceived" numeric(18,4))
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT i."InventoryID", i."InventoryDesc", o.ordered::numeric(18,4),
         coalesce((SELECT sum(d."QtyOnHand") FROM public."DeliveryDocketLine" d
                   WHERE d."PurchaseOrderID" = "PurchaseOrder_List_Inventory"."PurchaseOrderID"
                     AND d."InventoryID" = i."InventoryID"), 0)::numeric(18,4)
  FROM (SELECT l."InventoryID", sum(coalesce(l."QtyOrdered", 0)) AS ordered
        FROM public."StorePositionInventory" l
        WHERE l."PurchaseOrderID" = "PurchaseOrder_List_Inventory"."PurchaseOrderID" AND l."DeliveryDocketID" IS NULL
        GROUP BY l."InventoryID") o
  JOIN public."Inventory" i ON i."InventoryID" = o."InventoryID"
  ORDER BY i."InventoryDesc", i."InventoryID"
$$;

COMMENT ON FUNCTION "PurchaseOrder_List_Inventory"(bigint) IS
  'The stock items of a purchase order with the quantities ordered and received.';

-- ===========================================================================
-- Line checks and the cost per item
-- ===========================================================================

-- What is missing from a docket line, one row per problem, in the order the
-- form lists them; no row when the line may be kept. A negative cost is a
-- credit and passes; a quantity received must be above nothing, which the
-- table itself holds.
CREATE OR REPLACE FUNCTION "DeliveryDocket_LineProblems"(
  "PurchaseOrderID" bigint,
  "QtyOnHand" numeric,
  "StorePositionID" integer,
  "CostPerItem" numeric)
RETURNS TABLE ("FieldName" varchar, "Message" varchar, "DisplayName" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT p.field, p.message, p.display
  FROM (VALUES
    (1, 'PurchaseOrderID', 'Purchase Order No must be entered', 'Purchase Order No',
     "DeliveryDocket_LineProblems"."PurchaseOrderID" IS NULL),
    (2, 'QtyOnHand', 'Quantity must be entered', 'Quantity',
     coalesce("DeliveryDocket_LineProblems"."QtyOnHand", 0) = 0),
    (3, 'StorePositionID', 'Store Position must be selected', 'Store Position',
     "DeliveryDocket_LineProblems"."StorePositionID" IS NULL),
    (4, 'CostPerItem', 'Cost Per Item must be entered', 'Cost Per Item',
     coalesce("DeliveryDocket_LineProblems"."CostPerItem", 0) = 0)) AS p(n, field, message, display, failed)
  WHERE p.failed
  ORDER BY p.n
$$;

COMMENT ON FUNCTION "DeliveryDocket_LineProblems"(bigint, numeric, integer, numeric) IS
  'The checks of a docket line: purchase order, quantity, store position and cost per item.';

-- The cost per item, without tax, of a line whose total with tax was typed:
-- the total over the quantity and the tax code's rate, to the cent, rounded
-- once; nothing when the quantity is nothing.
CREATE OR REPLACE FUNCTION "DeliveryDocket_CostPerItem"(
  "Total" numeric,
  "QtyOnHand" numeric,
  "TaxCodeID" integer,
  OUT "CostPerItem" numeric(19,4))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  amount_limit CONSTANT numeric := 922337203685477.5807;
  rate numeric;
  divisor numeric;
  cost numeric;
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- NaN compares above every number, so it fails here too.
  IF NOT (abs(coalesce("DeliveryDocket_CostPerItem"."Total", 0)) <= amount_limit)
     OR NOT (abs(coalesce("DeliveryDocket_CostPerItem"."QtyOnHand", 0)) <= amount_limit) THEN
    RAISE EXCEPTION 'The amount is too large.' USING ERRCODE = 'numeric_value_out_of_range';
  END IF;
  SELECT t."Rate" INTO rate FROM public."LU_TaxCode" t WHERE t."TaxCodeID" = "DeliveryDocket_CostPerItem"."TaxCodeID";
  divisor := (coalesce(rate, 0) / 100 + 1) * round(coalesce("DeliveryDocket_CostPerItem"."QtyOnHand", 0), 4);
  IF divisor = 0 THEN
    "CostPerItem" := 0::numeric(19,4);
    RETURN;
  END IF;
  cost := round(coalesce("DeliveryDocket_CostPerItem"."Total", 0) / divisor, 2);
  IF NOT (abs(cost) <= amount_limit) THEN
    RAISE EXCEPTION 'The amount is too large.' USING ERRCODE = 'numeric_value_out_of_range';
  END IF;
  "CostPerItem" := cost::numeric(19,4);
END
$$;

COMMENT ON FUNCTION "DeliveryDocket_CostPerItem"(numeric, numeric, integer) IS
  'The cost per item without tax of a docket line from its total with tax, quantity and tax code.';

-- ===========================================================================
-- Receiving
-- ===========================================================================

-- A line that fails its checks is never kept, whoever writes it.
CREATE OR REPLACE FUNCTION "DeliveryDocketLine_Check"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  problems text;
BEGIN
  SELECT string_agg(p."Message", E'\n') INTO problems
  FROM public."DeliveryDocket_LineProblems"(NEW."PurchaseOrderID", NEW."QtyOnHand", NEW."StorePositionID",
                                            NEW."CostPerItem") p;
  IF problems IS NOT NULL THEN
    RAISE EXCEPTION '%', problems USING ERRCODE = 'check_violation';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "DeliveryDocketLine_Check"() IS 'Refuses a docket line that fails the line checks.';

-- Run only for a line that fails one of the checks the function words.
CREATE OR REPLACE TRIGGER "DeliveryDocketLine_Check"
BEFORE INSERT OR UPDATE ON "DeliveryDocketLine"
FOR EACH ROW
WHEN (NEW."PurchaseOrderID" IS NULL OR coalesce(NEW."QtyOnHand", 0) = 0 OR NEW."StorePositionID" IS NULL
      OR coalesce(NEW."CostPerItem", 0) = 0)
EXECUTE FUNCTION "DeliveryDocketLine_Check"();

-- A docket line is signed by the session's user when it is written, and
-- keeps its author when it is changed, whatever the client sends.
CREATE OR REPLACE FUNCTION "DeliveryDocketLine_Sign"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW."CreatedBy" := public."sa_SessionUserID"();
  ELSE
    NEW."CreatedBy" := OLD."CreatedBy";
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "DeliveryDocketLine_Sign"() IS 'Signs a docket line with the session''s user who wrote it.';

CREATE OR REPLACE TRIGGER "DeliveryDocketLine_Sign"
BEFORE INSERT OR UPDATE ON "DeliveryDocketLine"
FOR EACH ROW EXECUTE FUNCTION "DeliveryDocketLine_Sign"();

-- Keeps the stock line of a docket line: written, changed and removed with
-- it, in the same transaction, so the stock functions' level trigger moves
-- the position's stock by exactly the docket's lines, and a docket whose
-- edit is cancelled moves nothing. Runs as the owner: a user who may edit
-- dockets (the line table's rights, checked before this runs) receives
-- stock without the right to adjust it.
CREATE OR REPLACE FUNCTION "DeliveryDocketLine_Receive"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  held numeric;
  item text;
  place text;
BEGIN
  IF TG_OP = 'DELETE' THEN
    -- Stock received here and since used (on a job, moved away) can not be
    -- given back: said in words before the level's own check refuses the
    -- delete. The level is locked first, so no move slips in between. A
    -- job's line moves the level only when the transaction ends, so its
    -- level here need not count it yet.
    IF OLD."JobID" IS NULL AND OLD."StorePositionID" IS NOT NULL AND coalesce(OLD."QtyOnHand", 0) > 0 THEN
      SELECT v."QtyOnHand" INTO held FROM public."StorePositionInventoryLevel" v
      WHERE v."InventoryID" = OLD."InventoryID" AND v."StorePositionID" = OLD."StorePositionID"
      FOR UPDATE;
      IF coalesce(held, 0) < OLD."QtyOnHand" THEN
        SELECT coalesce(nullif(i."InventoryDesc", ''), i."InventoryNo", OLD."InventoryID"::text) INTO item
        FROM public."Inventory" i WHERE i."InventoryID" = OLD."InventoryID";
        SELECT coalesce(p."PositionName", '') || ' (' || coalesce(st."StoreDesc", '') || ')' INTO place
        FROM public."StorePosition" p JOIN public."Store" st ON st."StoreID" = p."StoreID"
        WHERE p."StorePositionID" = OLD."StorePositionID";
        RAISE EXCEPTION 'This line can not be removed: % of the % received have been used since, and only % of "%" is left at store position %.',
          trim_scale(OLD."QtyOnHand" - greatest(coalesce(held, 0), 0)), trim_scale(OLD."QtyOnHand"),
          trim_scale(greatest(coalesce(held, 0), 0)), coalesce(item, OLD."InventoryID"::text),
          coalesce(place, OLD."StorePositionID"::text)
          USING ERRCODE = 'check_violation';
      END IF;
    END IF;
    DELETE FROM public."StorePositionInventory" s WHERE s."StorePositionInventoryID" = OLD."StorePositionInventoryID";
    RETURN NULL;
  END IF;
  IF TG_OP = 'UPDATE' THEN
    -- Only the docket's own stock line.
    UPDATE public."StorePositionInventory" s
    SET "StorePositionInventoryID" = NEW."StorePositionInventoryID", "InventoryID" = NEW."InventoryID",
        "StorePositionID" = NEW."StorePositionID", "CompanyContactID" = NEW."CompanyContactID",
        "JobID" = NEW."JobID", "PurchaseOrderID" = NEW."PurchaseOrderID", "DeliveryDocketID" = NEW."DeliveryDocketID",
        "CostPerItem" = NEW."CostPerItem", "DateCreated" = NEW."DateCreated", "CreatedBy" = NEW."CreatedBy",
        "QtyRequested" = NEW."QtyRequested", "QtyOnHand" = NEW."QtyOnHand", "QtyOrdered" = NEW."QtyOrdered",
        "Notes" = NEW."Notes", "MarkupPercent" = NEW."MarkupPercent", "MarkupAmount" = NEW."MarkupAmount",
        "TaxCodeID" = NEW."TaxCodeID"
    WHERE s."StorePositionInventoryID" = OLD."StorePositionInventoryID" AND s."DeliveryDocketID" IS NOT NULL;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'The stock line of docket line % is gone.', OLD."StorePositionInventoryID"
        USING ERRCODE = 'no_data_found';
    END IF;
    RETURN NULL;
  END IF;
  -- A key another stock line holds is refused as a duplicate.
  INSERT INTO public."StorePositionInventory"
    ("StorePositionInventoryID", "InventoryID", "StorePositionID", "CompanyContactID", "JobID", "PurchaseOrderID",
     "DeliveryDocketID", "CostPerItem", "DateCreated", "CreatedBy", "QtyRequested", "QtyOnHand", "QtyOrdered",
     "Notes", "MarkupPercent", "MarkupAmount", "TaxCodeID")
  VALUES
    (NEW."StorePositionInventoryID", NEW."InventoryID", NEW."StorePositionID", NEW."CompanyContactID", NEW."JobID",
     NEW."PurchaseOrderID", NEW."DeliveryDocketID", NEW."CostPerItem", NEW."DateCreated", NEW."CreatedBy",
     NEW."QtyRequested", NEW."QtyOnHand", NEW."QtyOrdered", NEW."Notes", NEW."MarkupPercent", NEW."MarkupAmount",
     NEW."TaxCodeID");
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "DeliveryDocketLine_Receive"() IS
  'Writes, changes or removes the stock line of a docket line, moving the stock of its position.';

CREATE OR REPLACE TRIGGER "DeliveryDocketLine_Receive"
AFTER INSERT OR UPDATE OR DELETE ON "DeliveryDocketLine"
FOR EACH ROW EXECUTE FUNCTION "DeliveryDocketLine_Receive"();

-- ===========================================================================
-- Search
-- ===========================================================================

SELECT "sa_Define_Search"('DeliveryDocket_Search', '"DeliveryDocketSearch"',
  'Delivery Docket Details', ARRAY['DeliveryDocketID'],
  'The delivery docket form''s search: dockets matching up to three filters, by key.');
