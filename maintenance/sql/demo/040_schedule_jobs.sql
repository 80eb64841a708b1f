-- ---------------------------------------------------------------------------
-- The demonstration schedules' jobs: one for each month of the last year
-- and this one in which a schedule plans work, made as the server makes
-- them; those before last month are done. This month's jobs of the campus
-- plant and the mall's lifts are left to be made, so the alerts have
-- schedules due.
-- ---------------------------------------------------------------------------

SELECT j."JobID"
FROM (SELECT DISTINCT p."ScheduleID", p."PlanMonth"
      FROM "Schedule" s
      CROSS JOIN LATERAL (SELECT s."ScheduleID", c."PlanMonth"
                          FROM "Schedule_PlannedChecks"(s."ScheduleID",
                                                        (date_trunc('month', current_date) - interval '12 months')::date,
                                                        current_date) c) p
      WHERE s."ScheduleID" IN (1, 2, 3)
        AND NOT (s."ScheduleID" IN (2, 3) AND p."PlanMonth" = date_trunc('month', current_date))
        AND "Schedule_MonthJobID"(s."ScheduleID", extract(month FROM p."PlanMonth")::integer,
                                  extract(year FROM p."PlanMonth")::integer) IS NULL
      ORDER BY p."ScheduleID", p."PlanMonth") m
CROSS JOIN LATERAL "Schedule_CreateJob"(m."ScheduleID", extract(month FROM m."PlanMonth")::integer,
                                        extract(year FROM m."PlanMonth")::integer) j;

-- The months before last are done, every asset serviced.
UPDATE "Job" j
SET "JobStatusID" = s."JobStatusID",
    "CompletedDate" = (make_date(j."ScheduleYear", j."ScheduleMonth", 1) + interval '1 month' - interval '1 day')::date
                      + time '15:00'
FROM "LU_JobStatus" s
WHERE s."JobStatusDescription" = 'Completed' AND j."ScheduleID" IN (1, 2, 3) AND j."CompletedDate" IS NULL
  AND make_date(j."ScheduleYear", j."ScheduleMonth", 1) < date_trunc('month', current_date) - interval '1 month';
UPDATE "JobAsset" ja SET "Maintained" = true
FROM "Job" j
WHERE j."JobID" = ja."JobID" AND j."ScheduleID" IN (1, 2, 3) AND j."CompletedDate" IS NOT NULL;

-- Schedules, insurance, assets, training, authorisations and survey
-- locations raise alerts; the list is made now, as the server's daily run
-- would.
UPDATE "Plendrik" SET "AlertState" = 588 WHERE "AlertState" IS NULL;
SELECT "Alert_GenerateList_All"();
