-- ---------------------------------------------------------------------------
-- A job's labour lines: the list of the costs tab, the line the labour
-- dialog edits, its rates, the technician's work types, the rights on a
-- line, its delete and its move to another job.
--
-- The lines are written inside the job form's edit by the session's own
-- user: the table's declared rights guard every statement, and a priced-up
-- job's lines change only for a user with the right to edit priced-up jobs.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Priced-up jobs keep their lines
-- ===========================================================================

-- The guard of every kind of a job's cost line (labour here, additional
-- costs and stock after): a line added to, changed on, moved from or onto,
-- or deleted from a priced-up job is refused unless the session's user may
-- edit priced-up jobs. The owner's own sessions, logged in as nobody (the
-- database tool, demonstration data), pass. The trigger's argument is the
-- refusal, the job's key standing in it for %s.
CREATE OR REPLACE FUNCTION "Job_CheckLinePricedUp"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  job bigint;
BEGIN
  IF public."sa_SessionUserID"() IS NULL
     AND pg_catalog.pg_has_role(session_user,
           (SELECT s.relowner FROM pg_catalog.pg_class s WHERE s.oid = 'public."sa_Session"'::regclass), 'USAGE') THEN
    RETURN coalesce(NEW, OLD);
  END IF;
  FOREACH job IN ARRAY ARRAY[CASE WHEN TG_OP <> 'INSERT' THEN OLD."JobID" END,
                             CASE WHEN TG_OP <> 'DELETE' THEN NEW."JobID" END] LOOP
    IF job IS NOT NULL
       AND EXISTS (SELECT 1 FROM public."Job" j WHERE j."JobID" = job AND j."PricedUp")
       AND NOT public."sa_SessionHasRight"('TJobDetailsFrm', 'EditPricedUpAction') THEN
      RAISE EXCEPTION USING MESSAGE = pg_catalog.format(TG_ARGV[0], job), ERRCODE = '42501';
    END IF;
  END LOOP;
  RETURN coalesce(NEW, OLD);
END
$$;

COMMENT ON FUNCTION "Job_CheckLinePricedUp"() IS
  'Refuses a change of a priced-up job''s cost line without the right to edit priced-up jobs.';

CREATE OR REPLACE TRIGGER "JobLabour_PricedUp"
AFTER INSERT OR UPDATE OR DELETE ON "JobLabour"
FOR EACH ROW EXECUTE FUNCTION "Job_CheckLinePricedUp"(
  'Job %s is priced up: its labour can be changed only with the right to edit priced-up jobs.');

DROP FUNCTION IF EXISTS "JobLabour_CheckPricedUp"();

-- ===========================================================================
-- The list and the line
-- ===========================================================================

-- The labour lines of a job with what the costs tab shows of them: the
-- technician, work type, rate, order and invoices (the sale invoice that
-- bills a line among them), by date.
CREATE OR REPLACE FUNCTION "Job_Labour_ByJobID"(
  "JobID" bigint)
