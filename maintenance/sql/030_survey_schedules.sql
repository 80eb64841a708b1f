-- ---------------------------------------------------------------------------
-- Survey schedules: a named, recurring plan to carry out surveys at chosen
-- places for a client. The schedule keeps its own simple recurrence (none,
-- daily, weekly on chosen weekdays, monthly; every so many days, weeks or
-- months); each of its locations is one survey at one site, building, level
-- or room. The jobs made for a location's dates name the location
-- (Job."SurveyScheduleLocationID").
-- ---------------------------------------------------------------------------

-- The survey templates a location carries out: the name the survey schedules
-- pick a survey by, and what the compliance subsystem's survey form keeps of
-- the template (its questions are that subsystem's tables). The defect cost
-- schedule is the compliance subsystem's table, applied after this one.
CREATE TABLE "Survey" (
  "SurveyID" integer PRIMARY KEY,
  "Name" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false,
  "ReferenceNo" varchar(20),
  -- The share of answers (per cent) at which the survey passes.
  "Threshold" numeric(18,2) CHECK ("Threshold" BETWEEN 0 AND 100),
  "MatrixTypeID" integer REFERENCES "LU_MatrixType" ("MatrixTypeID"),
  "SurveyDefectCostID" integer,
  "RecordLockedBy" varchar(30)
);
-- The survey form's search by name and by reference.
CREATE INDEX "Survey_Name_Prefix" ON "Survey" (lower("Name") text_pattern_ops);
CREATE INDEX "Survey_Name_Contains" ON "Survey" USING gin (lower("Name") gin_trgm_ops);
CREATE INDEX "Survey_Name_Order" ON "Survey" ("Name", "SurveyID");
CREATE INDEX "Survey_ReferenceNo_Prefix" ON "Survey" (lower("ReferenceNo") text_pattern_ops);
CREATE INDEX "Survey_ReferenceNo_Contains" ON "Survey" USING gin (lower("ReferenceNo") gin_trgm_ops);
COMMENT ON TABLE "Survey" IS 'A survey: a named set of questions carried out at a place.';

CREATE TABLE "SurveySchedule" (
  "SurveyScheduleID" integer PRIMARY KEY,
  "ScheduleName" varchar(100),
  "StartDate" timestamp,
  "EndDate" timestamp,
  -- 0 none, 1 daily, 2 weekly, 3 monthly.
  "Recurring" smallint NOT NULL DEFAULT 0 CHECK ("Recurring" BETWEEN 0 AND 3),
  "RecurringInterval" smallint NOT NULL DEFAULT 1 CHECK ("RecurringInterval" BETWEEN 1 AND 100),
  -- The weekdays of a weekly schedule, one bit a day (Survey_CalRecurringDayField).
  "RecurringDay" smallint NOT NULL DEFAULT 0 CHECK ("RecurringDay" BETWEEN 0 AND 127),
  -- Days after a date (before it when negative) that its job falls due.
  "JobCreationDay" smallint NOT NULL DEFAULT 0 CHECK ("JobCreationDay" BETWEEN -25 AND 25),
  "AutoCreate" boolean NOT NULL DEFAULT false,
  "InActive" boolean NOT NULL DEFAULT false,
  "ClientID" integer REFERENCES "Company" ("CompanyID"),
  "ServiceProviderCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "ControlledByID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "CompanyTenantID" integer REFERENCES "CompanyTenant" ("CompanyTenantID"),
  "AccountID" bigint REFERENCES "Account" ("AccountID"),
  "ServiceTypeID" integer REFERENCES "LU_ServiceType" ("ServiceTypeID"),
  "RecordLockedBy" varchar(30),
  CONSTRAINT "SurveySchedule_Dates" CHECK ("EndDate" IS NULL OR "StartDate" IS NULL OR "EndDate" >= "StartDate")
);
CREATE INDEX "SurveySchedule_ClientID" ON "SurveySchedule" ("ClientID");
CREATE INDEX "SurveySchedule_CompanyTenantID" ON "SurveySchedule" ("CompanyTenantID");
-- The search's fields: the name from its start and anywhere in it, the
-- start date.
CREATE INDEX "SurveySchedule_ScheduleName_Prefix" ON "SurveySchedule" (lower("ScheduleName") text_pattern_ops);
CREATE INDEX "SurveySchedule_ScheduleName_Contains" ON "SurveySchedule"
  USING gin (lower("ScheduleName") gin_trgm_ops);
CREATE INDEX "SurveySchedule_StartDate" ON "SurveySchedule" ("StartDate");
COMMENT ON TABLE "SurveySchedule" IS 'A survey schedule: surveys at chosen places for a client, recurring.';

-- One survey carried out at one place of a survey schedule.
CREATE TABLE "SurveyScheduleLocation" (
  "SurveyScheduleLocationID" integer PRIMARY KEY,
  "SurveyScheduleID" integer NOT NULL REFERENCES "SurveySchedule" ("SurveyScheduleID") ON DELETE CASCADE,
  "SurveyID" integer REFERENCES "Survey" ("SurveyID"),
  "SiteID" integer REFERENCES "Site" ("SiteID"),
  "SiteBuildingID" integer REFERENCES "SiteBuilding" ("SiteBuildingID"),
  "SiteBuildingLevelID" integer REFERENCES "SiteBuildingLevel" ("SiteBuildingLevelID"),
  "SiteBuildingLevelRoomID" integer REFERENCES "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID"),
  "InActive" boolean NOT NULL DEFAULT false
);
CREATE INDEX "SurveyScheduleLocation_SurveyScheduleID" ON "SurveyScheduleLocation"
  ("SurveyScheduleID", "SurveyScheduleLocationID");
