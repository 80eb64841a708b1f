-- ---------------------------------------------------------------------------
-- The survey alerts until survey schedules are built: no survey is due and
-- no survey job can be made. The survey schedules' own functions replace
-- these two.
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "Alert_Survey"()
RETURNS TABLE ("AlertLinkID" integer, "ScheduleDesc" varchar, "SurveyName" varchar, "SiteName" varchar,
               "AlertDate" timestamp)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT NULL::integer, NULL::varchar, NULL::varchar, NULL::varchar, NULL::timestamp WHERE false
$$;

COMMENT ON FUNCTION "Alert_Survey"() IS 'Survey locations due; none until survey schedules are built.';

CREATE OR REPLACE FUNCTION "Alert_CreateJob_Survey"(
  "SurveyScheduleLocationID" integer,
  "ScheduleDate" timestamp)
RETURNS void
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."Alert_NotBuilt"('survey', 'survey schedules')
$$;

COMMENT ON FUNCTION "Alert_CreateJob_Survey"(integer, timestamp) IS
  'Refuses: survey schedules are not built yet.';
