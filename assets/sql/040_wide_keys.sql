-- ---------------------------------------------------------------------------
-- Keys as wide as bigint
-- ---------------------------------------------------------------------------

-- Identities are bigint: the histories and schedules of the assets grow
-- without end.
ALTER TABLE "AssetDepr" ALTER COLUMN "AssetDeprID" TYPE bigint;
ALTER TABLE "AssetRoomHistory" ALTER COLUMN "AssetRoomHistoryID" TYPE bigint;
ALTER TABLE "AssetService" ALTER COLUMN "AssetServiceID" TYPE bigint;
ALTER TABLE "AssetConditionHistory" ALTER COLUMN "AssetConditionHistoryID" TYPE bigint;
ALTER TABLE "AssetTestTag" ALTER COLUMN "AssetTestTagID" TYPE bigint;
-- The depreciation year the asset form lists carries the key too.
ALTER TYPE "AssetDeprYear" ALTER ATTRIBUTE "AssetDeprID" TYPE bigint;

-- Functions whose keys widen with them; a parameter's or result's type
-- cannot be replaced in place, so they come again with the asset functions.
DROP FUNCTION IF EXISTS "Asset_ListServices_ByAssetID"(integer);
DROP FUNCTION IF EXISTS "Asset_Service_Delete"(integer);
DROP FUNCTION IF EXISTS "AssetConditionHistory_List_ByAssetID"(integer);
DROP FUNCTION IF EXISTS "Asset_GetRoomHistory_ByAssetID"(integer);
DROP FUNCTION IF EXISTS "Asset_InsertTestTag_ByAssetID"(integer, date, boolean, integer, integer, integer);
