-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the assets a job works on
-- ---------------------------------------------------------------------------

-- Assets' keys are bigint; a job's assets and the defects found on them
-- hold the asset's key whole.
ALTER TABLE "JobAsset" ALTER COLUMN "AssetID" TYPE bigint;
ALTER TABLE "JobAssetDefect" ALTER COLUMN "AssetID" TYPE bigint;

-- Functions whose keys widen with them; a parameter's or result's type
-- cannot be replaced in place, so they come again with the job functions.
DROP FUNCTION IF EXISTS "Job_Asset_ByJobID"(integer);
