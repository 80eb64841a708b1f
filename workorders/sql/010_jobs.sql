-- ---------------------------------------------------------------------------
-- Jobs, their statuses, priorities and types, and the views that group
-- statuses in the task pane.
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
  -- A new status's background is $A4A0A0: red 160, green 160, blue 164.
  "BackgroundColor" integer NOT NULL DEFAULT 10789024,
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
  "Default" boolean NOT NULL DEFAULT false,
  CONSTRAINT "LU_JobStatus_PaidOrInProgress" CHECK (NOT ("Paid" AND "InProgress"))
);

CREATE INDEX "LU_JobStatus_JobViewID" ON "LU_JobStatus" ("JobViewID");

COMMENT ON TABLE "LU_JobStatus" IS 'A step of the job workflow with its colours and task-pane flags.';

-- The units of the time a priority allows, the priorities and the job types.
CREATE TABLE "LU_TimeUnit" (
  "TimeUnitID" integer PRIMARY KEY,
  "TimeUnitDesc" varchar(50) NOT NULL,
  -- One unit as a length of time; in working time a day is a working day.
  "UnitLength" interval NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_TimeUnit" IS 'A unit of the time a job priority allows.';

INSERT INTO "LU_TimeUnit" ("TimeUnitID", "TimeUnitDesc", "UnitLength") VALUES
  (1, 'Minutes', interval '1 minute'), (2, 'Hours', interval '1 hour'), (3, 'Days', interval '1 day'),
  (4, 'Weeks', interval '7 days'), (5, 'Months', interval '1 month');

CREATE TABLE "LU_JobPriority" (
  "JobPriorityID" integer PRIMARY KEY,
  "JobPriorityDesc" varchar(50) NOT NULL,
  "Hint" varchar(255),
  -- The function the priority is offered for; none: offered for every one.
  "FunctionID" smallint REFERENCES "LU_Function" ("FunctionID"),
  "OrderNo" integer,
  "InActive" boolean NOT NULL DEFAULT false,
  -- A new priority allows nothing (offsets 0): its jobs get no due dates
  -- until an administrator says how long it gives.
  "ResponseTimeMins" integer NOT NULL DEFAULT 0 CHECK ("ResponseTimeMins" >= 0),
  "ResponseUnitID" integer REFERENCES "LU_TimeUnit" ("TimeUnitID"),
  "ResponseBusinessHours" boolean NOT NULL DEFAULT false,
  "AttendanceOffset" integer NOT NULL DEFAULT 0 CHECK ("AttendanceOffset" >= 0),
  "AttendanceUnitID" integer REFERENCES "LU_TimeUnit" ("TimeUnitID"),
  "AttendanceBusinessHours" boolean NOT NULL DEFAULT false,
  "DaysOffset" integer NOT NULL DEFAULT 0 CHECK ("DaysOffset" >= 0),
  "RequiredUnitID" integer REFERENCES "LU_TimeUnit" ("TimeUnitID"),
  "BusinessHours" boolean NOT NULL DEFAULT false,
  "Brano" boolean NOT NULL DEFAULT true
);

COMMENT ON TABLE "LU_JobPriority" IS 'How urgent a job is.';

CREATE TABLE "LU_JobType" (
  "JobTypeID" integer PRIMARY KEY,
  "JobTypeDesc" varchar(100) NOT NULL DEFAULT '',
  -- Asset statuses, safety checks and asset systems belong to registers
  -- built later; their keys are kept as the job type form stores them.
  "AssetStatusID" integer,
  "CompletedAssetStatusID" integer,
  "SafetyCheckID" bigint,
  "FunctionID" smallint REFERENCES "LU_Function" ("FunctionID"),
  "BudgetCategoryID" integer REFERENCES "LU_BudgetCategory" ("BudgetCategoryID"),
  "AssetSystemID" integer,
  "Template" text,
  "InActive" boolean NOT NULL DEFAULT false,
  "RequiresApproval" boolean NOT NULL DEFAULT false,
  "RequiresQuote" boolean,
  "Brano" boolean NOT NULL DEFAULT false,
  "ShowReqDateOnBrano" boolean,
  "Requisition" boolean,
  "RecordLockedBy" varchar(30)
);

COMMENT ON TABLE "LU_JobType" IS 'The kind of work a job is, with its description template.';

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
  "RecordLockedBy" varchar(30),
  "ParentID" bigint REFERENCES "Job" ("JobID"),
  "ScheduleID" bigint,
  "ScheduleYear" integer,
  "ScheduleMonth" integer,
  "SurveyScheduleLocationID" integer,
  "DefectType" integer,
  "MatrixTypeID" integer,
  "JobTypeID" integer REFERENCES "LU_JobType" ("JobTypeID"),
  "JobPriorityID" integer REFERENCES "LU_JobPriority" ("JobPriorityID"),
  "ServiceTypeID" integer,
  "AccountID" bigint,
  "FunctionID" smallint REFERENCES "LU_Function" ("FunctionID"),
  "CompanyDepartmentID" integer,
  "CompanyTenantID" integer,
  "ContractID" integer,
  "ApprovalRequestContactID" integer,
  "ClientPurchaseOrderNo" varchar(20),
  "SiteBuildingLevelID" integer,
  "SiteBuildingLevelRoomID" integer,
  "SubContractorID" integer,
  "PurchaseContractID" integer,
  "ProjectID" bigint,
  "ProjectVariationID" bigint,
  "ProjectItemID" bigint,
  "ProjectGroupID" integer,
  "BookingID" bigint,
  "CallerPhoneNo" varchar(20),
  "CallerEmailAddress" varchar(200),
  "InvoiceDescription" text,
  "RootCause" text,
  "Specification" text,
  "InvoiceNo" varchar(20),
  "ApprovalTypeID" integer,
  "ApprovedByContactID" integer,
  "ApprovedByEnteredBy" bigint,
  "ApprovalAmount" numeric(18, 2),
  "ApprovalDate" timestamp,
  "EstimatedPrice" numeric(19, 4),
  "FixedPrice" numeric(19, 4),
  "EstimatedCharge" numeric(19, 4),
  "FixedCharge" numeric(19, 4),
  "InvoiceAmount" numeric(18, 2),
  "RequiredHours" numeric(18, 2),
  "PricedUp" boolean,
  "ProgressiveBilling" boolean,
  "PaymentInAdvance" boolean,
  "SingleInvoice" boolean,
  "OnCharge" boolean,
  "AutoCloseJob" boolean,
  "NewAsset" boolean,
  "QuoteRequired" boolean,
  "Brano" boolean,
  -- The workflow dates of the dates page.
  "RequiredDate" timestamp,
  "ResponseRequired" timestamp,
  "JobStartDate" timestamp,
  "AttendedDate" timestamp,
  "CompletedDate" timestamp,
  "AgreedCompleteDate" timestamp,
  "IssuedDate" timestamp,
  "IssuedToDate" timestamp,
  "InternalAcceptedDate" timestamp,
  "PlanAttendanceDate" timestamp,
  "MoveToBacklogDate" timestamp,
  "RequestRejectedDate" timestamp,
  "RecommendRequestDate" timestamp,
  "ReportRequestedDate" timestamp,
  "QuoteRequiredDate" timestamp,
  "QuoteRequestedDate" timestamp,
  "QuoteReceivedDate" timestamp,
  "QuoteAcceptedDate" timestamp,
  "QuoteApprovedDate" timestamp,
  "QuoteRejectedDate" timestamp,
  "QuoteOnholdDate" timestamp,
  "ApprovalRequiredDate" timestamp,
  "ApprovalRequestedDate" timestamp,
  "ApprovalOnholdDate" timestamp,
  "ApprovalRejectedDate" timestamp,
  "QARequestedDate" timestamp,
  "QAApprovedDate" timestamp,
  "SupplierReportDate" timestamp,
  "SupplierInvoiceReceivedDate" timestamp,
  "SupplierInvoicePaidDate" timestamp,
  "PIApprovalRequestedDate" timestamp,
  "InvoiceRequestedDate" timestamp,
  "InvoiceRecommendedDate" timestamp,
  "InvoiceApprovedDate" timestamp,
  "InvoiceNoDate" timestamp,
  "InvoiceDate" timestamp,
  "SaleInvoiceSentDate" timestamp,
  "SaleInvoicePaidDate" timestamp,
  "PricedUpDate" timestamp,
  "JobDeletedDate" timestamp,
  -- The dates of the dates page that the job row lacked.
  "ResponseReceived" timestamp,
  "SupplierInvoicePaymentDue" timestamp,
  -- The assisted-living tenant and dwelling the job was raised for; their
  -- tables come later in the schema, and so do these keys.
  "TenantID" bigint,
  "SitePropertyID" bigint
);