RETURNS SETOF "JobLabourListRow"
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- The lines themselves are read by the users who may read a job's costs.
  IF NOT public."sa_TableRights_MayRead"('JobLabour') THEN
    RETURN;
  END IF;
  -- Orders and invoices are the purchasing subsystem's, made later.
  IF NOT public."sa_HasTables"('PurchaseOrder', 'LU_PurchaseOrderStatus', 'PurchaseInvoice',
                               'LU_PurchaseInvoiceStatus') THEN
    RETURN QUERY
    SELECT l."JobLabourID", l."LabourDate", concat_ws(' ', c."FirstName", c."LastName")::varchar(101),
           w."WorkTypeDesc", r."RateDesc", l."Hours", l."Minutes", l."LabourHours", l."PurchaseOrderID",
           NULL::varchar(20), NULL::varchar(50), l."CostRate", l."CostExTax", l."CostTax", l."CostIncTax",
           l."ChargeRate", l."ChargeExTax", l."ChargeTax", l."ChargeIncTax", l."Comment", l."PurchaseInvoiceID",
           NULL::varchar(20), NULL::date, NULL::varchar(50), NULL::varchar(20), l."SupplierCompanyID",
           NULL::integer, NULL::integer
    FROM public."JobLabour" l
    LEFT JOIN public."CompanyContact" c ON c."CompanyContactID" = l."CompanyContactID"
    LEFT JOIN public."LU_WorkType" w ON w."WorkTypeID" = l."WorkTypeID"
    LEFT JOIN public."LU_RateType" r ON r."RateTypeID" = l."RateTypeID"
    WHERE l."JobID" = "Job_Labour_ByJobID"."JobID"
    ORDER BY l."LabourDate", l."JobLabourID";
    RETURN;
  END IF;
  RETURN QUERY
  SELECT l."JobLabourID", l."LabourDate", concat_ws(' ', c."FirstName", c."LastName")::varchar(101),
         w."WorkTypeDesc", r."RateDesc", l."Hours", l."Minutes", l."LabourHours", l."PurchaseOrderID",
         po."PurchaseOrderNo", pos."PurchaseOrderStatus", l."CostRate", l."CostExTax", l."CostTax", l."CostIncTax",
         l."ChargeRate", l."ChargeExTax", l."ChargeTax", l."ChargeIncTax", l."Comment", l."PurchaseInvoiceID",
         pi."InvoiceNo", pi."InvoiceDate", pis."PurchaseInvoiceStatusDesc", si."InvoiceNo"::varchar(20), l."SupplierCompanyID",
         NULL::integer, NULL::integer
  FROM public."JobLabour" l
  LEFT JOIN public."CompanyContact" c ON c."CompanyContactID" = l."CompanyContactID"
  LEFT JOIN public."LU_WorkType" w ON w."WorkTypeID" = l."WorkTypeID"
  LEFT JOIN public."LU_RateType" r ON r."RateTypeID" = l."RateTypeID"
  LEFT JOIN public."PurchaseOrder" po ON po."PurchaseOrderID" = l."PurchaseOrderID"
  LEFT JOIN public."LU_PurchaseOrderStatus" pos ON pos."PurchaseOrderStatusID" = po."PurchaseOrderStatusID"
  LEFT JOIN public."PurchaseInvoice" pi ON pi."PurchaseInvoiceID" = l."PurchaseInvoiceID"
  LEFT JOIN public."LU_PurchaseInvoiceStatus" pis ON pis."PurchaseInvoiceStatusID" = pi."PurchaseInvoiceStatusID"
  LEFT JOIN public."Job_LineSaleInvoiceNo_ByJobID"("Job_Labour_ByJobID"."JobID") si ON si."JobLabourID" = l."JobLabourID"
  WHERE l."JobID" = "Job_Labour_ByJobID"."JobID"
  ORDER BY l."LabourDate", l."JobLabourID";
END
$$;

COMMENT ON FUNCTION "Job_Labour_ByJobID"(bigint) IS
  'The labour lines of a job with technician, work type, rate, order and invoice, by date.';

-- One labour line, edited in place by the labour dialog (none for a key
-- that is null: a new line).
CREATE OR REPLACE FUNCTION "JobLabour_Detail_ByJobLabourID"(
  "JobLabourID" bigint)
RETURNS SETOF "JobLabour"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT l.* FROM public."JobLabour" l WHERE l."JobLabourID" = "JobLabour_Detail_ByJobLabourID"."JobLabourID";
END
$$;

COMMENT ON FUNCTION "JobLabour_Detail_ByJobLabourID"(bigint) IS 'One labour line, for editing.';

