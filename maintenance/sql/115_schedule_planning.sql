-- ---------------------------------------------------------------------------
-- When a schedule's checks fall due. The plan, the months a job is created
-- for, and the schedule alerts all read this one definition.
-- ---------------------------------------------------------------------------

-- The checks of the schedules named due in the months from FromDate to
-- ToDate: one row per schedule, asset, check and month. An asset's checks
-- of a type's frequency fall every so many months from its yearly service
-- month (the schedule's start month when the asset has none) in the year
-- the schedule starts, and never before the schedule's start month. A
-- frequency counts in whole months: monthly 1, quarterly 3, six monthly 6,
-- yearly 12, five yearly 60; anything shorter than a month is done every
-- month. A check applies to the assets of its asset type. Months are given
-- by their first day. The alerts ask many schedules at once.
CREATE OR REPLACE FUNCTION "Schedule_PlannedChecks_ForSchedules"(
  "ScheduleIDs" bigint[],
  "FromDate" date,
  "ToDate" date)
RETURNS TABLE ("ScheduleID" bigint, "ScheduleAssetID" bigint, "AssetID" bigint,
               "ScheduleAssetTypeFrequencyID" bigint, "FrequencyID" integer, "PlanMonth" date)
LANGUAGE plpgsql STABLE
-- Planned for the schedules asked each time: one schedule's assets are
-- read through its key, where a plan kept for any number of them hashes
-- every schedule's.
SET plan_cache_mode = force_custom_plan
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- Months are counted as year * 12 + month - 1, and an asset's due months
  -- stepped through from the first in the period rather than every month
  -- tested: a schedule of a thousand assets is planned for a year in
  -- milliseconds. A frequency's months are worked out once per check.
  RETURN QUERY
  WITH s AS MATERIALIZED (
    SELECT sc."ScheduleID", extract(year FROM sc."ScheduleStartDate")::integer AS start_year,
           extract(month FROM sc."ScheduleStartDate")::integer AS start_month
    FROM public."Schedule" sc
    WHERE sc."ScheduleID" = ANY ("Schedule_PlannedChecks_ForSchedules"."ScheduleIDs")
      AND sc."ScheduleStartDate" IS NOT NULL
  ), frequencies AS MATERIALIZED (
    SELECT f."ScheduleID", f."ScheduleAssetTypeFrequencyID", atf."AssetTypeID",
           coalesce(f."FrequencyID", atf."FrequencyID") AS "FrequencyID",
           greatest(1, round(coalesce(q."FrequencyDays", 365) / 30.4375)::integer) AS every
    FROM s
    JOIN public."ScheduleAssetTypeFrequency" f ON f."ScheduleID" = s."ScheduleID"
    JOIN public."AssetTypeFrequency" atf ON atf."AssetTypeFrequencyID" = f."AssetTypeFrequencyID"
    LEFT JOIN public."LU_Frequency" q ON q."FrequencyID" = coalesce(f."FrequencyID", atf."FrequencyID")
  ), checks AS (
    SELECT s."ScheduleID", sa."ScheduleAssetID", sa."AssetID", fr."ScheduleAssetTypeFrequencyID", fr."FrequencyID",
           fr.every,
           s.start_year * 12 + coalesce(sa."YearlyScheduleMonth", s.start_month) - 1 AS anchor,
           greatest(s.start_year * 12 + s.start_month - 1,
                    extract(year FROM "Schedule_PlannedChecks_ForSchedules"."FromDate")::integer * 12
                      + extract(month FROM "Schedule_PlannedChecks_ForSchedules"."FromDate")::integer - 1) AS first_month
    FROM s
    JOIN public."ScheduleAsset" sa ON sa."ScheduleID" = s."ScheduleID"
    JOIN public."Asset" a ON a."AssetID" = sa."AssetID"
    JOIN frequencies fr ON fr."ScheduleID" = s."ScheduleID" AND fr."AssetTypeID" = a."AssetTypeID"
  )
  SELECT c."ScheduleID", c."ScheduleAssetID", c."AssetID", c."ScheduleAssetTypeFrequencyID", c."FrequencyID",
         make_date(m.month / 12, m.month % 12 + 1, 1)
  FROM checks c
  CROSS JOIN LATERAL generate_series(c.first_month + ((c.anchor - c.first_month) % c.every + c.every) % c.every,
                                     extract(year FROM "Schedule_PlannedChecks_ForSchedules"."ToDate")::integer * 12
                                       + extract(month FROM "Schedule_PlannedChecks_ForSchedules"."ToDate")::integer - 1,
                                     c.every) AS m(month);
END
$$;

COMMENT ON FUNCTION "Schedule_PlannedChecks_ForSchedules"(bigint[], date, date) IS
  'The checks of several schedules due in each month of a period: one row per schedule, asset, check and month.';

-- The same for one schedule.
CREATE OR REPLACE FUNCTION "Schedule_PlannedChecks"(
  "ScheduleID" bigint,
  "FromDate" date,
  "ToDate" date)
RETURNS TABLE ("ScheduleAssetID" bigint, "AssetID" bigint, "ScheduleAssetTypeFrequencyID" bigint,
               "FrequencyID" integer, "PlanMonth" date)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  RETURN QUERY
  SELECT p."ScheduleAssetID", p."AssetID", p."ScheduleAssetTypeFrequencyID", p."FrequencyID", p."PlanMonth"
  FROM public."Schedule_PlannedChecks_ForSchedules"(ARRAY["Schedule_PlannedChecks"."ScheduleID"],
                                                    "Schedule_PlannedChecks"."FromDate",
                                                    "Schedule_PlannedChecks"."ToDate") p;
END
$$;

COMMENT ON FUNCTION "Schedule_PlannedChecks"(bigint, date, date) IS
  'The checks of a schedule due in each month of a period: one row per asset, check and month.';
