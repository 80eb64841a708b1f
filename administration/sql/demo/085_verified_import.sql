-- Test records from the outside tester for some of last month's schedule
-- checks still open, as its system would send them; and one whose asset
-- code matches no asset.
INSERT INTO "VerifiedImport" ("BuildingID", "ServiceProviderCompanyID", "TestDate", "AssetCode", "LogSheetCode",
                              "DocumentID", "DefectFound")
SELECT j."BuildingSiteID", j."IssuedToCompanyID", coalesce(j."RequiredDate", localtimestamp) - interval '2 days',
       a."AssetNo", 'LS-' || ja."JobAssetID", (SELECT min(d."DocumentID") FROM "Document" d),
       row_number() OVER (ORDER BY ja."JobAssetID") = 2
FROM "JobAsset" ja
JOIN "Job" j ON j."JobID" = ja."JobID"
JOIN "Asset" a ON a."AssetID" = ja."AssetID"
WHERE j."ScheduleID" IS NOT NULL AND j."CompletedDate" IS NULL AND NOT ja."Maintained"
ORDER BY ja."JobAssetID"
LIMIT 3;

INSERT INTO "VerifiedImport" ("BuildingID", "ServiceProviderCompanyID", "TestDate", "AssetCode", "LogSheetCode")
SELECT s."SiteBuildingID", s."ServiceProviderCompanyID", localtimestamp - interval '1 day', 'UNKNOWN-1', 'LS-0'
FROM "Schedule" s
WHERE s."SiteBuildingID" IS NOT NULL
ORDER BY s."ScheduleID"
LIMIT 1;
