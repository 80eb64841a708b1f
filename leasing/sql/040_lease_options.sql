-- ---------------------------------------------------------------------------
-- What else hangs off a lease: the securities its tenant lodged, its
-- options to renew, its tasks and its sub-leases with their comments. All
-- are edited in the lease form's edit.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_SecurityType" (
  "SecurityTypeID" integer PRIMARY KEY,
  "SecurityTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_SecurityType" IS 'Kinds of lease security (bond, bank guarantee, ...).';

CREATE TABLE "LU_SecurityStatus" (
  "SecurityStatusID" integer PRIMARY KEY,
  "SecurityStatusDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_SecurityStatus" IS 'Where a lease security stands (held, refunded, ...).';

CREATE TABLE "LeaseSecurity" (
  "LeaseSecurityID" bigint PRIMARY KEY,
  "LeaseID" bigint NOT NULL REFERENCES "Lease" ("LeaseID") ON DELETE CASCADE,
  "SecurityTypeID" integer REFERENCES "LU_SecurityType" ("SecurityTypeID"),
  "SecurityStatusID" integer REFERENCES "LU_SecurityStatus" ("SecurityStatusID"),
  "Amount" numeric(19,4) CHECK ("Amount" > -1e12 AND "Amount" < 1e12),
  "PaidDate" date,
  -- The company that paid it.
  "PaidBy" integer REFERENCES "Company" ("CompanyID"),
  "ExpiryDate" date,
  "RefundDate" date,
  -- Where it is held.
  "Account" varchar(100),
  "JobID" bigint REFERENCES "Job" ("JobID") ON DELETE SET NULL,
  "Comment" varchar(8000)
);
CREATE INDEX "LeaseSecurity_LeaseID" ON "LeaseSecurity" ("LeaseID");
COMMENT ON TABLE "LeaseSecurity" IS 'A bond or guarantee a tenant lodged for a lease.';

CREATE TABLE "LeaseOption" (
  "LeaseOptionID" bigint PRIMARY KEY,
  "LeaseID" bigint NOT NULL REFERENCES "Lease" ("LeaseID") ON DELETE CASCADE,
  "OptionNumber" integer CHECK ("OptionNumber" BETWEEN 1 AND 10000),
  -- The option's term, from its commencement to its expiry.
  "OptionDate" date,
  "ExpiryDate" date,
  "RequiredDate" date,
  "EarliestExerciseDate" date,
  "LatestExerciseDate" date,
  "NoticeSentDate" date,
  "Exercised" boolean NOT NULL DEFAULT false,
  "ControlledBy" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "JobID" bigint REFERENCES "Job" ("JobID") ON DELETE SET NULL,
  "FeeID" bigint REFERENCES "Job" ("JobID") ON DELETE SET NULL,
  "IgnoreFee" boolean NOT NULL DEFAULT false,
  "Description" varchar(8000),
  CHECK ("ExpiryDate" >= "OptionDate")
);
CREATE INDEX "LeaseOption_LeaseID" ON "LeaseOption" ("LeaseID", "OptionNumber");
COMMENT ON TABLE "LeaseOption" IS 'An option to renew a lease for a further term.';

-- Jobs raised for an option (its reminders and exercise); a job kept for
-- the server's own bookkeeping is not listed.
CREATE TABLE "LeaseOptionJob" (
  "LeaseOptionJobID" bigint PRIMARY KEY,
  "LeaseOptionID" bigint NOT NULL REFERENCES "LeaseOption" ("LeaseOptionID") ON DELETE CASCADE,
  "JobID" bigint NOT NULL REFERENCES "Job" ("JobID") ON DELETE CASCADE,
  "Listed" boolean NOT NULL DEFAULT true
);
CREATE INDEX "LeaseOptionJob_LeaseOptionID" ON "LeaseOptionJob" ("LeaseOptionID");
CREATE INDEX "LeaseOptionJob_JobID" ON "LeaseOptionJob" ("JobID");
COMMENT ON TABLE "LeaseOptionJob" IS 'A job raised for a lease option.';

CREATE TABLE "LeaseTask" (
  "LeaseTaskID" bigint PRIMARY KEY,
  "LeaseID" bigint NOT NULL REFERENCES "Lease" ("LeaseID") ON DELETE CASCADE,
  "TaskDate" date,
  "RequiredDate" date,
  "CompletedDate" date,
  "PriorityID" integer REFERENCES "LU_JobPriority" ("JobPriorityID"),
  "ServiceTypeID" integer REFERENCES "LU_ServiceType" ("ServiceTypeID"),
  "AccountID" bigint REFERENCES "Account" ("AccountID"),
  "JobTypeID" integer REFERENCES "LU_JobType" ("JobTypeID"),
  "JobStatusID" integer REFERENCES "LU_JobStatus" ("JobStatusID"),
  "JobID" bigint REFERENCES "Job" ("JobID") ON DELETE SET NULL,
  "ControlledBy" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "Description" varchar(8000)
);
CREATE INDEX "LeaseTask_LeaseID" ON "LeaseTask" ("LeaseID");
COMMENT ON TABLE "LeaseTask" IS 'Dated work of a lease that may become a job.';

CREATE TABLE "SubLease" (
  "SubLeaseID" bigint PRIMARY KEY,
  "LeaseID" bigint NOT NULL REFERENCES "Lease" ("LeaseID") ON DELETE CASCADE,
  "CompanyID" integer REFERENCES "Company" ("CompanyID"),
  "CompanyTenantID" integer REFERENCES "CompanyTenant" ("CompanyTenantID"),
  "StartDate" date,
  "ExpiryDate" date,
  "RentalAmount" numeric(19,4) CHECK ("RentalAmount" > -1e12 AND "RentalAmount" < 1e12),
  "LeaseTypeID" integer REFERENCES "LU_LeaseType" ("LeaseTypeID"),
  "PercentageGross" numeric(18,2) CHECK ("PercentageGross" BETWEEN 0 AND 100),
  "PercentageNet" numeric(18,2) CHECK ("PercentageNet" BETWEEN 0 AND 100),
  "Description" varchar(8000),
  CHECK ("ExpiryDate" >= "StartDate")
);
CREATE INDEX "SubLease_LeaseID" ON "SubLease" ("LeaseID");
COMMENT ON TABLE "SubLease" IS 'A part of a leased tenancy let on to another tenant.';

CREATE TABLE "SubLeaseComment" (
  "SubLeaseCommentID" bigint PRIMARY KEY,
  "SubLeaseID" bigint NOT NULL REFERENCES "SubLease" ("SubLeaseID") ON DELETE CASCADE,
  -- Who entered it.
  "CompanyContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "CommentDate" timestamp,
  "Comment" varchar(8000)
);
CREATE INDEX "SubLeaseComment_SubLeaseID" ON "SubLeaseComment" ("SubLeaseID", "CommentDate");
COMMENT ON TABLE "SubLeaseComment" IS 'A dated comment on a sub-lease.';

-- An option as the lease form lists it: the row, its linked jobs as text
-- and the amount of its fee job.
CREATE TYPE "LeaseOptionDetail" AS (
  "LeaseOptionID" bigint, "LeaseID" bigint, "OptionNumber" integer, "OptionDate" date, "ExpiryDate" date,
  "RequiredDate" date, "EarliestExerciseDate" date, "LatestExerciseDate" date, "NoticeSentDate" date,
  "Exercised" boolean, "ControlledBy" integer, "JobID" bigint, "FeeID" bigint, "IgnoreFee" boolean,
  "Description" varchar(8000), "cJobLink" varchar(30), "C_FeeAmount" numeric(19,4), "cTerms" varchar(50));

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable") VALUES
  ('Lease_Option_ByLeaseID', 'LeaseOption')
ON CONFLICT DO NOTHING;

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'LeaseSecurity', 'Lease Security'), (2, 'LeaseOption', 'Lease Option'),
             (3, 'LeaseTask', 'Lease Task'), (4, 'SubLease', 'Sub Lease'), (5, 'SubLeaseComment', 'Sub Lease Comment'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

-- The commands of the lease form's securities, options, tasks and
-- sub-leases, whose rights are kept per security level.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TLeaseFrm', a.name, a.description
FROM (VALUES
  (1, 'AddSecurityAction', 'Add a security to a lease'),
  (2, 'DeleteSecurityAction', 'Delete a security of a lease'),
  (3, 'AddOptionAction', 'Add an option to a lease'),
  (4, 'DeleteOptionAction', 'Delete an option of a lease'),
  (5, 'PopulateReviewAction', 'Create the reviews of an option''s term'),
  (6, 'AddTaskAction', 'Add a task to a lease'),
  (7, 'DeleteTaskAction', 'Delete a task of a lease'),
  (8, 'AddSubLeaseAction', 'Add a sub-lease to a lease'),
  (9, 'DeleteSubLeaseAction', 'Delete a sub-lease of a lease'),
  (10, 'AddSubLeaseCommentAction', 'Add a comment to a sub-lease'),
  (11, 'DeleteSubLeaseCommentAction', 'Delete a comment of a sub-lease'),
  (12, 'OpenReviewJobAction', 'Open the job of a lease review'),
  (13, 'OpenReviewFeeJobAction', 'Open the fee job of a lease review'),
  (14, 'OpenOptionJobAction', 'Open the jobs of a lease option'),
  (15, 'OpenOptionFeeJobAction', 'Open the fee job of a lease option'),
  (16, 'OpenTaskJobAction', 'Open the job of a lease task'),
  (17, 'OpenReviewDocumentAction', 'Open a document of a lease review'),
  (18, 'OpenSecurityDocumentAction', 'Open a document of a lease security'),
  (19, 'OpenOptionDocumentAction', 'Open a document of a lease option'),
  (20, 'OpenSubLeaseDocumentDetailAction', 'Open a document of a sub-lease')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
