-- ---------------------------------------------------------------------------
-- What hangs off a contract, as the contract form's side tabs list it: its
-- sub-contractors and sites (edited in the form's edit), the jobs raised
-- under it, the assets of its schedules, and the sale and purchase invoices
-- raised under it by financial year.
--
-- Each function is for users who may open contracts. Sale and purchase
-- invoices are purchasing's tables, applied after this file: the bodies are
-- PL/pgSQL, which resolves them when called.
-- ---------------------------------------------------------------------------

-- Raises (42501) unless the session's user may open contracts.
CREATE OR REPLACE FUNCTION "Contract_RequireRight"()
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasMainFrmRight"('OpenContractDetailAction') THEN
    RAISE EXCEPTION 'You do not have the right to open contracts.' USING ERRCODE = '42501';
  END IF;
END
$$;

COMMENT ON FUNCTION "Contract_RequireRight"() IS 'Refuses (42501) a user who may not open contracts.';

-- The lists below name a contract's jobs (those whose sales or purchase
-- contract it is) in their own query: a function returning them hid its
-- rows from the planner, which took them for a thousand and hashed every
-- job cost line.
DROP FUNCTION IF EXISTS "Contract_JobIDs"(integer);

-- ===========================================================================
-- Sub-contractors and sites, edited in place in the contract's edit
-- ===========================================================================

CREATE OR REPLACE FUNCTION "Contract_SubContractor_ByContractID"(
  "ContractID" integer)
RETURNS SETOF "ContractSubContractor"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireRight"();
  RETURN QUERY
  SELECT s.* FROM public."ContractSubContractor" s
  WHERE s."ContractID" = "Contract_SubContractor_ByContractID"."ContractID"
  ORDER BY s."ContractSubContractorID";
END
$$;

COMMENT ON FUNCTION "Contract_SubContractor_ByContractID"(integer) IS 'The sub-contractors of a purchase contract.';

CREATE OR REPLACE FUNCTION "Contract_Site_ByContractID"(
  "ContractID" integer)
RETURNS SETOF "ContractSite"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireRight"();
  RETURN QUERY
  SELECT s.* FROM public."ContractSite" s
  WHERE s."ContractID" = "Contract_Site_ByContractID"."ContractID"
  ORDER BY s."ContractSiteID";
END
$$;

COMMENT ON FUNCTION "Contract_Site_ByContractID"(integer) IS 'The sites a contract covers.';

-- ===========================================================================
-- Jobs and assets
-- ===========================================================================

-- The jobs raised under a contract, newest first, in their status's
-- colours, with what they cost and charge (tax excluded) and how much of
-- that is paid.
-- Dropped first: the one before returned a table of its own, which a
-- replacement cannot change.
DROP FUNCTION IF EXISTS "Contract_JobHistory_ByContractID"(integer);
CREATE OR REPLACE FUNCTION "Contract_JobHistory_ByContractID"(
  "ContractID" integer)
RETURNS SETOF "Contract_JobHistoryRow"
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireRight"();
  IF NOT public."sa_HasTables"('SaleInvoiceItem') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT j."JobID", j."JobDesc"::text, j."CallerName"::varchar, j."ReceivedDate", j."CompletedDate"::timestamp,
         t."JobTypeDesc"::varchar, st."JobStatusDescription"::varchar,
         (coalesce(l.cost, 0) + coalesce(a.cost, 0))::numeric(19,4),
         (coalesce(l.cost_paid, 0) + coalesce(a.cost_paid, 0))::numeric(19,4),
         (coalesce(l.charge, 0) + coalesce(a.charge, 0))::numeric(19,4), coalesce(s.paid, 0)::numeric(19,4),
         st."BackgroundColor", st."FontColor"
  FROM (SELECT x."JobID" FROM public."Job" x WHERE x."ContractID" = "Contract_JobHistory_ByContractID"."ContractID"
        UNION
        SELECT x."JobID" FROM public."Job" x
        WHERE x."PurchaseContractID" = "Contract_JobHistory_ByContractID"."ContractID") k
  JOIN public."Job" j ON j."JobID" = k."JobID"
  LEFT JOIN public."LU_JobStatus" st ON st."JobStatusID" = j."JobStatusID"
  LEFT JOIN public."LU_JobType" t ON t."JobTypeID" = j."JobTypeID"
  LEFT JOIN LATERAL (SELECT sum(x."CostExTax") AS cost, sum(x."CostExTax") FILTER (WHERE x."Paid") AS cost_paid,
                            sum(x."ChargeExTax") AS charge
                     FROM public."JobLabour" x WHERE x."JobID" = j."JobID") l ON true
  LEFT JOIN LATERAL (SELECT sum(x."NetCost") AS cost, sum(x."NetCost") FILTER (WHERE x."Paid") AS cost_paid,
                            sum(x."NetCharge") AS charge
                     FROM public."JobAdditionalCost" x WHERE x."JobID" = j."JobID") a ON true
  LEFT JOIN LATERAL (SELECT sum(x."TotalExcGST") AS paid
                     FROM public."SaleInvoiceItem" x WHERE x."JobID" = j."JobID" AND x."Paid") s ON true
  ORDER BY j."ReceivedDate" DESC NULLS LAST, j."JobID" DESC;
