-- ---------------------------------------------------------------------------
-- The assets a job works on and the defects it finds on them: the columns
-- the asset register reads; the job form's asset tab adds the rest
-- ---------------------------------------------------------------------------

CREATE TABLE "JobAsset" (
  "JobAssetID" bigint PRIMARY KEY,
  "JobID" bigint NOT NULL REFERENCES "Job" ("JobID") ON DELETE CASCADE,
  "AssetID" bigint NOT NULL REFERENCES "Asset" ("AssetID") ON DELETE CASCADE,
  UNIQUE ("JobID", "AssetID")
);
CREATE INDEX "JobAsset_AssetID" ON "JobAsset" ("AssetID");
COMMENT ON TABLE "JobAsset" IS 'An asset a job works on.';

-- A defect is found by the job of its job asset and repaired by the job it
-- names ("JobID"), which may come later.
CREATE TABLE "JobAssetDefect" (
  "JobAssetDefectID" integer PRIMARY KEY,
  "JobAssetID" bigint NOT NULL REFERENCES "JobAsset" ("JobAssetID") ON DELETE CASCADE,
  "AssetID" bigint NOT NULL REFERENCES "Asset" ("AssetID") ON DELETE CASCADE,
  "DefectDate" timestamp,
  "DefectDesc" text,
  "Location" varchar(200),
  "DefectRiskID" integer,
  "Comment" text,
  "CompletedDate" timestamp,
  "EstimatedHours" numeric(18,2),
  "ChargeRequired" boolean NOT NULL DEFAULT false,
  "JobID" bigint REFERENCES "Job" ("JobID") ON DELETE SET NULL,
  "EstimatedCost" numeric(19,4),
  "JobAdditionalCostID" bigint,
  "RepairRequiredYear" integer,
  "DefectCause" text,
  "ProbabilityID" integer REFERENCES "LU_Probability" ("ProbabilityID"),
  "ConsequenceID" integer REFERENCES "LU_Consequence" ("ConsequenceID"),
  "ResidualProbabilityID" integer REFERENCES "LU_Probability" ("ProbabilityID"),
  "ResidualConsequenceID" integer REFERENCES "LU_Consequence" ("ConsequenceID"),
  "Size" numeric(18,2),
  "SizeUnitOfMeasureID" integer,
  "DefectCategoryID" integer,
  "Priced" boolean NOT NULL DEFAULT false,
  "PermitRequired" boolean NOT NULL DEFAULT false
);
CREATE INDEX "JobAssetDefect_AssetID" ON "JobAssetDefect" ("AssetID", "DefectDate");
CREATE INDEX "JobAssetDefect_JobAssetID" ON "JobAssetDefect" ("JobAssetID");
CREATE INDEX "JobAssetDefect_JobID" ON "JobAssetDefect" ("JobID") WHERE "JobID" IS NOT NULL;
COMMENT ON TABLE "JobAssetDefect" IS 'A defect a job found on an asset, with its risk, estimate and repair job.';

-- The repair job of a failed test and tag is a job like any other.
ALTER TABLE "AssetTestTag"
  ADD CONSTRAINT "AssetTestTag_JobID_fkey" FOREIGN KEY ("JobID") REFERENCES "Job" ("JobID") ON DELETE SET NULL;
CREATE INDEX "AssetTestTag_JobID" ON "AssetTestTag" ("JobID") WHERE "JobID" IS NOT NULL;
