-- ---------------------------------------------------------------------------
-- A year of the demonstration schedules' jobs, so that their plans show
-- jobs made: one job for each of the last twelve months in which checks
-- fell due, holding the assets due then. Jobs of months gone by are
-- completed with their assets maintained, this month's is issued. The
-- hospital campus missed its job two months ago, which its plan shows.
-- ---------------------------------------------------------------------------

INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "ControlledBy", "SiteID", "BuildingSiteID",
                   "IssuedToCompanyID", "IssuedToContactID", "JobDesc", "ReceivedDate", "JobPriorityID",
                   "ScheduleID", "ScheduleYear", "ScheduleMonth", "IssuedDate", "JobStartDate", "AttendedDate",
                   "CompletedDate")
SELECT "sa_GetNextID"('Job'), CASE WHEN p.past THEN 6 ELSE 3 END, s."ClientID", s."ControlledByID", s."SiteID",
       s."SiteBuildingID", s."ServiceProviderCompanyID", s."ServiceProviderContactID",
       'Planned maintenance: ' || s."ScheduleDesc" || ' for ' || to_char(m.month, 'FMMonth YYYY') || '.',
       m.month - interval '5 days', 4, s."ScheduleID", extract(year FROM m.month), extract(month FROM m.month),
       m.month - interval '5 days', m.month + interval '3 days 8 hours',
       CASE WHEN p.past THEN m.month + interval '9 days 8 hours' END,
       CASE WHEN p.past THEN m.month + interval '9 days 15 hours' END
FROM "Schedule" s
CROSS JOIN generate_series(date_trunc('month', current_date) - interval '11 months',
                           date_trunc('month', current_date), interval '1 month') AS m(month)
CROSS JOIN LATERAL (SELECT m.month < date_trunc('month', current_date) AS past) p
WHERE s."ScheduleID" IN (1, 2, 3)
  AND NOT (s."ScheduleID" = 2 AND m.month = date_trunc('month', current_date) - interval '2 months')
  AND EXISTS (SELECT 1 FROM "Schedule_PlannedChecks"(s."ScheduleID", m.month::date, m.month::date))
  AND NOT EXISTS (SELECT 1 FROM "Job" j
                  WHERE j."ScheduleID" = s."ScheduleID" AND j."ScheduleYear" = extract(year FROM m.month)
                    AND j."ScheduleMonth" = extract(month FROM m.month))
ORDER BY s."ScheduleID", m.month;

-- The assets due in each of those jobs' months, on the jobs that have none yet.
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID", "Maintained", "EnteredDate")
SELECT "sa_GetNextID"('JobAsset'), j."JobID", due."AssetID", j."CompletedDate" IS NOT NULL, j."CompletedDate"
FROM "Job" j
CROSS JOIN LATERAL (SELECT DISTINCT pc."AssetID"
                    FROM "Schedule_PlannedChecks"(j."ScheduleID", make_date(j."ScheduleYear", j."ScheduleMonth", 1),
                                                  make_date(j."ScheduleYear", j."ScheduleMonth", 1)) pc) due
WHERE j."ScheduleID" IN (1, 2, 3) AND j."JobPriorityID" = 4
  AND NOT EXISTS (SELECT 1 FROM "JobAsset" x WHERE x."JobID" = j."JobID")
ORDER BY j."JobID", due."AssetID"
ON CONFLICT ("JobID", "AssetID") DO NOTHING;
