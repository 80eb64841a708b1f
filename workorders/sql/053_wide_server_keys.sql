-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: keys the server's functions take from "sa_GetNextID"
-- ---------------------------------------------------------------------------

-- A key name's keys go past the integer range; a row whose key the server
-- takes that way, and a column referring to it, must hold all of it.
ALTER TABLE "JobAsset" ALTER COLUMN "JobAssetID" TYPE bigint;
ALTER TABLE "JobAssetDefect" ALTER COLUMN "JobAssetID" TYPE bigint;
ALTER TABLE "LU_JobStatusCondition" ALTER COLUMN "JobStatusConditionID" TYPE bigint;
ALTER TABLE "LU_JobStatusNotification" ALTER COLUMN "JobStatusNotificationID" TYPE bigint;
ALTER TABLE "JobNotification" ALTER COLUMN "JobStatusNotificationID" TYPE bigint;
-- The asset form's defect rows carry the job asset's key too.
ALTER TYPE "AssetDefectRow" ALTER ATTRIBUTE "JobAssetID" TYPE bigint;

-- Functions whose keys widen with them; a parameter's or result's type
-- cannot be replaced in place, so they come again with the job functions.
DROP FUNCTION IF EXISTS "Job_Asset_ByJobID"(integer);
DROP FUNCTION IF EXISTS "JobNotification_List_ByJobID"(integer);
DROP FUNCTION IF EXISTS "JobNotification_Send"(integer, integer, integer);
