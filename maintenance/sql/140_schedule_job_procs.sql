-- ---------------------------------------------------------------------------
-- Jobs from a schedule: one job a month, with the schedule's header and the
-- assets whose checks fall due that month (see "Schedule_PlannedChecks").
-- The job of a month names the schedule, month and year; making it again
-- brings it back in line with the schedule and keeps its work.
-- ---------------------------------------------------------------------------

-- When a schedule starts: its first month is the first that takes a job.
CREATE OR REPLACE FUNCTION "Schedule_StartDate_ByScheduleID"(
  "ScheduleID" bigint)
RETURNS TABLE ("ScheduleID" bigint, "ScheduleStartDate" date)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT s."ScheduleID", s."ScheduleStartDate"
  FROM public."Schedule" s WHERE s."ScheduleID" = "Schedule_StartDate_ByScheduleID"."ScheduleID"
$$;

COMMENT ON FUNCTION "Schedule_StartDate_ByScheduleID"(bigint) IS 'The start date of a schedule.';

-- The months of a year in which the schedule plans work (the year again as
-- "PlanYear": a result column may not share the parameter's name).
CREATE OR REPLACE FUNCTION "Schedule_PlanMonths_ByScheduleID"(
  "ScheduleID" bigint,
  "Year" integer)
RETURNS TABLE ("Month" integer, "PlanYear" integer)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "Schedule_PlanMonths_ByScheduleID"."Year" NOT BETWEEN 1 AND 5000 THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT DISTINCT extract(month FROM p."PlanMonth")::integer, "Schedule_PlanMonths_ByScheduleID"."Year"
  FROM public."Schedule_PlannedChecks"("Schedule_PlanMonths_ByScheduleID"."ScheduleID",
                                       make_date("Schedule_PlanMonths_ByScheduleID"."Year", 1, 1),
                                       make_date("Schedule_PlanMonths_ByScheduleID"."Year", 12, 1)) p
  ORDER BY 1;
END
$$;

COMMENT ON FUNCTION "Schedule_PlanMonths_ByScheduleID"(bigint, integer) IS
  'The months of a year in which a schedule''s checks fall due.';

-- The jobs of a schedule in a year, one row per job, by month.
CREATE OR REPLACE FUNCTION "Schedule_Job_ByYear"(
  "Year" integer,
  "ScheduleID" bigint)
RETURNS TABLE ("JobID" bigint, "ScheduleMonth" integer, "ScheduleYear" integer, "JobStatusID" integer)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID", j."ScheduleMonth", j."ScheduleYear", j."JobStatusID"
  FROM public."Job" j
  WHERE j."ScheduleID" = "Schedule_Job_ByYear"."ScheduleID" AND j."ScheduleYear" = "Schedule_Job_ByYear"."Year"
    AND j."JobDeletedDate" IS NULL
  ORDER BY j."ScheduleMonth", j."JobID"
$$;

COMMENT ON FUNCTION "Schedule_Job_ByYear"(integer, bigint) IS 'The jobs of a schedule in a year, by month.';

-- The job of a schedule's month; null when there is none.
CREATE OR REPLACE FUNCTION "Schedule_MonthJobID"(
  "ScheduleID" bigint,
  "Month" integer,
  "Year" integer)
RETURNS bigint
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT min(j."JobID")
  FROM public."Job" j
  WHERE j."ScheduleID" = "Schedule_MonthJobID"."ScheduleID" AND j."ScheduleYear" = "Schedule_MonthJobID"."Year"
    AND j."ScheduleMonth" = "Schedule_MonthJobID"."Month" AND j."JobDeletedDate" IS NULL
$$;

COMMENT ON FUNCTION "Schedule_MonthJobID"(bigint, integer, integer) IS 'The job of a schedule''s month, if any.';

-- Who edits the job of a schedule's month: null when nobody (or there is
-- no job), else the user's name, read from the job's edit lock as the job
-- form's Edit reads it.
CREATE OR REPLACE FUNCTION "Schedule_CheckJobInUse"(
  "ScheduleID" bigint,
  "Month" integer,
  "Year" integer,
  "LockedBy" INOUT varchar(30) DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  job_id bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  job_id := public."Schedule_MonthJobID"("Schedule_CheckJobInUse"."ScheduleID", "Schedule_CheckJobInUse"."Month",
                                        "Schedule_CheckJobInUse"."Year");
  "Schedule_CheckJobInUse"."LockedBy" := NULL;
  IF job_id IS NOT NULL THEN
    "Schedule_CheckJobInUse"."LockedBy" :=
      left(nullif(public."sa_RecordLock_Holder"('Job', job_id), ''), 30);
    -- A lock held by a session without a user still keeps the job busy.
    IF "Schedule_CheckJobInUse"."LockedBy" IS NULL AND public."sa_RecordLock_Holder"('Job', job_id) = '' THEN
      "Schedule_CheckJobInUse"."LockedBy" := 'another user';
    END IF;
  END IF;
END
$$;

COMMENT ON FUNCTION "Schedule_CheckJobInUse"(bigint, integer, integer, varchar) IS
  'The name of the user editing the job of a schedule''s month; null when it is free.';

-- A schedule's text with its <<Field>> marks filled, ignoring case; marks
-- it does not know stay as written.
CREATE OR REPLACE FUNCTION "Schedule_FillText"(
  "Text" text,
  "Fields" jsonb)
RETURNS text
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  filled text := "Schedule_FillText"."Text";
  field record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF filled IS NULL OR strpos(filled, '<<') = 0 THEN
    RETURN filled;
  END IF;
  FOR field IN SELECT f.key, f.value FROM jsonb_each_text("Schedule_FillText"."Fields") f LOOP
    -- The names are this file's own words; the values are data, so the
    -- replacement's own escapes are doubled.
    filled := regexp_replace(filled, '<<' || field.key || '>>',
                             replace(coalesce(field.value, ''), '\', '\\'), 'gi');
  END LOOP;
  RETURN filled;
END
$$;

COMMENT ON FUNCTION "Schedule_FillText"(text, jsonb) IS
  'A job or invoice text of a schedule with its <<Field>> marks filled from the fields given.';

-- Creates the job of a schedule's month, or brings the month's job back in
-- line with the schedule: its header from the schedule, its assets those
-- whose checks fall due that month. A replaced job keeps its key, status
-- and the work recorded on it; an asset already worked on stays. All or
-- nothing; a job another user is editing is refused and nothing changes.
-- For the session's user holding Create Jobs on the schedule form or the
-- main window's alerts; the user entering the job is the session's.
CREATE OR REPLACE FUNCTION "Schedule_CreateJob"(
  "ScheduleID" bigint,
  "Month" integer,
  "Year" integer,
  "JobID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  s record;
  month_start date;
  locked_by varchar;
  fields jsonb;
  job_text text;
  invoice_text text;
  -- The assets due in the month, in the schedule's order: planned once.
  due bigint[];
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT (public."sa_SessionIsOwnerLogin"()
          OR public."sa_SessionHasRight"('TScheduleDetailsFrm', 'CreateJobsAction')
          OR public."sa_SessionHasMainFrmRight"('OpenOutstandingSchedulesAction')) THEN
    RAISE EXCEPTION 'You do not have the right to create the jobs of schedules.' USING ERRCODE = '42501';
  END IF;
  IF "Schedule_CreateJob"."Month" IS NULL OR "Schedule_CreateJob"."Month" NOT BETWEEN 1 AND 12
     OR "Schedule_CreateJob"."Year" IS NULL OR "Schedule_CreateJob"."Year" NOT BETWEEN 1900 AND 5000 THEN
    RAISE EXCEPTION 'Month %/% is not a month a job can be created for.', "Schedule_CreateJob"."Month",
      "Schedule_CreateJob"."Year" USING ERRCODE = '22023';
  END IF;
  month_start := make_date("Schedule_CreateJob"."Year", "Schedule_CreateJob"."Month", 1);

  -- One maker of a schedule's month at a time; a batch of many schedules
  -- (below) waits for the single makers and they for it.
  PERFORM pg_advisory_xact_lock_shared(hashtextextended('Schedule_CreateJobs', 0));
  PERFORM pg_advisory_xact_lock(hashtextextended('Schedule_CreateJob ' || "Schedule_CreateJob"."ScheduleID", 0));
  SELECT sc.*, st."SiteName", cl."CompanyName" AS "ClientName", sp."CompanyName" AS "ProviderName"
  INTO s
  FROM public."Schedule" sc
  LEFT JOIN public."Site" st ON st."SiteID" = sc."SiteID"
  LEFT JOIN public."Company" cl ON cl."CompanyID" = sc."ClientID"
  LEFT JOIN public."Company" sp ON sp."CompanyID" = sc."ServiceProviderCompanyID"
  WHERE sc."ScheduleID" = "Schedule_CreateJob"."ScheduleID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Schedule % does not exist.', "Schedule_CreateJob"."ScheduleID" USING ERRCODE = 'P0002';
  END IF;
  SELECT array_agg(d."AssetID" ORDER BY d."OrderIndex", d."AssetID") INTO due
  FROM (SELECT DISTINCT ON (p."AssetID") p."AssetID", sa."OrderIndex"
        FROM public."Schedule_PlannedChecks"(s."ScheduleID", month_start, month_start) p
        JOIN public."ScheduleAsset" sa ON sa."ScheduleAssetID" = p."ScheduleAssetID"
        ORDER BY p."AssetID") d;
  IF due IS NULL THEN
    RAISE EXCEPTION 'The schedule plans no work for %/%.', "Schedule_CreateJob"."Month", "Schedule_CreateJob"."Year"
      USING ERRCODE = '22023';
  END IF;

  "Schedule_CreateJob"."JobID" := public."Schedule_MonthJobID"(s."ScheduleID", "Schedule_CreateJob"."Month",
                                                               "Schedule_CreateJob"."Year");
  IF "Schedule_CreateJob"."JobID" IS NOT NULL THEN
    locked_by := public."sa_RecordLock_Holder"('Job', "Schedule_CreateJob"."JobID");
    IF locked_by IS NOT NULL THEN
      RAISE EXCEPTION 'Can not edit job for %/%, job is edited by %.', "Schedule_CreateJob"."Month",
        "Schedule_CreateJob"."Year", coalesce(nullif(locked_by, ''), 'another user') USING ERRCODE = '55P03';
    END IF;
    -- An edit that starts meanwhile holds the row: this waits for the
    -- connection's lock time-out and fails rather than write under it.
    PERFORM 1 FROM public."Job" j WHERE j."JobID" = "Schedule_CreateJob"."JobID" FOR UPDATE;
  END IF;

  fields := jsonb_build_object(
    'ScheduleDesc', s."ScheduleDesc", 'ScheduleMonth', to_char(month_start, 'FMMonth YYYY'),
    'Month', to_char(month_start, 'FMMonth'), 'MonthNo', "Schedule_CreateJob"."Month",
    'Year', "Schedule_CreateJob"."Year", 'ScheduleYear', "Schedule_CreateJob"."Year",
    'SiteName', s."SiteName", 'ClientName', s."ClientName", 'ServiceProvider', s."ProviderName");
  job_text := left(public."Schedule_FillText"(coalesce(s."JobDesc", s."ScheduleDesc"), fields), 8000);
  invoice_text := left(public."Schedule_FillText"(s."InvoiceDesc", fields), 8000);

  IF "Schedule_CreateJob"."JobID" IS NULL THEN
    "Schedule_CreateJob"."JobID" := (SELECT n."IDValue" FROM public."sa_GetNextID"('Job') n);
    INSERT INTO public."Job" ("JobID", "JobStatusID", "ReceivedDate", "EnteredBy", "ScheduleID", "ScheduleYear",
                              "ScheduleMonth")
    VALUES ("Schedule_CreateJob"."JobID", public."Job_RepairStatusID"(), localtimestamp, public."sa_SessionUserID"(),
            s."ScheduleID", "Schedule_CreateJob"."Year", "Schedule_CreateJob"."Month");
  END IF;
  UPDATE public."Job" j
  SET "ClientCompanyID" = s."ClientID", "SiteID" = s."SiteID", "BuildingSiteID" = s."SiteBuildingID",
      "SiteBuildingLevelRoomID" = s."SiteBuildingLevelRoomID", "CompanyDepartmentID" = s."CompanyDepartmentID",
      "CompanyTenantID" = s."CompanyTenantID", "ControlledBy" = s."ControlledByID",
      "IssuedToCompanyID" = s."ServiceProviderCompanyID", "IssuedToContactID" = s."ServiceProviderContactID",
      "FunctionID" = s."FunctionID", "ServiceTypeID" = s."ServiceTypeID", "AccountID" = s."AccountID",
      "MatrixTypeID" = s."MatrixTypeID", "JobDesc" = job_text, "InvoiceDescription" = invoice_text,
      "SingleInvoice" = s."SingleInvoice", "PaymentInAdvance" = s."PaymentInAdvance"
  WHERE j."JobID" = "Schedule_CreateJob"."JobID";

  -- The assets due this month, in the schedule's order; those due no more
  -- leave the job unless work was recorded on them.
  DELETE FROM public."JobAsset" ja
  WHERE ja."JobID" = "Schedule_CreateJob"."JobID" AND NOT ja."Maintained"
    AND NOT EXISTS (SELECT 1 FROM public."JobAssetDefect" d WHERE d."JobAssetID" = ja."JobAssetID")
    AND NOT ja."AssetID" = ANY (due);
  INSERT INTO public."JobAsset" ("JobAssetID", "JobID", "AssetID")
  -- A key per row: the generator is called in the select list, not once
  -- for the statement as a sub-query would be.
  SELECT public."sa_GetNextID"('JobAsset'), "Schedule_CreateJob"."JobID", d.asset
  FROM unnest(due) WITH ORDINALITY AS d(asset, n)
  WHERE NOT EXISTS (SELECT 1 FROM public."JobAsset" ja
                    WHERE ja."JobID" = "Schedule_CreateJob"."JobID" AND ja."AssetID" = d.asset)
  ORDER BY d.n;

  -- The month's alert is answered.
  UPDATE public."Alert" a SET "JobID" = "Schedule_CreateJob"."JobID"
  WHERE a."AlertTypeID" = 1 AND a."AlertLinkID" = s."ScheduleID" AND a."JobID" IS NULL
    AND a."AlertDate" >= month_start AND a."AlertDate" < (month_start + interval '1 month')::date;
END
$$;

COMMENT ON FUNCTION "Schedule_CreateJob"(bigint, integer, integer, bigint) IS
  'Creates, or brings in line with the schedule, the job of a schedule''s month with the assets due then.';

-- Makes the jobs of many schedules for the months of a period, a batch of
-- schedules at a time, all of them in a few statements rather than a call
-- per month: for the active schedules whose keys follow AfterScheduleID,
-- BatchSize of them, each month the schedule plans work in and has no job
-- for gets its job with the schedule's header and the assets due then, and
-- the month's alert is answered. Months with a job already are left as
-- they are, so a run cut short is resumed by calling again: each batch is
-- its caller's own transaction, and LastScheduleID (null once no schedule
-- is left) is where the next batch starts; a few hundred schedules make a
-- batch of a second or two, in which the schedule form's Create Jobs waits.
-- JobsMade counts this batch's jobs. Given ScheduleIDs and ScheduleMonths,
-- two lists of the same length pairing a schedule with a month (the months
-- a user ticked), only those months of those schedules are made, whether
-- or not the schedule is active, and the batches run through their
-- schedules. For the users who may create the jobs of schedules.
DROP FUNCTION IF EXISTS "Schedule_CreateJobs"(date, date, bigint, integer, bigint, integer);
CREATE OR REPLACE FUNCTION "Schedule_CreateJobs"(
  "FromDate" date,
  "ToDate" date,
  "AfterScheduleID" bigint DEFAULT 0,
  "BatchSize" integer DEFAULT 250,
  "LastScheduleID" INOUT bigint DEFAULT NULL,
  "JobsMade" INOUT integer DEFAULT NULL,
  "ScheduleIDs" bigint[] DEFAULT NULL,
  "ScheduleMonths" date[] DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  first_month constant date := date_trunc('month', "Schedule_CreateJobs"."FromDate")::date;
  last_month constant date := date_trunc('month', "Schedule_CreateJobs"."ToDate")::date;
  ticked constant boolean := "Schedule_CreateJobs"."ScheduleIDs" IS NOT NULL
                             OR "Schedule_CreateJobs"."ScheduleMonths" IS NOT NULL;
  batch bigint[];
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT (public."sa_SessionIsOwnerLogin"()
          OR public."sa_SessionHasRight"('TScheduleDetailsFrm', 'CreateJobsAction')
          OR public."sa_SessionHasMainFrmRight"('OpenOutstandingSchedulesAction')) THEN
    RAISE EXCEPTION 'You do not have the right to create the jobs of schedules.' USING ERRCODE = '42501';
  END IF;
  IF first_month IS NULL OR last_month IS NULL OR first_month > last_month
     OR first_month < DATE '1900-01-01' OR last_month > DATE '5000-12-01'
     OR last_month >= (first_month + interval '2 years')::date THEN
    RAISE EXCEPTION 'Jobs are made for a period of up to two years, from its first month to its last.'
      USING ERRCODE = '22023';
  END IF;
  IF "Schedule_CreateJobs"."BatchSize" IS NULL OR "Schedule_CreateJobs"."BatchSize" NOT BETWEEN 1 AND 10000 THEN
    RAISE EXCEPTION 'A batch holds from 1 to 10,000 schedules.' USING ERRCODE = '22023';
  END IF;
  IF ticked AND ("Schedule_CreateJobs"."ScheduleIDs" IS NULL OR "Schedule_CreateJobs"."ScheduleMonths" IS NULL
                 OR cardinality("Schedule_CreateJobs"."ScheduleIDs")
                    <> cardinality("Schedule_CreateJobs"."ScheduleMonths")
                 OR cardinality("Schedule_CreateJobs"."ScheduleIDs") > 1000000
                 OR array_position("Schedule_CreateJobs"."ScheduleIDs", NULL) IS NOT NULL
                 OR array_position("Schedule_CreateJobs"."ScheduleMonths", NULL) IS NOT NULL) THEN
    RAISE EXCEPTION 'Each schedule named needs its month, up to a million of them.' USING ERRCODE = '22023';
  END IF;

  IF ticked THEN
    batch := ARRAY(SELECT DISTINCT t.id FROM unnest("Schedule_CreateJobs"."ScheduleIDs") t(id)
                   WHERE t.id > coalesce("Schedule_CreateJobs"."AfterScheduleID", 0)
                   ORDER BY t.id
                   LIMIT "Schedule_CreateJobs"."BatchSize");
  ELSE
    batch := ARRAY(SELECT sc."ScheduleID" FROM public."Schedule" sc
                   WHERE sc."ScheduleID" > coalesce("Schedule_CreateJobs"."AfterScheduleID", 0) AND NOT sc."InActive"
                   ORDER BY sc."ScheduleID"
                   LIMIT "Schedule_CreateJobs"."BatchSize");
  END IF;
  "Schedule_CreateJobs"."LastScheduleID" := batch[cardinality(batch)];
  "Schedule_CreateJobs"."JobsMade" := 0;
  IF cardinality(batch) = 0 THEN
    RETURN;
  END IF;
  -- One batch at a time, and no single schedule's maker beside it: a lock
  -- per schedule would fill the server's lock table.
  PERFORM pg_advisory_xact_lock(hashtextextended('Schedule_CreateJobs', 0));

  WITH planned AS MATERIALIZED (
    SELECT p."ScheduleID", p."AssetID", p."PlanMonth", sa."OrderIndex"
    FROM public."Schedule_PlannedChecks_ForSchedules"(batch, first_month, last_month) p
    JOIN public."ScheduleAsset" sa ON sa."ScheduleAssetID" = p."ScheduleAssetID"
    WHERE NOT ticked
       OR (p."ScheduleID", p."PlanMonth") IN (
            SELECT t.id, date_trunc('month', t.month)::date
            FROM unnest("Schedule_CreateJobs"."ScheduleIDs", "Schedule_CreateJobs"."ScheduleMonths") t(id, month)
            WHERE t.id = ANY (batch))
  ), months AS (
    SELECT DISTINCT p."ScheduleID", p."PlanMonth"
    FROM planned p
    WHERE NOT EXISTS (SELECT FROM public."Job" j
                      WHERE j."ScheduleID" = p."ScheduleID"
                        AND j."ScheduleYear" = extract(year FROM p."PlanMonth")::integer
                        AND j."ScheduleMonth" = extract(month FROM p."PlanMonth")::integer
                        AND j."JobDeletedDate" IS NULL)
  ), keyed AS (
    -- A key per row: the generator is called in the select list.
    SELECT public."sa_GetNextID"('Job') AS job_id, m."ScheduleID", m."PlanMonth"
    FROM (SELECT * FROM months ORDER BY "ScheduleID", "PlanMonth") m
  ), made AS (
    INSERT INTO public."Job" ("JobID", "JobStatusID", "ReceivedDate", "EnteredBy", "ScheduleID", "ScheduleYear",
                              "ScheduleMonth", "ClientCompanyID", "SiteID", "BuildingSiteID", "SiteBuildingLevelRoomID",
                              "CompanyDepartmentID", "CompanyTenantID", "ControlledBy", "IssuedToCompanyID",
                              "IssuedToContactID", "FunctionID", "ServiceTypeID", "AccountID", "MatrixTypeID", "JobDesc",
                              "InvoiceDescription", "SingleInvoice", "PaymentInAdvance")
    SELECT k.job_id, public."Job_RepairStatusID"(), localtimestamp, public."sa_SessionUserID"(), sc."ScheduleID",
           extract(year FROM k."PlanMonth")::integer, extract(month FROM k."PlanMonth")::integer,
           sc."ClientID", sc."SiteID", sc."SiteBuildingID", sc."SiteBuildingLevelRoomID", sc."CompanyDepartmentID",
           sc."CompanyTenantID", sc."ControlledByID", sc."ServiceProviderCompanyID", sc."ServiceProviderContactID",
           sc."FunctionID", sc."ServiceTypeID", sc."AccountID", sc."MatrixTypeID",
           left(public."Schedule_FillText"(coalesce(sc."JobDesc", sc."ScheduleDesc"), f.fields), 8000),
           left(public."Schedule_FillText"(sc."InvoiceDesc", f.fields), 8000),
           sc."SingleInvoice", sc."PaymentInAdvance"
    FROM keyed k
    JOIN public."Schedule" sc ON sc."ScheduleID" = k."ScheduleID"
    LEFT JOIN public."Site" st ON st."SiteID" = sc."SiteID"
    LEFT JOIN public."Company" cl ON cl."CompanyID" = sc."ClientID"
    LEFT JOIN public."Company" sp ON sp."CompanyID" = sc."ServiceProviderCompanyID"
    CROSS JOIN LATERAL (SELECT jsonb_build_object(
      'ScheduleDesc', sc."ScheduleDesc", 'ScheduleMonth', to_char(k."PlanMonth", 'FMMonth YYYY'),
      'Month', to_char(k."PlanMonth", 'FMMonth'), 'MonthNo', extract(month FROM k."PlanMonth")::integer,
      'Year', extract(year FROM k."PlanMonth")::integer, 'ScheduleYear', extract(year FROM k."PlanMonth")::integer,
      'SiteName', st."SiteName", 'ClientName', cl."CompanyName", 'ServiceProvider', sp."CompanyName") AS fields) f
    RETURNING "JobID", "ScheduleID", "ScheduleYear", "ScheduleMonth"
  ), assets AS (
    INSERT INTO public."JobAsset" ("JobAssetID", "JobID", "AssetID")
    SELECT public."sa_GetNextID"('JobAsset'), d."JobID", d."AssetID"
    FROM (SELECT DISTINCT ON (m."JobID", p."AssetID") m."JobID", p."AssetID", p."OrderIndex"
          FROM made m
          JOIN planned p ON p."ScheduleID" = m."ScheduleID"
                        AND p."PlanMonth" = make_date(m."ScheduleYear", m."ScheduleMonth", 1)
          ORDER BY m."JobID", p."AssetID") d
    ORDER BY d."JobID", d."OrderIndex", d."AssetID"
  ), answered AS (
    UPDATE public."Alert" a SET "JobID" = m."JobID"
    FROM made m
    WHERE a."AlertTypeID" = 1 AND a."AlertLinkID" = m."ScheduleID" AND a."JobID" IS NULL
      AND a."AlertDate" >= make_date(m."ScheduleYear", m."ScheduleMonth", 1)
      AND a."AlertDate" < (make_date(m."ScheduleYear", m."ScheduleMonth", 1) + interval '1 month')::date
  )
  -- The statements of the WITH that only write run all the same.
  SELECT count(*)::integer INTO "Schedule_CreateJobs"."JobsMade" FROM made;
END
$$;

COMMENT ON FUNCTION "Schedule_CreateJobs"(date, date, bigint, integer, bigint, integer, bigint[], date[]) IS
  'Makes the missing jobs of a batch of schedules for the months of a period, or the months named; called again from LastScheduleID to go on.';
