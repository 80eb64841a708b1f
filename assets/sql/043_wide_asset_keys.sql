-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the assets
-- ---------------------------------------------------------------------------

-- An asset's key comes from its key name, which goes past the integer range;
-- the asset, its parent and every row of the asset's own lists hold it whole.

-- The register's search lists the key and the attribute-key trigger watches
-- it: neither lets its type change, so they go first and come back after
-- (the trigger with the asset functions).
DROP VIEW IF EXISTS "AssetSearch";
DROP TRIGGER IF EXISTS "Asset_KeepFieldDetailKey" ON "Asset";
DROP TRIGGER IF EXISTS "Asset_CheckParent" ON "Asset";

ALTER TABLE "Asset" ALTER COLUMN "AssetID" TYPE bigint, ALTER COLUMN "ParentID" TYPE bigint;
ALTER TABLE "AssetFieldDetail" ALTER COLUMN "AssetID" TYPE bigint;
ALTER TABLE "AssetComponent" ALTER COLUMN "AssetID" TYPE bigint;
ALTER TABLE "AssetCertificate" ALTER COLUMN "AssetID" TYPE bigint;
ALTER TABLE "AssetDeprRate" ALTER COLUMN "AssetID" TYPE bigint;
ALTER TABLE "AssetDepr" ALTER COLUMN "AssetID" TYPE bigint;
ALTER TABLE "AssetReading" ALTER COLUMN "AssetID" TYPE bigint;
ALTER TABLE "AssetService" ALTER COLUMN "AssetID" TYPE bigint;
ALTER TABLE "AssetConditionHistory" ALTER COLUMN "AssetID" TYPE bigint;
ALTER TABLE "AssetRoomHistory" ALTER COLUMN "AssetID" TYPE bigint;
ALTER TABLE "AssetTestTag" ALTER COLUMN "AssetID" TYPE bigint;

-- The rows the asset form's lists return carry the key too.
ALTER TYPE "AssetDeprYear" ALTER ATTRIBUTE "AssetID" TYPE bigint;
ALTER TYPE "AssetChildNode" ALTER ATTRIBUTE "AssetID" TYPE bigint;
ALTER TYPE "AssetDefectRow" ALTER ATTRIBUTE "AssetID" TYPE bigint;

CREATE VIEW "AssetSearch" AS
  SELECT a."AssetID", a."AssetNo", a."AssetName", a."Barcode", s."SiteName", b."BuildingName", a."Location",
         sy."AssetSystemDesc", t."AssetTypeDesc", a."ModelNumber", a."SerialNumber", st."AssetStatusDesc",
         a."InstallationDate", a."InActive"
  FROM "Asset" a
  LEFT JOIN "Site" s ON s."SiteID" = a."SiteID"
  LEFT JOIN "SiteBuilding" b ON b."SiteBuildingID" = a."SiteBuildingID"
  LEFT JOIN "LU_AssetSystem" sy ON sy."AssetSystemID" = a."AssetSystemID"
  LEFT JOIN "LU_AssetType" t ON t."AssetTypeID" = a."AssetTypeID"
  LEFT JOIN "LU_AssetStatus" st ON st."AssetStatusID" = a."AssetStatusID";
COMMENT ON VIEW "AssetSearch" IS 'Assets as the asset register''s search lists them.';
