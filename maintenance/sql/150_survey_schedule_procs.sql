-- ---------------------------------------------------------------------------
-- Survey schedules: the schedule, its locations and job history, the
-- surveys a location picks from, the weekday packing, the dates a schedule
-- recurs on, and the search
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- The schedule, its locations and its jobs
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('SurveySchedule_Details_ByScheduleID', '"SurveySchedule"', 'SurveyScheduleID');

-- The names of a place, as a location row shows them after its place was
-- chosen.
CREATE OR REPLACE FUNCTION "SurveySchedule_PlaceNames"(
  "SiteID" integer,
  "SiteBuildingID" integer,
  "SiteBuildingLevelID" integer,
  "SiteBuildingLevelRoomID" integer,
  OUT "SiteName" varchar,
  OUT "BuildingName" varchar,
  OUT "LevelName" varchar,
  OUT "RoomName" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT (SELECT s."SiteName" FROM public."Site" s WHERE s."SiteID" = "SurveySchedule_PlaceNames"."SiteID")::varchar,
         (SELECT b."BuildingName" FROM public."SiteBuilding" b
          WHERE b."SiteBuildingID" = "SurveySchedule_PlaceNames"."SiteBuildingID")::varchar,
         (SELECT concat_ws(' - ', nullif(v."LevelNo", ''), nullif(v."LevelDesc", '')) FROM public."SiteBuildingLevel" v
          WHERE v."SiteBuildingLevelID" = "SurveySchedule_PlaceNames"."SiteBuildingLevelID")::varchar,
         (SELECT concat_ws(' - ', nullif(r."RoomNo", ''), nullif(r."RoomDesc", '')) FROM public."SiteBuildingLevelRoom" r
          WHERE r."SiteBuildingLevelRoomID" = "SurveySchedule_PlaceNames"."SiteBuildingLevelRoomID")::varchar
$$;

COMMENT ON FUNCTION "SurveySchedule_PlaceNames"(integer, integer, integer, integer) IS
  'The names of a site, building, level and room; null for a key that is null or names nothing.';

-- A schedule's locations with the names of their places, as the grid shows
-- them; edited rows are written to the location table.
CREATE OR REPLACE FUNCTION "SurveySchedule_Survey_ByScheduleID"(
  "SurveyScheduleID" integer)
RETURNS TABLE ("SurveyScheduleLocationID" integer, "SurveyScheduleID" integer, "SurveyID" integer,
               "SiteID" integer, "SiteBuildingID" integer, "SiteBuildingLevelID" integer,
               "SiteBuildingLevelRoomID" integer, "InActive" boolean,
               "SiteName" varchar, "BuildingName" varchar, "LevelName" varchar, "RoomName" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT l."SurveyScheduleLocationID", l."SurveyScheduleID", l."SurveyID", l."SiteID", l."SiteBuildingID",
         l."SiteBuildingLevelID", l."SiteBuildingLevelRoomID", l."InActive",
         n."SiteName", n."BuildingName", n."LevelName", n."RoomName"
  FROM public."SurveyScheduleLocation" l
  CROSS JOIN LATERAL public."SurveySchedule_PlaceNames"(l."SiteID", l."SiteBuildingID", l."SiteBuildingLevelID",
                                                        l."SiteBuildingLevelRoomID") n
  WHERE l."SurveyScheduleID" = "SurveySchedule_Survey_ByScheduleID"."SurveyScheduleID"
  ORDER BY l."SurveyScheduleLocationID"
$$;

COMMENT ON FUNCTION "SurveySchedule_Survey_ByScheduleID"(integer) IS
  'The locations of a survey schedule with the names of their places.';

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('SurveySchedule_Survey_ByScheduleID', 'SurveyScheduleLocation')
ON CONFLICT ("ProcedureName") DO UPDATE SET "BaseTable" = EXCLUDED."BaseTable";

-- The jobs made for a schedule's locations, newest first, in their status's
-- colours. A job's cost and charge are its fixed figures where it has them,
-- else its estimates, as the asset's job list shows them.
CREATE OR REPLACE FUNCTION "SurveySchedule_JobHistory_ByScheduleID"(
  "SurveyScheduleID" integer)
RETURNS TABLE ("JobID" bigint, "JobDesc" text, "SiteName" varchar, "BuildingName" varchar,
               "ReceivedDate" timestamp, "RequiredDate" timestamp, "CompletedDate" timestamp,
               "JobStatusDescription" varchar, "Cost" numeric(19,4), "Charge" numeric(19,4),
               "CallerName" varchar, "JobTypeDesc" varchar, "BackgroundColor" integer, "FontColor" integer)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID", j."JobDesc", s."SiteName"::varchar, b."BuildingName"::varchar, j."ReceivedDate",
         j."RequiredDate", j."CompletedDate", st."JobStatusDescription"::varchar,
         coalesce(j."FixedPrice", j."EstimatedPrice")::numeric(19,4),
         coalesce(j."FixedCharge", j."EstimatedCharge")::numeric(19,4), j."CallerName"::varchar,
         t."JobTypeDesc"::varchar, st."BackgroundColor", st."FontColor"
  FROM public."SurveyScheduleLocation" l
  JOIN public."Job" j ON j."SurveyScheduleLocationID" = l."SurveyScheduleLocationID"
  LEFT JOIN public."Site" s ON s."SiteID" = j."SiteID"
  LEFT JOIN public."SiteBuilding" b ON b."SiteBuildingID" = j."BuildingSiteID"
  LEFT JOIN public."LU_JobStatus" st ON st."JobStatusID" = j."JobStatusID"
  LEFT JOIN public."LU_JobType" t ON t."JobTypeID" = j."JobTypeID"
  WHERE l."SurveyScheduleID" = "SurveySchedule_JobHistory_ByScheduleID"."SurveyScheduleID"
  ORDER BY j."JobID" DESC
$$;

COMMENT ON FUNCTION "SurveySchedule_JobHistory_ByScheduleID"(integer) IS
  'The jobs made for the locations of a survey schedule, newest first, with their status colours.';

-- The surveys a location picks from, by name, inactive ones too so that a
-- location of one still names it.
CREATE OR REPLACE FUNCTION "Survey_List_All"()
RETURNS TABLE ("SurveyID" integer, "Name" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT s."SurveyID", s."Name"::varchar, s."InActive" FROM public."Survey" s ORDER BY s."Name", s."SurveyID"
$$;

COMMENT ON FUNCTION "Survey_List_All"() IS 'Every survey by name, inactive ones too.';

-- ===========================================================================
-- The weekdays of a weekly schedule: one bit a day, Monday 1 to Sunday 64
-- ===========================================================================

CREATE OR REPLACE FUNCTION "Survey_CalRecurringDayField"(
  "Monday" boolean, "Tuesday" boolean, "Wednesday" boolean, "Thursday" boolean, "Friday" boolean,
  "Saturday" boolean, "Sunday" boolean,
  "RecurringDay" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql IMMUTABLE
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "RecurringDay" := (CASE WHEN "Survey_CalRecurringDayField"."Monday" THEN 1 ELSE 0 END)
                  | (CASE WHEN "Survey_CalRecurringDayField"."Tuesday" THEN 2 ELSE 0 END)
                  | (CASE WHEN "Survey_CalRecurringDayField"."Wednesday" THEN 4 ELSE 0 END)
                  | (CASE WHEN "Survey_CalRecurringDayField"."Thursday" THEN 8 ELSE 0 END)
                  | (CASE WHEN "Survey_CalRecurringDayField"."Friday" THEN 16 ELSE 0 END)
                  | (CASE WHEN "Survey_CalRecurringDayField"."Saturday" THEN 32 ELSE 0 END)
                  | (CASE WHEN "Survey_CalRecurringDayField"."Sunday" THEN 64 ELSE 0 END);
END
$$;

COMMENT ON FUNCTION "Survey_CalRecurringDayField"(boolean, boolean, boolean, boolean, boolean, boolean, boolean,
  integer) IS 'Packs the weekdays of a weekly survey schedule into one value (Survey_GetRecurringDayField unpacks it).';

CREATE OR REPLACE FUNCTION "Survey_GetRecurringDayField"(
  "RecurringDay" integer,
  "Monday" INOUT boolean DEFAULT NULL, "Tuesday" INOUT boolean DEFAULT NULL, "Wednesday" INOUT boolean DEFAULT NULL,
  "Thursday" INOUT boolean DEFAULT NULL, "Friday" INOUT boolean DEFAULT NULL, "Saturday" INOUT boolean DEFAULT NULL,
  "Sunday" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql IMMUTABLE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  packed constant integer := coalesce("Survey_GetRecurringDayField"."RecurringDay", 0);
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF packed NOT BETWEEN 0 AND 127 THEN
    RAISE EXCEPTION 'The weekdays % are not a set of weekdays.', packed USING ERRCODE = '22023';
  END IF;
  "Monday" := packed & 1 <> 0;
  "Tuesday" := packed & 2 <> 0;
  "Wednesday" := packed & 4 <> 0;
  "Thursday" := packed & 8 <> 0;
  "Friday" := packed & 16 <> 0;
  "Saturday" := packed & 32 <> 0;
  "Sunday" := packed & 64 <> 0;
END
$$;

COMMENT ON FUNCTION "Survey_GetRecurringDayField"(integer, boolean, boolean, boolean, boolean, boolean, boolean,
  boolean) IS 'Unpacks the weekdays of a weekly survey schedule (the inverse of Survey_CalRecurringDayField).';

-- ===========================================================================
-- The dates a schedule recurs on
-- ===========================================================================

-- The last date of a schedule on or before a day: its start date when it
-- does not recur; every n days, or every n months counted from the start
-- (a start on the 31st or 29 February falls on the month's last day where
-- the month is shorter, and back on the 31st or 29th after); on the ticked
-- weekdays (the start's weekday when none is) of every n-th week counted
-- from the week, Monday to Sunday, of the start. Never before the start nor
-- after the end date; null when there is none.
CREATE OR REPLACE FUNCTION "SurveySchedule_LastDate"(
  "SurveyScheduleID" integer,
  "OnOrBefore" date)
RETURNS date
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  s public."SurveySchedule"%ROWTYPE;
  first_day date;
  last_day date;
  every integer;
  k integer;
  last date;
  week0 date;
  days integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT * INTO s FROM public."SurveySchedule" x WHERE x."SurveyScheduleID" = "SurveySchedule_LastDate"."SurveyScheduleID";
  IF NOT FOUND OR s."StartDate" IS NULL OR "SurveySchedule_LastDate"."OnOrBefore" IS NULL THEN
    RETURN NULL;
  END IF;
  first_day := s."StartDate"::date;
  last_day := least("SurveySchedule_LastDate"."OnOrBefore", s."EndDate"::date);
  IF last_day < first_day THEN
    RETURN NULL;
  END IF;
  every := greatest(s."RecurringInterval", 1);
  IF s."Recurring" = 1 THEN
    RETURN first_day + ((last_day - first_day) / every) * every;
  ELSIF s."Recurring" = 3 THEN
    k := ((extract(year FROM last_day) - extract(year FROM first_day)) * 12
          + extract(month FROM last_day) - extract(month FROM first_day))::integer / every * every;
    last := (first_day + make_interval(months => k))::date;
    IF last > last_day THEN
      last := (first_day + make_interval(months => k - every))::date;
    END IF;
    RETURN last;
  ELSIF s."Recurring" = 2 THEN
    days := CASE WHEN s."RecurringDay" = 0 THEN 1 << (extract(isodow FROM first_day)::integer - 1)
                 ELSE s."RecurringDay" END;
    week0 := first_day - (extract(isodow FROM first_day)::integer - 1);
    -- The week of the cycle that holds last_day, and the one before it.
    k := ((last_day - week0) / 7) / every * every;
    SELECT max(d::date) INTO last
    FROM generate_series(week0 + greatest(k - every, 0) * 7, week0 + k * 7 + 6, interval '1 day') AS g(d)
    WHERE d::date BETWEEN first_day AND last_day
      AND ((d::date - week0) / 7) % every = 0
      AND days & (1 << (extract(isodow FROM d)::integer - 1)) <> 0;
    RETURN last;
  END IF;
  RETURN first_day;
END
$$;

COMMENT ON FUNCTION "SurveySchedule_LastDate"(integer, date) IS
  'The last date a survey schedule falls on up to a day, within its start and end; null when none.';

-- ===========================================================================
-- Search
-- ===========================================================================

SELECT "sa_Define_Search"('SurveySchedule_Search', '"SurveyScheduleSearch"',
  'Survey Schedules', ARRAY['SurveyScheduleID'],
  'The survey schedule form''s search: schedules matching up to three filters, by key.');
