-- ---------------------------------------------------------------------------
-- The schedule's plan: its assets month by month, with the checks due and
-- the job made for each, and the hint a plan cell shows for its job. The
-- client turns the rows into the plan grid.
-- ---------------------------------------------------------------------------

-- The plan of a schedule over the months from StartDate to EndDate (at most
-- 240 of them): one row per asset and month in which a check falls due or a
-- job of the schedule holds the asset, and one row with a null month for an
-- asset that has neither, so that every asset of the schedule comes, in the
-- schedule's order. Checks due are those of "Schedule_PlannedChecks". A
-- month's job is the schedule's job of that month that holds the asset (the
-- latest, should there be several). Colour, red in the lowest byte: the job
-- status's background; without a job, light yellow for a coming month and
-- light red for one gone by.
CREATE OR REPLACE FUNCTION "Schedule_Plan_ByScheduleID"(
  "ScheduleID" bigint,
  "StartDate" date,
  "EndDate" date)
RETURNS TABLE ("AssetID" bigint, "AssetNo" varchar(50), "AssetName" varchar(200), "PlanMonth" date,
               "Checks" text, "CheckCount" integer, "JobID" bigint, "Colour" integer)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  first_month date := date_trunc('month', "Schedule_Plan_ByScheduleID"."StartDate")::date;
  last_month date := date_trunc('month', "Schedule_Plan_ByScheduleID"."EndDate")::date;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF first_month IS NULL OR last_month IS NULL OR first_month > last_month THEN
    RAISE EXCEPTION 'Plan start date must be less than plan end date.' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  IF last_month >= first_month + interval '240 months' THEN
    RAISE EXCEPTION 'A plan covers at most 240 months.' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  -- The checks due and the jobs' assets are marks on (asset, month),
  -- gathered into cells in one pass.
  RETURN QUERY
  WITH labels AS MATERIALIZED (
    -- A check's name in a cell: its description, else its frequency's.
    SELECT f."ScheduleAssetTypeFrequencyID" AS id, q."FrequencyDays" AS days,
           coalesce(nullif(btrim(atf."Description"), ''), q."FrequencyName", 'Check') AS label
    FROM public."ScheduleAssetTypeFrequency" f
    JOIN public."AssetTypeFrequency" atf ON atf."AssetTypeFrequencyID" = f."AssetTypeFrequencyID"
    LEFT JOIN public."LU_Frequency" q ON q."FrequencyID" = coalesce(f."FrequencyID", atf."FrequencyID")
    WHERE f."ScheduleID" = "Schedule_Plan_ByScheduleID"."ScheduleID"
  ), marks AS (
    SELECT pc."AssetID" AS asset, pc."PlanMonth" AS month, l.label, l.days, l.id, NULL::bigint AS job,
           NULL::integer AS colour
    FROM public."Schedule_PlannedChecks"("Schedule_Plan_ByScheduleID"."ScheduleID", first_month, last_month) pc
    JOIN labels l ON l.id = pc."ScheduleAssetTypeFrequencyID"
    UNION ALL
    SELECT ja."AssetID", make_date(j."ScheduleYear", j."ScheduleMonth", 1), NULL, NULL, NULL, j."JobID",
           s."BackgroundColor"
    FROM public."Job" j
    JOIN public."JobAsset" ja ON ja."JobID" = j."JobID"
    JOIN public."LU_JobStatus" s ON s."JobStatusID" = j."JobStatusID"
    WHERE j."ScheduleID" = "Schedule_Plan_ByScheduleID"."ScheduleID"
      AND (j."ScheduleYear", j."ScheduleMonth")
          >= (extract(year FROM first_month)::integer, extract(month FROM first_month)::integer)
      AND (j."ScheduleYear", j."ScheduleMonth")
          <= (extract(year FROM last_month)::integer, extract(month FROM last_month)::integer)
      AND j."ScheduleMonth" BETWEEN 1 AND 12
      AND j."JobDeletedDate" IS NULL
  ), cells AS (
    SELECT m.asset, m.month, string_agg(m.label, ', ' ORDER BY m.days, m.id) AS checks,
           count(m.label)::integer AS n,
           (array_agg(m.job ORDER BY m.job DESC) FILTER (WHERE m.job IS NOT NULL))[1] AS job,
           (array_agg(m.colour ORDER BY m.job DESC) FILTER (WHERE m.job IS NOT NULL))[1] AS colour
    FROM marks m
    GROUP BY m.asset, m.month
  )
  SELECT a."AssetID", a."AssetNo", a."AssetName", c.month, c.checks, coalesce(c.n, 0), c.job,
         CASE WHEN c.month IS NULL THEN NULL
              WHEN c.job IS NOT NULL THEN c.colour
              WHEN c.month < date_trunc('month', current_date)::date THEN 12632319 -- RGB(255, 192, 192)
              ELSE 12648447                                                   -- RGB(255, 255, 192)
         END
  FROM public."ScheduleAsset" sa
  JOIN public."Asset" a ON a."AssetID" = sa."AssetID"
  LEFT JOIN cells c ON c.asset = sa."AssetID"
  WHERE sa."ScheduleID" = "Schedule_Plan_ByScheduleID"."ScheduleID"
  ORDER BY sa."OrderIndex", sa."ScheduleAssetID", c.month;
