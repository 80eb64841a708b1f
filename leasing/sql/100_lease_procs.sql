-- ---------------------------------------------------------------------------
-- The lease form: the lease row, the lists of its parties and tenancy, the
-- three steps of its save, Assign, and its summary figures. What the form
-- edits runs as the caller, so the tables' declared rights decide who may
-- change a lease.
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('Lease_Details_ByLeaseID', '"Lease"', 'LeaseID');
SELECT "sa_Define_Search"('Lease_Search', '"LeaseSearch"', 'Lease Details', ARRAY['LeaseID'],
  'The lease form''s search: leases matching up to three filters, by key.');
SELECT "sa_Define_List"('LU_LeaseType_All', '"LU_LeaseType"', '{LeaseTypeDesc,LeaseTypeID}');
SELECT "sa_Define_List"('LU_LeaseStatus_All', '"LU_LeaseStatus"', '{LeaseStatusDesc,LeaseStatusID}');

-- ===========================================================================
-- Parties and tenancy
-- ===========================================================================

-- A site's tenancies; filtered, the active ones only.
CREATE OR REPLACE FUNCTION "Site_ListTenancy_BySiteID"(
  "SiteID" integer,
  "Filter" boolean DEFAULT false)
RETURNS TABLE ("SiteTenancyID" integer, "TenancyName" varchar, "InActive" boolean, "GrossAreaSqm" numeric,
               "NettAreaSqm" numeric, "NoOfCarPark" integer, "Storage" numeric, "OtherSpace" numeric,
               "PercentOfTotalNettArea" numeric)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT t."SiteTenancyID", t."TenancyName", t."InActive", t."GrossAreaSqm", t."NettAreaSqm", t."NoOfCarPark",
         t."Storage", t."OtherSpace", t."PercentOfTotalNettArea"
  FROM public."SiteTenancy" t
  WHERE t."SiteID" = "Site_ListTenancy_BySiteID"."SiteID"
    AND (NOT coalesce("Site_ListTenancy_BySiteID"."Filter", false) OR NOT t."InActive")
  ORDER BY t."TenancyName", t."SiteTenancyID"
$$;
COMMENT ON FUNCTION "Site_ListTenancy_BySiteID"(integer, boolean) IS
  'The tenancies of a site with their areas (the active ones when filtered).';