END
$$;

COMMENT ON FUNCTION "Contract_JobHistory_ByContractID"(integer) IS
  'The jobs raised under a contract, newest first, coloured by their status, with their costs and charges.';

-- The assets of the schedules on a contract, in any of its years, once
-- each per schedule. A contract not saved yet (key 0 or below) has none.
CREATE OR REPLACE FUNCTION "ContractDate_ListAsset_ByContractDateID"(
  "ContractID" integer)
RETURNS TABLE ("ScheduleID" bigint, "ScheduleDesc" varchar, "SiteName" varchar, "ClientName" varchar,
               "AssetID" bigint, "AssetNo" varchar, "AssetName" varchar, "Barcode" varchar, "AssetTypeDesc" varchar,
               "AssetServiceProvider" varchar, "ScheduleServiceProvider" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireRight"();
  RETURN QUERY
  SELECT s."ScheduleID", s."ScheduleDesc"::varchar, si."SiteName"::varchar, cl."CompanyName"::varchar,
         a."AssetID", a."AssetNo"::varchar, a."AssetName"::varchar, a."Barcode"::varchar, ty."AssetTypeDesc"::varchar,
         ap."CompanyName"::varchar, sp."CompanyName"::varchar
  FROM (SELECT DISTINCT cs."ScheduleID" FROM public."ContractSchedule" cs
        WHERE cs."ContractID" = "ContractDate_ListAsset_ByContractDateID"."ContractID") c
  JOIN public."Schedule" s ON s."ScheduleID" = c."ScheduleID"
  JOIN public."ScheduleAsset" sa ON sa."ScheduleID" = s."ScheduleID"
  JOIN public."Asset" a ON a."AssetID" = sa."AssetID"
  LEFT JOIN public."Site" si ON si."SiteID" = s."SiteID"
  LEFT JOIN public."Company" cl ON cl."CompanyID" = s."ClientID"
  LEFT JOIN public."LU_AssetType" ty ON ty."AssetTypeID" = a."AssetTypeID"
  LEFT JOIN public."Company" ap ON ap."CompanyID" = a."ServiceProviderCompanyID"
  LEFT JOIN public."Company" sp ON sp."CompanyID" = s."ServiceProviderCompanyID"
  ORDER BY s."ScheduleDesc", s."ScheduleID", sa."OrderIndex", a."AssetNo", a."AssetID";
END
$$;

COMMENT ON FUNCTION "ContractDate_ListAsset_ByContractDateID"(integer) IS
  'The assets of the schedules on a contract.';

-- ===========================================================================
-- Invoices by financial year
-- ===========================================================================

-- The sale invoices (deleted ones aside) with a line for one of the
-- contract's schedules, dated in the financial year (any year when none is chosen). Only their note is
-- edited here; it is written to the invoice under the invoice's own rights.
CREATE OR REPLACE FUNCTION "Contract_GetSalesInvoice_ByLeaseID"(
  "ContractID" integer,
  "FinancialYearID" bigint DEFAULT NULL)
RETURNS TABLE ("SaleInvoiceID" bigint, "InvoiceNo" varchar, "InvoiceDate" date, "Note" varchar,
               "SaleInvoiceStatusID" integer, "SaleInvoiceStatusDesc" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  ids bigint[];
BEGIN
  PERFORM public."Contract_RequireRight"();
  IF NOT public."sa_HasTables"('SaleInvoice', 'SaleInvoiceItem', 'LU_SaleInvoiceStatus') THEN
    RETURN;
  END IF;
  -- From the contract's schedule rows to the lines billing them, along
  -- their indexes, then the invoices by key: what it costs follows the
  -- contract, not the invoices of the year.
  SELECT array_agg(DISTINCT it."SaleInvoiceID") INTO ids
  FROM public."ContractSchedule" cs
  JOIN public."SaleInvoiceItem" it ON it."ContractScheduleID" = cs."ContractScheduleID"
  WHERE cs."ContractID" = "Contract_GetSalesInvoice_ByLeaseID"."ContractID" AND it."SaleInvoiceID" IS NOT NULL;
  IF ids IS NULL THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT i."SaleInvoiceID", i."InvoiceNo"::varchar, i."InvoiceDate", i."Note"::varchar, i."SaleInvoiceStatusID",
         st."SaleInvoiceStatusDesc"::varchar
  FROM public."SaleInvoice" i
  LEFT JOIN public."LU_SaleInvoiceStatus" st ON st."SaleInvoiceStatusID" = i."SaleInvoiceStatusID"
  LEFT JOIN public."LU_FinancialYear" y ON y."FinancialYearID" = "Contract_GetSalesInvoice_ByLeaseID"."FinancialYearID"
  WHERE i."SaleInvoiceID" = ANY (ids)
    AND i."SaleInvoiceStatusID" <> 8
    -- Every year when none is chosen.
    AND ("Contract_GetSalesInvoice_ByLeaseID"."FinancialYearID" IS NULL
         OR i."InvoiceDate" BETWEEN y."StartDate" AND y."EndDate")
  ORDER BY i."InvoiceDate", i."SaleInvoiceID";
END
$$;

COMMENT ON FUNCTION "Contract_GetSalesInvoice_ByLeaseID"(integer, bigint) IS
  'The sale invoices billing a contract''s schedules in a financial year.';

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('Contract_GetSalesInvoice_ByLeaseID', 'SaleInvoice')
ON CONFLICT ("ProcedureName") DO UPDATE SET "BaseTable" = EXCLUDED."BaseTable";

-- Dropped first: the one before returned a table of its own, which a
-- replacement cannot change.
DROP FUNCTION IF EXISTS "Lease_GetSalesInvoiceItem_BySaleInvoiceID"(bigint);
CREATE OR REPLACE FUNCTION "Lease_GetSalesInvoiceItem_BySaleInvoiceID"(
  "SaleInvoiceID" bigint)
RETURNS SETOF "Contract_SaleInvoiceItemRow"
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireRight"();
  IF NOT public."sa_HasTables"('SaleInvoiceItem') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT it."SaleInvoiceItemID", it."StartDate", it."EndDate", it."Description"::varchar,
         st."ServiceTypeDesc"::varchar, it."TotalExcGST", it."GSTAmount", it."TotalIncGST"
  FROM public."SaleInvoiceItem" it
  LEFT JOIN public."LU_ServiceType" st ON st."ServiceTypeID" = it."ServiceTypeID"
  WHERE it."SaleInvoiceID" = "Lease_GetSalesInvoiceItem_BySaleInvoiceID"."SaleInvoiceID"
    -- Only an invoice that bills a contract or a lease is the contract form's to show.
    AND EXISTS (SELECT 1 FROM public."SaleInvoiceItem" b
                WHERE b."SaleInvoiceID" = "Lease_GetSalesInvoiceItem_BySaleInvoiceID"."SaleInvoiceID"
                  AND (b."ContractScheduleID" IS NOT NULL OR b."LeaseID" IS NOT NULL))
  ORDER BY it."StartDate", it."SaleInvoiceItemID";
END
$$;

COMMENT ON FUNCTION "Lease_GetSalesInvoiceItem_BySaleInvoiceID"(bigint) IS 'The lines of a sale invoice.';

-- The purchase invoices (deleted ones aside) paying for lines of the
-- contract's jobs, dated in the financial year.
-- Dropped first: the one before returned a table of its own, which a
-- replacement cannot change.
DROP FUNCTION IF EXISTS "Contract_GetPurchaseInvoice_ByContractID"(integer, bigint);
CREATE OR REPLACE FUNCTION "Contract_GetPurchaseInvoice_ByContractID"(
  "ContractID" integer,
  "FinancialYearID" bigint DEFAULT NULL)
RETURNS SETOF "Contract_PurchaseInvoiceRow"
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  ids bigint[];
BEGIN
  PERFORM public."Contract_RequireRight"();
  IF NOT public."sa_HasTables"('PurchaseInvoice') THEN
    RETURN;
  END IF;
  -- Along the jobs' indexes: the contract's jobs, then their lines. The
  -- invoices are then read by key, as many as there are: joined to the
  -- lines instead, a guess of a few hundred read the whole invoice table.
  WITH jobs AS (
    SELECT j."JobID" FROM public."Job" j WHERE j."ContractID" = "Contract_GetPurchaseInvoice_ByContractID"."ContractID"
    UNION
    SELECT j."JobID" FROM public."Job" j
    WHERE j."PurchaseContractID" = "Contract_GetPurchaseInvoice_ByContractID"."ContractID")
  SELECT array_agg(DISTINCT x.id) INTO ids
  FROM (SELECT l."PurchaseInvoiceID" AS id
        FROM jobs k JOIN public."JobLabour" l ON l."JobID" = k."JobID"
        WHERE l."PurchaseInvoiceID" IS NOT NULL
        UNION ALL
        SELECT c."PurchaseInvoiceID"
        FROM jobs k JOIN public."JobAdditionalCost" c ON c."JobID" = k."JobID"
        WHERE c."PurchaseInvoiceID" IS NOT NULL) x;
  IF ids IS NULL THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT p."PurchaseInvoiceID", p."InvoiceNo"::varchar, p."InvoiceDate", p."Amount", p."AmountPaid"
  FROM public."PurchaseInvoice" p
  LEFT JOIN public."LU_FinancialYear" y ON y."FinancialYearID" = "Contract_GetPurchaseInvoice_ByContractID"."FinancialYearID"
  WHERE p."PurchaseInvoiceID" = ANY (ids)
    AND p."PurchaseInvoiceStatusID" <> 5
    AND ("Contract_GetPurchaseInvoice_ByContractID"."FinancialYearID" IS NULL
         OR p."InvoiceDate" BETWEEN y."StartDate" AND y."EndDate")
  ORDER BY p."InvoiceDate", p."PurchaseInvoiceID";
END
$$;

COMMENT ON FUNCTION "Contract_GetPurchaseInvoice_ByContractID"(integer, bigint) IS
  'The purchase invoices paying for a contract''s jobs in a financial year.';

-- Dropped first: the one before returned a table of its own, which a
-- replacement cannot change.
DROP FUNCTION IF EXISTS "Contract_ListPurchaseInvoiceItem_ByPurchaseInvoiceID"(bigint);
CREATE OR REPLACE FUNCTION "Contract_ListPurchaseInvoiceItem_ByPurchaseInvoiceID"(
  "PurchaseInvoiceID" bigint)
RETURNS SETOF "Contract_PurchaseInvoiceItemRow"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireRight"();
  RETURN QUERY
  SELECT i."ID", i."ItemTypeID", i."CostDate", i."Description"::varchar, i."ServiceTypeDesc"::varchar, i."NetCost",
         i."CostGST", i."GrossCost"
  FROM public."PurchaseInvoice_GetItemDetails_ByPurchaseInvoiceID"(
         "Contract_ListPurchaseInvoiceItem_ByPurchaseInvoiceID"."PurchaseInvoiceID") i
  ORDER BY i."CostDate", i."ItemTypeID", i."ID";
END
$$;

COMMENT ON FUNCTION "Contract_ListPurchaseInvoiceItem_ByPurchaseInvoiceID"(bigint) IS
  'The job lines a purchase invoice pays for, as a contract lists them.';
