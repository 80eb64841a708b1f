-- ---------------------------------------------------------------------------
-- Lease reviews: the dates a lease's charges are reviewed, and for each
-- review the new yearly amount of every charge type, fixed, by a percentage
-- or by the consumer price index. Edited in the lease form's edit.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_ReviewStatus" (
  "ReviewStatusID" integer PRIMARY KEY,
  "ReviewStatusDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ReviewStatus" IS 'Where a lease review stands; a new review is status 3.';

INSERT INTO "LU_ReviewStatus" ("ReviewStatusID", "ReviewStatusDesc") VALUES
  (1, 'Current'), (2, 'Completed'), (3, 'Pending')
ON CONFLICT ("ReviewStatusID") DO NOTHING;

CREATE TABLE "LeaseReview" (
  "LeaseReviewID" bigint PRIMARY KEY,
  "LeaseID" bigint NOT NULL REFERENCES "Lease" ("LeaseID") ON DELETE CASCADE,
  "ReviewDate" date NOT NULL,
  "NoticeDate" date,
  "NoticeSentDate" date,
  "ResponseRequired" date,
  "ResponseReceived" date,
  "ReviewStatusID" integer REFERENCES "LU_ReviewStatus" ("ReviewStatusID"),
  "ControlledBy" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  -- Whether the review bills a fee, and the jobs raised for it.
  "ChargeFee" boolean NOT NULL DEFAULT false,
  "IgnoreFee" boolean NOT NULL DEFAULT false,
  "FeeID" bigint REFERENCES "Job" ("JobID") ON DELETE SET NULL,
  "JobID" bigint REFERENCES "Job" ("JobID") ON DELETE SET NULL,
  "Comment" varchar(8000)
);
CREATE INDEX "LeaseReview_LeaseID" ON "LeaseReview" ("LeaseID", "ReviewDate");
COMMENT ON TABLE "LeaseReview" IS 'A date a lease''s charges are reviewed.';

-- The review types are the contracts' ("LU_ReviewType"): 2 reviews by a
-- percentage, those marked CPI by the index; any other keeps its value. The
-- type is not a foreign key: a lease's first review names type 3 whether
-- or not the installation keeps a row for it.
CREATE TABLE "LeaseReviewCharge" (
  "LeaseReviewChargeID" bigint PRIMARY KEY,
  "LeaseReviewID" bigint NOT NULL REFERENCES "LeaseReview" ("LeaseReviewID") ON DELETE CASCADE,
  "ChargeTypeID" integer NOT NULL REFERENCES "LU_ChargeType" ("ChargeTypeID"),
  "ReviewTypeID" integer CHECK ("ReviewTypeID" BETWEEN 1 AND 1000000),
  -- The new yearly amount, tax excluded.
  "ReviewValue" numeric(19,4) CHECK ("ReviewValue" > -1e12 AND "ReviewValue" < 1e12),
  -- A rise of -100 % or less would take the charge to nothing or below.
  "ReviewPercentage" numeric(18,4) CHECK ("ReviewPercentage" > -100 AND "ReviewPercentage" < 10000),
  "ServiceTypeID" integer REFERENCES "LU_ServiceType" ("ServiceTypeID"),
  "AccountID" bigint REFERENCES "Account" ("AccountID"),
  "YearCharge" boolean NOT NULL DEFAULT false,
  "Comment" varchar(8000),
  UNIQUE ("LeaseReviewID", "ChargeTypeID")
);
CREATE INDEX "LeaseReviewCharge_ChargeTypeID" ON "LeaseReviewCharge" ("ChargeTypeID");
COMMENT ON TABLE "LeaseReviewCharge" IS 'The yearly amount of one charge type of a lease from a review on.';

-- A review as the lease form lists it: the row and the amount of its fee job.
CREATE TYPE "LeaseReviewDetail" AS (
  "LeaseReviewID" bigint, "LeaseID" bigint, "ReviewDate" date, "NoticeDate" date, "NoticeSentDate" date,
  "ResponseRequired" date, "ResponseReceived" date, "ReviewStatusID" integer, "ControlledBy" integer,
  "ChargeFee" boolean, "IgnoreFee" boolean, "FeeID" bigint, "JobID" bigint, "Comment" varchar(8000),
  "C_FeeAmount" numeric(19,4));

-- A review charge as the lease form lists it: the row, its CPI percentage
-- and its monthly amount.
CREATE TYPE "LeaseReviewChargeDetail" AS (
  "LeaseReviewChargeID" bigint, "LeaseReviewID" bigint, "ChargeTypeID" integer, "ReviewTypeID" integer,
  "ReviewValue" numeric(19,4), "ReviewPercentage" numeric(18,4), "ServiceTypeID" integer, "AccountID" bigint,
  "YearCharge" boolean, "Comment" varchar(8000), "C_CPIPercent" numeric(18,4), "C_MonthlyValue" numeric(19,4));

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable") VALUES
  ('Lease_Review_ByLeaseID', 'LeaseReview'), ('Lease_ReviewCharge_ByLeaseReviewID', 'LeaseReviewCharge')
ON CONFLICT DO NOTHING;

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'LeaseReview', 'Lease Review'), (2, 'LeaseReviewCharge', 'Lease Review Charge'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

-- The review commands of the lease form, whose rights are kept per security
-- level.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TLeaseFrm', a.name, a.description
FROM (VALUES
  (1, 'AddReviewAction', 'Add a review to a lease'),
  (2, 'DeleteReviewAction', 'Delete a review of a lease')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
