-- ---------------------------------------------------------------------------
-- Safety check audits: the audit form's record and its runs of checklists,
-- the runs a filter finds, and putting a run into an audit or taking it out
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('SafetyCheckAudit_Detail_SafetyCheckAuditID', '"SafetyCheckAudit"', 'SafetyCheckAuditID');

SELECT "sa_Define_Search"('SafetyCheckAudit_Search', '"SafetyCheckAuditSearch"', 'Safety Check Audit',
  ARRAY['AuditDate', 'SafetyCheckAuditID'],
  'The audit form''s search: safety check audits matching up to three filters, by date.');

-- The runs of an audit with their job, checklist, technician and status;
-- the auditor's note ("Description") is edited in place.
CREATE OR REPLACE FUNCTION "SafetyCheckAudit_GetSafetyCheck_BySafetyCheckAuditID"(
  "SafetyCheckAuditID" bigint)
RETURNS TABLE ("SafetyCheckAuditJobID" bigint, "SafetyCheckAuditID" bigint, "JobSafetyCheckID" bigint,
               "JobID" bigint, "SafetyCheckID" bigint, "StartedDate" timestamp, "CompletedDate" timestamp,
               "TechnicianID" integer, "StatusID" integer, "Signature" bytea, "SafetyCheckName" varchar,
               "Technician" varchar, "SafetyCheckStatusDesc" varchar, "Description" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT aj."SafetyCheckAuditJobID", aj."SafetyCheckAuditID", aj."JobSafetyCheckID", j."JobID", j."SafetyCheckID",
         j."StartedDate", j."CompletedDate", j."TechnicianID", j."StatusID", j."Signature", c."SafetyCheckName",
         t."C_ContactName"::varchar, s."SafetyCheckStatusDesc", aj."Description"
  FROM "SafetyCheckAuditJob" aj
  JOIN "JobSafetyCheck" j ON j."JobSafetyCheckID" = aj."JobSafetyCheckID"
  JOIN "SafetyCheck" c ON c."SafetyCheckID" = j."SafetyCheckID"
  LEFT JOIN "CompanyContact" t ON t."CompanyContactID" = j."TechnicianID"
  LEFT JOIN "LU_SafetyCheckStatus" s ON s."SafetyCheckStatusID" = j."StatusID"
  WHERE aj."SafetyCheckAuditID" = "SafetyCheckAudit_GetSafetyCheck_BySafetyCheckAuditID"."SafetyCheckAuditID"
  ORDER BY j."StartedDate" DESC NULLS LAST, aj."SafetyCheckAuditJobID"
$$;

COMMENT ON FUNCTION "SafetyCheckAudit_GetSafetyCheck_BySafetyCheckAuditID"(bigint) IS
  'The runs of safety checklists in an audit, with the auditor''s note on each.';

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('SafetyCheckAudit_GetSafetyCheck_BySafetyCheckAuditID', 'SafetyCheckAuditJob')
ON CONFLICT ("ProcedureName") DO NOTHING;

-- The runs a filter finds, planned for the filter given each time: the
-- filters not given fall away and the runs are read through the index of
-- the one that is. The list below hands them on under its own names.
CREATE OR REPLACE FUNCTION "SafetyCheckAudit_FindJobSafetyCheck"(
  "ForJobID" bigint,
  "ForStatusID" integer,
  "FromDate" timestamp,
  "ToDate" timestamp,
  "ForSafetyCheckID" bigint,
  "ForTechnicianID" integer)
RETURNS TABLE ("RunID" bigint, "RunJobID" bigint, "RunStartedDate" timestamp, "RunCheckName" varchar,
               "RunTechnician" varchar, "RunStatusDesc" varchar, "RunCompletedDate" timestamp,
               "RunSiteName" varchar, "RunBuildingName" varchar, "RunJobDesc" varchar)
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_custom_plan
-- Six months of runs are read in milliseconds, less than compiling the
-- query to machine code would cost.
SET jit = off
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- The days are compared as timestamps, the column's own type: against a
  -- date the planner reckons on a single run and joins the rest row by row.
  RETURN QUERY
  SELECT j."JobSafetyCheckID", j."JobID", j."StartedDate", c."SafetyCheckName", t."C_ContactName"::varchar,
         s."SafetyCheckStatusDesc", j."CompletedDate", site."SiteName", b."BuildingName",
         left(job."JobDesc", 8000)::varchar
  FROM public."JobSafetyCheck" j
  JOIN public."Job" job ON job."JobID" = j."JobID"
  JOIN public."SafetyCheck" c ON c."SafetyCheckID" = j."SafetyCheckID"
  LEFT JOIN public."CompanyContact" t ON t."CompanyContactID" = j."TechnicianID"
  LEFT JOIN public."LU_SafetyCheckStatus" s ON s."SafetyCheckStatusID" = j."StatusID"
  LEFT JOIN public."Site" site ON site."SiteID" = job."SiteID"
  LEFT JOIN public."SiteBuilding" b ON b."SiteBuildingID" = job."BuildingSiteID"
  WHERE (coalesce("SafetyCheckAudit_FindJobSafetyCheck"."ForJobID", 0) = 0
         OR j."JobID" = "SafetyCheckAudit_FindJobSafetyCheck"."ForJobID")
    AND ("SafetyCheckAudit_FindJobSafetyCheck"."ForStatusID" IS NULL
         OR j."StatusID" = "SafetyCheckAudit_FindJobSafetyCheck"."ForStatusID")
    AND ("SafetyCheckAudit_FindJobSafetyCheck"."FromDate" IS NULL
         OR j."StartedDate" >= "SafetyCheckAudit_FindJobSafetyCheck"."FromDate"::date::timestamp)
    AND ("SafetyCheckAudit_FindJobSafetyCheck"."ToDate" IS NULL
         OR j."StartedDate" < ("SafetyCheckAudit_FindJobSafetyCheck"."ToDate"::date + 1)::timestamp)
    AND ("SafetyCheckAudit_FindJobSafetyCheck"."ForSafetyCheckID" IS NULL
         OR j."SafetyCheckID" = "SafetyCheckAudit_FindJobSafetyCheck"."ForSafetyCheckID")
    AND ("SafetyCheckAudit_FindJobSafetyCheck"."ForTechnicianID" IS NULL
         OR j."TechnicianID" = "SafetyCheckAudit_FindJobSafetyCheck"."ForTechnicianID")
  ORDER BY j."StartedDate" DESC NULLS LAST, j."JobSafetyCheckID" DESC;
END
$$;

COMMENT ON FUNCTION "SafetyCheckAudit_FindJobSafetyCheck"(bigint, integer, timestamp, timestamp, bigint, integer) IS
  'The runs of safety checklists a filter finds, newest first.';

-- The runs a filter finds, newest first. A null (or, for the job, 0) input
-- does not restrict; the dates bound the day the run started, both days
-- included.
CREATE OR REPLACE FUNCTION "SafetyCheckAudit_GetJobSafetyCheck"(
  "JobID" bigint,
  "StatusID" integer,
  "StartDate" timestamp,
  "EndDate" timestamp,
  "SafetyCheckID" bigint,
  "TechnicianID" integer)
RETURNS TABLE ("JobSafetyCheckID" bigint, "JobID" bigint, "StartedDate" timestamp, "SafetyCheckName" varchar,
               "Technician" varchar, "SafetyCheckStatusDesc" varchar, "CompletedDate" timestamp,
               "SiteName" varchar, "BuildingName" varchar, "JobDesc" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT * FROM public."SafetyCheckAudit_FindJobSafetyCheck"(
    "SafetyCheckAudit_GetJobSafetyCheck"."JobID", "SafetyCheckAudit_GetJobSafetyCheck"."StatusID",
    "SafetyCheckAudit_GetJobSafetyCheck"."StartDate", "SafetyCheckAudit_GetJobSafetyCheck"."EndDate",
    "SafetyCheckAudit_GetJobSafetyCheck"."SafetyCheckID", "SafetyCheckAudit_GetJobSafetyCheck"."TechnicianID")
$$;

COMMENT ON FUNCTION "SafetyCheckAudit_GetJobSafetyCheck"(bigint, integer, timestamp, timestamp, bigint, integer) IS
  'The runs of safety checklists matching the audit selection''s filter.';

-- Puts a run into an audit; a run already in it stays there once.
CREATE OR REPLACE FUNCTION "SafetyCheckAudit_AddSafetyCheck"(
  "SafetyCheckAuditID" bigint,
  "JobSafetyCheckID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT EXISTS (SELECT 1 FROM public."SafetyCheckAudit" a
                 WHERE a."SafetyCheckAuditID" = "SafetyCheckAudit_AddSafetyCheck"."SafetyCheckAuditID")
     OR NOT EXISTS (SELECT 1 FROM public."JobSafetyCheck" j
                    JOIN public."Job" job ON job."JobID" = j."JobID"
                    WHERE j."JobSafetyCheckID" = "SafetyCheckAudit_AddSafetyCheck"."JobSafetyCheckID") THEN
    RAISE EXCEPTION 'There is no such audit or job safety check.' USING ERRCODE = 'foreign_key_violation';
  END IF;
  IF EXISTS (SELECT 1 FROM public."SafetyCheckAuditJob" aj
             WHERE aj."SafetyCheckAuditID" = "SafetyCheckAudit_AddSafetyCheck"."SafetyCheckAuditID"
               AND aj."JobSafetyCheckID" = "SafetyCheckAudit_AddSafetyCheck"."JobSafetyCheckID") THEN
    RETURN;
  END IF;
  INSERT INTO public."SafetyCheckAuditJob" ("SafetyCheckAuditJobID", "SafetyCheckAuditID", "JobSafetyCheckID")
  VALUES ((SELECT n."IDValue" FROM public."sa_GetNextID"('SafetyCheckAuditJob') n),
          "SafetyCheckAudit_AddSafetyCheck"."SafetyCheckAuditID", "SafetyCheckAudit_AddSafetyCheck"."JobSafetyCheckID")
  ON CONFLICT ON CONSTRAINT "SafetyCheckAuditJob_Once" DO NOTHING;
END
$$;

COMMENT ON FUNCTION "SafetyCheckAudit_AddSafetyCheck"(bigint, bigint) IS
  'Puts a run of a safety checklist into an audit, once.';

CREATE OR REPLACE FUNCTION "SafetyCheckAudit_RemoveSafetyCheck"(
  "SafetyCheckAuditJobID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  DELETE FROM public."SafetyCheckAuditJob" aj
  WHERE aj."SafetyCheckAuditJobID" = "SafetyCheckAudit_RemoveSafetyCheck"."SafetyCheckAuditJobID";
END
$$;

COMMENT ON FUNCTION "SafetyCheckAudit_RemoveSafetyCheck"(bigint) IS 'Takes a run of a safety checklist out of its audit.';

-- The auditors an audit offers: the contacts of the organisation's own
-- company (none while it is not set), and the audit's own auditor whatever
-- company holds them, so that a stored auditor always shows.
CREATE OR REPLACE FUNCTION "SafetyCheckAudit_ListAuditor"(
  "CompanyID" integer,
  "AuditorID" integer)
RETURNS TABLE ("CompanyContactID" integer, "FullName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT c."CompanyContactID", c."C_ContactName", c."InActive"
  FROM public."CompanyContact" c
  WHERE c."CompanyID" = "SafetyCheckAudit_ListAuditor"."CompanyID"
     OR c."CompanyContactID" = "SafetyCheckAudit_ListAuditor"."AuditorID"
  ORDER BY c."C_ContactName", c."CompanyContactID"
$$;

COMMENT ON FUNCTION "SafetyCheckAudit_ListAuditor"(integer, integer) IS
  'The auditors an audit offers: the own company''s contacts and the audit''s auditor.';
