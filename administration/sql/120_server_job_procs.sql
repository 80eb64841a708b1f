-- ---------------------------------------------------------------------------
-- Server jobs: the schedule of a report schedule's job, the agent's claim,
-- lease and result, and the administrators' "create or update" of the
-- job-status and alert jobs. The functions the agent alone calls are for the
-- server only (see "sa_ClientAccess"): they run as the owner for the agent's
-- login (see "sa_RequireAgent").
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- When a report schedule runs
-- ===========================================================================

-- The next run of a report schedule: the start of the first day its
-- recurrence falls on from FromDate on (included); null when it falls on no
-- day any more. A recurrence that cannot be expanded raises its error.
CREATE OR REPLACE FUNCTION "ServerJob_RecurrenceNext"(
  "ReportScheduleID" bigint,
  "FromDate" date)
RETURNS timestamptz
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  t record;
  day date;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT ts.* INTO t FROM public."sa_ReportSchedule" s
  JOIN public."TaskSchedule" ts ON ts."TaskScheduleID" = s."TaskScheduleID"
  WHERE s."ReportScheduleID" = "ServerJob_RecurrenceNext"."ReportScheduleID";
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  -- Ten years ahead bounds a recurrence without an end.
  SELECT min(d."ScheduleDate") INTO day
  FROM public."TaskSchedule_ExpandDates"(t."Freq", t."Recur", t."RecurSub", t."RecurSubOption", t."RecurSubFreq",
                                        t."StartDate", t."EndDate", "ServerJob_RecurrenceNext"."FromDate",
                                        "ServerJob_RecurrenceNext"."FromDate" + 3660) d;
  RETURN day::timestamp::timestamptz;
END
$$;

COMMENT ON FUNCTION "ServerJob_RecurrenceNext"(bigint, date) IS
  'The start of the next day a report schedule''s recurrence falls on, from a date on.';

