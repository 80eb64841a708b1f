-- ---------------------------------------------------------------------------
-- Purchase orders: the order and its lists, the checks of its form (lines
-- invoiced, jobs being edited), the item cost cascade, and the cancel.
--
-- The order, its items and the job lines it carries are written by the
-- client inside the order's edit; the tables' rights are the order form's
-- (see 190_table_rights.sql). What these functions change they change as
-- the session's user, under those rights.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lookups
-- ===========================================================================

SELECT "sa_Define_List"('LU_PurchaseOrderStatus_All', '"LU_PurchaseOrderStatus"',
                        '{OrderNo,PurchaseOrderStatus,PurchaseOrderStatusID}');

-- The organisation's own companies (type 6) that place orders, inactive
-- ones too.
CREATE OR REPLACE FUNCTION "Company_List_Entity"()
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT * FROM public."Company_List_OfTypes"('{6}', true)
$$;

COMMENT ON FUNCTION "Company_List_Entity"() IS 'The owner''s entities that place orders, by name.';

-- ===========================================================================
-- The order and its lists
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('PurchaseOrder_Details_ByPurchaseOrderID', '"PurchaseOrder"', 'PurchaseOrderID',
                             NULL, 'One purchase order, edited in place.');
SELECT "sa_Define_RowsByKey"('PurchaseOrder_Item_ByPurchaseOrderID', '"PurchaseOrderItem"', 'PurchaseOrderID',
                             '{CostDate,PurchaseOrderItemID}', 'The free-form items of an order.');
SELECT "sa_Define_RowsByKey"('PurchaseOrder_ItemDetail_ByPurchaseOrderItemID', '"PurchaseOrderItem"',
                             'PurchaseOrderItemID', NULL, 'One item of an order, edited in place.');

-- The order's service and material lines, edited in place (a new supplier
-- is written to each).
SELECT "sa_Define_RowsByKey"('PurchaseOrderService_Details_ByPurchaseOrderID', '"JobAdditionalCost"',
                             'PurchaseOrderID', '{CostDate,JobAdditionalCostID}',
                             'The service and material lines of an order.');
SELECT "sa_Define_RowsByKey"('PurchaseOrder_StorePositionInventory_ByPurchaseOrderID', '"StorePositionInventory"',
                             'PurchaseOrderID', '{StorePositionInventoryID}', 'The stock lines of an order.');
SELECT "sa_Define_RowsByKey"('PurchaseOrder_LabourDetails_ByPurchaseOrderID', '"JobLabour"', 'PurchaseOrderID',
                             '{LabourDate,JobLabourID}', 'The labour lines of an order.');

-- The job context of an order's item: the job's site and debtor, and the
-- order's supplier. No row for an order without a job.
CREATE OR REPLACE FUNCTION "PurchaseOrder_JobDetail_ByPurchaseOrderID"(
  "PurchaseOrderID" bigint)
RETURNS TABLE ("SiteID" integer, "CompanyTenantID" integer, "SupplierCompanyID" integer)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."SiteID", j."CompanyTenantID", o."SupplierCompanyID"
  FROM public."PurchaseOrder" o
  JOIN public."Job" j ON j."JobID" = o."JobID"
  WHERE o."PurchaseOrderID" = "PurchaseOrder_JobDetail_ByPurchaseOrderID"."PurchaseOrderID"
$$;

COMMENT ON FUNCTION "PurchaseOrder_JobDetail_ByPurchaseOrderID"(bigint) IS
  'The site and debtor of an order''s job with the order''s supplier.';