-- The debtors of a company a lease may bill: those no other active lease
-- bills (the lease's own always). "Submitted": the debtor has its number
-- in the accounts, so the lease's parties stay as they are.
CREATE OR REPLACE FUNCTION "Company_ListTenantNotAssignedToLease_ByCompanyID"(
  "CompanyID" integer,
  "LeaseID" bigint,
  "SiteID" integer)
RETURNS TABLE ("CompanyTenantID" integer, "CompanyTenant" varchar, "DebtorID" varchar, "CustomerNumber" varchar,
               "CompanyTenantContactID" integer, "Submitted" boolean, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT d."CompanyTenantID", d."CompanyTenant", d."DebtorID", d."CustomerNumber",
         coalesce(d."CompanyTenantContactID", 0), coalesce(d."CustomerNumber", '') <> '', d."InActive"
  FROM public."CompanyTenant" d
  WHERE d."CompanyID" = "Company_ListTenantNotAssignedToLease_ByCompanyID"."CompanyID"
    AND (EXISTS (SELECT 1 FROM public."Lease" o
                 WHERE o."LeaseID" = "Company_ListTenantNotAssignedToLease_ByCompanyID"."LeaseID"
                   AND o."CompanyTenantID" = d."CompanyTenantID")
         OR NOT EXISTS (SELECT 1 FROM public."Lease" o
                        WHERE o."CompanyTenantID" = d."CompanyTenantID" AND NOT o."InActive"
                          AND o."LeaseID" IS DISTINCT FROM "Company_ListTenantNotAssignedToLease_ByCompanyID"."LeaseID"))
  ORDER BY d."CompanyTenant", d."CompanyTenantID"
$$;
COMMENT ON FUNCTION "Company_ListTenantNotAssignedToLease_ByCompanyID"(integer, bigint, integer) IS
  'The debtors of a company not billed by another active lease.';

-- Companies whose debtors may hold a sub-lease.
CREATE OR REPLACE FUNCTION "Company_List_CompanyTenant"()
RETURNS TABLE ("CompanyTenantID" integer, "CompanyTenant" varchar, "CompanyID" integer, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT d."CompanyTenantID", d."CompanyTenant", d."CompanyID", d."InActive"
  FROM public."CompanyTenant" d
  ORDER BY d."CompanyTenant", d."CompanyTenantID"
$$;
COMMENT ON FUNCTION "Company_List_CompanyTenant"() IS 'Every debtor, by name.';

-- The site of a lease as its details show it: the net area of its vacant
-- tenancies and the site's instructions.
CREATE OR REPLACE FUNCTION "Lease_GetSiteDetail_ByLeaseID"(
  "LeaseID" bigint)
RETURNS TABLE ("VacantSpace" numeric, "Instruction" text)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT (SELECT coalesce(sum(t."NettAreaSqm"), 0) FROM public."SiteTenancy" t
          WHERE t."SiteID" = s."SiteID" AND t."VacantSpace" AND NOT t."InActive"),
         s."Instruction"
  FROM public."Lease" l
  JOIN public."Site" s ON s."SiteID" = l."SiteID"
  WHERE l."LeaseID" = "Lease_GetSiteDetail_ByLeaseID"."LeaseID"
$$;
COMMENT ON FUNCTION "Lease_GetSiteDetail_ByLeaseID"(bigint) IS
  'The vacant space and instructions of a lease''s site.';

-- A tenancy's share of the net area of its site's active tenancies, in per
-- cent; 0 when the site has no net area.
CREATE OR REPLACE FUNCTION "Lease_CalculatePercentOfTotal_BySiteTenancyID"(
  "SiteTenancyID" integer,
  "PercentOfTotal" INOUT numeric(18,2) DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  own numeric;
  total numeric;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT t."NettAreaSqm",
         (SELECT sum(o."NettAreaSqm") FROM public."SiteTenancy" o WHERE o."SiteID" = t."SiteID" AND NOT o."InActive")
  INTO own, total
  FROM public."SiteTenancy" t
  WHERE t."SiteTenancyID" = "Lease_CalculatePercentOfTotal_BySiteTenancyID"."SiteTenancyID";
  "Lease_CalculatePercentOfTotal_BySiteTenancyID"."PercentOfTotal" :=
    CASE WHEN coalesce(total, 0) > 0 THEN round(coalesce(own, 0) * 100 / total, 2) ELSE 0 END;
END
$$;
COMMENT ON FUNCTION "Lease_CalculatePercentOfTotal_BySiteTenancyID"(integer, numeric) IS
  'A tenancy''s per cent of its site''s active net area.';

-- ===========================================================================
-- The save's three steps
-- ===========================================================================

-- The lease's debtor is a debtor of the lease's site, where its entity
-- owns the site.
CREATE OR REPLACE FUNCTION "Lease_UpdateTenantSite_ByLeaseID"(
  "LeaseID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  UPDATE public."CompanyTenant" d SET "SiteID" = l."SiteID"
  FROM public."Lease" l
  WHERE l."LeaseID" = "Lease_UpdateTenantSite_ByLeaseID"."LeaseID" AND d."CompanyTenantID" = l."CompanyTenantID"
    AND d."SiteID" IS DISTINCT FROM l."SiteID"
    -- A debtor's site is one of its entity's: another entity's site stays
    -- the lease's alone.
    AND EXISTS (SELECT 1 FROM public."Site" s JOIN public."Company" c ON c."CompanyID" = s."CompanyID"
                WHERE s."SiteID" = l."SiteID" AND c."EntityID" = d."EntityID");
END
$$;
COMMENT ON FUNCTION "Lease_UpdateTenantSite_ByLeaseID"(bigint) IS 'Makes a lease''s site its debtor''s site.';

-- A debtor billed by a lease gets a customer number when it has none: its
-- own key, which no other debtor has.
CREATE OR REPLACE FUNCTION "Lease_AssignCustomerNumber_ByLeaseID"(
  "LeaseID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  debtor integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT d."CompanyTenantID" INTO debtor
  FROM public."Lease" l
  JOIN public."CompanyTenant" d ON d."CompanyTenantID" = l."CompanyTenantID"
  WHERE l."LeaseID" = "Lease_AssignCustomerNumber_ByLeaseID"."LeaseID" AND coalesce(d."CustomerNumber", '') = '';
  IF debtor IS NOT NULL THEN
    UPDATE public."CompanyTenant" d SET "CustomerNumber" = d."CompanyTenantID"::varchar
    WHERE d."CompanyTenantID" = debtor;
  END IF;
END
$$;
COMMENT ON FUNCTION "Lease_AssignCustomerNumber_ByLeaseID"(bigint) IS
  'Numbers a lease''s debtor for the accounts when it has no customer number.';

-- Leases that share the site's outgoings: the lease's percentage is the
-- tenancy's share of the net area until one is entered, and every outgoing
-- of the lease without a percentage gets the lease's from its start.
CREATE OR REPLACE FUNCTION "Lease_AdjustOutgoingPercentage"(
  "LeaseID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  l public."Lease"%ROWTYPE;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT * INTO l FROM public."Lease" x WHERE x."LeaseID" = "Lease_AdjustOutgoingPercentage"."LeaseID";
  IF NOT FOUND THEN
    RETURN;
  END IF;
  IF l."PercentOutgoingCharged" IS NULL AND l."SiteTenancyID" IS NOT NULL THEN
    UPDATE public."Lease" x
    SET "PercentOutgoingCharged" = (SELECT t."PercentOfTotalNettArea" FROM public."SiteTenancy" t
                                    WHERE t."SiteTenancyID" = l."SiteTenancyID")
    WHERE x."LeaseID" = l."LeaseID";
  END IF;
  INSERT INTO public."LeaseOutgoingCharge" ("LeaseOutgoingChargeID", "LeaseOutgoingID", "ChangeDate", "PercentCharged")
  SELECT public."sa_GetNextID"('LeaseOutgoingCharge'), o."LeaseOutgoingID", coalesce(l."StartDate", current_date),
         coalesce(x."PercentOutgoingCharged", 0)
  FROM public."LeaseOutgoing" o
  JOIN public."Lease" x ON x."LeaseID" = o."LeaseID"
  WHERE o."LeaseID" = l."LeaseID"
    AND NOT EXISTS (SELECT 1 FROM public."LeaseOutgoingCharge" c WHERE c."LeaseOutgoingID" = o."LeaseOutgoingID");
END
$$;
COMMENT ON FUNCTION "Lease_AdjustOutgoingPercentage"(bigint) IS
  'Gives a lease sharing outgoings its tenancy''s percentage and its outgoings a starting percentage.';

-- ===========================================================================
-- Assign: the lease passes to a new tenant
-- ===========================================================================

-- Makes the lease's successor for its new tenant: a copy of the lease and
-- its charges, held by the caller's edit, while the lease itself ends.
-- Only the holder of the lease's edit lock may assign it.
CREATE OR REPLACE FUNCTION "Lease_AssignLease_ByLeaseID"(
  "CurrentLeaseID" bigint,
  "LeaseID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  locked record;
  new_id bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT EXISTS (SELECT 1 FROM public."Lease" l WHERE l."LeaseID" = "Lease_AssignLease_ByLeaseID"."CurrentLeaseID") THEN
    RAISE EXCEPTION 'The lease does not exist.' USING ERRCODE = 'P0002';
  END IF;
  SELECT * INTO locked FROM public."sa_RecordLock_Acquire"('Lease', "Lease_AssignLease_ByLeaseID"."CurrentLeaseID");
  IF NOT locked."Acquired" THEN
    RAISE EXCEPTION 'The lease is edited by %.', locked."LockedBy" USING ERRCODE = '55P03';
  END IF;
  new_id := public."sa_GetNextID"('Lease');
  INSERT INTO public."Lease" ("LeaseID", "LeaseTypeID", "LeaseStatusID", "SiteID", "SiteTenancyID", "ControlledBy",
                              "StartDate", "ExpiryDate", "RentPA", "RentPerMonth", "RentSquarePA",
                              "PercentOutgoingCharged", "ManagementFeeStart", "ManagementFeeMax",
                              "ChargeStartDate", "ChargeEndDate", "LatePaymentStartDay",
                              "LatePaymentPercentCharge", "ChargeLatePayment", "NoOfCarPark", "CarParkComment",
                              "InsuranceRequired", "InsuranceMinAmount", "SecurityRequired", "Agent", "IgnoreFee",
                              "LeaseDescription", "PermittedUse", "AssignedFromID", "RecordLockedBy")
  SELECT new_id, l."LeaseTypeID", l."LeaseStatusID", l."SiteID", l."SiteTenancyID", l."ControlledBy",
         greatest(current_date, l."StartDate"), l."ExpiryDate", l."RentPA", l."RentPerMonth", l."RentSquarePA",
         l."PercentOutgoingCharged", l."ManagementFeeStart", l."ManagementFeeMax",
         l."ChargeStartDate", l."ChargeEndDate", l."LatePaymentStartDay",
         l."LatePaymentPercentCharge", l."ChargeLatePayment", l."NoOfCarPark", l."CarParkComment",
         l."InsuranceRequired", l."InsuranceMinAmount", l."SecurityRequired", l."Agent", true,
         l."LeaseDescription", l."PermittedUse", l."LeaseID", l."RecordLockedBy"
  FROM public."Lease" l
  WHERE l."LeaseID" = "Lease_AssignLease_ByLeaseID"."CurrentLeaseID";
  INSERT INTO public."LeaseChargeType" ("LeaseID", "ChargeTypeID", "AmountPA")
  SELECT new_id, c."ChargeTypeID", c."AmountPA"
  FROM public."LeaseChargeType" c WHERE c."LeaseID" = "Lease_AssignLease_ByLeaseID"."CurrentLeaseID";
  UPDATE public."Lease" l SET "InActive" = true, "RecordLockedBy" = NULL
  WHERE l."LeaseID" = "Lease_AssignLease_ByLeaseID"."CurrentLeaseID";
  "Lease_AssignLease_ByLeaseID"."LeaseID" := new_id;
END
$$;
COMMENT ON FUNCTION "Lease_AssignLease_ByLeaseID"(bigint, bigint) IS
  'Assigns a lease: a copy for the new tenant, the lease itself made inactive; the caller''s edit must hold it.';

-- ===========================================================================
-- Outgoings
-- ===========================================================================

-- Gives a lease a row for every outgoing its site budgets (a service type
-- in a financial year) that it has none for yet.
CREATE OR REPLACE FUNCTION "Lease_PopulateOutgoing_ByLeaseID"(
  "LeaseID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  INSERT INTO public."LeaseOutgoing" ("LeaseOutgoingID", "LeaseID", "FinancialYearID", "ServiceTypeID", "Budget")
  SELECT public."sa_GetNextID"('LeaseOutgoing'), l."LeaseID", b."FinancialYearID", b."ServiceTypeID", b."Budget"
  FROM public."Lease" l
  JOIN public."SiteBudget" b ON b."SiteID" = l."SiteID"
  WHERE l."LeaseID" = "Lease_PopulateOutgoing_ByLeaseID"."LeaseID"
    AND EXISTS (SELECT 1 FROM public."LU_FinancialYear" y WHERE y."FinancialYearID" = b."FinancialYearID")
    AND EXISTS (SELECT 1 FROM public."LU_ServiceType" s WHERE s."ServiceTypeID" = b."ServiceTypeID")
    AND NOT EXISTS (SELECT 1 FROM public."LeaseOutgoing" o
                    WHERE o."LeaseID" = l."LeaseID" AND o."FinancialYearID" = b."FinancialYearID"
                      AND o."ServiceTypeID" = b."ServiceTypeID");
END
$$;
COMMENT ON FUNCTION "Lease_PopulateOutgoing_ByLeaseID"(bigint) IS
  'Adds a lease''s share of each outgoing its site budgets that it lacks.';

CREATE OR REPLACE FUNCTION "Lease_CheckOutgoingExist_ByLeaseID"(
  "LeaseID" bigint,
  "Exist" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Lease_CheckOutgoingExist_ByLeaseID"."Exist" := EXISTS (
    SELECT 1 FROM public."LeaseOutgoing" o WHERE o."LeaseID" = "Lease_CheckOutgoingExist_ByLeaseID"."LeaseID");
END
$$;
COMMENT ON FUNCTION "Lease_CheckOutgoingExist_ByLeaseID"(bigint, boolean) IS 'Whether a lease has outgoings.';

-- The percentage from today on for every outgoing of the lease: today's
-- row of each outgoing takes it, or one is added.
CREATE OR REPLACE FUNCTION "Lease_ApplyNewPercentChargeToOutgoing"(
  "LeaseID" bigint,
  "Percent" numeric(18,4))
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "Lease_ApplyNewPercentChargeToOutgoing"."Percent" IS NULL
     OR NOT "Lease_ApplyNewPercentChargeToOutgoing"."Percent" BETWEEN 0 AND 100 THEN
    RAISE EXCEPTION 'A percentage charged is between 0 and 100.' USING ERRCODE = '22003';
  END IF;
  UPDATE public."LeaseOutgoingCharge" c SET "PercentCharged" = "Lease_ApplyNewPercentChargeToOutgoing"."Percent"
  FROM public."LeaseOutgoing" o
  WHERE o."LeaseOutgoingID" = c."LeaseOutgoingID" AND o."LeaseID" = "Lease_ApplyNewPercentChargeToOutgoing"."LeaseID"
    AND c."ChangeDate" = current_date;
  INSERT INTO public."LeaseOutgoingCharge" ("LeaseOutgoingChargeID", "LeaseOutgoingID", "ChangeDate", "PercentCharged")
  SELECT public."sa_GetNextID"('LeaseOutgoingCharge'), o."LeaseOutgoingID", current_date,
         "Lease_ApplyNewPercentChargeToOutgoing"."Percent"
  FROM public."LeaseOutgoing" o
  WHERE o."LeaseID" = "Lease_ApplyNewPercentChargeToOutgoing"."LeaseID"
    AND NOT EXISTS (SELECT 1 FROM public."LeaseOutgoingCharge" c
                    WHERE c."LeaseOutgoingID" = o."LeaseOutgoingID" AND c."ChangeDate" = current_date);
END
$$;
COMMENT ON FUNCTION "Lease_ApplyNewPercentChargeToOutgoing"(bigint, numeric) IS
  'Charges every outgoing of a lease the given percentage from today.';
