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
-- by their first day. Many schedules are asked at once by the alerts.
CREATE OR REPLACE FUNCTION "Schedule_PlannedChecks_ForSchedules"(
  "ScheduleIDs" bigint[],
  "FromDate" date,
  "ToDate" date)
RETURNS TABLE ("ScheduleID" bigint, "ScheduleAssetID" bigint, "AssetID" bigint,
               "ScheduleAssetTypeFrequencyID" bigint, "FrequencyID" integer, "PlanMonth" date)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  WITH s AS (
    SELECT sc."ScheduleID", date_trunc('month', sc."ScheduleStartDate")::date AS start_month
    FROM public."Schedule" sc
    WHERE sc."ScheduleID" = ANY ("Schedule_PlannedChecks_ForSchedules"."ScheduleIDs")
      AND sc."ScheduleStartDate" IS NOT NULL
  ), checks AS (
    SELECT s."ScheduleID", sa."ScheduleAssetID", sa."AssetID", f."ScheduleAssetTypeFrequencyID",
           coalesce(f."FrequencyID", atf."FrequencyID") AS "FrequencyID",
           greatest(1, round(coalesce(q."FrequencyDays", 365) / 30.4375)::integer) AS every,
           make_date(extract(year FROM s.start_month)::integer,
                     coalesce(sa."YearlyScheduleMonth", extract(month FROM s.start_month)::integer), 1) AS anchor,
           s.start_month
    FROM s
    JOIN public."ScheduleAsset" sa ON sa."ScheduleID" = s."ScheduleID"
    JOIN public."Asset" a ON a."AssetID" = sa."AssetID"
    JOIN public."ScheduleAssetTypeFrequency" f ON f."ScheduleID" = s."ScheduleID"
    JOIN public."AssetTypeFrequency" atf ON atf."AssetTypeFrequencyID" = f."AssetTypeFrequencyID"
                                        AND atf."AssetTypeID" = a."AssetTypeID"
    LEFT JOIN public."LU_Frequency" q ON q."FrequencyID" = coalesce(f."FrequencyID", atf."FrequencyID")
  )
  SELECT c."ScheduleID", c."ScheduleAssetID", c."AssetID", c."ScheduleAssetTypeFrequencyID", c."FrequencyID",
         m.month::date
  FROM checks c
  CROSS JOIN LATERAL generate_series(greatest(date_trunc('month', "Schedule_PlannedChecks_ForSchedules"."FromDate"),
                                              c.start_month),
                                     date_trunc('month', "Schedule_PlannedChecks_ForSchedules"."ToDate"),
                                     interval '1 month') AS m(month)
  WHERE ((extract(year FROM age(m.month, c.anchor)) * 12 + extract(month FROM age(m.month, c.anchor)))::integer
         % c.every + c.every) % c.every = 0;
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