END
$$;

COMMENT ON FUNCTION "Schedule_Plan_ByScheduleID"(bigint, date, date) IS
  'A schedule''s assets month by month over a period: the checks due, the job made and the cell''s colour.';

-- What a plan cell's job is to its asset: the job, its month and status,
-- who does it, when, and what became of the asset on it. At most 8000
-- characters; a job the caller cannot read says so.
CREATE OR REPLACE FUNCTION "Schedule_PlanHint"(
  "JobID" bigint,
  "AssetID" bigint,
  "Hint" INOUT varchar(8000) DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT left(concat_ws(E'\n',
           'Job ' || j."JobID" || coalesce(': ' || s."JobStatusDescription", ''),
           'For ' || j."ScheduleMonth" || '/' || j."ScheduleYear",
           'Issued to ' || nullif(concat_ws(' - ', c."CompanyName",
                                            nullif(concat_ws(' ', t."FirstName", t."LastName"), '')), ''),
           'Started ' || to_char(j."JobStartDate", 'DD/MM/YYYY'),
           'Completed ' || to_char(j."CompletedDate", 'DD/MM/YYYY'),
           concat_ws(' ', a."AssetNo", a."AssetName") || ': ' ||
             CASE WHEN ja."JobAssetID" IS NULL THEN 'not on the job'
                  WHEN NOT ja."Maintained" THEN 'not maintained yet'
                  ELSE 'maintained, ' || lower(ja."InspectionResult") END,
           left(j."JobDesc", 2000)), 8000)
  INTO "Schedule_PlanHint"."Hint"
  FROM public."Job" j
  LEFT JOIN public."LU_JobStatus" s ON s."JobStatusID" = j."JobStatusID"
  LEFT JOIN public."Company" c ON c."CompanyID" = j."IssuedToCompanyID"
  LEFT JOIN public."CompanyContact" t ON t."CompanyContactID" = j."IssuedToContactID"
  LEFT JOIN public."Asset" a ON a."AssetID" = "Schedule_PlanHint"."AssetID"
  LEFT JOIN public."JobAsset" ja ON ja."JobID" = j."JobID" AND ja."AssetID" = "Schedule_PlanHint"."AssetID"
  WHERE j."JobID" = "Schedule_PlanHint"."JobID";
  IF NOT FOUND THEN
    "Schedule_PlanHint"."Hint" := 'Job ' || coalesce("Schedule_PlanHint"."JobID"::text, '') || ' was not found.';
  END IF;
END
$$;

COMMENT ON FUNCTION "Schedule_PlanHint"(bigint, bigint, varchar) IS
  'The hint of a plan cell: its job, status, provider, dates and what became of the asset on it.';
