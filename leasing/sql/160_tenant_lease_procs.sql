-- ---------------------------------------------------------------------------
-- Tenants' leases of assisted-living properties: the leases and rents of a
-- tenant, the properties vacant on a day, assigning and ending a lease
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('LU_TenantRentReview_All', '"LU_TenantRentReview"', '{RentReviewCode,TenantRentReviewID}');
SELECT "sa_Define_RowsByKey"('ALTenant_LeaseRent_ByTenantLeaseID', '"TenantLeaseRent"', 'TenantLeaseID',
                             '{ChangeDate,TenantLeaseRentID}');

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('ALTenant_Lease_ByTenantID', 'TenantLease')
ON CONFLICT ("ProcedureName") DO NOTHING;

-- What a lease has cost, tax excluded: what its inspection job charges,
-- its labour and its other costs.
CREATE OR REPLACE FUNCTION "ALTenant_InspectionCharge"("JobID" bigint)
RETURNS numeric(19,4)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT ((SELECT coalesce(sum(l."ChargeExTax"), 0) FROM public."JobLabour" l
           WHERE l."JobID" = "ALTenant_InspectionCharge"."JobID")
          + (SELECT coalesce(sum(a."NetCharge"), 0) FROM public."JobAdditionalCost" a
             WHERE a."JobID" = "ALTenant_InspectionCharge"."JobID"))::numeric(19,4)
$$;

COMMENT ON FUNCTION "ALTenant_InspectionCharge"(bigint) IS
  'What the inspection job of an assisted-living lease charges, tax excluded.';

-- The leases of a tenant with the names of their properties, newest first;
-- a lease with an inspection job costs what the job charges.
CREATE OR REPLACE FUNCTION "ALTenant_Lease_ByTenantID"("TenantID" bigint)
RETURNS SETOF "TenantLeaseRow"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT l."TenantLeaseID", l."TenantID", l."SitePropertyID", p."SitePropertyName", l."LeaseStartDate",
         l."LeaseEndDate", l."BondAmount",
         CASE WHEN j."JobID" IS NULL THEN l."Cost" ELSE public."ALTenant_InspectionCharge"(j."JobID") END,
         l."JobID", l."Note", l."TenantRentReviewID"
  FROM public."TenantLease" l
  JOIN public."SiteProperty" p ON p."SitePropertyID" = l."SitePropertyID"
  LEFT JOIN public."Job" j ON j."JobID" = l."JobID"
  WHERE l."TenantID" = "ALTenant_Lease_ByTenantID"."TenantID"
  ORDER BY l."LeaseStartDate" DESC, l."TenantLeaseID" DESC
$$;

COMMENT ON FUNCTION "ALTenant_Lease_ByTenantID"(bigint) IS 'The leases of an assisted-living tenant, newest first.';