-- The jobs of a status by number (the task pane's lists, and the periodic
-- status update finding the jobs of a monitored status). The task-pane
-- trees' other keys have their own indexes led by the status, with the job
-- number after them.
CREATE INDEX "Job_JobStatusID" ON "Job" ("JobStatusID", "JobID");

-- A supplier's jobs, newest first (the jobs labour can be moved to).
CREATE INDEX "Job_IssuedToCompanyID" ON "Job" ("IssuedToCompanyID", "JobID") WHERE "IssuedToCompanyID" IS NOT NULL;
CREATE INDEX "Job_ParentID" ON "Job" ("ParentID") WHERE "ParentID" IS NOT NULL;
CREATE INDEX "Job_JobTypeID" ON "Job" ("JobTypeID");
-- The jobs under a contract, sold or bought (a contract's job history).
CREATE INDEX "Job_ContractID" ON "Job" ("ContractID") WHERE "ContractID" IS NOT NULL;
CREATE INDEX "Job_PurchaseContractID" ON "Job" ("PurchaseContractID") WHERE "PurchaseContractID" IS NOT NULL;
-- The jobs of a maintenance schedule, by month.
CREATE INDEX "Job_ScheduleMonth" ON "Job" ("ScheduleID", "ScheduleYear", "ScheduleMonth")
  WHERE "ScheduleID" IS NOT NULL;
-- The schedules whose job of a month is made and not deleted (the alert
-- list), read month by month from the index alone.
CREATE INDEX "Job_MonthSchedule" ON "Job" ("ScheduleYear", "ScheduleMonth", "ScheduleID")
  WHERE "ScheduleID" IS NOT NULL AND "JobDeletedDate" IS NULL;

COMMENT ON TABLE "Job" IS 'A work order raised against a site for a client.';
