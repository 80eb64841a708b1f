-- ---------------------------------------------------------------------------
-- When a schedule's checks fall due. The plan, the months a job is created
-- for, and the schedule alerts all read this one definition.
-- ---------------------------------------------------------------------------

-- A frequency as a whole number of months: monthly 1, quarterly 3, six
-- monthly 6, yearly 12, five yearly 60; anything shorter than a month is
-- done every month.
CREATE OR REPLACE FUNCTION "Schedule_FrequencyMonths"("FrequencyDays" integer)
RETURNS integer
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN greatest(1, round(coalesce("FrequencyDays", 365) / 30.4375)::integer);
END
$$;

COMMENT ON FUNCTION "Schedule_FrequencyMonths"(integer) IS
  'A service frequency in days as the whole number of months between two services (at least one).';

-- The checks of a schedule due in the months from FromDate to ToDate: one
-- row per asset, check and month. An asset's checks of a type's frequency
-- fall every so many months from its yearly service month (the schedule's
-- start month when the asset has none) in the year the schedule starts,
-- and never before the schedule's start month. A check applies to the
-- assets of its asset type. Months are given by their first day.
CREATE OR REPLACE FUNCTION "Schedule_PlannedChecks"(
  "ScheduleID" integer,
  "FromDate" date,
  "ToDate" date)
RETURNS TABLE ("ScheduleAssetID" integer, "AssetID" bigint, "ScheduleAssetTypeFrequencyID" integer,
               "FrequencyID" integer, "PlanMonth" date)
LANGUAGE plpgsql STABLE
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
    WHERE sc."ScheduleID" = "Schedule_PlannedChecks"."ScheduleID" AND sc."ScheduleStartDate" IS NOT NULL
  ), frequencies AS MATERIALIZED (
    SELECT f."ScheduleAssetTypeFrequencyID", atf."AssetTypeID",
           coalesce(f."FrequencyID", atf."FrequencyID") AS "FrequencyID",
           public."Schedule_FrequencyMonths"(q."FrequencyDays") AS every
    FROM s
    JOIN public."ScheduleAssetTypeFrequency" f ON f."ScheduleID" = s."ScheduleID"
    JOIN public."AssetTypeFrequency" atf ON atf."AssetTypeFrequencyID" = f."AssetTypeFrequencyID"
    LEFT JOIN public."LU_Frequency" q ON q."FrequencyID" = coalesce(f."FrequencyID", atf."FrequencyID")
  ), checks AS (
    SELECT sa."ScheduleAssetID", sa."AssetID", fr."ScheduleAssetTypeFrequencyID", fr."FrequencyID", fr.every,
           s.start_year * 12 + coalesce(sa."YearlyScheduleMonth", s.start_month) - 1 AS anchor,
           greatest(s.start_year * 12 + s.start_month - 1,
                    extract(year FROM "Schedule_PlannedChecks"."FromDate")::integer * 12
                      + extract(month FROM "Schedule_PlannedChecks"."FromDate")::integer - 1) AS first_month
    FROM s
    JOIN public."ScheduleAsset" sa ON sa."ScheduleID" = s."ScheduleID"
    JOIN public."Asset" a ON a."AssetID" = sa."AssetID"
    JOIN frequencies fr ON fr."AssetTypeID" = a."AssetTypeID"
  )
  SELECT c."ScheduleAssetID", c."AssetID", c."ScheduleAssetTypeFrequencyID", c."FrequencyID",
         make_date(m.month / 12, m.month % 12 + 1, 1)
  FROM checks c
  CROSS JOIN LATERAL generate_series(c.first_month + ((c.anchor - c.first_month) % c.every + c.every) % c.every,
                                     extract(year FROM "Schedule_PlannedChecks"."ToDate")::integer * 12
                                       + extract(month FROM "Schedule_PlannedChecks"."ToDate")::integer - 1,
                                     c.every) AS m(month);
END
$$;

COMMENT ON FUNCTION "Schedule_PlannedChecks"(integer, date, date) IS
  'The checks of a schedule due in each month of a period: one row per asset, check and month.';
