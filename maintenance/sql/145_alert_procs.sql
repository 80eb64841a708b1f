-- ---------------------------------------------------------------------------
-- The alerts: which kinds are active, the list the server generates, the
-- ten lists the alerts dialog shows and the job each kind of alert makes.
-- Lists of subsystems that are not built yet (leases, contracts, bookings,
-- safety data sheets) return no rows, and their job calls refuse, until
-- those subsystems bring their tables.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Which kinds are active
-- ===========================================================================

-- The option "AlertState" holds one bit per kind, in the settings' order:
-- schedules in the lowest bit, then insurance, lease, contract, asset,
-- training, booking, authorisation, survey and safety data sheet. A set bit
-- hides the kind, so that an empty option (a database nobody has set it on
-- yet) shows every kind.
CREATE OR REPLACE FUNCTION "sa_AppSetting_GetAlertState"(
  "AlertState" integer,
  "Schedule" INOUT boolean DEFAULT NULL, "Insurance" INOUT boolean DEFAULT NULL, "Lease" INOUT boolean DEFAULT NULL,
  "Contract" INOUT boolean DEFAULT NULL, "Asset" INOUT boolean DEFAULT NULL, "Training" INOUT boolean DEFAULT NULL,
  "Booking" INOUT boolean DEFAULT NULL, "Authorisation" INOUT boolean DEFAULT NULL,
  "Survey" INOUT boolean DEFAULT NULL, "SafetyDataSheet" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  s integer := coalesce("sa_AppSetting_GetAlertState"."AlertState", 0);
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Schedule" := s & 1 = 0; "Insurance" := s & 2 = 0; "Lease" := s & 4 = 0; "Contract" := s & 8 = 0;
  "Asset" := s & 16 = 0; "Training" := s & 32 = 0; "Booking" := s & 64 = 0; "Authorisation" := s & 128 = 0;
  "Survey" := s & 256 = 0; "SafetyDataSheet" := s & 512 = 0;
END
$$;

COMMENT ON FUNCTION "sa_AppSetting_GetAlertState"(integer, boolean, boolean, boolean, boolean, boolean, boolean,
  boolean, boolean, boolean, boolean) IS 'The active kinds of alert of the option "AlertState" (a set bit hides a kind).';

CREATE OR REPLACE FUNCTION "sa_AppSetting_CalAlertState"(
  "Schedule" boolean DEFAULT false, "Insurance" boolean DEFAULT false, "Lease" boolean DEFAULT false,
  "Contract" boolean DEFAULT false, "Asset" boolean DEFAULT false, "Training" boolean DEFAULT false,
  "Booking" boolean DEFAULT false, "Authorisation" boolean DEFAULT false, "Survey" boolean DEFAULT false,
  "SafetyDataSheet" boolean DEFAULT false,
  "AlertState" INOUT integer DEFAULT NULL)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT (SELECT coalesce(sum(1 << (b.n::integer - 1)), 0)::integer
          FROM unnest(ARRAY["Schedule", "Insurance", "Lease", "Contract", "Asset", "Training", "Booking",
                            "Authorisation", "Survey", "SafetyDataSheet"]) WITH ORDINALITY AS b(f, n)
          WHERE NOT coalesce(b.f, false))
$$;

COMMENT ON FUNCTION "sa_AppSetting_CalAlertState"(boolean, boolean, boolean, boolean, boolean, boolean, boolean,
  boolean, boolean, boolean, integer) IS 'The option "AlertState" of the active kinds of alert.';

-- ===========================================================================
-- Generating the list
-- ===========================================================================

-- Who may work the alerts: the main window's alerts right, or the owner.
CREATE OR REPLACE FUNCTION "Alert_RequireRight"()
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT (public."sa_SessionIsOwnerLogin"() OR public."sa_SessionHasMainFrmRight"('OpenOutstandingSchedulesAction')) THEN
    RAISE EXCEPTION 'You do not have the right to work the alerts.' USING ERRCODE = '42501';
  END IF;
END
$$;

COMMENT ON FUNCTION "Alert_RequireRight"() IS 'Refuses (42501) a user without the alerts right.';

-- Finds what is due and lists it: a schedule's month from the day its job
-- is to be created (the month's first day moved by the schedule's
-- "JobCreationDay") while it has no job; a policy, authorisation, training
-- or asset warranty from 30 days before its date. An alert is listed for
-- 60 days, and one whose job was made stays, so that it is not offered
-- again. For the server agent, the owner and users holding the alerts.
CREATE OR REPLACE FUNCTION "Alert_GenerateList_All"()
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
-- Compiling the plan would cost more than running it.
SET jit = off
-- A month's schedules are held against its made jobs by hashing: sorting
-- both sides (a hundred thousand rows each) costs more.
SET enable_mergejoin = off
-- Each month's branch of the statement is planned for that month's dates,
-- so that the planner sees how many schedules and made jobs it meets; a
-- plan kept for any dates guesses a few and probes the jobs once per
-- schedule.
SET plan_cache_mode = force_custom_plan
-- The plan reads the assets and checks of the few schedules left through
-- their schedule's key; priced at a random page from disk, it would read
-- and hash every schedule's instead.
SET random_page_cost = 1.1
SET search_path = public, pg_temp
AS $$
DECLARE
  today date := current_date;
  warning constant integer := 30;
  expiry constant integer := 60;
  -- The four months whose jobs may be created in the period, from the
  -- month of its first day: each month's first day, last day, year and
  -- number, and the creation days that fall in the period, as a range of
  -- the column, whose spread the planner knows (the job is created on day
  -- "JobCreationDay" of the month when it is positive, that many days
  -- before the month starts otherwise).
  mon date[];
  last_day date[];
  yr integer[];
  mn integer[];
  fst integer[];
  lst integer[];
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT (public."sa_SessionIsAgentLogin"() AND public."sa_SessionUserID"() IS NULL) THEN
    PERFORM public."Alert_RequireRight"();
  END IF;
  -- One run at a time.
  PERFORM pg_advisory_xact_lock(hashtextextended('Alert_GenerateList_All', 0));
  -- An alert whose job was deleted is due again: it goes with the open
  -- ones, and is listed afresh below if still due.
  DELETE FROM public."Alert" a
  WHERE a."JobID" IS NULL
     OR EXISTS (SELECT FROM public."Job" j WHERE j."JobID" = a."JobID" AND j."JobDeletedDate" IS NOT NULL);

  SELECT array_agg(x.month ORDER BY k), array_agg((x.month + interval '1 month')::date - 1 ORDER BY k),
         array_agg(extract(year FROM x.month)::integer ORDER BY k),
         array_agg(extract(month FROM x.month)::integer ORDER BY k),
         array_agg(CASE WHEN today - expiry - x.month > 0 THEN today - expiry - x.month + 1
                        ELSE today - expiry - x.month END ORDER BY k),
         array_agg(CASE WHEN today - x.month >= 0 THEN today - x.month + 1 ELSE today - x.month END ORDER BY k)
  INTO mon, last_day, yr, mn, fst, lst
  FROM generate_series(0, 3) k
  CROSS JOIN LATERAL (SELECT (date_trunc('month', today - expiry) + k * interval '1 month')::date AS month) x;

  -- The schedule months due, in one statement: the schedules whose job of
  -- a month is to be created in the period and is not made yet, read from
  -- the schedules and the index of the schedules' live jobs by month, a
  -- branch for each month, so that each is planned for its own dates and
  -- the planner sees how many schedules and made jobs it meets (planned
  -- for any dates it guesses a few and probes the jobs once per schedule).
  -- Plain date sums: the month holding the start counts. Only those whose
  -- plan has work that month are listed, all planned at once. Each
  -- schedule is listed once a month, and only this run, behind its lock,
  -- lists schedule months: those listed already are passed over, and the
  -- new ones written in the order of their key, with no conflict to settle
  -- for each of a few hundred thousand.
  INSERT INTO public."Alert" ("AlertTypeID", "AlertLinkID", "AlertDate")
  WITH due AS MATERIALIZED (
    SELECT s."ScheduleID", mon[1] AS month
    FROM public."Schedule" s
    WHERE NOT s."InActive" AND s."ScheduleStartDate" <= last_day[1] AND s."JobCreationDay" BETWEEN fst[1] AND lst[1]
      AND NOT EXISTS (SELECT FROM public."Job" j
                      WHERE j."ScheduleYear" = yr[1] AND j."ScheduleMonth" = mn[1] AND j."ScheduleID" = s."ScheduleID"
                        AND j."ScheduleID" IS NOT NULL AND j."JobDeletedDate" IS NULL)
    UNION ALL
    SELECT s."ScheduleID", mon[2]
    FROM public."Schedule" s
    WHERE NOT s."InActive" AND s."ScheduleStartDate" <= last_day[2] AND s."JobCreationDay" BETWEEN fst[2] AND lst[2]
      AND NOT EXISTS (SELECT FROM public."Job" j
                      WHERE j."ScheduleYear" = yr[2] AND j."ScheduleMonth" = mn[2] AND j."ScheduleID" = s."ScheduleID"
                        AND j."ScheduleID" IS NOT NULL AND j."JobDeletedDate" IS NULL)
    UNION ALL
    SELECT s."ScheduleID", mon[3]
    FROM public."Schedule" s
    WHERE NOT s."InActive" AND s."ScheduleStartDate" <= last_day[3] AND s."JobCreationDay" BETWEEN fst[3] AND lst[3]
      AND NOT EXISTS (SELECT FROM public."Job" j
                      WHERE j."ScheduleYear" = yr[3] AND j."ScheduleMonth" = mn[3] AND j."ScheduleID" = s."ScheduleID"
                        AND j."ScheduleID" IS NOT NULL AND j."JobDeletedDate" IS NULL)
    UNION ALL
    SELECT s."ScheduleID", mon[4]
    FROM public."Schedule" s
    WHERE NOT s."InActive" AND s."ScheduleStartDate" <= last_day[4] AND s."JobCreationDay" BETWEEN fst[4] AND lst[4]
      AND NOT EXISTS (SELECT FROM public."Job" j
                      WHERE j."ScheduleYear" = yr[4] AND j."ScheduleMonth" = mn[4] AND j."ScheduleID" = s."ScheduleID"
                        AND j."ScheduleID" IS NOT NULL AND j."JobDeletedDate" IS NULL)
  ), planned AS (
    SELECT p."ScheduleID", p."PlanMonth"
    FROM public."Schedule_PlannedChecks_ForSchedules"((SELECT array_agg(DISTINCT d."ScheduleID") FROM due d),
                                                      (SELECT min(d.month) FROM due d),
                                                      (SELECT max(d.month) FROM due d)) p
  ), listed AS MATERIALIZED (
    -- The schedule months listed already (those whose job was made),
    -- gathered once: the table this statement fills is not scanned again
    -- for each month it writes.
    SELECT a."AlertLinkID", a."AlertDate"
    FROM public."Alert" a
    WHERE a."AlertTypeID" = 1 AND a."AlertDate" BETWEEN mon[1] AND mon[4]
  )
  SELECT 1, d."ScheduleID", d.month
  FROM due d
  WHERE EXISTS (SELECT FROM planned p WHERE p."ScheduleID" = d."ScheduleID" AND p."PlanMonth" = d.month)
    AND NOT EXISTS (SELECT FROM listed l WHERE l."AlertLinkID" = d."ScheduleID" AND l."AlertDate" = d.month)
  ORDER BY d."ScheduleID", d.month;

  INSERT INTO public."Alert" ("AlertTypeID", "AlertLinkID", "AlertDate")
  SELECT 2, i."CompanyInsuranceID", i."EndDate"::date
  FROM public."CompanyInsurance" i
  WHERE i."EndDate" >= today - expiry AND i."EndDate" < today + warning + 1 AND i."JobID" IS NULL
  ON CONFLICT DO NOTHING;

  INSERT INTO public."Alert" ("AlertTypeID", "AlertLinkID", "AlertDate")
  SELECT 23, t."CompanyContactTrainingID", t."TrainingDate"::date
  FROM public."CompanyContactTraining" t
  WHERE t."TrainingDate" >= today - expiry AND t."TrainingDate" < today + warning + 1
  ON CONFLICT DO NOTHING;

  INSERT INTO public."Alert" ("AlertTypeID", "AlertLinkID", "AlertDate")
  SELECT 24, a."CompanyContactAuthorisationID", a."DateExpired"::date
  FROM public."CompanyContactAuthorisation" a
  WHERE a."DateExpired" >= today - expiry AND a."DateExpired" < today + warning + 1 AND a."JobID" IS NULL
  ON CONFLICT DO NOTHING;

  -- A contract from its own warning days before its finish on (3); one
  -- without warning days is not named.
  INSERT INTO public."Alert" ("AlertTypeID", "AlertLinkID", "AlertDate")
  SELECT 3, c."ContractID", c."FinishDate"
  FROM public."Contract" c
  WHERE c."FinishDate" >= today - expiry AND c."FinishDate" <= today + c."ExpiryWarning"
    AND NOT c."InActive" AND c."JobID" IS NULL
  ON CONFLICT DO NOTHING;

  INSERT INTO public."Alert" ("AlertTypeID", "AlertLinkID", "AlertDate")
  SELECT 30, a."AssetID", a."WarrantyEndDate"
  FROM public."Asset" a
  WHERE a."WarrantyEndDate" BETWEEN today - expiry AND today + warning AND NOT a."InActive"
  ON CONFLICT DO NOTHING;

  -- The lease events, where leasing is installed.
  IF to_regprocedure('public."Lease_Alert_Generate"(date, integer, integer)') IS NOT NULL THEN
    EXECUTE 'SELECT public."Lease_Alert_Generate"($1, $2, $3)' USING today, warning, expiry;
  END IF;
END
$$;

COMMENT ON FUNCTION "Alert_GenerateList_All"() IS
  'Lists what is due now: schedule months without their job, expiring policies, contracts, training, authorisations, warranties.';

-- How many alerts wait, for the start-up prompt.
CREATE OR REPLACE FUNCTION "Alert_Count"()
RETURNS TABLE ("AlertCount" integer)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT count(*)::integer FROM public."Alert" a WHERE a."JobID" IS NULL
$$;

COMMENT ON FUNCTION "Alert_Count"() IS 'The number of alerts no job was made from yet.';

-- ===========================================================================
-- The lists
-- ===========================================================================

-- The alerts of a kind no job was made from yet: what the lists of alerts
-- start from. (Each list checks the login itself as well: a join need not
-- read this function when its other side is empty.)
CREATE OR REPLACE FUNCTION "Alert_Open"(
  "AlertTypeID" integer)
RETURNS SETOF "Alert"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT a.* FROM public."Alert" a WHERE a."AlertTypeID" = "Alert_Open"."AlertTypeID" AND a."JobID" IS NULL
$$;

COMMENT ON FUNCTION "Alert_Open"(integer) IS 'The alerts of a kind without their job, after login.';

-- Schedule months due without their job, a page at a time: a server can
-- hold hundreds of thousands, and the dialog shows the first at once and
-- reads on as its grid scrolls. Read along the index of the open alerts in
-- their order (month, then schedule), so that a page costs its own rows,
-- each joined to its schedule by key. A job made since the list was
-- generated takes the month off: whatever makes a schedule's job of a
-- month answers its alert. The list has its one order (PageOrder must be
-- empty).
DROP FUNCTION IF EXISTS "Alert_Schedules"();
CREATE OR REPLACE FUNCTION "Alert_Schedules"(
  "PageStart" integer DEFAULT 0,
  "PageSize" integer DEFAULT NULL,
  "PageOrder" text DEFAULT NULL)
RETURNS TABLE ("ScheduleID" bigint, "ScheduleDate" timestamp, "ScheduleDesc" varchar, "ScheduleDateShort" varchar,
               "AssetSystemDesc" varchar, "CompanyName" varchar, "SiteName" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF coalesce("Alert_Schedules"."PageStart", 0) < 0 OR "Alert_Schedules"."PageSize" < 0 THEN
    RAISE EXCEPTION 'A page of alerts starts and counts from 0.' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  IF nullif(btrim("Alert_Schedules"."PageOrder"), '') IS NOT NULL THEN
    RAISE EXCEPTION 'The schedule alerts are listed by month and schedule only.' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  RETURN QUERY
  SELECT s."ScheduleID", a."AlertDate"::timestamp, s."ScheduleDesc"::varchar, to_char(a."AlertDate", 'MM/YYYY')::varchar,
         y."AssetSystemDesc"::varchar, c."CompanyName"::varchar, t."SiteName"::varchar
  FROM public."Alert" a
  JOIN public."Schedule" s ON s."ScheduleID" = a."AlertLinkID"
  LEFT JOIN public."LU_AssetSystem" y ON y."AssetSystemID" = s."AssetSystemID"
  LEFT JOIN public."Company" c ON c."CompanyID" = s."ServiceProviderCompanyID"
  LEFT JOIN public."Site" t ON t."SiteID" = s."SiteID"
  WHERE a."AlertTypeID" = 1 AND a."JobID" IS NULL
  ORDER BY a."AlertDate", a."AlertLinkID"
  OFFSET coalesce("Alert_Schedules"."PageStart", 0)
  LIMIT "Alert_Schedules"."PageSize";
END
$$;

COMMENT ON FUNCTION "Alert_Schedules"(integer, integer, text) IS
  'Schedule months due without their job, by month and schedule, a page at a time.';

-- How many schedule months the list above holds, for the tab's caption.
CREATE OR REPLACE FUNCTION "Alert_Schedules_Count"()
RETURNS TABLE ("AlertCount" integer)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT count(*)::integer
  FROM public."Alert" a
  WHERE a."AlertTypeID" = 1 AND a."JobID" IS NULL
    AND EXISTS (SELECT FROM public."Schedule" s WHERE s."ScheduleID" = a."AlertLinkID")
$$;

COMMENT ON FUNCTION "Alert_Schedules_Count"() IS 'The number of schedule months due without their job.';

CREATE OR REPLACE FUNCTION "Alert_Insurance"()
RETURNS TABLE ("CompanyInsuranceID" bigint, "CompanyName" varchar, "InsuranceType" varchar, "EndDate" timestamp,
               "PolicyNo" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT i."CompanyInsuranceID", c."CompanyName"::varchar, t."InsuranceType"::varchar, i."EndDate", i."PolicyNo"::varchar
  FROM public."Alert_Open"(2) a
  JOIN public."CompanyInsurance" i ON i."CompanyInsuranceID" = a."AlertLinkID"
  JOIN public."Company" c ON c."CompanyID" = i."CompanyID"
  LEFT JOIN public."LU_InsuranceType" t ON t."InsuranceTypeID" = i."InsuranceTypeID"
  WHERE i."JobID" IS NULL
  ORDER BY i."EndDate", c."CompanyName"
$$;

COMMENT ON FUNCTION "Alert_Insurance"() IS 'Insurance policies expiring or expired.';

-- Leases are not built yet: no lease alerts.
CREATE OR REPLACE FUNCTION "Alert_Lease"()
RETURNS TABLE ("AlertTypeID" integer, "AlertLinkID" bigint, "AlertTypeDesc" varchar, "JobDesc" varchar,
               "SiteName" varchar, "TenancyName" varchar, "AlertDate" timestamp)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT NULL::integer, NULL::bigint, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, NULL::timestamp
  WHERE false
$$;

COMMENT ON FUNCTION "Alert_Lease"() IS 'Lease events due; none until leases are built.';

-- Contracts coming to their finish: the client's name on a sales contract,
-- the supplier's on a purchase contract.
CREATE OR REPLACE FUNCTION "Alert_Contract"()
RETURNS TABLE ("ContractID" integer, "ContractDescription" varchar, "CompanyName" varchar, "ContractType" varchar,
               "ContractTypeDesc" varchar, "ContractCategoryDesc" varchar, "Controller" varchar,
               "FinishDate" timestamp)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c."ContractID", c."ContractDescription"::varchar, co."CompanyName"::varchar,
         (CASE WHEN c."SalesContract" THEN 'Sales' ELSE 'Purchase' END)::varchar, t."ContractTypeDesc"::varchar,
         g."ContractCategoryDesc"::varchar, concat_ws(' ', k."FirstName", k."LastName")::varchar,
         c."FinishDate"::timestamp
  FROM public."Alert" a
  JOIN public."Contract" c ON c."ContractID" = a."AlertLinkID"
  LEFT JOIN public."Company" co ON co."CompanyID" = c."ClientCompanyID"
  LEFT JOIN public."LU_ContractType" t ON t."ContractTypeID" = c."ContractTypeID"
  LEFT JOIN public."LU_ContractCategory" g ON g."ContractCategoryID" = c."ContractCategoryID"
  LEFT JOIN public."CompanyContact" k ON k."CompanyContactID" = c."ControllerID"
  WHERE a."AlertTypeID" = 3 AND a."JobID" IS NULL AND c."JobID" IS NULL
  ORDER BY c."FinishDate", c."ContractDescription", c."ContractID";
END
$$;

COMMENT ON FUNCTION "Alert_Contract"() IS 'Contracts coming to their finish without a job made for it.';

CREATE OR REPLACE FUNCTION "Alert_Asset"()
RETURNS TABLE ("AlertTypeID" integer, "AssetID" bigint, "AlertTypeDesc" varchar, "AssetNo" varchar,
               "AssetName" varchar, "AlertDate" timestamp)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT a."AlertTypeID"::integer, s."AssetID", 'Warranty expires'::varchar, s."AssetNo"::varchar,
         s."AssetName"::varchar, a."AlertDate"::timestamp
  FROM public."Alert_Open"(30) a
  JOIN public."Asset" s ON s."AssetID" = a."AlertLinkID"
  ORDER BY a."AlertDate", s."AssetNo", s."AssetID"
$$;

COMMENT ON FUNCTION "Alert_Asset"() IS 'Assets whose warranty ends.';

CREATE OR REPLACE FUNCTION "Alert_Training"()
RETURNS TABLE ("CompanyContactTrainingID" integer, "CompanyName" varchar, "Contact" varchar, "TrainingDesc" varchar,
               "TrainingDate" timestamp, "TrainingRepeat" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT t."CompanyContactTrainingID", c."CompanyName"::varchar, concat_ws(' ', k."FirstName", k."LastName")::varchar,
         r."TrainingDesc"::varchar, t."TrainingDate", NULL::varchar
  FROM public."Alert_Open"(23) a
  JOIN public."CompanyContactTraining" t ON t."CompanyContactTrainingID" = a."AlertLinkID"
  JOIN public."CompanyContact" k ON k."CompanyContactID" = t."CompanyContactID"
  JOIN public."Company" c ON c."CompanyID" = k."CompanyID"
  LEFT JOIN public."Training" r ON r."TrainingID" = t."TrainingID"
  ORDER BY t."TrainingDate", c."CompanyName"
$$;

COMMENT ON FUNCTION "Alert_Training"() IS 'Training of contacts falling due.';

-- Bookings are not built yet: no booking alerts.
CREATE OR REPLACE FUNCTION "Alert_Booking"()
RETURNS TABLE ("AlertTypeID" integer, "AlertLinkID" bigint, "JobDesc" varchar, "AlertDate" timestamp)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT NULL::integer, NULL::bigint, NULL::varchar, NULL::timestamp WHERE false
$$;

COMMENT ON FUNCTION "Alert_Booking"() IS 'Bookings needing a job; none until bookings are built.';

CREATE OR REPLACE FUNCTION "Alert_Authorisation"()
RETURNS TABLE ("CompanyContactAuthorisationID" integer, "CompanyName" varchar, "FirstName" varchar,
               "LastName" varchar, "DateExpired" timestamp, "RefNo" varchar, "AuthorisationTypeDesc" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT u."CompanyContactAuthorisationID", c."CompanyName"::varchar, k."FirstName"::varchar, k."LastName"::varchar,
         u."DateExpired", u."RefNo"::varchar, y."AuthorisationTypeDesc"::varchar
  FROM public."Alert_Open"(24) a
  JOIN public."CompanyContactAuthorisation" u ON u."CompanyContactAuthorisationID" = a."AlertLinkID"
  JOIN public."CompanyContact" k ON k."CompanyContactID" = u."CompanyContactID"
  JOIN public."Company" c ON c."CompanyID" = k."CompanyID"
  LEFT JOIN public."LU_AuthorisationType" y ON y."AuthorisationTypeID" = u."AuthorisationTypeID"
  WHERE u."JobID" IS NULL
  ORDER BY u."DateExpired", c."CompanyName"
$$;

COMMENT ON FUNCTION "Alert_Authorisation"() IS 'Authorisations of contacts expiring or expired.';

-- Safety data sheets are not built yet: none are due. (Their keys are
-- bigint; the integer one of earlier versions goes.)
DROP FUNCTION IF EXISTS "Alert_SafetyDataSheet"();
CREATE OR REPLACE FUNCTION "Alert_SafetyDataSheet"()
RETURNS TABLE ("SafetyDataSheetAssessmentID" bigint, "Description" varchar, "CategoryDesc" varchar,
               "RiskDesc" varchar, "AlertDate" timestamp)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT NULL::bigint, NULL::varchar, NULL::varchar, NULL::varchar, NULL::timestamp WHERE false
$$;

COMMENT ON FUNCTION "Alert_SafetyDataSheet"() IS 'Safety data sheet assessments due; none until they are built.';

-- ===========================================================================
-- Jobs from alerts
-- ===========================================================================

-- A new job for an alert, in the status new jobs take, entered now by the
-- session's user, and the alert marked with it. Runs with its caller's
-- rights: the alert functions below call it as the owner after checking
-- theirs; called directly it can do no more than the user may.
CREATE OR REPLACE FUNCTION "Alert_NewJob"(
  "AlertTypeID" integer,
  "AlertLinkID" bigint,
  "JobDesc" text,
  "SiteID" integer,
  "ClientCompanyID" integer,
  "IssuedToCompanyID" integer)
RETURNS bigint
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  job_id bigint := (SELECT n."IDValue" FROM public."sa_GetNextID"('Job') n);
BEGIN
  PERFORM public."sa_RequireLogin"();
  INSERT INTO public."Job" ("JobID", "JobStatusID", "ReceivedDate", "EnteredBy", "JobDesc", "SiteID",
                            "ClientCompanyID", "IssuedToCompanyID")
  VALUES (job_id, public."Job_RepairStatusID"(), localtimestamp, public."sa_SessionUserID"(),
          left("Alert_NewJob"."JobDesc", 8000), "Alert_NewJob"."SiteID",
          coalesce("Alert_NewJob"."ClientCompanyID",
                   (SELECT s."CompanyID" FROM public."Site" s WHERE s."SiteID" = "Alert_NewJob"."SiteID")),
          "Alert_NewJob"."IssuedToCompanyID");
  UPDATE public."Alert" a SET "JobID" = job_id
  WHERE a."AlertTypeID" = "Alert_NewJob"."AlertTypeID" AND a."AlertLinkID" = "Alert_NewJob"."AlertLinkID"
    AND a."JobID" IS NULL;
  RETURN job_id;
END
$$;

COMMENT ON FUNCTION "Alert_NewJob"(integer, bigint, text, integer, integer, integer) IS
  'A new job for an alert, entered by the session''s user; the alert names it.';

-- Holds the alert of an item that keeps no job of its own (a training, an
-- asset's warranty) for the caller's job: made when missing, locked so
-- that a second user making the same job waits, and refused (23505) when
-- a job not deleted already answers it. Runs inside the owner's functions
-- below, after their checks.
CREATE OR REPLACE FUNCTION "Alert_ClaimOnce"(
  "AlertTypeID" integer,
  "AlertLinkID" bigint,
  "AlertDate" date,
  "What" text)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  made bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  INSERT INTO public."Alert" ("AlertTypeID", "AlertLinkID", "AlertDate")
  VALUES ("Alert_ClaimOnce"."AlertTypeID", "Alert_ClaimOnce"."AlertLinkID", coalesce("Alert_ClaimOnce"."AlertDate",
                                                                                 current_date))
  ON CONFLICT DO NOTHING;
  SELECT a."JobID" INTO made
  FROM public."Alert" a
  WHERE a."AlertTypeID" = "Alert_ClaimOnce"."AlertTypeID" AND a."AlertLinkID" = "Alert_ClaimOnce"."AlertLinkID"
    AND a."AlertDate" = coalesce("Alert_ClaimOnce"."AlertDate", current_date)
  FOR UPDATE OF a;
  IF made IS NOT NULL AND EXISTS (SELECT FROM public."Job" j WHERE j."JobID" = made AND j."JobDeletedDate" IS NULL) THEN
    RAISE EXCEPTION 'Job % was already created for this %.', made, "Alert_ClaimOnce"."What" USING ERRCODE = '23505';
  END IF;
  -- A deleted job answers it no more.
  UPDATE public."Alert" a SET "JobID" = NULL
  WHERE a."AlertTypeID" = "Alert_ClaimOnce"."AlertTypeID" AND a."AlertLinkID" = "Alert_ClaimOnce"."AlertLinkID"
    AND a."AlertDate" = coalesce("Alert_ClaimOnce"."AlertDate", current_date) AND a."JobID" IS NOT NULL;
END
$$;

COMMENT ON FUNCTION "Alert_ClaimOnce"(integer, bigint, date, text) IS
  'Locks the alert of an item for a new job; refuses when a live job already answers it.';

REVOKE ALL ON FUNCTION "Alert_ClaimOnce"(integer, bigint, date, text) FROM PUBLIC;

CREATE OR REPLACE FUNCTION "Alert_CreateJob_Insurance"(
  "CompanyInsuranceID" bigint,
  "JobID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  p record;
BEGIN
  PERFORM public."Alert_RequireRight"();
  SELECT i.*, c."CompanyName", t."InsuranceType" INTO p
  FROM public."CompanyInsurance" i
  JOIN public."Company" c ON c."CompanyID" = i."CompanyID"
  LEFT JOIN public."LU_InsuranceType" t ON t."InsuranceTypeID" = i."InsuranceTypeID"
  WHERE i."CompanyInsuranceID" = "Alert_CreateJob_Insurance"."CompanyInsuranceID"
  FOR UPDATE OF i;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Insurance policy % does not exist.', "Alert_CreateJob_Insurance"."CompanyInsuranceID"
      USING ERRCODE = 'P0002';
  END IF;
  IF p."JobID" IS NOT NULL THEN
    RAISE EXCEPTION 'Job % was already created for this insurance policy.', p."JobID" USING ERRCODE = '23505';
  END IF;
  "Alert_CreateJob_Insurance"."JobID" := public."Alert_NewJob"(
    2, p."CompanyInsuranceID",
    concat('Renew the ', coalesce(p."InsuranceType", 'insurance'), ' policy ', p."PolicyNo", ' of ', p."CompanyName",
           ', expiring on ', to_char(p."EndDate", 'DD/MM/YYYY'), '.'),
    NULL, NULL, p."CompanyID");
  UPDATE public."CompanyInsurance" i SET "JobID" = "Alert_CreateJob_Insurance"."JobID"
  WHERE i."CompanyInsuranceID" = p."CompanyInsuranceID";
END
$$;

COMMENT ON FUNCTION "Alert_CreateJob_Insurance"(bigint, bigint) IS 'A job to renew an expiring insurance policy.';

CREATE OR REPLACE FUNCTION "Alert_CreateJob_Asset"(
  "AssetID" bigint,
  "AlertTypeID" integer,
  "JobID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  a record;
BEGIN
  PERFORM public."Alert_RequireRight"();
  IF "Alert_CreateJob_Asset"."AlertTypeID" IS DISTINCT FROM 30 THEN
    RAISE EXCEPTION 'Asset alerts of type % make no job.', "Alert_CreateJob_Asset"."AlertTypeID"
      USING ERRCODE = '22023';
  END IF;
  SELECT s."AssetID", s."AssetNo", s."AssetName", s."SiteID", s."WarrantyEndDate", s."ServiceProviderCompanyID" INTO a
  FROM public."Asset" s WHERE s."AssetID" = "Alert_CreateJob_Asset"."AssetID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Asset % does not exist.', "Alert_CreateJob_Asset"."AssetID" USING ERRCODE = 'P0002';
  END IF;
  PERFORM public."Alert_ClaimOnce"(30, a."AssetID", a."WarrantyEndDate", 'warranty');
  "Alert_CreateJob_Asset"."JobID" := public."Alert_NewJob"(
    30, a."AssetID",
    concat('The warranty of asset ', a."AssetNo", ' ', a."AssetName", ' ends on ',
           to_char(a."WarrantyEndDate", 'DD/MM/YYYY'), '.'),
    a."SiteID", NULL, a."ServiceProviderCompanyID");
  INSERT INTO public."JobAsset" ("JobAssetID", "JobID", "AssetID")
  VALUES ((SELECT n."IDValue" FROM public."sa_GetNextID"('JobAsset') n), "Alert_CreateJob_Asset"."JobID", a."AssetID");
END
$$;

COMMENT ON FUNCTION "Alert_CreateJob_Asset"(bigint, integer, bigint) IS 'A job for an asset whose warranty ends.';

CREATE OR REPLACE FUNCTION "Alert_CreateJob_Training"(
  "CompanyContactTrainingID" integer,
  "JobID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  t record;
BEGIN
  PERFORM public."Alert_RequireRight"();
  SELECT x."CompanyContactTrainingID", x."TrainingDate", k."CompanyID", k."FirstName", k."LastName",
         r."TrainingDesc" INTO t
  FROM public."CompanyContactTraining" x
  JOIN public."CompanyContact" k ON k."CompanyContactID" = x."CompanyContactID"
  LEFT JOIN public."Training" r ON r."TrainingID" = x."TrainingID"
  WHERE x."CompanyContactTrainingID" = "Alert_CreateJob_Training"."CompanyContactTrainingID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Training % does not exist.', "Alert_CreateJob_Training"."CompanyContactTrainingID"
      USING ERRCODE = 'P0002';
  END IF;
  PERFORM public."Alert_ClaimOnce"(23, t."CompanyContactTrainingID", t."TrainingDate"::date, 'training');
  "Alert_CreateJob_Training"."JobID" := public."Alert_NewJob"(
    23, t."CompanyContactTrainingID",
    concat(t."TrainingDesc", ' training of ', concat_ws(' ', t."FirstName", t."LastName"), ' on ',
           to_char(t."TrainingDate", 'DD/MM/YYYY'), '.'),
    NULL, NULL, t."CompanyID");
END
$$;

COMMENT ON FUNCTION "Alert_CreateJob_Training"(integer, bigint) IS 'A job for a contact''s training falling due.';

CREATE OR REPLACE FUNCTION "Alert_CreateJob_Authorisation"(
  "CompanyContactAuthorisationID" integer,
  "JobID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  u record;
BEGIN
  PERFORM public."Alert_RequireRight"();
  SELECT x."CompanyContactAuthorisationID", x."DateExpired", x."RefNo", x."JobID" AS made, k."CompanyID",
         k."FirstName", k."LastName", y."AuthorisationTypeDesc" INTO u
  FROM public."CompanyContactAuthorisation" x
  JOIN public."CompanyContact" k ON k."CompanyContactID" = x."CompanyContactID"
  LEFT JOIN public."LU_AuthorisationType" y ON y."AuthorisationTypeID" = x."AuthorisationTypeID"
  WHERE x."CompanyContactAuthorisationID" = "Alert_CreateJob_Authorisation"."CompanyContactAuthorisationID"
  FOR UPDATE OF x;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Authorisation % does not exist.', "Alert_CreateJob_Authorisation"."CompanyContactAuthorisationID"
      USING ERRCODE = 'P0002';
  END IF;
  IF u.made IS NOT NULL THEN
    RAISE EXCEPTION 'Job % was already created for this authorisation.', u.made USING ERRCODE = '23505';
  END IF;
  "Alert_CreateJob_Authorisation"."JobID" := public."Alert_NewJob"(
    24, u."CompanyContactAuthorisationID",
    concat('Renew the ', coalesce(u."AuthorisationTypeDesc", 'authorisation'), ' ', u."RefNo", ' of ',
           concat_ws(' ', u."FirstName", u."LastName"), ', expiring on ', to_char(u."DateExpired", 'DD/MM/YYYY'), '.'),
    NULL, NULL, u."CompanyID");
  UPDATE public."CompanyContactAuthorisation" x SET "JobID" = "Alert_CreateJob_Authorisation"."JobID"
  WHERE x."CompanyContactAuthorisationID" = u."CompanyContactAuthorisationID";
END
$$;

COMMENT ON FUNCTION "Alert_CreateJob_Authorisation"(integer, bigint) IS
  'A job to renew a contact''s expiring authorisation.';

-- A job to renew or end a contract coming to its finish: for the client of
-- a sales contract, issued to the supplier of a purchase contract, raised
-- under the contract. The contract keeps the job, so it is not offered
-- again until its finish date changes.
CREATE OR REPLACE FUNCTION "Alert_CreateJob_Contract"(
  "ContractID" integer,
  "JobID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  c record;
BEGIN
  PERFORM public."Alert_RequireRight"();
  SELECT x."ContractID", x."ContractDescription", x."SalesContract", x."FinishDate", x."SiteID", x."ClientCompanyID",
         x."JobID" AS made, co."CompanyName" INTO c
  FROM public."Contract" x
  LEFT JOIN public."Company" co ON co."CompanyID" = x."ClientCompanyID"
  WHERE x."ContractID" = "Alert_CreateJob_Contract"."ContractID"
  FOR UPDATE OF x;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Contract % does not exist.', "Alert_CreateJob_Contract"."ContractID" USING ERRCODE = 'P0002';
  END IF;
  IF c.made IS NOT NULL THEN
    RAISE EXCEPTION 'Job % was already created for this contract.', c.made USING ERRCODE = '23505';
  END IF;
  "Alert_CreateJob_Contract"."JobID" := public."Alert_NewJob"(
    3, c."ContractID",
    concat('The contract ', c."ContractDescription", ' with ', c."CompanyName", ' finishes on ',
           to_char(c."FinishDate", 'DD/MM/YYYY'), '.'),
    c."SiteID", CASE WHEN c."SalesContract" THEN c."ClientCompanyID" END,
    CASE WHEN NOT c."SalesContract" THEN c."ClientCompanyID" END);
  UPDATE public."Job" j
  SET "ContractID" = CASE WHEN c."SalesContract" THEN c."ContractID" END,
      "PurchaseContractID" = CASE WHEN NOT c."SalesContract" THEN c."ContractID" END
  WHERE j."JobID" = "Alert_CreateJob_Contract"."JobID";
  UPDATE public."Contract" x SET "JobID" = "Alert_CreateJob_Contract"."JobID"
  WHERE x."ContractID" = c."ContractID";
END
$$;

COMMENT ON FUNCTION "Alert_CreateJob_Contract"(integer, bigint) IS 'A job for a contract coming to its finish.';

-- The job calls of subsystems not built yet: each refuses, naming what is
-- missing, until its subsystem replaces it.
CREATE OR REPLACE FUNCTION "Alert_NotBuilt"(
  "Kind" text,
  "Records" text)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Alert_RequireRight"();
  RAISE EXCEPTION 'Jobs can not be created for % alerts: this system does not keep % yet.',
    "Alert_NotBuilt"."Kind", "Alert_NotBuilt"."Records" USING ERRCODE = '0A000';
END
$$;

COMMENT ON FUNCTION "Alert_NotBuilt"(text, text) IS 'Refuses a job call of a kind of alert this system does not have yet.';

DROP FUNCTION IF EXISTS "Alert_CreateJob_LeaseReview"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_LeaseReview"("LeaseReviewID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('lease', 'leases') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_OptionExpire"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_OptionExpire"("LeaseOptionID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('lease', 'leases') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_ExerciseOption"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_ExerciseOption"("LeaseOptionID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('lease', 'leases') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_ReminderToExerciseOption"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_ReminderToExerciseOption"("LeaseOptionID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('lease', 'leases') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_RolloverSecurity"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_RolloverSecurity"("LeaseSecurityID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('lease', 'leases') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_RequestCertificate"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_RequestCertificate"("LeaseID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('lease', 'leases') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_AttachCertificate"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_AttachCertificate"("LeaseID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('lease', 'leases') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_NegotiateLease"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_NegotiateLease"("LeaseOptionID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('lease', 'leases') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_LeaseTask"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_LeaseTask"("LeaseTaskID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('lease', 'leases') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_LeaseFee"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_LeaseFee"("LeaseID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('lease', 'leases') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_ReviewFee"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_ReviewFee"("LeaseReviewID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('lease', 'leases') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_RenewalFee"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_RenewalFee"("LeaseOptionID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('lease', 'leases') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_Booking"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_Booking"("BookingResourceID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('booking', 'bookings') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_BookingSetup"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_BookingSetup"("BookingResourceID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('booking', 'bookings') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_BookingService"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_BookingService"("BookingResourceID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('booking', 'bookings') $$;
DROP FUNCTION IF EXISTS "Alert_CreateJob_SafetyDataSheet"(integer);
CREATE OR REPLACE FUNCTION "Alert_CreateJob_SafetyDataSheet"("SafetyDataSheetAssessmentID" bigint) RETURNS void
LANGUAGE sql STABLE SET search_path = public, pg_temp
AS $$ SELECT public."Alert_NotBuilt"('safety data sheet', 'safety data sheets') $$;
