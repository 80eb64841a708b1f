-- ---------------------------------------------------------------------------
-- Demonstration inspections: the job assets of the demonstration jobs carry
-- the frequency they were serviced at, and the completed jobs' assets were
-- inspected, with a result of each kind and the position where it was
-- recorded
-- ---------------------------------------------------------------------------

UPDATE "JobAsset" ja
SET "JobAssetDesc" = (ARRAY['Monthly', 'Quarterly', 'Six monthly', 'Annual'])[1 + ja."JobAssetID" % 4]
WHERE ja."JobAssetDesc" IS NULL;

UPDATE "JobAsset" ja
SET "Maintained" = true,
    "NoAccess" = ja."JobAssetID" % 7 = 3,
    "Defect" = EXISTS (SELECT 1 FROM "JobAssetDefect" d WHERE d."AssetID" = ja."AssetID" AND d."CompletedDate" IS NULL),
    "EnteredDate" = date_trunc('day', localtimestamp) - (ja."JobAssetID" % 30) * interval '1 day'
                    + interval '10 hours',
    "GPSLatitude" = -33.8688 + (ja."JobAssetID" % 10) * 0.001,
    "GPSLongitude" = 151.2093 + (ja."JobAssetID" % 10) * 0.001
WHERE ja."JobAssetID" % 3 <> 0 AND NOT ja."Maintained";

-- Some assets need more work after their inspection.
UPDATE "JobAsset" ja SET "RequiresMoreWork" = true WHERE ja."JobAssetID" % 5 = 0;