COMMENT ON TABLE "SurveyScheduleLocation" IS 'A survey of a survey schedule at one site, building, level or room.';

-- The job made for one date of a location: what the survey alerts leave
-- out, and what keeps a date from getting two jobs. Written only by the
-- server's job creation.
CREATE TABLE "SurveyScheduleLocationJob" (
  "SurveyScheduleLocationID" integer NOT NULL
    REFERENCES "SurveyScheduleLocation" ("SurveyScheduleLocationID") ON DELETE CASCADE,
  "ScheduleDate" date NOT NULL,
  "JobID" bigint NOT NULL REFERENCES "Job" ("JobID") ON DELETE CASCADE,
  PRIMARY KEY ("SurveyScheduleLocationID", "ScheduleDate")
);
CREATE INDEX "SurveyScheduleLocationJob_JobID" ON "SurveyScheduleLocationJob" ("JobID");
COMMENT ON TABLE "SurveyScheduleLocationJob" IS 'The job made for a date of a survey schedule location.';

-- The jobs of a survey location: the schedule's job history.
CREATE INDEX "Job_SurveyScheduleLocationID" ON "Job" ("SurveyScheduleLocationID")
  WHERE "SurveyScheduleLocationID" IS NOT NULL;

-- ===========================================================================
-- Tables for validation, history and locks; the form's commands; search
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'SurveySchedule', 'Survey Schedule'), (2, 'SurveyScheduleLocation', 'Survey Schedule Location'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TSurveyScheduleFrm', a.name, a.description
FROM (VALUES
  (1, 'NewSurveyScheduleAction', 'New survey schedule'),
  (2, 'EditSurveyScheduleAction', 'Edit survey schedule'),
  (3, 'SaveSurveyScheduleAction', 'Save survey schedule'),
  (4, 'CancelSurveyScheduleAction', 'Cancel survey schedule'),
  (5, 'AddLocationAction', 'Add locations to a survey schedule'),
  (6, 'RemoveLocationAction', 'Remove locations from a survey schedule'),
  (7, 'SetLocationAction', 'Choose the place of a survey schedule location'),
  (8, 'OpenJobAction', 'Open a job of a survey schedule')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

CREATE VIEW "SurveyScheduleSearch" AS
  SELECT s."SurveyScheduleID", s."ScheduleName", c."CompanyName" AS "Client", s."StartDate", s."EndDate",
         s."InActive"
  FROM "SurveySchedule" s
  LEFT JOIN "Company" c ON c."CompanyID" = s."ClientID";
COMMENT ON VIEW "SurveyScheduleSearch" IS 'Survey schedules as the survey schedule form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Survey Schedules', 'SurveySchedule_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Survey Schedules'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Schedule Name', 'ScheduleName', 'string'),
             (2, 'Start Date', 'StartDate', 'date'),
             (3, 'Survey Schedule ID', 'SurveyScheduleID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
