-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the jobs the assets and stock name
-- ---------------------------------------------------------------------------

-- Jobs' keys go past the integer range: the repair job of a test, an
-- asset's warranty and registration jobs and the job a stock line went to
-- hold the key whole, and so do the rows the asset form lists them in.
ALTER TABLE "Asset" ALTER COLUMN "WarrantyJobID" TYPE bigint, ALTER COLUMN "RegistrationJobID" TYPE bigint;
ALTER TABLE "AssetTestTag" ALTER COLUMN "JobID" TYPE bigint;
ALTER TYPE "AssetDefectRow" ALTER ATTRIBUTE "JobID" TYPE bigint;
ALTER TABLE "StorePositionInventory" ALTER COLUMN "JobID" TYPE bigint;
ALTER TYPE "StorePositionInventoryHistoryRow" ALTER ATTRIBUTE "JobID" TYPE bigint;

-- Functions whose keys widen with them; a parameter's or result's type
-- cannot be replaced in place, so they come again with the asset functions.
DROP FUNCTION IF EXISTS "Asset_JobList_ByAssetID"(integer);
DROP FUNCTION IF EXISTS "Asset_JobCostList_ByJobID"(integer);
DROP FUNCTION IF EXISTS "Asset_InsertTestTag_ByAssetID"(integer, date, boolean, integer, bigint, integer);
