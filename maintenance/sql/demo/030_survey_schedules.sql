-- ---------------------------------------------------------------------------
-- Demonstration survey schedules: a monthly condition survey of the civic
-- centre's buildings, fortnightly hygiene audits at the hospital on Mondays
-- and Fridays, and a yearly-looking one-off asbestos survey of the mall.
-- They started at the beginning of last year, and some of their dates have
-- jobs, so the job history and the alerts both show rows.
-- ---------------------------------------------------------------------------

INSERT INTO "Survey" ("SurveyID", "Name") VALUES
  (1, 'Building condition survey'), (2, 'Hygiene audit'), (3, 'Asbestos register survey'),
  (4, 'Accessibility audit')
ON CONFLICT ("SurveyID") DO NOTHING;

INSERT INTO "SurveySchedule" ("SurveyScheduleID", "ScheduleName", "StartDate", "EndDate", "Recurring",
                              "RecurringInterval", "RecurringDay", "JobCreationDay", "AutoCreate", "ClientID",
                              "ServiceProviderCompanyID", "ControlledByID")
SELECT v.id, v.name, make_date(extract(year FROM current_date)::integer - 1, 1, 1) + v.start_offset, v.finish,
       v.recurring, v.every, v.days, v.creation_day, v.auto, v.client, v.provider, v.controller
FROM (VALUES
  (1, 'Civic Centre condition surveys', 0, NULL::timestamp, 3, 1, 0, -5, false, 1, 13, 1),
  (2, 'Northgate hygiene audits', 4, NULL::timestamp, 2, 2, 17, 0, true, 2, 12, 2),
  (3, 'Summit Mall asbestos survey', 200, NULL::timestamp, 0, 1, 0, 0, false, 4, 14, 3)
) AS v(id, name, start_offset, finish, recurring, every, days, creation_day, auto, client, provider, controller)
ON CONFLICT ("SurveyScheduleID") DO NOTHING;

INSERT INTO "SurveyScheduleLocation" ("SurveyScheduleLocationID", "SurveyScheduleID", "SurveyID", "SiteID",
                                      "SiteBuildingID", "SiteBuildingLevelID", "SiteBuildingLevelRoomID") VALUES
  (1, 1, 1, 1, 1, NULL, NULL), (2, 1, 1, 1, 2, NULL, NULL), (3, 1, 4, 2, 3, NULL, NULL),
  (4, 2, 2, 4, 4, NULL, NULL), (5, 2, 2, 4, 5, NULL, NULL),
  (6, 3, 3, 8, 11, NULL, NULL), (7, 3, 3, 8, 12, NULL, NULL)
ON CONFLICT ("SurveyScheduleLocationID") DO NOTHING;

-- Jobs for the civic centre's first three months and the mall's survey,
-- made as the alerts make them but without a login, so written here.
INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "SiteID", "BuildingSiteID", "IssuedToCompanyID",
                   "ControlledBy", "JobDesc", "ReceivedDate", "RequiredDate", "SurveyScheduleLocationID")
SELECT 1900 + v.n, (SELECT min(s."JobStatusID") FROM "LU_JobStatus" s WHERE NOT s."InActive"), sc."ClientID",
       l."SiteID", l."SiteBuildingID", sc."ServiceProviderCompanyID", sc."ControlledByID",
       sv."Name" || ' - ' || sc."ScheduleName", v.due - 5, v.due, l."SurveyScheduleLocationID"
FROM (VALUES
  (1, 1, make_date(extract(year FROM current_date)::integer - 1, 1, 1)),
  (2, 2, make_date(extract(year FROM current_date)::integer - 1, 1, 1)),
  (3, 1, make_date(extract(year FROM current_date)::integer - 1, 2, 1)),
  (4, 2, make_date(extract(year FROM current_date)::integer - 1, 2, 1)),
  (5, 1, make_date(extract(year FROM current_date)::integer - 1, 3, 1)),
  (6, 6, make_date(extract(year FROM current_date)::integer - 1, 1, 1) + 200)
) AS v(n, location, due)
JOIN "SurveyScheduleLocation" l ON l."SurveyScheduleLocationID" = v.location
JOIN "SurveySchedule" sc ON sc."SurveyScheduleID" = l."SurveyScheduleID"
JOIN "Survey" sv ON sv."SurveyID" = l."SurveyID"
WHERE EXISTS (SELECT 1 FROM "LU_JobStatus" s WHERE NOT s."InActive")
ON CONFLICT ("JobID") DO NOTHING;

-- Those jobs carry numbers of their own, past the ones handed out so far:
-- new jobs are numbered after them.
SELECT setval(n."IDSequence",
              greatest(coalesce(pg_sequence_last_value(n."IDSequence"), 0), n."IDValue",
                       (SELECT max(j."JobID") FROM "Job" j)),
              true)
FROM "sa_NextID" n
WHERE n."IDName" = 'Job' AND n."IDSequence" IS NOT NULL;
UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(j."JobID") FROM "Job" j)
WHERE n."IDName" = 'Job' AND n."IDSequence" IS NULL AND n."IDValue" < (SELECT max(j."JobID") FROM "Job" j);

INSERT INTO "SurveyScheduleLocationJob" ("SurveyScheduleLocationID", "ScheduleDate", "JobID")
SELECT j."SurveyScheduleLocationID", j."RequiredDate"::date, j."JobID"
FROM "Job" j
WHERE j."JobID" BETWEEN 1901 AND 1906 AND j."SurveyScheduleLocationID" IS NOT NULL
ON CONFLICT DO NOTHING;