-- The tenant's current lease (one without an end date); null when none.
CREATE OR REPLACE FUNCTION "ALTenant_GetCurrentLease_ByTenantID"(
  "TenantID" bigint,
  "TenantLeaseID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "ALTenant_GetCurrentLease_ByTenantID"."TenantLeaseID" :=
    (SELECT l."TenantLeaseID" FROM public."TenantLease" l
     WHERE l."TenantID" = "ALTenant_GetCurrentLease_ByTenantID"."TenantID" AND l."LeaseEndDate" IS NULL);
END
$$;

COMMENT ON FUNCTION "ALTenant_GetCurrentLease_ByTenantID"(bigint, bigint) IS
  'The current lease of an assisted-living tenant, null when there is none.';

-- Whether a property is free to lease from a day on: active, with no
-- current lease and no ended one reaching that day.
CREATE OR REPLACE FUNCTION "ALProperty_IsVacant"(
  "SitePropertyID" bigint,
  "StartDate" date)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT EXISTS (SELECT 1 FROM public."SiteProperty" p
                 WHERE p."SitePropertyID" = "ALProperty_IsVacant"."SitePropertyID" AND NOT p."InActive")
     AND NOT EXISTS (SELECT 1 FROM public."TenantLease" l
                     WHERE l."SitePropertyID" = "ALProperty_IsVacant"."SitePropertyID"
                       AND (l."LeaseEndDate" IS NULL
                            OR l."LeaseEndDate" >= coalesce("ALProperty_IsVacant"."StartDate", current_date)))
$$;

COMMENT ON FUNCTION "ALProperty_IsVacant"(bigint, date) IS
  'Whether an assisted-living property may be leased from a day on.';

-- The properties a tenant may lease from a day on (today when none);
-- filtered, those of a type or at a site the tenant prefers.
CREATE OR REPLACE FUNCTION "ALProperty_ListVacantProperty"(
  "StartDate" date,
  "TenantID" bigint,
  "PreferenceFilter" boolean)
RETURNS TABLE ("SitePropertyID" bigint, "SitePropertyName" varchar, "SitePropertyTypeID" integer)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT p."SitePropertyID", p."SitePropertyName", p."SitePropertyTypeID"
  FROM public."SiteProperty" p
  WHERE public."ALProperty_IsVacant"(p."SitePropertyID", "ALProperty_ListVacantProperty"."StartDate")
    AND (NOT coalesce("ALProperty_ListVacantProperty"."PreferenceFilter", false)
         OR EXISTS (SELECT 1 FROM public."TenantPreference" t
                    WHERE t."TenantID" = "ALProperty_ListVacantProperty"."TenantID"
                      AND t."SitePropertyTypeID" = p."SitePropertyTypeID"))
  ORDER BY p."SitePropertyName", p."SitePropertyID"
$$;

COMMENT ON FUNCTION "ALProperty_ListVacantProperty"(date, bigint, boolean) IS
  'Assisted-living properties vacant from a day on, those of the tenant''s preferred types when filtered.';

-- Raises the inspection job of a tenant's new lease: a repair job for the
-- property and the tenant, received now from the session's user, which the
-- lease then names; its charges are the lease's cost. Only for a current
-- lease without a job, by a user who may assign leases: the job is the
-- server's own making, not a change to jobs that the user's rights reach.
-- Where no job status is defined the lease is left without a job.
CREATE OR REPLACE FUNCTION "ALTenant_RaiseInspectionJob"(
  "TenantLeaseID" bigint,
  "JobID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_variable
DECLARE
  lease record;
  status_id integer;
  job_type integer;
  job_priority integer;
BEGIN
  PERFORM public."sa_RequireRight"('TALTenantFrm', 'AssignLeaseAction',
                                   'You have no right to assign a lease to a tenant.');
  SELECT l."TenantLeaseID", l."TenantID", l."SitePropertyID", l."LeaseStartDate", p."SitePropertyName",
         concat_ws(' ', t."FirstName", t."LastName") AS tenant_name
  INTO lease
  FROM public."TenantLease" l
  JOIN public."SiteProperty" p ON p."SitePropertyID" = l."SitePropertyID"
  JOIN public."Tenant" t ON t."TenantID" = l."TenantID"
  WHERE l."TenantLeaseID" = "ALTenant_RaiseInspectionJob"."TenantLeaseID" AND l."LeaseEndDate" IS NULL
    AND l."JobID" IS NULL
  FOR UPDATE OF l;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Only a current lease without an inspection job is given one.' USING ERRCODE = '23514';
  END IF;
  IF EXISTS (SELECT 1 FROM public."LU_JobStatus" s WHERE NOT s."InActive") THEN
    status_id := public."Job_RepairStatusID"();
  END IF;
  IF status_id IS NULL THEN
    "ALTenant_RaiseInspectionJob"."JobID" := NULL;
    RETURN;
  END IF;
  SELECT p."RepairJobTypeID", p."RepairJobPriorityID" INTO job_type, job_priority FROM public."Plendrik" p;
  "ALTenant_RaiseInspectionJob"."JobID" := (SELECT n."IDValue" FROM public."sa_GetNextID"('Job') n);
  INSERT INTO public."Job" ("JobID", "JobStatusID", "JobTypeID", "JobPriorityID", "ReceivedDate", "EnteredBy",
                            "CallerName", "JobDesc", "TenantID", "SitePropertyID")
  VALUES ("ALTenant_RaiseInspectionJob"."JobID", status_id,
          (SELECT t."JobTypeID" FROM public."LU_JobType" t WHERE t."JobTypeID" = job_type),
          (SELECT r."JobPriorityID" FROM public."LU_JobPriority" r WHERE r."JobPriorityID" = job_priority),
          localtimestamp, public."sa_SessionUserID"(), left(public."sa_SessionUserName"(), 50),
          left(format('Inspection of %s for the lease to %s from %s', coalesce(lease."SitePropertyName", ''),
                      lease.tenant_name, to_char(lease."LeaseStartDate", 'DD/MM/YYYY')), 8000),
          lease."TenantID", lease."SitePropertyID");
  UPDATE public."TenantLease" l SET "JobID" = "ALTenant_RaiseInspectionJob"."JobID"
  WHERE l."TenantLeaseID" = lease."TenantLeaseID";
END
$$;

COMMENT ON FUNCTION "ALTenant_RaiseInspectionJob"(bigint, bigint) IS
  'Raises the inspection job of a tenant''s current lease that has none.';

-- Gives a tenant without a current lease a lease of a vacant property from
-- a day on, at a monthly rent, with its inspection job. Runs inside the
-- tenant's edit.
CREATE OR REPLACE FUNCTION "ALTenant_AssignLease"(
  "TenantID" bigint,
  "SitePropertyID" bigint,
  "StartDate" date,
  "Rent" numeric(19,4),
  "BondAmount" numeric(19,4),
  "TenantRentReviewID" integer DEFAULT NULL,
  "TenantLeaseID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
#variable_conflict use_variable
DECLARE
  tenant constant bigint := "ALTenant_AssignLease"."TenantID";
  property constant bigint := "ALTenant_AssignLease"."SitePropertyID";
  start_date constant date := "ALTenant_AssignLease"."StartDate";
BEGIN
  PERFORM public."sa_RequireRight"('TALTenantFrm', 'AssignLeaseAction',
                                   'You have no right to assign a lease to a tenant.');
  IF start_date IS NULL THEN
    RAISE EXCEPTION 'The lease must have a start date.';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public."Tenant" t WHERE t."TenantID" = tenant) THEN
    RAISE EXCEPTION 'The tenant does not exist.';
  END IF;
  IF EXISTS (SELECT 1 FROM public."TenantLease" l WHERE l."TenantID" = tenant AND l."LeaseEndDate" IS NULL) THEN
    RAISE EXCEPTION 'The tenant has a current lease already.';
  END IF;
  IF NOT public."ALProperty_IsVacant"(property, start_date) THEN
    RAISE EXCEPTION 'The property is not vacant from the start date.';
  END IF;
  IF coalesce("ALTenant_AssignLease"."Rent", 0) < 0 OR coalesce("ALTenant_AssignLease"."BondAmount", 0) < 0 THEN
    RAISE EXCEPTION 'The rent and bond of a lease can not be negative.';
  END IF;
  "ALTenant_AssignLease"."TenantLeaseID" := (SELECT n."IDValue" FROM public."sa_GetNextID"('TenantLease') n);
  INSERT INTO public."TenantLease" ("TenantLeaseID", "TenantID", "SitePropertyID", "LeaseStartDate", "BondAmount",
                                    "TenantRentReviewID")
  VALUES ("ALTenant_AssignLease"."TenantLeaseID", tenant, property, start_date,
          "ALTenant_AssignLease"."BondAmount", "ALTenant_AssignLease"."TenantRentReviewID");
  INSERT INTO public."TenantLeaseRent" ("TenantLeaseRentID", "TenantLeaseID", "ChangeDate", "Rent")
  VALUES ((SELECT n."IDValue" FROM public."sa_GetNextID"('TenantLeaseRent') n), "ALTenant_AssignLease"."TenantLeaseID",
          start_date, coalesce("ALTenant_AssignLease"."Rent", 0));
  PERFORM public."ALTenant_RaiseInspectionJob"("ALTenant_AssignLease"."TenantLeaseID");
END
$$;

COMMENT ON FUNCTION "ALTenant_AssignLease"(bigint, bigint, date, numeric, numeric, integer, bigint) IS
  'Leases a vacant assisted-living property to a tenant without a current lease.';

-- Ends a tenant's current lease on a day, keeping the reason for leaving
-- with the lease's note. Runs inside the tenant's edit.
CREATE OR REPLACE FUNCTION "ALTenant_EndLease"(
  "TenantID" bigint,
  "TenantLeaseID" bigint,
  "EndDate" date,
  "Note" text DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
#variable_conflict use_variable
DECLARE
  started date;
BEGIN
  PERFORM public."sa_RequireRight"('TALTenantFrm', 'AssignLeaseAction',
                                   'You have no right to end a lease of a tenant.');
  IF "ALTenant_EndLease"."EndDate" IS NULL THEN
    RAISE EXCEPTION 'The lease must have an end date.';
  END IF;
  IF length("ALTenant_EndLease"."Note") > 4000 THEN
    RAISE EXCEPTION 'The reason for leaving is too long.';
  END IF;
  SELECT l."LeaseStartDate" INTO started FROM public."TenantLease" l
  WHERE l."TenantLeaseID" = "ALTenant_EndLease"."TenantLeaseID" AND l."TenantID" = "ALTenant_EndLease"."TenantID"
    AND l."LeaseEndDate" IS NULL;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The tenant has no such current lease.';
  END IF;
  IF "ALTenant_EndLease"."EndDate" < started THEN
    RAISE EXCEPTION 'A lease can not end before it starts.';
  END IF;
  UPDATE public."TenantLease" l
  SET "LeaseEndDate" = "ALTenant_EndLease"."EndDate",
      "Note" = left(concat_ws(E'\r\n', nullif(l."Note", ''), nullif("ALTenant_EndLease"."Note", '')), 8000)
  WHERE l."TenantLeaseID" = "ALTenant_EndLease"."TenantLeaseID";
END
$$;

COMMENT ON FUNCTION "ALTenant_EndLease"(bigint, bigint, date, text) IS
  'Ends the current lease of an assisted-living tenant.';

-- ===========================================================================
-- The site property form
-- ===========================================================================

SELECT "sa_Define_Search"('ALProperty_Search', '"SitePropertySearch"', 'AL Site Property', ARRAY['SitePropertyID'],
  'The site property form''s search: assisted-living properties matching up to three filters, by key.');
SELECT "sa_Define_RowsByKey"('ALProperty_Detail_BySitePropertyID', '"SiteProperty"', 'SitePropertyID');
SELECT "sa_Define_List"('LU_SitePropertyStatus_All', '"LU_SitePropertyStatus"',
                        '{SitePropertyStatusDesc,SitePropertyStatusID}');

-- The tenants who have leased a property, with each lease's latest rent,
-- newest first.
CREATE OR REPLACE FUNCTION "ALProperty_Tenants_BySitePropertyID"("SitePropertyID" bigint)
RETURNS SETOF "PropertyTenantRow"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT left(concat_ws(' ', t."FirstName", t."LastName"), 101)::varchar, l."LeaseStartDate", l."LeaseEndDate",
         (SELECT r."Rent" FROM public."TenantLeaseRent" r WHERE r."TenantLeaseID" = l."TenantLeaseID"
          ORDER BY r."ChangeDate" DESC NULLS LAST, r."TenantLeaseRentID" DESC LIMIT 1),
         CASE WHEN j."JobID" IS NULL THEN l."Cost" ELSE public."ALTenant_InspectionCharge"(j."JobID") END,
         t."TenantID"
  FROM public."TenantLease" l
  JOIN public."Tenant" t ON t."TenantID" = l."TenantID"
  LEFT JOIN public."Job" j ON j."JobID" = l."JobID"
  WHERE l."SitePropertyID" = "ALProperty_Tenants_BySitePropertyID"."SitePropertyID"
  ORDER BY l."LeaseStartDate" DESC, l."TenantLeaseID" DESC
$$;

COMMENT ON FUNCTION "ALProperty_Tenants_BySitePropertyID"(bigint) IS
  'The tenants who have leased an assisted-living property, newest first.';
