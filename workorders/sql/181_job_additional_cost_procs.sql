-- ---------------------------------------------------------------------------
-- A job's additional costs: the lines of its costs page, the line the cost
-- dialog edits, the markups of cost types by amount, the next reference of
-- a job, the supplier's orders and the rights on cost and charge.
--
-- Lines are written by the client inside the job's edit (the table's
-- rights are the job form's); the guard below refuses what no right
-- allows on the server, whatever client writes.
-- ---------------------------------------------------------------------------

-- The line the cost dialog edits in place.
SELECT "sa_Define_RowsByKey"('JobAdditionalCost_Details_ByJobAdditionalCostID', '"JobAdditionalCost"',
                             'JobAdditionalCostID', NULL, 'One additional-cost line, edited in place.');

-- The job's lines with what the page shows of their cost type, supplier,
-- service type, order and invoice, in reference order.
CREATE OR REPLACE FUNCTION "JobAdditionalCost_Details_ByJobID"(
  "JobID" bigint)
RETURNS SETOF "JobAdditionalCostRow"
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- The lines themselves are read by the users who may read a job's costs.
  IF NOT public."sa_TableRights_MayRead"('JobAdditionalCost') THEN
    RETURN;
  END IF;
  -- Without purchasing the lines have no orders or invoices to show.
  IF NOT public."sa_HasTables"('PurchaseOrder', 'LU_PurchaseOrderStatus', 'PurchaseInvoice',
                               'LU_PurchaseInvoiceStatus') THEN
    RETURN QUERY
    SELECT c."JobAdditionalCostID", c."JobID", c."RefID", c."CostDate", c."CostTypeID", t."CostTypeDesc",
           c."SupplierCompanyID", s."CompanyName", c."Description", c."ServiceTypeID", st."ServiceTypeDesc",
           c."PurchaseOrderID", NULL::varchar(20), NULL::varchar(50), c."Qty", c."CostPerItem", c."NetCost",
           c."CostGST", c."GrossCost", c."MarkupPercent", c."NetCharge", c."ChargeGST", c."ChargeTotal",
           NULL::varchar(20), NULL::date, NULL::varchar(50), c."PurchaseInvoiceID", NULL::varchar(20),
           NULL::varchar(50), c."AssetID", c."CreditNote", NULL::integer, NULL::integer
    FROM public."JobAdditionalCost" c
    LEFT JOIN public."LU_CostType" t ON t."CostTypeID" = c."CostTypeID"
    LEFT JOIN public."Company" s ON s."CompanyID" = c."SupplierCompanyID"
    LEFT JOIN public."LU_ServiceType" st ON st."ServiceTypeID" = c."ServiceTypeID"
    WHERE c."JobID" = "JobAdditionalCost_Details_ByJobID"."JobID"
    ORDER BY c."RefID", c."JobAdditionalCostID";
    RETURN;
  END IF;
  -- A line a sale invoice bills shows that invoice's number.
  RETURN QUERY
  SELECT c."JobAdditionalCostID", c."JobID", c."RefID", c."CostDate", c."CostTypeID", t."CostTypeDesc",
         c."SupplierCompanyID", s."CompanyName", c."Description", c."ServiceTypeID",
         st."ServiceTypeDesc", c."PurchaseOrderID", po."PurchaseOrderNo", pos."PurchaseOrderStatus",
         c."Qty", c."CostPerItem", c."NetCost", c."CostGST", c."GrossCost", c."MarkupPercent", c."NetCharge",
         c."ChargeGST", c."ChargeTotal",
         pi."InvoiceNo", pi."InvoiceDate", pis."PurchaseInvoiceStatusDesc", pi."PurchaseInvoiceID",
         si."InvoiceNo"::varchar(20), NULL::varchar(50), c."AssetID", c."CreditNote", NULL::integer, NULL::integer
  FROM public."JobAdditionalCost" c
  LEFT JOIN public."LU_CostType" t ON t."CostTypeID" = c."CostTypeID"
  LEFT JOIN public."Company" s ON s."CompanyID" = c."SupplierCompanyID"
  LEFT JOIN public."LU_ServiceType" st ON st."ServiceTypeID" = c."ServiceTypeID"
  LEFT JOIN public."PurchaseOrder" po ON po."PurchaseOrderID" = c."PurchaseOrderID"
  LEFT JOIN public."LU_PurchaseOrderStatus" pos ON pos."PurchaseOrderStatusID" = po."PurchaseOrderStatusID"
  LEFT JOIN public."PurchaseInvoice" pi ON pi."PurchaseInvoiceID" = c."PurchaseInvoiceID"
  LEFT JOIN public."LU_PurchaseInvoiceStatus" pis ON pis."PurchaseInvoiceStatusID" = pi."PurchaseInvoiceStatusID"
  LEFT JOIN public."Job_LineSaleInvoiceNo_ByJobID"("JobAdditionalCost_Details_ByJobID"."JobID") si
    ON si."JobAdditionalCostID" = c."JobAdditionalCostID"
  WHERE c."JobID" = "JobAdditionalCost_Details_ByJobID"."JobID"
  ORDER BY c."RefID", c."JobAdditionalCostID";