-- Keeps a report schedule's server job beside it: made with the schedule,
-- its next run taken again from the recurrence whenever the schedule or its
-- recurrence changes. Runs as the owner: clients never write server jobs.
CREATE OR REPLACE FUNCTION "sa_ReportSchedule_PlanJob"(
  "ReportScheduleID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
DECLARE
  next_run timestamptz;
  problem text;
BEGIN
  PERFORM public."sa_RequireLogin"();
  BEGIN
    next_run := public."ServerJob_RecurrenceNext"("sa_ReportSchedule_PlanJob"."ReportScheduleID", current_date);
  EXCEPTION WHEN data_exception OR raise_exception THEN
    problem := 'The schedule''s recurrence cannot be expanded: ' || SQLERRM;
  END;
  INSERT INTO public."ServerJob" AS j ("JobName", "Kind", "ReportScheduleID", "NextRun", "LastResult")
  VALUES ('Report schedule ' || "sa_ReportSchedule_PlanJob"."ReportScheduleID", 'ReportSchedule',
          "sa_ReportSchedule_PlanJob"."ReportScheduleID", next_run, problem)
  ON CONFLICT ("ReportScheduleID") DO UPDATE
    SET "NextRun" = excluded."NextRun", "LastResult" = coalesce(excluded."LastResult", j."LastResult");
  PERFORM pg_notify('tavimor_agent', 'jobs');
END
$$;

COMMENT ON FUNCTION "sa_ReportSchedule_PlanJob"(bigint) IS
  'Makes or re-plans the server job of a report schedule from its recurrence.';

CREATE OR REPLACE FUNCTION "sa_ReportSchedule_PlanJobTrigger"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  s record;
BEGIN
  IF TG_TABLE_NAME = 'sa_ReportSchedule' THEN
    PERFORM public."sa_ReportSchedule_PlanJob"(NEW."ReportScheduleID");
  ELSE
    FOR s IN SELECT r."ReportScheduleID" FROM public."sa_ReportSchedule" r
             WHERE r."TaskScheduleID" = NEW."TaskScheduleID" LOOP
      PERFORM public."sa_ReportSchedule_PlanJob"(s."ReportScheduleID");
    END LOOP;
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "sa_ReportSchedule_PlanJobTrigger"() IS
  'Re-plans the server job of a report schedule whose schedule or recurrence changed.';

CREATE OR REPLACE TRIGGER "sa_ReportSchedule_PlanJob" AFTER INSERT OR UPDATE OF "TaskScheduleID" ON "sa_ReportSchedule"
FOR EACH ROW EXECUTE FUNCTION "sa_ReportSchedule_PlanJobTrigger"();

CREATE OR REPLACE TRIGGER "TaskSchedule_PlanReportJobs" AFTER UPDATE ON "TaskSchedule"
FOR EACH ROW EXECUTE FUNCTION "sa_ReportSchedule_PlanJobTrigger"();

-- ===========================================================================
-- The agent's claim, lease and result
-- ===========================================================================

-- Claims one due job for an agent: the row is locked (another agent's claim
-- skips it), its lease and next run are set and committed together, so no
-- two agents run one job. A job whose claim outlived its lease (its agent
-- died) is due again at once and keeps the next run set when it was
-- claimed. Jobs that send mail wait while sending is stopped (no
-- "SMTPServer"). No row: nothing is due.
CREATE OR REPLACE FUNCTION "ServerJob_Claim"(
  "Agent" varchar,
  "LeaseSeconds" integer DEFAULT 300,
  "Kinds" varchar[] DEFAULT NULL)
RETURNS TABLE ("ServerJobID" bigint, "Kind" varchar, "JobName" varchar, "ReportScheduleID" bigint,
               "Retaken" boolean, "PreviousAgent" varchar, "ClaimedAt" timestamptz)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  j record;
  mail_on boolean;
  next_run timestamptz;
BEGIN
  PERFORM public."sa_RequireAgent"();
  SELECT coalesce(nullif(trim(p."SMTPServer"), ''), '') <> '' INTO mail_on
  FROM public."Plendrik" p WHERE p."PlendrikID" = 1;
  SELECT s.* INTO j FROM public."ServerJob" s
  WHERE s."Enabled"
    AND ((s."ClaimedBy" IS NULL AND s."NextRun" <= now()) OR (s."ClaimedBy" IS NOT NULL AND s."LeaseUntil" <= now()))
    AND ("ServerJob_Claim"."Kinds" IS NULL OR s."Kind" = ANY ("ServerJob_Claim"."Kinds"))
    AND (coalesce(mail_on, false) OR s."Kind" NOT IN ('Notifications', 'ReportSchedule'))
  ORDER BY CASE WHEN s."ClaimedBy" IS NULL THEN s."NextRun" ELSE s."LeaseUntil" END, s."ServerJobID"
  LIMIT 1
  FOR UPDATE SKIP LOCKED;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  next_run := j."NextRun";
  IF j."ClaimedBy" IS NULL THEN
    IF j."Kind" = 'ReportSchedule' THEN
      BEGIN
        next_run := public."ServerJob_RecurrenceNext"(j."ReportScheduleID", current_date + 1);
      EXCEPTION WHEN data_exception OR raise_exception THEN
        next_run := NULL;
      END;
    ELSE
      next_run := j."NextRun" + make_interval(mins => j."IntervalMinutes");
      IF next_run <= now() THEN
        next_run := now() + make_interval(mins => j."IntervalMinutes");
      END IF;
    END IF;
  END IF;
  UPDATE public."ServerJob" s
  SET "ClaimedBy" = "ServerJob_Claim"."Agent",
      -- A run taken over keeps the time its first claim began: what that
      -- run already did (a report's mails queued) is not done again.
      "ClaimedAt" = CASE WHEN j."ClaimedBy" IS NULL THEN now() ELSE j."ClaimedAt" END,
      "LeaseUntil" = now() + make_interval(secs => greatest("ServerJob_Claim"."LeaseSeconds", 1)),
      "NextRun" = next_run
  WHERE s."ServerJobID" = j."ServerJobID";
  "ServerJobID" := j."ServerJobID";
  "Kind" := j."Kind";
  "JobName" := j."JobName";
  "ReportScheduleID" := j."ReportScheduleID";
  "Retaken" := j."ClaimedBy" IS NOT NULL;
  "PreviousAgent" := j."ClaimedBy";
  "ClaimedAt" := CASE WHEN j."ClaimedBy" IS NULL THEN now() ELSE j."ClaimedAt" END;
  RETURN NEXT;
END
$$;

COMMENT ON FUNCTION "ServerJob_Claim"(varchar, integer, varchar[]) IS
  'Claims one due server job for an agent with a lease, setting its next run; no row when none is due.';

-- Extends an agent's lease on a job it runs; false when the claim is no
-- longer the agent's (its lease ran out and another agent took the job).
CREATE OR REPLACE FUNCTION "ServerJob_Renew"(
  "ServerJobID" bigint,
  "Agent" varchar,
  "LeaseSeconds" integer DEFAULT 300)
RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireAgent"();
  UPDATE public."ServerJob" s
  SET "LeaseUntil" = now() + make_interval(secs => greatest("ServerJob_Renew"."LeaseSeconds", 1))
  WHERE s."ServerJobID" = "ServerJob_Renew"."ServerJobID" AND s."ClaimedBy" = "ServerJob_Renew"."Agent";
  RETURN FOUND;
END
$$;

COMMENT ON FUNCTION "ServerJob_Renew"(bigint, varchar, integer) IS
  'Extends the lease of an agent''s claim on a server job; false when the claim is gone.';

-- Records the end of a run and lets the job go. False when the claim was
-- no longer the agent's: the result is then kept only in the agent's log.
CREATE OR REPLACE FUNCTION "ServerJob_Finish"(
  "ServerJobID" bigint,
  "Agent" varchar,
  "Succeeded" boolean,
  "Result" text)
RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireAgent"();
  UPDATE public."ServerJob" s
  SET "LastRun" = now(), "LastSucceeded" = "ServerJob_Finish"."Succeeded",
      "LastResult" = left("ServerJob_Finish"."Result", 4000), "RunCount" = s."RunCount" + 1,
      "ClaimedBy" = NULL, "ClaimedAt" = NULL, "LeaseUntil" = NULL
  WHERE s."ServerJobID" = "ServerJob_Finish"."ServerJobID" AND s."ClaimedBy" = "ServerJob_Finish"."Agent";
  RETURN FOUND;
END
$$;

COMMENT ON FUNCTION "ServerJob_Finish"(bigint, varchar, boolean, text) IS
  'Records the result of an agent''s run of a server job and releases its claim.';

-- When the agent next has something to do: the earliest next run or lease
-- end of an enabled job it may claim; null when nothing is planned.
CREATE OR REPLACE FUNCTION "ServerJob_NextWake"()
RETURNS timestamptz
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireAgent"();
  -- Jobs that send mail are not due while sending is stopped: starting it
  -- again tells the agent.
  SELECT min(CASE WHEN s."ClaimedBy" IS NULL THEN s."NextRun" ELSE s."LeaseUntil" END)
  FROM public."ServerJob" s
  WHERE s."Enabled"
    AND (s."Kind" NOT IN ('Notifications', 'ReportSchedule')
         OR EXISTS (SELECT 1 FROM public."Plendrik" p
                    WHERE p."PlendrikID" = 1 AND coalesce(trim(p."SMTPServer"), '') <> ''))
$$;

COMMENT ON FUNCTION "ServerJob_NextWake"() IS 'The earliest time a server job falls due.';

-- ===========================================================================
-- The administrators' jobs (application settings, "Jobs & Alerts")
-- ===========================================================================

-- Creates or updates the job-status update, run every Interval minutes
-- (1 to 1000; the sign is ignored) from Interval minutes on. The job is named after the
-- database ("Tavimor Update Job Status " and its name), one per database.
-- Administrators only (and the owner).
CREATE OR REPLACE FUNCTION "sa_UpdateJobStatus_CreateJob"(
  "Interval" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  minutes integer := abs(coalesce("sa_UpdateJobStatus_CreateJob"."Interval", 0));
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT pg_catalog.pg_has_role(session_user,
       (SELECT c.relowner FROM pg_catalog.pg_class c WHERE c.oid = 'public."ServerJob"'::regclass), 'USAGE')
     AND NOT coalesce(public."sa_SessionIsAdministrator"(), false) THEN
    RAISE EXCEPTION 'Only an administrator may change the server''s jobs.' USING ERRCODE = '42501';
  END IF;
  IF minutes NOT BETWEEN 1 AND 1000 THEN
    RAISE EXCEPTION 'The job status interval is from 1 to 1000 minutes.' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public."ServerJob" AS j ("JobName", "Kind", "IntervalMinutes", "Enabled", "NextRun")
  VALUES (concat_ws(' ', 'Tavimor', 'Update', 'Job', 'Status', current_database()), 'JobStatus', greatest(minutes, 1), minutes > 0,
          now() + make_interval(mins => greatest(minutes, 1)))
  ON CONFLICT ("Kind") WHERE "Kind" <> 'ReportSchedule' DO UPDATE
    SET "JobName" = excluded."JobName", "IntervalMinutes" = excluded."IntervalMinutes",
        "Enabled" = excluded."Enabled", "NextRun" = excluded."NextRun";
  PERFORM pg_notify('tavimor_agent', 'jobs');
END
$$;

COMMENT ON FUNCTION "sa_UpdateJobStatus_CreateJob"(integer) IS
  'Creates or updates the server job that updates job statuses every Interval minutes (1 to 1000).';

-- The interval of the job-status update in minutes, as the settings show
-- it ("freq_subday_interval"); no row when there is no such job.
CREATE OR REPLACE FUNCTION "sa_UpdateJobStatus_Schedule"()
RETURNS TABLE ("freq_subday_interval" integer)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT CASE WHEN s."Enabled" THEN s."IntervalMinutes" ELSE 0 END
  FROM public."ServerJob" s WHERE s."Kind" = 'JobStatus'
$$;

COMMENT ON FUNCTION "sa_UpdateJobStatus_Schedule"() IS 'The job-status update''s interval in minutes.';

-- Creates or updates the alert list's job: once a day, from the coming
-- midnight. Administrators only (and the owner).
CREATE OR REPLACE FUNCTION "sa_CreateAlert_CreateJob"()
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT pg_catalog.pg_has_role(session_user,
       (SELECT c.relowner FROM pg_catalog.pg_class c WHERE c.oid = 'public."ServerJob"'::regclass), 'USAGE')
     AND NOT coalesce(public."sa_SessionIsAdministrator"(), false) THEN
    RAISE EXCEPTION 'Only an administrator may change the server''s jobs.' USING ERRCODE = '42501';
  END IF;
  INSERT INTO public."ServerJob" AS j ("JobName", "Kind", "IntervalMinutes", "Enabled", "NextRun")
  VALUES ('Tavimor Generate Alerts ' || current_database(), 'Alerts', 1440, true,
          (current_date + 1)::timestamp::timestamptz)
  ON CONFLICT ("Kind") WHERE "Kind" <> 'ReportSchedule' DO UPDATE
    SET "JobName" = excluded."JobName", "IntervalMinutes" = excluded."IntervalMinutes",
        "Enabled" = true, "NextRun" = excluded."NextRun";
  PERFORM pg_notify('tavimor_agent', 'jobs');
END
$$;

COMMENT ON FUNCTION "sa_CreateAlert_CreateJob"() IS 'Creates or updates the server job that generates the alert list daily.';

-- ===========================================================================
-- New mail wakes the agent
-- ===========================================================================

CREATE OR REPLACE FUNCTION "ServerMail_Wake"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM pg_notify('tavimor_agent', 'mail');
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "ServerMail_Wake"() IS 'Tells a listening agent that mail was queued.';

CREATE OR REPLACE TRIGGER "JobNotification_Wake" AFTER INSERT ON "JobNotification"
FOR EACH STATEMENT EXECUTE FUNCTION "ServerMail_Wake"();

CREATE OR REPLACE TRIGGER "ServerMail_Wake" AFTER INSERT ON "ServerMail"
FOR EACH STATEMENT EXECUTE FUNCTION "ServerMail_Wake"();

-- Starting sending again wakes the agent too.
CREATE OR REPLACE TRIGGER "Plendrik_MailWake" AFTER UPDATE OF "SMTPServer" ON "Plendrik"
FOR EACH STATEMENT EXECUTE FUNCTION "ServerMail_Wake"();
