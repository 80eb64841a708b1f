-- ---------------------------------------------------------------------------
-- The whole job row, its status history, priorities, job types with their
-- attributes, values and site contacts, and the job-status workflow: the
-- conditions that move a job on, the notifications and reports of a status,
-- and the registry of the server functions the workflow may call.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Priorities and job types
-- ===========================================================================

CREATE TABLE "LU_JobPriority" (
  "JobPriorityID" integer PRIMARY KEY,
  "JobPriorityDesc" varchar(50) NOT NULL,
  "Hint" varchar(255),
  -- The function the priority is offered for; none: offered for every one.
  "FunctionID" smallint REFERENCES "LU_Function" ("FunctionID"),
  "OrderNo" integer,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_JobPriority" IS 'How urgent a job is.';

CREATE TABLE "LU_JobType" (
  "JobTypeID" integer PRIMARY KEY,
  "JobTypeDesc" varchar(100) NOT NULL DEFAULT '',
  -- Asset statuses, safety checks and asset systems belong to registers
  -- built later; their keys are kept as the job type form stores them.
  "AssetStatusID" integer,
  "CompletedAssetStatusID" integer,
  "SafetyCheckID" integer,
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

CREATE TABLE "LU_JobTypeField" (
  "JobTypeFieldID" integer PRIMARY KEY,
  "JobTypeID" integer NOT NULL REFERENCES "LU_JobType" ON DELETE CASCADE,
  "FieldName" varchar(255) NOT NULL,
  -- 0 Integer, 1 String, 2 Boolean, 3 Datetime, 4 Currency, 5 Float, 6 Lookup Value.
  "FieldTypeID" smallint NOT NULL DEFAULT 1 CHECK ("FieldTypeID" BETWEEN 0 AND 6),
  "LookupTableName" varchar(255),
  "OrderNo" integer,
  "CategoryName" varchar(255),
  "Inactive" boolean NOT NULL DEFAULT false
);

CREATE INDEX "LU_JobTypeField_JobTypeID" ON "LU_JobTypeField" ("JobTypeID", "OrderNo");
COMMENT ON TABLE "LU_JobTypeField" IS 'A user-defined attribute of the jobs of a type.';

CREATE TABLE "LU_JobTypeFieldValue" (
  "JobTypeFieldValueID" integer PRIMARY KEY,
  "JobTypeFieldID" integer NOT NULL REFERENCES "LU_JobTypeField" ON DELETE CASCADE,
  "Value" varchar(255),
  "ValueDescription" varchar(255)
);

CREATE INDEX "LU_JobTypeFieldValue_FieldID" ON "LU_JobTypeFieldValue" ("JobTypeFieldID");
COMMENT ON TABLE "LU_JobTypeFieldValue" IS 'A value offered for a job type attribute.';

CREATE TABLE "LU_JobTypeContact" (
  "JobTypeContactID" integer PRIMARY KEY,
  "JobTypeID" integer NOT NULL REFERENCES "LU_JobType" ON DELETE CASCADE,
  "SiteID" integer REFERENCES "Site" ("SiteID"),
  "CompanyContactID" integer REFERENCES "CompanyContact" ("CompanyContactID")
);

CREATE INDEX "LU_JobTypeContact_JobTypeID" ON "LU_JobTypeContact" ("JobTypeID");
COMMENT ON TABLE "LU_JobTypeContact" IS 'The contact to involve in a job type''s jobs at a site.';

-- ===========================================================================
-- The job row, whole
-- ===========================================================================

ALTER TABLE "Job"
  ADD COLUMN "ParentID" bigint REFERENCES "Job" ("JobID"),
  ADD COLUMN "ScheduleID" integer,
  ADD COLUMN "ScheduleYear" integer,
  ADD COLUMN "ScheduleMonth" integer,
  ADD COLUMN "SurveyScheduleLocationID" integer,
  ADD COLUMN "DefectType" integer,
  ADD COLUMN "MatrixTypeID" integer,
  ADD COLUMN "JobTypeID" integer REFERENCES "LU_JobType" ("JobTypeID"),
  ADD COLUMN "JobPriorityID" integer REFERENCES "LU_JobPriority" ("JobPriorityID"),
  ADD COLUMN "ServiceTypeID" integer,
  ADD COLUMN "AccountID" bigint,
  ADD COLUMN "FunctionID" smallint REFERENCES "LU_Function" ("FunctionID"),
  ADD COLUMN "CompanyDepartmentID" integer,
  ADD COLUMN "CompanyTenantID" integer,
  ADD COLUMN "ContractID" integer,
  ADD COLUMN "ApprovalRequestContactID" integer,
  ADD COLUMN "ClientPurchaseOrderNo" varchar(20),
  ADD COLUMN "SiteBuildingLevelID" integer,
  ADD COLUMN "SiteBuildingLevelRoomID" integer,
  ADD COLUMN "SubContractorID" integer,
  ADD COLUMN "PurchaseContractID" integer,
  ADD COLUMN "ProjectID" integer,
  ADD COLUMN "ProjectVariationID" integer,
  ADD COLUMN "ProjectItemID" integer,
  ADD COLUMN "ProjectGroupID" integer,
  ADD COLUMN "BookingID" integer,
  ADD COLUMN "CallerPhoneNo" varchar(20),
  ADD COLUMN "CallerEmailAddress" varchar(200),
  ADD COLUMN "InvoiceDescription" text,
  ADD COLUMN "RootCause" text,
  ADD COLUMN "WorkScope" text,
  ADD COLUMN "InvoiceNo" varchar(20),
  ADD COLUMN "ApprovalTypeID" integer,
  ADD COLUMN "ApprovedByContactID" integer,
  ADD COLUMN "ApprovedByEnteredBy" bigint,
  ADD COLUMN "ApprovalAmount" numeric(18, 2),
  ADD COLUMN "ApprovalDate" timestamp,
  ADD COLUMN "EstimatedPrice" numeric(19, 4),
  ADD COLUMN "FixedPrice" numeric(19, 4),
  ADD COLUMN "EstimatedCharge" numeric(19, 4),
  ADD COLUMN "FixedCharge" numeric(19, 4),
  ADD COLUMN "InvoiceAmount" numeric(18, 2),
  ADD COLUMN "RequiredHours" numeric(18, 2),
  ADD COLUMN "PricedUp" boolean,
  ADD COLUMN "ProgressiveBilling" boolean,
  ADD COLUMN "PaymentInAdvance" boolean,
  ADD COLUMN "SingleInvoice" boolean,
  ADD COLUMN "OnCharge" boolean,
  ADD COLUMN "AutoCloseJob" boolean,
  ADD COLUMN "NewAsset" boolean,
  ADD COLUMN "QuoteRequired" boolean,
  ADD COLUMN "Brano" boolean,
  -- The workflow dates of the dates page.
  ADD COLUMN "RequiredDate" timestamp,
  ADD COLUMN "ResponseRequired" timestamp,
  ADD COLUMN "JobStartDate" timestamp,
  ADD COLUMN "AttendedDate" timestamp,
  ADD COLUMN "CompletedDate" timestamp,
  ADD COLUMN "AgreedCompleteDate" timestamp,
  ADD COLUMN "IssuedDate" timestamp,
  ADD COLUMN "IssuedToDate" timestamp,
  ADD COLUMN "InternalAcceptedDate" timestamp,
  ADD COLUMN "PlanAttendanceDate" timestamp,
  ADD COLUMN "MoveToBacklogDate" timestamp,
  ADD COLUMN "RequestRejectedDate" timestamp,
  ADD COLUMN "RecommendRequestDate" timestamp,
  ADD COLUMN "ReportRequestedDate" timestamp,
  ADD COLUMN "QuoteRequiredDate" timestamp,
  ADD COLUMN "QuoteRequestedDate" timestamp,
  ADD COLUMN "QuoteReceivedDate" timestamp,
  ADD COLUMN "QuoteAcceptedDate" timestamp,
  ADD COLUMN "QuoteApprovedDate" timestamp,
  ADD COLUMN "QuoteRejectedDate" timestamp,
  ADD COLUMN "QuoteOnholdDate" timestamp,
  ADD COLUMN "ApprovalRequiredDate" timestamp,
  ADD COLUMN "ApprovalRequestedDate" timestamp,
  ADD COLUMN "ApprovalOnholdDate" timestamp,
  ADD COLUMN "ApprovalRejectedDate" timestamp,
  ADD COLUMN "QARequestedDate" timestamp,
  ADD COLUMN "QAApprovedDate" timestamp,
  ADD COLUMN "SupplierReportDate" timestamp,
  ADD COLUMN "SupplierInvoiceReceivedDate" timestamp,
  ADD COLUMN "SupplierInvoicePaidDate" timestamp,
  ADD COLUMN "PIApprovalRequestedDate" timestamp,
  ADD COLUMN "InvoiceRequestedDate" timestamp,
  ADD COLUMN "InvoiceRecommendedDate" timestamp,
  ADD COLUMN "InvoiceApprovedDate" timestamp,
  ADD COLUMN "InvoiceNoDate" timestamp,
  ADD COLUMN "InvoiceDate" timestamp,
  ADD COLUMN "SaleInvoiceSentDate" timestamp,
  ADD COLUMN "SaleInvoicePaidDate" timestamp,
  ADD COLUMN "PricedUpDate" timestamp,
  ADD COLUMN "JobDeletedDate" timestamp;

CREATE INDEX "Job_ParentID" ON "Job" ("ParentID") WHERE "ParentID" IS NOT NULL;
CREATE INDEX "Job_JobTypeID" ON "Job" ("JobTypeID");

-- Every status a job has had, with who or what moved it.
CREATE TABLE "JobStatusHistory" (
  "JobStatusHistoryID" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  "JobID" bigint NOT NULL REFERENCES "Job" ("JobID") ON DELETE CASCADE,
  "JobStatusID" integer NOT NULL REFERENCES "LU_JobStatus" ("JobStatusID"),
  "FromJobStatusID" integer REFERENCES "LU_JobStatus" ("JobStatusID"),
  "ChangeDate" timestamp NOT NULL DEFAULT localtimestamp,
  -- The logged-in user; none when the server's periodic update moved it.
  "UserID" bigint,
  -- Why the workflow stopped moving the job, when it did.
  "Note" text
);

CREATE INDEX "JobStatusHistory_JobID" ON "JobStatusHistory" ("JobID", "JobStatusHistoryID");
CREATE INDEX "JobStatusHistory_JobStatusID" ON "JobStatusHistory" ("JobStatusID");
CREATE INDEX "JobStatusHistory_FromJobStatusID" ON "JobStatusHistory" ("FromJobStatusID")
  WHERE "FromJobStatusID" IS NOT NULL;
COMMENT ON TABLE "JobStatusHistory" IS 'The statuses a job has passed through.';

-- ===========================================================================
-- The registry of server functions the workflow calls
-- ===========================================================================

-- Every function a status may name: a condition source (a function of the
-- job returning one typed value), an enter or exit procedure (of the job and
-- the status), a source of notification recipients or attachments (rows of
-- the job). Only the schema registers them: an administrator picks from this
-- list, and the workflow calls nothing else.
CREATE TABLE "JobWorkflowFunction" (
  "Kind" varchar(20) NOT NULL
    CHECK ("Kind" IN ('condition', 'enter', 'exit', 'recipients', 'attachments')),
  "ProcedureName" varchar(100) NOT NULL,
  "SourceName" varchar(100) NOT NULL,
  -- Conditions: the kind of source and the type of its value.
  "ConditionTypeID" integer,
  "ValueType" varchar(10) CHECK ("ValueType" IN ('number', 'text', 'date', 'yesno')),
  PRIMARY KEY ("Kind", "ProcedureName"),
  CHECK (("Kind" = 'condition') = ("ValueType" IS NOT NULL AND "ConditionTypeID" IS NOT NULL))
);

COMMENT ON TABLE "JobWorkflowFunction" IS
  'The server functions a job status may call: condition sources, enter/exit procedures, recipient and attachment sources.';

-- ===========================================================================
-- Statuses: conditions, notifications, reports
-- ===========================================================================

ALTER TABLE "LU_JobStatus"
  ADD CONSTRAINT "LU_JobStatus_PaidOrInProgress" CHECK (NOT ("Paid" AND "InProgress"));

CREATE TABLE "LU_JobStatusCondition" (
  "JobStatusConditionID" bigint PRIMARY KEY,
  "JobStatusID" integer NOT NULL REFERENCES "LU_JobStatus" ("JobStatusID"),
  "ConditionOrder" integer NOT NULL DEFAULT 1,
  "ConditionTypeID" integer NOT NULL,
  "ConditionSource" varchar(100) NOT NULL,
  "ValueExpr" varchar(20) NOT NULL
    CHECK ("ValueExpr" IN ('<', '<=', '>', '>=', '<>', '=', 'IS', 'IS NOT', 'LIKE', 'NOT LIKE')),
  "Value" varchar(50) NOT NULL,
  "DisplayValue" varchar(200),
  "PassedStatusID" integer NOT NULL REFERENCES "LU_JobStatus" ("JobStatusID"),
  "FailedStatusID" integer NOT NULL REFERENCES "LU_JobStatus" ("JobStatusID")
);

CREATE INDEX "LU_JobStatusCondition_JobStatusID" ON "LU_JobStatusCondition" ("JobStatusID", "ConditionOrder");
CREATE INDEX "LU_JobStatusCondition_Passed" ON "LU_JobStatusCondition" ("PassedStatusID");
CREATE INDEX "LU_JobStatusCondition_Failed" ON "LU_JobStatusCondition" ("FailedStatusID");
COMMENT ON TABLE "LU_JobStatusCondition" IS 'A test that moves a job of a status to its passed or failed status.';

CREATE TABLE "LU_JobStatusNotification" (
  "JobStatusNotificationID" bigint PRIMARY KEY,
  "JobStatusID" integer NOT NULL REFERENCES "LU_JobStatus" ("JobStatusID"),
  "NotificationSubject" text NOT NULL,
  "NotificationMessage" text NOT NULL,
  "NotificationSource" varchar(500) NOT NULL,
  "NotificationAttachments" varchar(500),
  -- 0 TO, 1 CC, 2 BCC.
  "RecipientField" smallint NOT NULL DEFAULT 0 CHECK ("RecipientField" BETWEEN 0 AND 2),
  "HTMLMail" boolean NOT NULL DEFAULT false,
  "InActive" boolean NOT NULL DEFAULT false
);

CREATE INDEX "LU_JobStatusNotification_JobStatusID" ON "LU_JobStatusNotification" ("JobStatusID");
COMMENT ON TABLE "LU_JobStatusNotification" IS 'An e-mail queued when a job enters a status.';

CREATE TABLE "LU_JobStatusReport" (
  "JobStatusReportID" integer PRIMARY KEY,
  "JobStatusID" integer NOT NULL REFERENCES "LU_JobStatus" ("JobStatusID") ON DELETE CASCADE,
  -- A job report of the report register, which comes later in the schema.
  "ReportID" bigint,
  "DocumentCategoryID" bigint REFERENCES "LU_DocumentCategory" ("DocumentCategoryID")
);

CREATE INDEX "LU_JobStatusReport_JobStatusID" ON "LU_JobStatusReport" ("JobStatusID");
COMMENT ON TABLE "LU_JobStatusReport" IS 'A report filed as a document of a job when it enters a status.';

-- ===========================================================================
-- What the workflow leaves for the agent: e-mails and reports
-- ===========================================================================

-- The notifications sent about a job are its queue: a row without a date
-- sent waits for the mail sender, one that failed keeps its error.
ALTER TABLE "JobNotification"
  ALTER COLUMN "CompanyID" DROP NOT NULL,
  ADD COLUMN "JobStatusID" integer REFERENCES "LU_JobStatus" ("JobStatusID"),
  ADD COLUMN "JobStatusNotificationID" bigint REFERENCES "LU_JobStatusNotification" ON DELETE SET NULL,
  ADD COLUMN "RecipientField" smallint NOT NULL DEFAULT 0,
  ADD COLUMN "HTMLMail" boolean NOT NULL DEFAULT false,
  ADD COLUMN "QueuedDate" timestamp,
  ADD COLUMN "ErrorDate" timestamp;

CREATE INDEX "JobNotification_JobID" ON "JobNotification" ("JobID");
-- The mail sender's queue: what has neither been sent nor failed.
CREATE INDEX "JobNotification_Queue" ON "JobNotification" ("QueuedDate")
  WHERE "DateSent" IS NULL AND "ErrorDate" IS NULL;

CREATE TABLE "JobStatusReportRun" (
  "JobStatusReportRunID" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  "JobID" bigint NOT NULL REFERENCES "Job" ("JobID") ON DELETE CASCADE,
  "JobStatusID" integer NOT NULL REFERENCES "LU_JobStatus" ("JobStatusID"),
  "ReportID" bigint,
  "DocumentCategoryID" bigint,
  "QueuedDate" timestamp NOT NULL DEFAULT localtimestamp,
  -- Set by the agent once it has rendered the report and filed it.
  "FiledDate" timestamp,
  "DocumentID" bigint REFERENCES "Document" ("DocumentID") ON DELETE SET NULL,
  "Error" text
);

CREATE INDEX "JobStatusReportRun_JobID" ON "JobStatusReportRun" ("JobID");
CREATE INDEX "JobStatusReportRun_Queue" ON "JobStatusReportRun" ("QueuedDate") WHERE "FiledDate" IS NULL;
COMMENT ON TABLE "JobStatusReportRun" IS 'A status report waiting to be rendered and filed with its job.';
