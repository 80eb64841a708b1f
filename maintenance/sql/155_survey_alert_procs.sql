-- ---------------------------------------------------------------------------
-- Survey alerts: the survey schedule locations whose latest date has come
-- and has no job yet, and the job made for one of them. The alerts dialog
-- lists the first and runs the second for each row the user ticks.
-- ---------------------------------------------------------------------------

-- An earlier build of the alerts declared these two with other parameters;
-- a new signature would otherwise sit beside them as an overload.
DO $$
DECLARE
  f regprocedure;
BEGIN
  FOR f IN SELECT p.oid::regprocedure FROM pg_catalog.pg_proc p
           WHERE p.pronamespace = 'public'::regnamespace
             AND p.proname IN ('Alert_Survey', 'Alert_CreateJob_Survey')
  LOOP
    EXECUTE format('DROP FUNCTION %s', f);
  END LOOP;
END
$$;

-- The due locations on a day: for each active location of an active
-- schedule, the schedule's last date whose job falls due by that day (the
-- schedule's "Create Day" days after the date, before it when negative),
-- unless a job was made for that date or a later one. A location missed
-- for several dates is listed once, for the latest.
CREATE OR REPLACE FUNCTION "SurveySchedule_Alerts"(
  "Today" date)
RETURNS TABLE ("AlertLinkID" integer, "ScheduleDesc" varchar, "SurveyName" varchar, "SiteName" varchar,
               "AlertDate" date)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  -- Listed, like the other alerts, to any user; making their jobs needs
  -- the alerts' right.
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT l."SurveyScheduleLocationID", s."ScheduleName"::varchar, v."Name"::varchar, st."SiteName"::varchar, due.d
  FROM public."SurveySchedule" s
  CROSS JOIN LATERAL (SELECT public."SurveySchedule_LastDate"(s."SurveyScheduleID",
                                                              "SurveySchedule_Alerts"."Today" - s."JobCreationDay") AS d) due
  JOIN public."SurveyScheduleLocation" l ON l."SurveyScheduleID" = s."SurveyScheduleID" AND NOT l."InActive"
  LEFT JOIN public."Survey" v ON v."SurveyID" = l."SurveyID"
  LEFT JOIN public."Site" st ON st."SiteID" = l."SiteID"
  WHERE NOT s."InActive" AND due.d IS NOT NULL
    AND NOT EXISTS (SELECT 1 FROM public."SurveyScheduleLocationJob" j
                    WHERE j."SurveyScheduleLocationID" = l."SurveyScheduleLocationID" AND j."ScheduleDate" >= due.d)
  ORDER BY due.d, s."ScheduleName", l."SurveyScheduleLocationID";
END
$$;

COMMENT ON FUNCTION "SurveySchedule_Alerts"(date) IS
  'The survey schedule locations whose latest date is due by a day and has no job, with that date.';

CREATE OR REPLACE FUNCTION "Alert_Survey"()
RETURNS TABLE ("AlertLinkID" integer, "ScheduleDesc" varchar, "SurveyName" varchar, "SiteName" varchar,
               "AlertDate" date)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT * FROM public."SurveySchedule_Alerts"(current_date)
$$;

COMMENT ON FUNCTION "Alert_Survey"() IS 'The survey alerts of today: locations whose latest date is due and has no job.';