END
$$;

COMMENT ON FUNCTION "JobAdditionalCost_Details_ByJobID"(bigint) IS
  'The additional-cost lines of a job with their cost type, supplier, order and invoice.';

-- The cost types a job's line may take; Filter: the active ones only.
CREATE OR REPLACE FUNCTION "Job_ListCostType"(
  "JobID" bigint,
  "Filter" boolean DEFAULT false)
RETURNS TABLE ("CostTypeID" integer, "CostTypeDesc" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT t."CostTypeID", t."CostTypeDesc", t."InActive"
  FROM public."LU_CostType" t
  WHERE NOT coalesce("Job_ListCostType"."Filter", false) OR NOT t."InActive"
  ORDER BY t."CostTypeDesc", t."CostTypeID";
END
$$;

COMMENT ON FUNCTION "Job_ListCostType"(bigint, boolean) IS 'The cost types of additional costs.';

-- The markup a company puts on a cost type for an amount: that of the
-- company's tier with the highest start at or below the amount. An amount
-- below every tier (a gap before the first), a company without the cost
-- type or no amount gives 0. Markups are kept per company, not per
-- contract: ContractID is taken and not used.
CREATE OR REPLACE FUNCTION "JobAdditionalCost_GetMarkupPercent"(
  "CompanyID" integer,
  "ContractID" integer,
  "CostTypeID" integer,
  "Amount" numeric(18,2),
  "MarkupPercent" INOUT numeric(18,2) DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT r."MarkupPercent" INTO "JobAdditionalCost_GetMarkupPercent"."MarkupPercent"
  FROM public."CompanyCostType" ct
  JOIN public."CompanyCostTypeRate" r ON r."CompanyCostTypeID" = ct."CompanyCostTypeID"
  WHERE ct."CompanyID" = "JobAdditionalCost_GetMarkupPercent"."CompanyID"
    AND ct."CostTypeID" = "JobAdditionalCost_GetMarkupPercent"."CostTypeID"
    AND coalesce(r."StartAmount", 0) <= "JobAdditionalCost_GetMarkupPercent"."Amount"
  ORDER BY coalesce(r."StartAmount", 0) DESC, r."CompanyCostTypeRateID" DESC
  LIMIT 1;
  "MarkupPercent" := round(coalesce("JobAdditionalCost_GetMarkupPercent"."MarkupPercent", 0), 2);
END
$$;

COMMENT ON FUNCTION "JobAdditionalCost_GetMarkupPercent"(integer, integer, integer, numeric, numeric) IS
  'The markup of a company''s cost type for an amount, by its tiers; 0 without one.';

-- The reference of a job's next line: one past the highest the job has,
-- lines of the caller's open edit included.
CREATE OR REPLACE FUNCTION "JobAdditionalCost_GetNextRef_ByJobID"(
  "JobID" bigint,
  "RefCount" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT coalesce(max(c."RefID"), 0) + 1 INTO "JobAdditionalCost_GetNextRef_ByJobID"."RefCount"
  FROM public."JobAdditionalCost" c
  WHERE c."JobID" = "JobAdditionalCost_GetNextRef_ByJobID"."JobID";
END
$$;

COMMENT ON FUNCTION "JobAdditionalCost_GetNextRef_ByJobID"(bigint, integer) IS
  'The next line reference of a job''s additional costs.';

-- The supplier's orders a line of the job may go on: those raised for the
-- job and those raised for no job.
CREATE OR REPLACE FUNCTION "JobAdditionalCost_ListPO_BySupplierID"(
  "SupplierCompanyID" integer,
  "JobID" bigint)
RETURNS TABLE ("PurchaseOrderID" bigint, "PurchaseOrderNo" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_HasTables"('PurchaseOrder') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT o."PurchaseOrderID", o."PurchaseOrderNo"
  FROM public."PurchaseOrder" o
  WHERE o."SupplierCompanyID" = "JobAdditionalCost_ListPO_BySupplierID"."SupplierCompanyID"
    AND (o."JobID" = "JobAdditionalCost_ListPO_BySupplierID"."JobID" OR o."JobID" IS NULL)
  ORDER BY o."PurchaseOrderNo", o."PurchaseOrderID";
END
$$;

COMMENT ON FUNCTION "JobAdditionalCost_ListPO_BySupplierID"(integer, bigint) IS
  'The purchase orders of a supplier that a job''s cost line may go on.';

-- The order of the job with the supplier a new line goes on: the latest.
CREATE OR REPLACE FUNCTION "Job_GetPurchaseOrder_BySupplier"(
  "JobID" bigint,
  "SupplierCompanyID" integer,
  "PurchaseOrderID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_HasTables"('PurchaseOrder') THEN
    "PurchaseOrderID" := NULL;
    RETURN;
  END IF;
  "PurchaseOrderID" := (SELECT o."PurchaseOrderID" FROM public."PurchaseOrder" o
                        WHERE o."JobID" = "Job_GetPurchaseOrder_BySupplier"."JobID"
                          AND o."SupplierCompanyID" = "Job_GetPurchaseOrder_BySupplier"."SupplierCompanyID"
                        ORDER BY o."PurchaseOrderID" DESC LIMIT 1);
END
$$;

COMMENT ON FUNCTION "Job_GetPurchaseOrder_BySupplier"(bigint, integer, bigint) IS
  'The latest purchase order of a job with a supplier.';

-- Whether the session's user may change the line at all: a job editor,
-- and for a priced-up job one who may change its lines.
CREATE OR REPLACE FUNCTION "JobAdditionalCost_MayChange"(
  "JobID" bigint)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_SessionHasRight"('TJobDetailsFrm', 'EditJobAction')
     AND (NOT coalesce((SELECT j."PricedUp" FROM public."Job" j WHERE j."JobID" = "JobAdditionalCost_MayChange"."JobID"),
                       false)
          OR public."sa_SessionHasRight"('TJobDetailsFrm', 'EditPricedUpAction'))
$$;

COMMENT ON FUNCTION "JobAdditionalCost_MayChange"(bigint) IS
  'Whether the session''s user may change the additional costs of a job.';

-- What the session's user may change of a line: its cost, and its charge
-- (with the job form's "EditChargeAction"). A line carried by a purchase
-- invoice keeps the invoice's cost.
CREATE OR REPLACE FUNCTION "Job_CheckEditRightForCostCharge"(
  "JobAdditionalCostID" bigint,
  "CanEditCost" INOUT boolean DEFAULT NULL,
  "CanEditCharge" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  line public."JobAdditionalCost";
  may boolean;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT * INTO line FROM public."JobAdditionalCost" c
  WHERE c."JobAdditionalCostID" = "Job_CheckEditRightForCostCharge"."JobAdditionalCostID";
  may := line."JobAdditionalCostID" IS NOT NULL AND public."JobAdditionalCost_MayChange"(line."JobID");
  "CanEditCost" := may AND line."PurchaseInvoiceID" IS NULL;
  "CanEditCharge" := may AND public."sa_SessionHasRight"('TJobDetailsFrm', 'EditChargeAction');
END
$$;

COMMENT ON FUNCTION "Job_CheckEditRightForCostCharge"(bigint, boolean, boolean) IS
  'Whether the session''s user may change the cost and the charge of an additional-cost line.';

-- Deletes a line (inside the caller's edit); the table's rights and guard
-- decide.
CREATE OR REPLACE FUNCTION "JobAdditionalCost_Delete"(
  "JobAdditionalCostID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  DELETE FROM public."JobAdditionalCost" c
  WHERE c."JobAdditionalCostID" = "JobAdditionalCost_Delete"."JobAdditionalCostID";
END
$$;

COMMENT ON FUNCTION "JobAdditionalCost_Delete"(bigint) IS 'Deletes an additional-cost line.';

-- The documents of a line, for the menu of the job's cost grid: those
-- linked to it (document kind 35) and the receipt it was recorded with,
-- by name.
CREATE OR REPLACE FUNCTION "JobAdditionalCost_ListDocument_ByJobAdditionalCostID"(
  "JobAdditionalCostID" bigint)
RETURNS TABLE ("DocumentID" bigint, "DocumentName" varchar(200))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT d."DocumentID", d."DocumentName"
  FROM public."Document" d
  WHERE d."DocumentID" IN (
          SELECT l."DocumentID" FROM public."DocumentLink" l
          WHERE l."DocumentTypeID" = 35
            AND l."PrimaryID" = "JobAdditionalCost_ListDocument_ByJobAdditionalCostID"."JobAdditionalCostID"
          UNION
          SELECT c."DocumentID" FROM public."JobAdditionalCost" c
          WHERE c."JobAdditionalCostID" = "JobAdditionalCost_ListDocument_ByJobAdditionalCostID"."JobAdditionalCostID")
  ORDER BY d."DocumentName", d."DocumentID";
END
$$;

COMMENT ON FUNCTION "JobAdditionalCost_ListDocument_ByJobAdditionalCostID"(bigint) IS
  'The documents of an additional-cost line: those linked to it and its receipt.';

-- A priced-up job's lines are guarded as its labour is; an entered invoice
-- number is signed by the session's user.
CREATE OR REPLACE TRIGGER "JobAdditionalCost_PricedUp"
BEFORE INSERT OR UPDATE OR DELETE ON "JobAdditionalCost"
FOR EACH ROW EXECUTE FUNCTION "Job_CheckLinePricedUp"('The job is priced up: its costs can not be changed.');

CREATE OR REPLACE FUNCTION "JobAdditionalCost_Guard"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  -- The owner's own sessions (the database tool, maintenance) are no
  -- user's: they write as they are told.
  IF public."sa_SessionUserID"() IS NULL
     AND pg_catalog.pg_has_role(session_user,
           (SELECT s.relowner FROM pg_catalog.pg_class s WHERE s.oid = 'public."sa_Session"'::regclass), 'USAGE') THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' OR NEW."InvoiceNo" IS DISTINCT FROM OLD."InvoiceNo" THEN
    NEW."InvoiceNoEnteredBy" := CASE WHEN coalesce(btrim(NEW."InvoiceNo"), '') = '' THEN NULL
                                     ELSE public."sa_SessionUserID"() END;
  ELSE
    NEW."InvoiceNoEnteredBy" := OLD."InvoiceNoEnteredBy";
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "JobAdditionalCost_Guard"() IS
  'Signs an entered invoice number of an additional cost with the session''s user.';

CREATE OR REPLACE TRIGGER "JobAdditionalCost_Guard"
BEFORE INSERT OR UPDATE ON "JobAdditionalCost"
FOR EACH ROW EXECUTE FUNCTION "JobAdditionalCost_Guard"();
