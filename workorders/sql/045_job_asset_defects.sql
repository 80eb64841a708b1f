-- ---------------------------------------------------------------------------
-- The assets a job works on, with what its inspection found, and the
-- defects it finds on them
-- ---------------------------------------------------------------------------

-- The inspection result is the row's own: none until the asset is inspected,
-- then "No Access", "Fail" (a defect recorded) or "Pass". Kept with the row
-- so that the job's grid gets it back with each row it writes and the
-- asset's job history reads it as the job recorded it.
CREATE TABLE "JobAsset" (
  "JobAssetID" bigint PRIMARY KEY,
  "JobID" bigint NOT NULL REFERENCES "Job" ("JobID") ON DELETE CASCADE,
  "AssetID" bigint NOT NULL REFERENCES "Asset" ("AssetID") ON DELETE CASCADE,
  "Maintained" boolean NOT NULL DEFAULT false,
  "RequiresMoreWork" boolean NOT NULL DEFAULT false,
  "Defect" boolean,
  "NoAccess" boolean NOT NULL DEFAULT false,
  "JobAssetDesc" varchar(1000),
  "EnteredDate" timestamp,
  "GPSLatitude" numeric(9,6) CHECK ("GPSLatitude" BETWEEN -90 AND 90),
  "GPSLongitude" numeric(9,6) CHECK ("GPSLongitude" BETWEEN -180 AND 180),
  "InspectionResult" varchar(9) GENERATED ALWAYS AS (
    CASE WHEN "Maintained" THEN
      CASE WHEN "NoAccess" THEN 'No Access' WHEN coalesce("Defect", false) THEN 'Fail' ELSE 'Pass' END
    END) STORED,
  UNIQUE ("JobID", "AssetID")
);
CREATE INDEX "JobAsset_AssetID" ON "JobAsset" ("AssetID");
COMMENT ON TABLE "JobAsset" IS 'An asset a job works on, and whether and with what result it was inspected.';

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
