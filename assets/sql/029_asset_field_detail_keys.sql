-- ---------------------------------------------------------------------------
-- An asset's attribute rows keep their asset and attribute by statement
-- triggers instead of foreign keys. A type's save gives each of its assets
-- (perhaps 100,000) a row of the new attribute in one statement; a foreign
-- key checks such a statement one row at a time, which cost several times
-- the insert itself. The triggers beside the asset procedures check and lock
-- the rows named once per statement, with the same locks a foreign key
-- takes, and delete the attribute rows of deleted assets and attributes.
-- ---------------------------------------------------------------------------

ALTER TABLE "AssetFieldDetail" DROP CONSTRAINT IF EXISTS "AssetFieldDetail_AssetID_fkey";
ALTER TABLE "AssetFieldDetail" DROP CONSTRAINT IF EXISTS "AssetFieldDetail_AssetTypeFieldID_fkey";

-- The assets of a type are read by their keys alone (a type's save lists
-- them to give each a new attribute row): the key in the index spares a
-- visit to each asset's row.
DROP INDEX IF EXISTS "Asset_AssetTypeID";
CREATE INDEX "Asset_AssetTypeID" ON "Asset" ("AssetTypeID", "AssetID");