-- Makes the job of a location for one of its schedule's dates: the survey
-- at the location's place for the schedule's client, tenant, account and
-- service type, issued to its service provider, controlled by its
-- controller, required on the date and entered by the session's user. A
-- date the schedule does not fall on, a location or schedule that is
-- inactive, and a date that has its job already are refused. Runs as the
-- owner for the users who may act on the alerts, who need no right on the
-- job form.
CREATE OR REPLACE FUNCTION "Alert_CreateJob_Survey"(
  "SurveyScheduleLocationID" integer,
  "ScheduleDate" date,
  "JobID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  l public."SurveyScheduleLocation"%ROWTYPE;
  s public."SurveySchedule"%ROWTYPE;
  survey_name varchar;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasMainFrmRight"('OpenOutstandingSchedulesAction') THEN
    RAISE EXCEPTION 'You do not have the right to create jobs from the alerts.' USING ERRCODE = '42501';
  END IF;
  -- Locked, so that two users ticking the same alert make one job.
  SELECT * INTO l FROM public."SurveyScheduleLocation" x
  WHERE x."SurveyScheduleLocationID" = "Alert_CreateJob_Survey"."SurveyScheduleLocationID"
  FOR UPDATE;
  IF FOUND THEN
    SELECT * INTO s FROM public."SurveySchedule" x WHERE x."SurveyScheduleID" = l."SurveyScheduleID";
  END IF;
  IF l."SurveyScheduleLocationID" IS NULL OR l."InActive" OR s."InActive" THEN
    RAISE EXCEPTION 'The survey location % does not exist or is inactive.',
      "Alert_CreateJob_Survey"."SurveyScheduleLocationID" USING ERRCODE = 'P0002';
  END IF;
  IF "Alert_CreateJob_Survey"."ScheduleDate" IS NULL
     OR public."SurveySchedule_LastDate"(s."SurveyScheduleID", "Alert_CreateJob_Survey"."ScheduleDate")
        IS DISTINCT FROM "Alert_CreateJob_Survey"."ScheduleDate" THEN
    RAISE EXCEPTION 'The survey schedule "%" does not fall on %.', s."ScheduleName",
      coalesce(to_char("Alert_CreateJob_Survey"."ScheduleDate", 'DD/MM/YYYY'), 'no date')
      USING ERRCODE = 'check_violation';
  END IF;
  IF EXISTS (SELECT 1 FROM public."SurveyScheduleLocationJob" j
             WHERE j."SurveyScheduleLocationID" = l."SurveyScheduleLocationID"
               AND j."ScheduleDate" = "Alert_CreateJob_Survey"."ScheduleDate") THEN
    RAISE EXCEPTION 'The survey of % has its job already.', to_char("Alert_CreateJob_Survey"."ScheduleDate", 'DD/MM/YYYY')
      USING ERRCODE = 'unique_violation';
  END IF;
  SELECT v."Name" INTO survey_name FROM public."Survey" v WHERE v."SurveyID" = l."SurveyID";
  "Alert_CreateJob_Survey"."JobID" := (SELECT n."IDValue" FROM public."sa_GetNextID"('Job') n);
  INSERT INTO public."Job" ("JobID", "JobStatusID", "ClientCompanyID", "CompanyTenantID", "SiteID", "BuildingSiteID",
                            "SiteBuildingLevelID", "SiteBuildingLevelRoomID", "IssuedToCompanyID", "ControlledBy",
                            "AccountID", "ServiceTypeID", "JobDesc", "EnteredBy", "ReceivedDate", "RequiredDate",
                            "SurveyScheduleLocationID")
  VALUES ("Alert_CreateJob_Survey"."JobID", public."Job_RepairStatusID"(), s."ClientID", s."CompanyTenantID",
          l."SiteID", l."SiteBuildingID", l."SiteBuildingLevelID", l."SiteBuildingLevelRoomID",
          s."ServiceProviderCompanyID", s."ControlledByID", s."AccountID", s."ServiceTypeID",
          left(concat_ws(' - ', coalesce(survey_name, 'Survey'), s."ScheduleName"), 8000), public."sa_SessionUserID"(),
          localtimestamp(0), "Alert_CreateJob_Survey"."ScheduleDate", l."SurveyScheduleLocationID");
  INSERT INTO public."SurveyScheduleLocationJob" ("SurveyScheduleLocationID", "ScheduleDate", "JobID")
  VALUES (l."SurveyScheduleLocationID", "Alert_CreateJob_Survey"."ScheduleDate", "Alert_CreateJob_Survey"."JobID");
END
$$;

COMMENT ON FUNCTION "Alert_CreateJob_Survey"(integer, date, bigint) IS
  'Makes the job of a survey location for one date of its schedule, entered by the session''s user.';
