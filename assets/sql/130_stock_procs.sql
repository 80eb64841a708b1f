-- ---------------------------------------------------------------------------
-- Stock: lookups, the stock item and store records and their lists, the
-- stock levels, the stock line dialog's lists, moves and adjustments, and
-- the searches
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lookups
-- ===========================================================================

SELECT "sa_Define_List"('LU_InventoryType_All', '"LU_InventoryType"', '{InventoryTypeName,InventoryTypeID}');
SELECT "sa_Define_List"('LU_InventoryItem_List_All', '"LU_InventoryItem"', '{InventoryItemDesc,InventoryItemID}');
SELECT "sa_Define_RowsByKey"('LU_InventorySubItem_List_ByInventoryItemID', '"LU_InventorySubItem"',
                             'InventoryItemID', '{InventorySubItemDesc,InventorySubItemID}');

-- Every store position with its store, for the move and adjustment dialogs.
CREATE OR REPLACE FUNCTION "LU_StorePositions_All"()
RETURNS TABLE ("StorePositionID" integer, "PositionName" varchar, "StoreDesc" varchar, "StoreID" integer,
               "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT p."StorePositionID", p."PositionName", s."StoreDesc", s."StoreID", p."InActive" OR s."InActive"
  FROM "StorePosition" p
  JOIN "Store" s ON s."StoreID" = p."StoreID"
  ORDER BY s."StoreDesc", p."PositionName", p."StorePositionID"
$$;
SELECT "sa_Watch_List"('"StorePosition"');
SELECT "sa_Watch_List"('"Store"');

COMMENT ON FUNCTION "LU_StorePositions_All"() IS 'Every store position with its store, inactive ones too.';

-- ===========================================================================
-- Records and their lists
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('Inventory_Details_ByInventoryID', '"Inventory"', 'InventoryID');
SELECT "sa_Define_RowsByKey"('Store_Details_ByStoreID', '"Store"', 'StoreID');
SELECT "sa_Define_RowsByKey"('StorePosition_Details_ByStoreID', '"StorePosition"', 'StoreID',
                             '{PositionName,StorePositionID}');
SELECT "sa_Define_RowsByKey"('StorePositionInventory_Detail_ByStorePositionInventoryID', '"StorePositionInventory"',
                             'StorePositionInventoryID');

-- The movement history of a stock item, newest first.
CREATE OR REPLACE FUNCTION "StorePositionInventory_List_ByInventoryID"(
  "InventoryID" integer)
RETURNS SETOF "StorePositionInventoryHistoryRow"
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  RETURN QUERY
  SELECT l."StorePositionInventoryID", l."InventoryID", l."StorePositionID", l."CompanyContactID", l."JobID",
         l."PurchaseOrderID",
         -- Orders are purchasing's; without it the number stays empty.
         CASE WHEN l."PurchaseOrderID" IS NULL THEN NULL
              ELSE "StorePositionInventory_OrderNo"(l."PurchaseOrderID") END::varchar(17),
         l."DeliveryDocketID", l."DateCreated", l."CostPerItem", l."MarkupPercent", l."MarkupAmount", l."CreatedBy",
         s."StoreDesc", p."PositionName"::varchar(30), l."QtyRequested", l."QtyOnHand", l."QtyOrdered",
         nullif(btrim(coalesce(c."FirstName", '') || ' ' || coalesce(c."LastName", '')), '')::varchar(112),
         l."Notes", l."CostPerItem", l."MarkupPercent", l."MarkupAmount"
  FROM "StorePositionInventory" l
  LEFT JOIN "StorePosition" p ON p."StorePositionID" = l."StorePositionID"
  LEFT JOIN "Store" s ON s."StoreID" = p."StoreID"
  LEFT JOIN "CompanyContact" c ON c."CompanyContactID" = l."CompanyContactID"
  WHERE l."InventoryID" = "StorePositionInventory_List_ByInventoryID"."InventoryID"
  ORDER BY l."DateCreated" DESC NULLS LAST, l."StorePositionInventoryID" DESC;
END
$$;

COMMENT ON FUNCTION "StorePositionInventory_List_ByInventoryID"(integer) IS
  'The stock lines of a stock item with their store, position and contact, newest first.';

-- The number of a purchase order, when purchasing keeps orders.
CREATE OR REPLACE FUNCTION "StorePositionInventory_OrderNo"(
  "PurchaseOrderID" bigint)
RETURNS varchar
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  number varchar;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_HasTables"('PurchaseOrder') THEN
    RETURN NULL;
  END IF;
  EXECUTE 'SELECT o."PurchaseOrderNo" FROM public."PurchaseOrder" o WHERE o."PurchaseOrderID" = $1'
    INTO number USING "StorePositionInventory_OrderNo"."PurchaseOrderID";
  RETURN number;
END
$$;

COMMENT ON FUNCTION "StorePositionInventory_OrderNo"(bigint) IS 'The number of a purchase order; null when none.';

-- The number, date and status of the purchase invoice that carries a
-- stock line, when purchasing keeps invoices; no row when none.
CREATE OR REPLACE FUNCTION "StorePositionInventory_PurchaseInvoice"(
  "PurchaseInvoiceID" bigint)
RETURNS TABLE ("InvoiceNo" varchar(20), "InvoiceDate" timestamp, "PurchaseInvoiceStatusDesc" varchar(50))
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- Shown with a stock line, to the users who may read stock lines.
  IF NOT public."sa_HasTables"('PurchaseInvoice', 'LU_PurchaseInvoiceStatus')
     OR NOT public."sa_TableRights_MayRead"('StorePositionInventory') THEN
    RETURN;
  END IF;
  RETURN QUERY EXECUTE
    'SELECT i."InvoiceNo"::varchar(20), i."InvoiceDate"::timestamp, s."PurchaseInvoiceStatusDesc"::varchar(50) '
    'FROM public."PurchaseInvoice" i '
    'LEFT JOIN public."LU_PurchaseInvoiceStatus" s ON s."PurchaseInvoiceStatusID" = i."PurchaseInvoiceStatusID" '
    'WHERE i."PurchaseInvoiceID" = $1'
    USING "StorePositionInventory_PurchaseInvoice"."PurchaseInvoiceID";
END
$$;

COMMENT ON FUNCTION "StorePositionInventory_PurchaseInvoice"(bigint) IS
  'The number, date and status of a stock line''s purchase invoice; no row when none.';

-- ===========================================================================
-- Stock levels
-- ===========================================================================

-- Keeps the levels in step with the stock lines: each line's "QtyOnHand" is
-- added at its position. Runs as the owner, so a client writing a line (the
-- line dialog) moves the level it may not write itself; the level's check
-- refuses a line that would take a position below nothing.
--
-- Two triggers run it: the store's own lines (moves, adjustments, orders)
-- change the level at once; a job's material changes it when the job's
-- transaction ends (or when the job's Save applies it just before), so a
-- job held open in edit does not hold the level's lock and keep moves and
-- other jobs at that position waiting. The argument names the lines each
-- trigger keeps: 'store' or 'job'. A job's line, applied late, sets the
-- level to the sum of the position's lines as they are then: its changes
-- in the edit (a line added, then used less) count as a whole, whatever
-- order they are applied in.
CREATE OR REPLACE FUNCTION "StorePositionInventory_KeepLevel"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  item integer;
  position integer;
BEGIN
  IF ((TG_OP <> 'INSERT' AND OLD."JobID" IS NOT NULL) OR (TG_OP <> 'DELETE' AND NEW."JobID" IS NOT NULL))
     <> (TG_ARGV[0] = 'job') THEN
    RETURN NULL;
  END IF;
  IF TG_ARGV[0] = 'job' THEN
    FOR item, position IN
      SELECT DISTINCT l.item, l.position
      FROM (VALUES (CASE WHEN TG_OP <> 'INSERT' THEN OLD."InventoryID" END,
                    CASE WHEN TG_OP <> 'INSERT' THEN OLD."StorePositionID" END),
                   (CASE WHEN TG_OP <> 'DELETE' THEN NEW."InventoryID" END,
                    CASE WHEN TG_OP <> 'DELETE' THEN NEW."StorePositionID" END)) AS l(item, position)
      WHERE l.position IS NOT NULL
    LOOP
      INSERT INTO public."StorePositionInventoryLevel" ("InventoryID", "StorePositionID", "QtyOnHand")
      VALUES (item, position, 0)
      ON CONFLICT ON CONSTRAINT "StorePositionInventoryLevel_pkey" DO NOTHING;
      -- Locked first, so that the sum, read next, counts every line that
      -- another session committed at the position before.
      PERFORM 1 FROM public."StorePositionInventoryLevel" v
      WHERE v."InventoryID" = item AND v."StorePositionID" = position FOR UPDATE;
      UPDATE public."StorePositionInventoryLevel" v
      SET "QtyOnHand" = (SELECT coalesce(sum(s."QtyOnHand"), 0) FROM public."StorePositionInventory" s
                         WHERE s."InventoryID" = item AND s."StorePositionID" = position)
      WHERE v."InventoryID" = item AND v."StorePositionID" = position;
    END LOOP;
    RETURN NULL;
  END IF;
  IF TG_OP IN ('UPDATE', 'DELETE') AND OLD."StorePositionID" IS NOT NULL AND coalesce(OLD."QtyOnHand", 0) <> 0 THEN
    UPDATE public."StorePositionInventoryLevel" v SET "QtyOnHand" = v."QtyOnHand" - OLD."QtyOnHand"
    WHERE v."InventoryID" = OLD."InventoryID" AND v."StorePositionID" = OLD."StorePositionID";
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') AND NEW."StorePositionID" IS NOT NULL AND coalesce(NEW."QtyOnHand", 0) <> 0 THEN
    UPDATE public."StorePositionInventoryLevel" v SET "QtyOnHand" = v."QtyOnHand" + NEW."QtyOnHand"
    WHERE v."InventoryID" = NEW."InventoryID" AND v."StorePositionID" = NEW."StorePositionID";
    IF NOT FOUND THEN
      -- The first line at the position: the row is made empty first (the
      -- check would refuse a first line that takes stock away before it
      -- is added to what another session just put there).
      INSERT INTO public."StorePositionInventoryLevel" ("InventoryID", "StorePositionID", "QtyOnHand")
      VALUES (NEW."InventoryID", NEW."StorePositionID", 0)
      ON CONFLICT ON CONSTRAINT "StorePositionInventoryLevel_pkey" DO NOTHING;
      UPDATE public."StorePositionInventoryLevel" v SET "QtyOnHand" = v."QtyOnHand" + NEW."QtyOnHand"
      WHERE v."InventoryID" = NEW."InventoryID" AND v."StorePositionID" = NEW."StorePositionID";
    END IF;
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "StorePositionInventory_KeepLevel"() IS
  'Adds the quantity of a stock line written, changed or deleted to the level of its position.';

DROP TRIGGER IF EXISTS "StorePositionInventory_KeepLevel" ON "StorePositionInventory";
CREATE TRIGGER "StorePositionInventory_KeepLevel"
AFTER INSERT OR UPDATE OF "InventoryID", "StorePositionID", "QtyOnHand", "JobID" OR DELETE ON "StorePositionInventory"
FOR EACH ROW EXECUTE FUNCTION "StorePositionInventory_KeepLevel"('store');
DROP TRIGGER IF EXISTS "StorePositionInventory_KeepJobLevel" ON "StorePositionInventory";
CREATE CONSTRAINT TRIGGER "StorePositionInventory_KeepJobLevel"
AFTER INSERT OR UPDATE OF "InventoryID", "StorePositionID", "QtyOnHand", "JobID" OR DELETE ON "StorePositionInventory"
DEFERRABLE INITIALLY DEFERRED
FOR EACH ROW EXECUTE FUNCTION "StorePositionInventory_KeepLevel"('job');

-- A client writes stock lines itself only as the line dialog does: a job's
-- material, taken from a position (a quantity below nothing) or given back
-- by changing or removing such a line. Any other change of what a position
-- holds is an adjustment: it takes the adjust right, and the stock
-- functions (which run as the owner and check their own rights) are the way
-- to make it. Runs as the caller, so current_user tells a client from them.
CREATE OR REPLACE FUNCTION "StorePositionInventory_CheckStock"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF (pg_catalog.pg_has_role(current_user,
         (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE')
       -- the server's writer in one of the owner's own sessions
       OR (current_user = 'tavimor_writer'
           AND pg_catalog.pg_has_role(session_user,
                 (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE'))) THEN
    RETURN coalesce(NEW, OLD);
  END IF;
  IF (TG_OP IN ('UPDATE', 'DELETE') AND coalesce(OLD."QtyOnHand", 0) <> 0 AND OLD."JobID" IS NULL)
     OR (TG_OP IN ('INSERT', 'UPDATE')
         AND (coalesce(NEW."QtyOnHand", 0) > 0 OR (coalesce(NEW."QtyOnHand", 0) <> 0 AND NEW."JobID" IS NULL))) THEN
    PERFORM public."Inventory_RequireStockRight"('AdjustInventoryAction');
  END IF;
  RETURN coalesce(NEW, OLD);
END
$$;

COMMENT ON FUNCTION "StorePositionInventory_CheckStock"() IS
  'Refuses a client''s stock line that changes a level other than as job material, without the adjust right.';

CREATE OR REPLACE TRIGGER "StorePositionInventory_CheckStock"
BEFORE INSERT OR UPDATE OF "InventoryID", "StorePositionID", "QtyOnHand", "JobID" OR DELETE ON "StorePositionInventory"
FOR EACH ROW EXECUTE FUNCTION "StorePositionInventory_CheckStock"();

-- Positions are added and removed with the store form's position actions;
-- its other rights change them (their names, whether they are in use).
CREATE OR REPLACE FUNCTION "StorePosition_CheckAddRemove"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF NOT (pg_catalog.pg_has_role(current_user,
         (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE')
       -- the server's writer in one of the owner's own sessions
       OR (current_user = 'tavimor_writer'
           AND pg_catalog.pg_has_role(session_user,
                 (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE')))
     AND NOT public."sa_SessionHasRight"('TStoreDetailsFrm',
                                         CASE TG_OP WHEN 'INSERT' THEN 'AddStorePositionAction'
                                                    ELSE 'RemoveStorePositionAction' END) THEN
    RAISE EXCEPTION 'You do not have the right to % store positions.',
      CASE TG_OP WHEN 'INSERT' THEN 'add' ELSE 'remove' END USING ERRCODE = '42501';
  END IF;
  RETURN coalesce(NEW, OLD);
END
$$;

COMMENT ON FUNCTION "StorePosition_CheckAddRemove"() IS
  'Refuses a client''s new or removed store position without the store form''s position action.';

CREATE OR REPLACE TRIGGER "StorePosition_CheckAddRemove"
BEFORE INSERT OR DELETE ON "StorePosition"
FOR EACH ROW EXECUTE FUNCTION "StorePosition_CheckAddRemove"();

-- The levels of a stock item per store position.
CREATE OR REPLACE FUNCTION "Inventory_GetStoreLevel_ByInventory"(
  "InventoryID" integer)
RETURNS TABLE ("StoreDesc" varchar, "PositionName" varchar, "QtyOnHand" numeric(18,4), "StorePositionID" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."StoreDesc", p."PositionName", v."QtyOnHand", v."StorePositionID"
  FROM "StorePositionInventoryLevel" v
  JOIN "StorePosition" p ON p."StorePositionID" = v."StorePositionID"
  JOIN "Store" s ON s."StoreID" = p."StoreID"
  WHERE v."InventoryID" = "Inventory_GetStoreLevel_ByInventory"."InventoryID"
  ORDER BY s."StoreDesc", p."PositionName", v."StorePositionID"
$$;

COMMENT ON FUNCTION "Inventory_GetStoreLevel_ByInventory"(integer) IS
  'What each store position holds of a stock item.';

-- The stock held in a store, per position and item.
CREATE OR REPLACE FUNCTION "StorePosition_GetInventoryLevel_ByStore"(
  "StoreID" integer)
RETURNS TABLE ("PositionName" varchar, "InventoryNo" varchar, "InventoryDesc" varchar, "QtyOnHand" numeric(18,4),
               "InventoryID" integer, "StorePositionID" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT p."PositionName", i."InventoryNo", i."InventoryDesc", v."QtyOnHand", v."InventoryID", v."StorePositionID"
  FROM "StorePosition" p
  JOIN "StorePositionInventoryLevel" v ON v."StorePositionID" = p."StorePositionID"
  JOIN "Inventory" i ON i."InventoryID" = v."InventoryID"
  WHERE p."StoreID" = "StorePosition_GetInventoryLevel_ByStore"."StoreID"
  ORDER BY p."PositionName", i."InventoryNo", v."StorePositionID", v."InventoryID"
$$;

COMMENT ON FUNCTION "StorePosition_GetInventoryLevel_ByStore"(integer) IS
  'The stock items each position of a store holds, with their quantities.';

-- ===========================================================================
-- The stock line dialog's lists
-- ===========================================================================

-- Stock items for order and invoice lines.
CREATE OR REPLACE FUNCTION "Inventory_List_InventoryOnly"()
RETURNS TABLE ("InventoryID" integer, "InventoryDesc" varchar, "InventoryNo" varchar, "QtyOnHand" numeric(18,4),
               "CostPerItem" numeric(19,4), "ChargePerItem" numeric(19,4), "TaxCodeID" integer,
               "AccountID" bigint, "ServiceTypeID" integer, "StorePositionID" integer, "PositionName" varchar,
               "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT i."InventoryID", i."InventoryDesc", i."InventoryNo",
         coalesce((SELECT sum(v."QtyOnHand") FROM "StorePositionInventoryLevel" v
                   WHERE v."InventoryID" = i."InventoryID"), 0)::numeric(18,4),
         i."CostPerItem", i."ChargePerItem", i."TaxCodeID", i."AccountID", i."ServiceTypeID",
         NULL::integer, NULL::varchar, i."InActive"
  FROM "Inventory" i
  ORDER BY i."InventoryDesc", i."InventoryID"
$$;

COMMENT ON FUNCTION "Inventory_List_InventoryOnly"() IS 'Stock items with their total on hand, for order lines.';

-- Stock items for job material: each with the position that holds most of
-- it, where material is taken from unless the line names another.
CREATE OR REPLACE FUNCTION "Inventory_List_All"()
RETURNS TABLE ("InventoryID" integer, "InventoryDesc" varchar, "InventoryNo" varchar, "QtyOnHand" numeric(18,4),
               "CostPerItem" numeric(19,4), "ChargePerItem" numeric(19,4), "TaxCodeID" integer,
               "AccountID" bigint, "ServiceTypeID" integer, "StorePositionID" integer, "PositionName" varchar,
               "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT i."InventoryID", i."InventoryDesc", i."InventoryNo", coalesce(best."QtyOnHand", 0)::numeric(18,4),
         i."CostPerItem", i."ChargePerItem", i."TaxCodeID", i."AccountID", i."ServiceTypeID",
         best."StorePositionID", best."PositionName", i."InActive"
  FROM "Inventory" i
  LEFT JOIN LATERAL (
    SELECT v."QtyOnHand", v."StorePositionID", p."PositionName"
    FROM "StorePositionInventoryLevel" v
    JOIN "StorePosition" p ON p."StorePositionID" = v."StorePositionID"
    WHERE v."InventoryID" = i."InventoryID" AND v."QtyOnHand" > 0
    ORDER BY v."QtyOnHand" DESC, v."StorePositionID"
    LIMIT 1) best ON true
  ORDER BY i."InventoryDesc", i."InventoryID"
$$;

COMMENT ON FUNCTION "Inventory_List_All"() IS
  'Stock items with the position holding most of each, for job material.';

-- ===========================================================================
-- Moves and adjustments
-- ===========================================================================

-- Locks the levels of an item at the positions given, in one order, making
-- the rows that do not exist yet; every move and adjustment goes through
-- here first, so two of them on the same stock wait for each other and
-- never deadlock. Only the move and the adjustment call it, after their
-- own checks: clients may not.
CREATE OR REPLACE FUNCTION "Inventory_LockLevels"(
  "InventoryID" integer,
  "Positions" integer[])
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- Levels never held yet are made empty first, in key order and before any
  -- level is locked: a session that meets another's new level waits for it
  -- while it holds nothing, so two moves never wait on each other.
  INSERT INTO public."StorePositionInventoryLevel" ("InventoryID", "StorePositionID", "QtyOnHand")
  SELECT "Inventory_LockLevels"."InventoryID", p, 0 FROM unnest("Inventory_LockLevels"."Positions") p
  WHERE NOT EXISTS (SELECT 1 FROM public."StorePositionInventoryLevel" v
                    WHERE v."InventoryID" = "Inventory_LockLevels"."InventoryID" AND v."StorePositionID" = p)
  ORDER BY p
  ON CONFLICT ON CONSTRAINT "StorePositionInventoryLevel_pkey" DO NOTHING;
  PERFORM 1 FROM public."StorePositionInventoryLevel" v
  WHERE v."InventoryID" = "Inventory_LockLevels"."InventoryID"
    AND v."StorePositionID" = ANY ("Inventory_LockLevels"."Positions")
  ORDER BY v."StorePositionID"
  FOR UPDATE;
END
$$;
REVOKE EXECUTE ON FUNCTION "Inventory_LockLevels"(integer, integer[]) FROM PUBLIC;

COMMENT ON FUNCTION "Inventory_LockLevels"(integer, integer[]) IS
  'Locks (making them when missing) the levels of an item at some positions, in position order.';

-- Whether the session's user holds an action of a form that is not an
-- administrative one: as "sa_SessionHasRight" answers it (a level without a
-- row for the action holds it; a row holds it only when it allows), read in
-- one look-up, since every move asks it.
CREATE OR REPLACE FUNCTION "Inventory_SessionHasRight"(
  "FormName" varchar,
  "ActionName" varchar)
RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT l IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM public."sa_SecurityAction" a
                     JOIN public."sa_SecurityRight" r ON r."ActionID" = a."ActionID" AND r."SecurityLevel" = l
                     WHERE a."FormName" = "Inventory_SessionHasRight"."FormName"
                       AND a."ActionName" = "Inventory_SessionHasRight"."ActionName"
                       AND r."Allow" IS NOT NULL AND r."Allow" <> 1)
  FROM public."sa_SessionSecurityLevel"() l
$$;

COMMENT ON FUNCTION "Inventory_SessionHasRight"(varchar, varchar) IS
  'Whether the session''s user may use a (not administrative) action of a form.';

-- Raises unless the session's user may move or adjust stock.
CREATE OR REPLACE FUNCTION "Inventory_RequireStockRight"(
  "Action" varchar)
RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF public."sa_SessionSecurityLevel"() IS NULL THEN
    RAISE EXCEPTION 'Only a logged-in user may change stock.' USING ERRCODE = '42501';
  END IF;
  IF "Inventory_RequireStockRight"."Action" = 'AdjustInventoryAction' THEN
    IF NOT public."Inventory_SessionHasRight"('TInventoryDetailsFrm', 'AdjustInventoryAction') THEN
      RAISE EXCEPTION 'You do not have the right to adjust stock.' USING ERRCODE = '42501';
    END IF;
  ELSIF NOT public."Inventory_SessionHasRight"('TInventoryDetailsFrm', 'MoveInventoryAction')
        AND NOT public."Inventory_SessionHasRight"('TStoreDetailsFrm', 'MoveInventoryAction') THEN
    RAISE EXCEPTION 'You do not have the right to move stock.' USING ERRCODE = '42501';
  END IF;
END
$$;

COMMENT ON FUNCTION "Inventory_RequireStockRight"(varchar) IS
  'Raises unless the session''s user may move (or, with AdjustInventoryAction, adjust) stock.';

-- Moves a quantity of a stock item from one store position to another, as
-- the session's user, in one transaction: two stock lines (out of the one,
-- into the other, pointing at each other). Refuses a quantity of nothing or
-- less, more than the position holds, and a move to the same position.
CREATE OR REPLACE FUNCTION "Inventory_MoveBetweenStore"(
  "InventoryID" integer,
  "FromStorePositionID" integer,
  "ToStorePositionID" integer,
  "Total" numeric(18,4))
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  on_hand numeric(18,4);
  out_id bigint;
  in_id bigint;
  cost numeric(19,4);
  from_name varchar;
  to_name varchar;
BEGIN
  PERFORM public."Inventory_RequireStockRight"('MoveInventoryAction');
  -- A parameter's declared scale is not applied to it: round as the stock
  -- line will, so a quantity below the smallest unit is nothing.
  "Inventory_MoveBetweenStore"."Total" := round("Inventory_MoveBetweenStore"."Total", 4);
  IF "Inventory_MoveBetweenStore"."InventoryID" IS NULL OR "Inventory_MoveBetweenStore"."FromStorePositionID" IS NULL
     OR "Inventory_MoveBetweenStore"."ToStorePositionID" IS NULL THEN
    RAISE EXCEPTION 'Choose the stock item and both store positions.' USING ERRCODE = '22004';
  END IF;
  IF "Inventory_MoveBetweenStore"."Total" IS NULL OR "Inventory_MoveBetweenStore"."Total" <= 0 THEN
    RAISE EXCEPTION 'The quantity to move must be more than nothing.' USING ERRCODE = '22023';
  END IF;
  IF "Inventory_MoveBetweenStore"."FromStorePositionID" = "Inventory_MoveBetweenStore"."ToStorePositionID" THEN
    RAISE EXCEPTION 'Stock can not be moved to the position it is at.' USING ERRCODE = '22023';
  END IF;
  SELECT i."CostPerItem" INTO cost FROM public."Inventory" i WHERE i."InventoryID" = "Inventory_MoveBetweenStore"."InventoryID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The stock item no longer exists.' USING ERRCODE = 'P0002';
  END IF;
  SELECT p."PositionName" INTO from_name FROM public."StorePosition" p
  WHERE p."StorePositionID" = "Inventory_MoveBetweenStore"."FromStorePositionID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The store position to move from no longer exists.' USING ERRCODE = 'P0002';
  END IF;
  SELECT p."PositionName" INTO to_name FROM public."StorePosition" p
  WHERE p."StorePositionID" = "Inventory_MoveBetweenStore"."ToStorePositionID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The store position to move to no longer exists.' USING ERRCODE = 'P0002';
  END IF;

  PERFORM public."Inventory_LockLevels"("Inventory_MoveBetweenStore"."InventoryID",
    ARRAY["Inventory_MoveBetweenStore"."FromStorePositionID", "Inventory_MoveBetweenStore"."ToStorePositionID"]);
  SELECT v."QtyOnHand" INTO on_hand FROM public."StorePositionInventoryLevel" v
  WHERE v."InventoryID" = "Inventory_MoveBetweenStore"."InventoryID"
    AND v."StorePositionID" = "Inventory_MoveBetweenStore"."FromStorePositionID";
  IF on_hand < "Inventory_MoveBetweenStore"."Total" THEN
    RAISE EXCEPTION 'Only % on hand at the position: % can not be moved.', on_hand, "Inventory_MoveBetweenStore"."Total"
      USING ERRCODE = '23514';
  END IF;

  out_id := public."sa_GetNextID"('StorePositionInventory');
  in_id := public."sa_GetNextID"('StorePositionInventory');
  INSERT INTO public."StorePositionInventory"
    ("StorePositionInventoryID", "InventoryID", "StorePositionID", "QtyOnHand", "CostPerItem", "DateCreated",
     "CreatedBy", "RefID", "Notes")
  VALUES
    (out_id, "Inventory_MoveBetweenStore"."InventoryID", "Inventory_MoveBetweenStore"."FromStorePositionID",
     -"Inventory_MoveBetweenStore"."Total", cost, localtimestamp, public."sa_SessionUserID"(), in_id,
     'Moved to ' || coalesce(to_name, '')),
    (in_id, "Inventory_MoveBetweenStore"."InventoryID", "Inventory_MoveBetweenStore"."ToStorePositionID",
     "Inventory_MoveBetweenStore"."Total", cost, localtimestamp, public."sa_SessionUserID"(), out_id,
     'Moved from ' || coalesce(from_name, ''));
END
$$;

COMMENT ON FUNCTION "Inventory_MoveBetweenStore"(integer, integer, integer, numeric) IS
  'Moves stock of an item between two store positions; refuses nothing, too much and the same position.';

-- Adds (negative: takes away) a quantity of a stock item at a position, as
-- the session's user, with a note saying why.
CREATE OR REPLACE FUNCTION "Inventory_StockAdjustment"(
  "InventoryID" integer,
  "StorePositionID" integer,
  "Total" numeric(18,4),
  "Note" text)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  on_hand numeric(18,4);
  cost numeric(19,4);
  line_id bigint;
BEGIN
  PERFORM public."Inventory_RequireStockRight"('AdjustInventoryAction');
  "Inventory_StockAdjustment"."Total" := round("Inventory_StockAdjustment"."Total", 4);
  IF "Inventory_StockAdjustment"."InventoryID" IS NULL OR "Inventory_StockAdjustment"."StorePositionID" IS NULL THEN
    RAISE EXCEPTION 'Choose the stock item and the store position.' USING ERRCODE = '22004';
  END IF;
  IF coalesce("Inventory_StockAdjustment"."Total", 0) = 0 THEN
    RAISE EXCEPTION 'Adjustment value must not be zero.' USING ERRCODE = '22023';
  END IF;
  IF btrim(coalesce("Inventory_StockAdjustment"."Note", '')) = '' THEN
    RAISE EXCEPTION 'Notes can not be blank.' USING ERRCODE = '22023';
  END IF;
  SELECT i."CostPerItem" INTO cost FROM public."Inventory" i WHERE i."InventoryID" = "Inventory_StockAdjustment"."InventoryID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The stock item no longer exists.' USING ERRCODE = 'P0002';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public."StorePosition" p
                 WHERE p."StorePositionID" = "Inventory_StockAdjustment"."StorePositionID") THEN
    RAISE EXCEPTION 'The store position no longer exists.' USING ERRCODE = 'P0002';
  END IF;
  PERFORM public."Inventory_LockLevels"("Inventory_StockAdjustment"."InventoryID",
                                        ARRAY["Inventory_StockAdjustment"."StorePositionID"]);
  SELECT v."QtyOnHand" INTO on_hand FROM public."StorePositionInventoryLevel" v
  WHERE v."InventoryID" = "Inventory_StockAdjustment"."InventoryID"
    AND v."StorePositionID" = "Inventory_StockAdjustment"."StorePositionID";
  IF on_hand + "Inventory_StockAdjustment"."Total" < 0 THEN
    RAISE EXCEPTION 'Only % on hand at the position: % can not be taken away.', on_hand, -"Inventory_StockAdjustment"."Total"
      USING ERRCODE = '23514';
  END IF;
  line_id := public."sa_GetNextID"('StorePositionInventory');
  INSERT INTO public."StorePositionInventory"
    ("StorePositionInventoryID", "InventoryID", "StorePositionID", "QtyOnHand", "CostPerItem", "DateCreated",
     "CreatedBy", "Notes")
  VALUES (line_id, "Inventory_StockAdjustment"."InventoryID", "Inventory_StockAdjustment"."StorePositionID",
          "Inventory_StockAdjustment"."Total", cost, localtimestamp, public."sa_SessionUserID"(),
          "Inventory_StockAdjustment"."Note");
END
$$;

COMMENT ON FUNCTION "Inventory_StockAdjustment"(integer, integer, numeric, text) IS
  'Adds or takes away stock of an item at a position, with a note; never below nothing.';

-- ===========================================================================
-- Search
-- ===========================================================================

SELECT "sa_Define_Search"('Inventory_Search', '"InventorySearch"', 'Inventory Details',
                          ARRAY['InventoryNo', 'InventoryID'],
  'The stock item form''s search: items matching up to three filters, by number.');

SELECT "sa_Define_Search"('Store_Search', '"StoreSearch"', 'Store Details', ARRAY['StoreDesc', 'StoreID'],
  'The store form''s search: stores matching up to three filters, by description.');
