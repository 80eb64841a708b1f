-- ---------------------------------------------------------------------------
-- Jobs, their statuses and the views that group statuses in the task pane.
-- The columns the work in progress reads; the job form adds the rest.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_JobView" (
  "JobViewID" integer PRIMARY KEY,
  "JobViewDescription" varchar(50) NOT NULL,
  "OrderNo" integer,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_JobView" IS 'A group of job statuses, one root of the task pane''s jobs tree.';

CREATE TABLE "LU_JobStatus" (
  "JobStatusID" integer PRIMARY KEY,
  "OrderNo" integer,
  "JobStatusDescription" varchar(50) NOT NULL,
  "JobViewID" integer REFERENCES "LU_JobView" ("JobViewID"),
  -- Colour values: red in the lowest byte, then green, then blue.
  "BackgroundColor" integer NOT NULL DEFAULT 10788000, -- $A4A0A0
  "FontColor" integer NOT NULL DEFAULT 0,
  "VisibleTree" boolean NOT NULL DEFAULT false,
  "MonitorForUpdate" boolean,
  "Sync" boolean NOT NULL DEFAULT false,
  "EnterProc" varchar(256),
  "ExitProc" varchar(256),
  "Invoice" boolean NOT NULL DEFAULT false,
  "InProgress" boolean NOT NULL DEFAULT false,
  "Paid" boolean NOT NULL DEFAULT false,
  "InActiveJob" boolean NOT NULL DEFAULT false,
  "InActive" boolean NOT NULL DEFAULT false,
  "VisibleInQRCode" boolean,
  "VisibleInProgress" boolean NOT NULL DEFAULT false,
  "Default" boolean NOT NULL DEFAULT false
);

CREATE INDEX "LU_JobStatus_JobViewID" ON "LU_JobStatus" ("JobViewID");

COMMENT ON TABLE "LU_JobStatus" IS 'A step of the job workflow with its colours and task-pane flags.';

CREATE TABLE "Job" (
  "JobID" bigint PRIMARY KEY,
  "JobStatusID" integer NOT NULL REFERENCES "LU_JobStatus" ("JobStatusID"),
  "ClientCompanyID" integer REFERENCES "Company" ("CompanyID"),
  -- The controller: a company contact.
  "ControlledBy" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "SiteID" integer REFERENCES "Site" ("SiteID"),
  -- The building.
  "BuildingSiteID" integer REFERENCES "SiteBuilding" ("SiteBuildingID"),
  -- The service provider and its technician.
  "IssuedToCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "IssuedToContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "CallerName" varchar(50),
  "CallerLocation" varchar(200),
  "JobDesc" text,
  "ReceivedDate" timestamp,
  "EnteredBy" bigint,
  "RecordLockedBy" varchar(30)
);

-- What the task-pane trees filter on. They read status by status (the few
-- in-progress statuses hold a small share of all jobs), so the status leads
-- and the counts come from the index alone.
CREATE INDEX "Job_JobStatusID" ON "Job" ("JobStatusID", "JobID");
CREATE INDEX "Job_JobStatusID_ControlledBy" ON "Job" ("JobStatusID", "ControlledBy");
CREATE INDEX "Job_JobStatusID_Client" ON "Job" ("JobStatusID", "ClientCompanyID", "SiteID", "BuildingSiteID");
CREATE INDEX "Job_JobStatusID_IssuedTo" ON "Job" ("JobStatusID", "IssuedToCompanyID", "IssuedToContactID");

COMMENT ON TABLE "Job" IS 'A work order raised against a site for a client.';