-- Deletes a labour line; the table's rights and the priced-up rule decide.
CREATE OR REPLACE FUNCTION "JobLabour_Delete"(
  "JobLabourID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  DELETE FROM public."JobLabour" l WHERE l."JobLabourID" = "JobLabour_Delete"."JobLabourID";
END
$$;

COMMENT ON FUNCTION "JobLabour_Delete"(bigint) IS 'Deletes a labour line.';

-- ===========================================================================
-- Rights on a line
-- ===========================================================================

-- Whether the session's user may change the cost and the charge side of a
-- line: neither without the right to change labour or on a priced-up job
-- without the right to edit it; the cost not once a purchase invoice
-- carries the line; the charge only with the right to see charges.
CREATE OR REPLACE FUNCTION "Job_CheckEditRightForLabour"(
  "JobLabourID" bigint,
  "CanEditCost" INOUT boolean DEFAULT NULL,
  "CanEditCharge" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  line record;
  may_change boolean;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT l."PurchaseInvoiceID", l."PurchaseOrderID", l."Paid", coalesce(j."PricedUp", false) AS "PricedUp" INTO line
  FROM public."JobLabour" l JOIN public."Job" j ON j."JobID" = l."JobID"
  WHERE l."JobLabourID" = "Job_CheckEditRightForLabour"."JobLabourID";
  may_change := FOUND AND (NOT line."PricedUp" OR public."sa_SessionHasRight"('TJobDetailsFrm', 'EditPricedUpAction'));
  IF may_change THEN
    -- The rights the table is declared with, as a change of it asks them.
    BEGIN
      PERFORM public."sa_TableRights_Require"('JobLabour');
    EXCEPTION WHEN insufficient_privilege THEN
      may_change := false;
    END;
    -- The purchase order's rights change the labour of orders only.
    may_change := may_change AND (line."PurchaseOrderID" IS NOT NULL
                                  OR public."sa_TableRights_HeldBeyond"('JobLabour', 'TPurchaseOrderDetailsFrm'));
  END IF;
  "CanEditCost" := may_change AND line."PurchaseInvoiceID" IS NULL AND NOT line."Paid";
  "CanEditCharge" := may_change AND public."sa_SessionHasRight"('TJobDetailsFrm', 'EditChargeAction');
END
$$;

COMMENT ON FUNCTION "Job_CheckEditRightForLabour"(bigint, boolean, boolean) IS
  'Whether the session''s user may change the cost and the charge of a labour line.';

-- ===========================================================================
-- Rates and work types
-- ===========================================================================

-- The rates the cost company charges for a work type on a date: the rates
-- of its latest rate set starting on or before the date (the latest of all
-- without a date). No contract rates are kept, so none is contracted.
CREATE OR REPLACE FUNCTION "LU_RateType_CostList"(
  "SiteID" integer DEFAULT NULL,
  "ClientCompanyID" integer DEFAULT NULL,
  "CostCompanyID" integer DEFAULT NULL,
  "IssuedToCompanyID" integer DEFAULT NULL,
  "WorkTypeID" integer DEFAULT NULL,
  "Date" timestamp DEFAULT NULL,
  "InActive" boolean DEFAULT NULL,
  "ContractID" integer DEFAULT NULL,
  "PurchaseContractID" integer DEFAULT NULL)
RETURNS TABLE ("RateTypeId" integer, "RateDesc" varchar, "CostRate" numeric, "MarkupPercent" numeric,
               "ChargeRate" numeric, "Contracted" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT r."RateTypeID", t."RateDesc", r."CostRate"::numeric, r."MarkupPercent"::numeric, r."ChargeRate"::numeric,
         false
  FROM (SELECT d."CompanyWorkTypeDateID"
        FROM public."CompanyWorkType" cw
        JOIN public."CompanyWorkTypeDate" d ON d."CompanyWorkTypeID" = cw."CompanyWorkTypeID"
        WHERE cw."CompanyID" = "LU_RateType_CostList"."CostCompanyID"
          AND cw."WorkTypeID" = "LU_RateType_CostList"."WorkTypeID"
          AND ("LU_RateType_CostList"."Date" IS NULL OR d."StartDate" <= "LU_RateType_CostList"."Date")
        ORDER BY d."StartDate" DESC, d."CompanyWorkTypeDateID" DESC
        LIMIT 1) latest
  JOIN public."CompanyWorkTypeDateRate" r ON r."CompanyWorkTypeDateID" = latest."CompanyWorkTypeDateID"
  JOIN public."LU_RateType" t ON t."RateTypeID" = r."RateTypeID"
  WHERE "LU_RateType_CostList"."InActive" IS NULL OR t."InActive" = "LU_RateType_CostList"."InActive"
  ORDER BY t."RateDesc", r."RateTypeID";
END
$$;

COMMENT ON FUNCTION "LU_RateType_CostList"(integer, integer, integer, integer, integer, timestamp, boolean, integer,
                                           integer) IS
  'The cost company''s rates of a work type in force on a date.';

-- The work types of a technician's company, the technician's default first.
CREATE OR REPLACE FUNCTION "Company_WorkType_ByCompanyContactID"(
  "CompanyContactID" integer)
RETURNS TABLE ("WorkTypeID" integer, "WorkTypeDescription" varchar, "DefaultWorkType" boolean, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT w."WorkTypeID", w."WorkTypeDesc",
         w."WorkTypeID" IS NOT DISTINCT FROM c."DefaultWorkTypeID", w."InActive"
  FROM public."CompanyContact" c
  JOIN public."CompanyWorkType" cw ON cw."CompanyID" = c."CompanyID"
  JOIN public."LU_WorkType" w ON w."WorkTypeID" = cw."WorkTypeID"
  WHERE c."CompanyContactID" = "Company_WorkType_ByCompanyContactID"."CompanyContactID"
  UNION
  SELECT w."WorkTypeID", w."WorkTypeDesc", true, w."InActive"
  FROM public."CompanyContact" c
  JOIN public."LU_WorkType" w ON w."WorkTypeID" = c."DefaultWorkTypeID"
  WHERE c."CompanyContactID" = "Company_WorkType_ByCompanyContactID"."CompanyContactID"
  ORDER BY 3 DESC, 2, 1;
END
$$;

COMMENT ON FUNCTION "Company_WorkType_ByCompanyContactID"(integer) IS
  'The work types of a technician''s company, the technician''s default first.';

-- ===========================================================================
-- Moving labour to another job
-- ===========================================================================

-- The jobs issued to a supplier: where its labour may be moved.
CREATE OR REPLACE FUNCTION "Job_List_BySupplier"(
  "SupplierID" integer)
RETURNS TABLE ("JobID" bigint, "JobDesc" text, "JobTypeDesc" varchar, "SiteName" varchar, "Client" varchar,
               "JobStatusDescription" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT j."JobID", j."JobDesc", t."JobTypeDesc", s."SiteName", c."CompanyName", st."JobStatusDescription"
  FROM public."Job" j
  LEFT JOIN public."LU_JobType" t ON t."JobTypeID" = j."JobTypeID"
  LEFT JOIN public."Site" s ON s."SiteID" = j."SiteID"
  LEFT JOIN public."Company" c ON c."CompanyID" = j."ClientCompanyID"
  LEFT JOIN public."LU_JobStatus" st ON st."JobStatusID" = j."JobStatusID"
  WHERE j."IssuedToCompanyID" = "Job_List_BySupplier"."SupplierID"
  ORDER BY j."JobID" DESC;
END
$$;

COMMENT ON FUNCTION "Job_List_BySupplier"(integer) IS 'The jobs issued to a supplier, newest first.';

-- Moves a labour line to another job. Both jobs are locked for the
-- statement's transaction the way an edit locks them, so a job that another
-- user is editing is refused; the table's rights and the priced-up rule of
-- both jobs decide the rest. The line keeps its order and invoice.
CREATE OR REPLACE FUNCTION "Job_MoveLabour"(
  "JobLabourID" bigint,
  "JobID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  from_job bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT l."JobID" INTO from_job FROM public."JobLabour" l
  WHERE l."JobLabourID" = "Job_MoveLabour"."JobLabourID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The labour line % does not exist.', "Job_MoveLabour"."JobLabourID" USING ERRCODE = 'P0002';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public."Job" j WHERE j."JobID" = "Job_MoveLabour"."JobID") THEN
    RAISE EXCEPTION 'Job % does not exist.', "Job_MoveLabour"."JobID" USING ERRCODE = 'P0002';
  END IF;
  IF from_job = "Job_MoveLabour"."JobID" THEN
    RETURN;
  END IF;
  -- The rights first: taking a job's edit lock asks for them too.
  IF NOT public."sa_SessionHasRight"('TJobDetailsFrm', 'MoveLabourAction') THEN
    RAISE EXCEPTION 'You do not have the right to move labour.' USING ERRCODE = '42501';
  END IF;
  PERFORM public."sa_TableRights_Require"('JobLabour');
  PERFORM public."Job_RequireEditLocks"(ARRAY[from_job, "Job_MoveLabour"."JobID"]);
  UPDATE public."JobLabour" l SET "JobID" = "Job_MoveLabour"."JobID"
  WHERE l."JobLabourID" = "Job_MoveLabour"."JobLabourID";
END
$$;

COMMENT ON FUNCTION "Job_MoveLabour"(bigint, bigint) IS
  'Moves a labour line to another job, refused while either job is edited by another user.';