-- The address goods are delivered to by default: the main address of the
-- organisation's own company (the options' "CompanyID").
CREATE OR REPLACE FUNCTION "PurchaseOrder_GetDeliveryAddress"()
RETURNS TABLE ("DeliveryAddress" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT concat_ws(E'\r\n', nullif(btrim(a."Address"), ''),
                   nullif(btrim(concat_ws(' ', a."Suburb", a."State", a."PostCode")), ''))::varchar
  FROM public."Plendrik_Details"() p
  JOIN public."CompanyAddress" a ON a."CompanyID" = p."CompanyID"
  ORDER BY a."MainAddress" DESC, a."CompanyAddressID"
  LIMIT 1
$$;

COMMENT ON FUNCTION "PurchaseOrder_GetDeliveryAddress"() IS
  'The default delivery address of a new order: the own company''s main address.';

-- ===========================================================================
-- The form's checks
-- ===========================================================================

-- Whether any line of the order has been taken by a purchase invoice.
CREATE OR REPLACE FUNCTION "PurchaseOrder_LineInvoiced"(
  "PurchaseOrderID" bigint,
  "Invoiced" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Invoiced" :=
    EXISTS (SELECT 1 FROM public."JobAdditionalCost" c
            WHERE c."PurchaseOrderID" = "PurchaseOrder_LineInvoiced"."PurchaseOrderID"
              AND c."PurchaseInvoiceID" IS NOT NULL)
    OR EXISTS (SELECT 1 FROM public."JobLabour" l
               WHERE l."PurchaseOrderID" = "PurchaseOrder_LineInvoiced"."PurchaseOrderID"
                 AND l."PurchaseInvoiceID" IS NOT NULL)
    OR EXISTS (SELECT 1 FROM public."StorePositionInventory" s
               WHERE s."PurchaseOrderID" = "PurchaseOrder_LineInvoiced"."PurchaseOrderID"
                 AND coalesce(btrim(s."InvoiceNo"), '') <> '');
END
$$;

COMMENT ON FUNCTION "PurchaseOrder_LineInvoiced"(bigint, boolean) IS
  'Whether a purchase invoice has taken any line of the order.';

-- The jobs of the order (its own and its lines') that another session is
-- editing now, with that session's user. A job's "RecordLockedBy" left by a
-- client that is gone locks nothing: the edit lock went with its session.
-- The server's lock table is read once for all the jobs, as
-- "sa_RecordLock_Holder" reads it for one.
CREATE OR REPLACE FUNCTION "PurchaseOrder_JobLocked_ByPurchaseOrderID"(
  "PurchaseOrderID" bigint)
RETURNS TABLE ("JobID" bigint, "RecordLockedBy" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j.id, h.holder
  FROM (SELECT o."JobID" AS id FROM public."PurchaseOrder" o
        WHERE o."PurchaseOrderID" = "PurchaseOrder_JobLocked_ByPurchaseOrderID"."PurchaseOrderID"
        UNION
        SELECT c."JobID" FROM public."JobAdditionalCost" c
        WHERE c."PurchaseOrderID" = "PurchaseOrder_JobLocked_ByPurchaseOrderID"."PurchaseOrderID"
        UNION
        SELECT l."JobID" FROM public."JobLabour" l
        WHERE l."PurchaseOrderID" = "PurchaseOrder_JobLocked_ByPurchaseOrderID"."PurchaseOrderID"
        UNION
        SELECT s."JobID" FROM public."StorePositionInventory" s
        WHERE s."PurchaseOrderID" = "PurchaseOrder_JobLocked_ByPurchaseOrderID"."PurchaseOrderID") j
  JOIN (SELECT DISTINCT ON (l.objid) l.objid, coalesce(public."sa_SessionUserName"(l.pid), '') AS holder
        FROM pg_catalog.pg_locks l
        WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2
          AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = current_database())
          AND l.classid = public."sa_RecordLock_Table"('Job')
          AND l.pid <> pg_backend_pid()
        ORDER BY l.objid, l.pid) h ON h.objid = (j.id & 4294967295)::oid
  WHERE j.id IS NOT NULL
  ORDER BY j.id
$$;

COMMENT ON FUNCTION "PurchaseOrder_JobLocked_ByPurchaseOrderID"(bigint) IS
  'The jobs of an order another session is editing, with its user.';

-- The job a new service line of the order goes to: that of the order's
-- lines (as written in the caller's edit), null when none has one.
CREATE OR REPLACE FUNCTION "PurchaseOrder_CheckItemJobID_ByPurchaseOrderID"(
  "PurchaseOrderID" bigint,
  "JobID" INOUT bigint DEFAULT NULL)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT c."JobID" FROM public."JobAdditionalCost" c
  WHERE c."PurchaseOrderID" = "PurchaseOrder_CheckItemJobID_ByPurchaseOrderID"."PurchaseOrderID"
    AND c."JobID" IS NOT NULL
  ORDER BY c."JobAdditionalCostID"
  LIMIT 1
$$;

COMMENT ON FUNCTION "PurchaseOrder_CheckItemJobID_ByPurchaseOrderID"(bigint, bigint) IS
  'The job of the order''s service lines; null when none has one.';

-- The order's status worked out from what it carries, stored and returned
-- for the caller to show: an order left with no line of any kind and no
-- item is finalised (cancelled, 3, and "Paid"); one carrying only stock or
-- labour lines is still standing. A cancelled order stays cancelled, and
-- every other status is the workflow's. Run on every load of the order, by
-- any user who may read it: the status is derived, never chosen here.
CREATE OR REPLACE FUNCTION "PurchaseOrder_CalculateStatus"(
  "PurchaseOrderID" bigint,
  "PurchaseOrderStatusID" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  key CONSTANT bigint := "PurchaseOrder_CalculateStatus"."PurchaseOrderID";
  carries boolean;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT o."PurchaseOrderStatusID" INTO "PurchaseOrder_CalculateStatus"."PurchaseOrderStatusID"
  FROM public."PurchaseOrder" o WHERE o."PurchaseOrderID" = key;
  IF NOT FOUND OR "PurchaseOrder_CalculateStatus"."PurchaseOrderStatusID" = 3 THEN
    RETURN;
  END IF;
  carries := EXISTS (SELECT 1 FROM public."JobAdditionalCost" c WHERE c."PurchaseOrderID" = key)
          OR EXISTS (SELECT 1 FROM public."StorePositionInventory" s WHERE s."PurchaseOrderID" = key)
          OR EXISTS (SELECT 1 FROM public."JobLabour" l WHERE l."PurchaseOrderID" = key)
          OR EXISTS (SELECT 1 FROM public."PurchaseOrderItem" i WHERE i."PurchaseOrderID" = key);
  IF NOT carries THEN
    UPDATE public."PurchaseOrder" o SET "PurchaseOrderStatusID" = 3, "Paid" = true
    WHERE o."PurchaseOrderID" = key;
    "PurchaseOrder_CalculateStatus"."PurchaseOrderStatusID" := 3;
  END IF;
END
$$;

COMMENT ON FUNCTION "PurchaseOrder_CalculateStatus"(bigint, integer) IS
  'Works out and stores the status of an order from what it carries: finalised when it carries nothing.';

-- ===========================================================================
-- Raising an order for a job's cost line
-- ===========================================================================

-- A new order (status 1, numbered by its key) to the line's supplier for
-- the line's job, in the caller's transaction (the job's edit: its Save
-- keeps it, its Cancel does not); the caller puts the line on it, as the
-- line's edit holds it. The order is the session user's; the order form's
-- rights decide whether it may be made.
CREATE OR REPLACE FUNCTION "JobAdditionalCost_CreatePurchaseOrder"(
  "JobAdditionalCostID" bigint,
  "PurchaseOrderID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  line public."JobAdditionalCost";
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT * INTO line FROM public."JobAdditionalCost" c
  WHERE c."JobAdditionalCostID" = "JobAdditionalCost_CreatePurchaseOrder"."JobAdditionalCostID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Additional cost % does not exist.', "JobAdditionalCost_CreatePurchaseOrder"."JobAdditionalCostID"
      USING ERRCODE = 'P0002';
  END IF;
  IF line."PurchaseOrderID" IS NOT NULL THEN
    RAISE EXCEPTION 'The additional cost is on purchase order % already.', line."PurchaseOrderID"
      USING ERRCODE = '55000';
  END IF;
  IF line."SupplierCompanyID" IS NULL THEN
    RAISE EXCEPTION 'Please choose the supplier of the additional cost before raising its purchase order.'
      USING ERRCODE = '23502';
  END IF;
  "PurchaseOrderID" := (SELECT n."IDValue" FROM public."sa_GetNextID"('PurchaseOrder') n);
  INSERT INTO public."PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID",
                                      "SupplierCompanyID", "JobID", "CreatedBy", "Paid", "DeliveryAddress")
  VALUES ("PurchaseOrderID", "PurchaseOrderID"::text, 1, line."SupplierCompanyID", line."JobID",
          public."sa_SessionUserID"(), false,
          (SELECT a."DeliveryAddress" FROM public."PurchaseOrder_GetDeliveryAddress"() a));
END
$$;

COMMENT ON FUNCTION "JobAdditionalCost_CreatePurchaseOrder"(bigint, bigint) IS
  'Raises a new purchase order for a job''s cost line in the caller''s transaction.';

-- ===========================================================================
-- Cancelling an order
-- ===========================================================================

-- Refuses a cancel the session's user may not make, or of an order that is
-- gone, or that a purchase invoice has taken a line of.
CREATE OR REPLACE FUNCTION "PurchaseOrder_RequireCancellable"(
  "PurchaseOrderID" bigint)
RETURNS integer
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  status integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TPurchaseOrderDetailsFrm', 'CancelPOAction') THEN
    RAISE EXCEPTION 'You do not have the right to cancel purchase orders.' USING ERRCODE = '42501';
  END IF;
  SELECT o."PurchaseOrderStatusID" INTO status FROM public."PurchaseOrder" o
  WHERE o."PurchaseOrderID" = "PurchaseOrder_RequireCancellable"."PurchaseOrderID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Purchase order % does not exist.', "PurchaseOrder_RequireCancellable"."PurchaseOrderID"
      USING ERRCODE = 'P0002';
  END IF;
  IF (SELECT i."Invoiced" FROM public."PurchaseOrder_LineInvoiced"("PurchaseOrder_RequireCancellable"."PurchaseOrderID") i) THEN
    RAISE EXCEPTION 'A line of this purchase order has been invoiced: the order can not be cancelled.'
      USING ERRCODE = '55000';
  END IF;
  RETURN status;
END
$$;

COMMENT ON FUNCTION "PurchaseOrder_RequireCancellable"(bigint) IS
  'The status of an order the session''s user may cancel; refuses any other.';

-- Removes the service and material lines of a cancelled order (after the
-- accounting package took the cancel). An order still standing keeps them.
CREATE OR REPLACE FUNCTION "PurchaseOrder_RemoveServiceLine"(
  "PurchaseOrderID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  IF public."PurchaseOrder_RequireCancellable"("PurchaseOrder_RemoveServiceLine"."PurchaseOrderID") <> 3 THEN
    RAISE EXCEPTION 'Purchase order % has not been cancelled: its lines stay.',
      "PurchaseOrder_RemoveServiceLine"."PurchaseOrderID" USING ERRCODE = '55000';
  END IF;
  DELETE FROM public."JobAdditionalCost" c
  WHERE c."PurchaseOrderID" = "PurchaseOrder_RemoveServiceLine"."PurchaseOrderID";
END
$$;

COMMENT ON FUNCTION "PurchaseOrder_RemoveServiceLine"(bigint) IS
  'Removes the service and material lines of a cancelled order.';

-- Cancels an order that is not sent to an accounting package: status 3 and
-- its service and material lines removed, in one transaction (the caller's
-- or this statement's), so neither happens without the other.
CREATE OR REPLACE FUNCTION "PurchaseOrder_Cancel"(
  "PurchaseOrderID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  IF public."PurchaseOrder_RequireCancellable"("PurchaseOrder_Cancel"."PurchaseOrderID") = 3 THEN
    RAISE EXCEPTION 'Purchase order % is cancelled already.', "PurchaseOrder_Cancel"."PurchaseOrderID"
      USING ERRCODE = '55000';
  END IF;
  UPDATE public."PurchaseOrder" o SET "PurchaseOrderStatusID" = 3
  WHERE o."PurchaseOrderID" = "PurchaseOrder_Cancel"."PurchaseOrderID";
  -- Its service and material lines go here, as the owner; the function
  -- that removes them for a client runs as the server's writer.
  DELETE FROM public."JobAdditionalCost" c
  WHERE c."PurchaseOrderID" = "PurchaseOrder_Cancel"."PurchaseOrderID";
END
$$;

COMMENT ON FUNCTION "PurchaseOrder_Cancel"(bigint) IS
  'Cancels an order: status 3 and its service and material lines removed, together.';

-- ===========================================================================
-- An item's cost
-- ===========================================================================

-- An amount to the cent by the options' rounding type (0 nearest, 1 up, 2
-- down).
CREATE OR REPLACE FUNCTION "PurchaseOrderItem_Round"(
  "Amount" numeric)
RETURNS numeric(19,4)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RoundCurrency"(round("PurchaseOrderItem_Round"."Amount", 4),
                                   (SELECT p."RoundingType"::text FROM public."Plendrik_Details"() p))
$$;

COMMENT ON FUNCTION "PurchaseOrderItem_Round"(numeric) IS 'An amount to the cent by the options'' rounding type.';

-- Refuses an item's quantity that it cannot hold as typed: 0, more than
-- four decimals, or out of range. Empty passes (it means 1).
CREATE OR REPLACE FUNCTION "PurchaseOrderItem_CheckQty"(
  "Qty" numeric)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "PurchaseOrderItem_CheckQty"."Qty" = 0 THEN
    RAISE EXCEPTION 'The quantity can not be 0.' USING ERRCODE = 'check_violation';
  END IF;
  IF "PurchaseOrderItem_CheckQty"."Qty" <> round("PurchaseOrderItem_CheckQty"."Qty", 4) THEN
    RAISE EXCEPTION 'The quantity can have at most 4 decimals.' USING ERRCODE = 'check_violation';
  END IF;
  IF NOT (abs("PurchaseOrderItem_CheckQty"."Qty") <= 999999999) THEN
    RAISE EXCEPTION 'The quantity can not be more than 999,999,999.' USING ERRCODE = 'numeric_value_out_of_range';
  END IF;
END
$$;

COMMENT ON FUNCTION "PurchaseOrderItem_CheckQty"(numeric) IS
  'Refuses an order item''s quantity that the item cannot hold as typed.';

-- The item's cost after one of its amounts was typed ("Changed": Qty,
-- CostPerItem, CostExTax, CostIncTax or CostTaxCodeID, any case). An empty
-- quantity is 1; a quantity of 0 or with more than four decimals, which the
-- item cannot hold, is refused; a typed total gives the cost per item; the total ex tax
-- is the quantity times the cost per item, to the cent; the tax is worked
-- out from it, and the total inc tax is always the two added, so a typed
-- total inc tax that the quantity does not divide comes back as stored.
CREATE OR REPLACE FUNCTION "PurchaseOrderItem_Calculate"(
  "Changed" text,
  "Qty" numeric,
  "CostPerItem" numeric,
  "CostExTax" numeric,
  "CostIncTax" numeric,
  "CostTaxCodeID" integer,
  OUT "NewQty" numeric(22,4),
  OUT "NewCostPerItem" numeric(19,4),
  OUT "NewCostExTax" numeric(19,4),
  OUT "NewCostGST" numeric(19,4),
  OUT "NewCostIncTax" numeric(19,4))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  amount_limit CONSTANT numeric := 922337203685477.5807;
  changed text := upper(coalesce("PurchaseOrderItem_Calculate"."Changed", ''));
  rate numeric := coalesce((SELECT t."Rate" FROM public."LU_TaxCode" t
                            WHERE t."TaxCodeID" = "PurchaseOrderItem_Calculate"."CostTaxCodeID"), 0);
  amount numeric;
BEGIN
  PERFORM public."sa_RequireLogin"();
  FOREACH amount IN ARRAY ARRAY[coalesce("Qty", 0), coalesce("CostPerItem", 0), coalesce("CostExTax", 0),
                                coalesce("CostIncTax", 0)] LOOP
    IF NOT (abs(amount) <= amount_limit) THEN
      RAISE EXCEPTION 'The amount is too large.' USING ERRCODE = 'numeric_value_out_of_range';
    END IF;
  END LOOP;
  PERFORM public."PurchaseOrderItem_CheckQty"("PurchaseOrderItem_Calculate"."Qty");
  "NewQty" := coalesce("PurchaseOrderItem_Calculate"."Qty", 1);
  "NewCostPerItem" := round(coalesce("CostPerItem", 0), 4);
  IF changed = 'COSTEXTAX' THEN
    "NewCostPerItem" := round(coalesce("CostExTax", 0) / "NewQty", 4);
  ELSIF changed = 'COSTINCTAX' THEN
    "NewCostPerItem" := round(coalesce("CostIncTax", 0) / (rate / 100 + 1) / "NewQty", 4);
  END IF;
  IF changed = 'COSTEXTAX' THEN
    "NewCostExTax" := public."PurchaseOrderItem_Round"(coalesce("CostExTax", 0));
  ELSE
    "NewCostExTax" := public."PurchaseOrderItem_Round"("NewQty" * "NewCostPerItem");
  END IF;
  "NewCostGST" := public."PurchaseOrderItem_Round"("NewCostExTax" * rate / 100);
  "NewCostIncTax" := "NewCostExTax" + "NewCostGST";
  IF NOT (abs("NewCostIncTax") <= amount_limit) THEN
    RAISE EXCEPTION 'The amount is too large.' USING ERRCODE = 'numeric_value_out_of_range';
  END IF;
END
$$;

COMMENT ON FUNCTION "PurchaseOrderItem_Calculate"(text, numeric, numeric, numeric, numeric, integer) IS
  'An order item''s quantity, cost per item, totals and tax after one of them was typed.';

-- Every item written keeps its tax and total inc tax worked out from its
-- total ex tax, whatever a client sends; an empty quantity is 1.
CREATE OR REPLACE FUNCTION "PurchaseOrderItem_Keep"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  rate numeric := coalesce((SELECT t."Rate" FROM public."LU_TaxCode" t WHERE t."TaxCodeID" = NEW."CostTaxCodeID"), 0);
BEGIN
  PERFORM public."PurchaseOrderItem_CheckQty"(NEW."Qty");
  NEW."Qty" := coalesce(NEW."Qty", 1);
  NEW."CostExTax" := public."PurchaseOrderItem_Round"(coalesce(NEW."CostExTax", NEW."Qty" * coalesce(NEW."CostPerItem", 0)));
  NEW."CostGST" := public."PurchaseOrderItem_Round"(NEW."CostExTax" * rate / 100);
  NEW."CostIncTax" := NEW."CostExTax" + NEW."CostGST";
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "PurchaseOrderItem_Keep"() IS
  'Keeps an order item''s tax and total inc tax worked out from its total ex tax.';

CREATE OR REPLACE TRIGGER "PurchaseOrderItem_Keep"
BEFORE INSERT OR UPDATE ON "PurchaseOrderItem"
FOR EACH ROW EXECUTE FUNCTION "PurchaseOrderItem_Keep"();

-- ===========================================================================
-- Search
-- ===========================================================================

SELECT "sa_Define_Search"('PurchaseOrder_Search', '"PurchaseOrderSearch"',
  'Purchase Order Details', ARRAY['PurchaseOrderNo', 'PurchaseOrderID'],
  'The purchase order form''s search: orders matching up to three filters, by number.');
