-- ---------------------------------------------------------------------------
-- Demonstration job assets and defects: the demonstration jobs work on the
-- assets of their sites, found defects on some of them over the last year
-- (some repaired by a later job), and a failed test and tag of the main
-- switchboard raised a repair job
-- ---------------------------------------------------------------------------

INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID")
SELECT row_number() OVER (ORDER BY a."AssetID", j."JobID"), j."JobID", a."AssetID"
FROM "Asset" a
CROSS JOIN LATERAL (SELECT x."JobID" FROM "Job" x WHERE x."SiteID" = a."SiteID" AND x."JobID" BETWEEN 1001 AND 1048
                    ORDER BY x."JobID" LIMIT 2) j
WHERE a."AssetID" BETWEEN 1 AND 16
ON CONFLICT DO NOTHING;

-- One defect for every other job asset, dated across the last year; half
-- of them name the next job at the site as their repair.
INSERT INTO "JobAssetDefect" ("JobAssetDefectID", "JobAssetID", "AssetID", "DefectDate", "DefectDesc", "Location",
                              "Comment", "CompletedDate", "EstimatedHours", "ChargeRequired", "JobID",
                              "EstimatedCost", "ProbabilityID", "ConsequenceID", "Priced", "PermitRequired")
SELECT ja."JobAssetID", ja."JobAssetID", ja."AssetID",
       date_trunc('day', localtimestamp) - (ja."JobAssetID" * 23 % 330) * interval '1 day'
         + (8 * 60 + ja."JobAssetID" * 37 % 540) * interval '1 minute',
       (ARRAY['Cracked housing', 'Corroded terminals', 'Label missing', 'Worn drive belt', 'Loose mounting',
              'Battery past its date'])[1 + ja."JobAssetID" % 6],
       a."Location",
       (ARRAY['Isolated until repaired', NULL, 'Found at routine service', 'Client told on site'])[1 + ja."JobAssetID" % 4],
       CASE WHEN ja."JobAssetID" % 4 = 1 THEN date_trunc('day', localtimestamp) - (ja."JobAssetID" * 23 % 330 - 7)
                                              * interval '1 day' + interval '14 hours' END,
       1.5 + ja."JobAssetID" % 4, ja."JobAssetID" % 3 = 0,
       CASE WHEN ja."JobAssetID" % 4 = 1 THEN (SELECT x."JobID" FROM "Job" x WHERE x."SiteID" = a."SiteID"
                                               AND x."JobID" > ja."JobID" ORDER BY x."JobID" LIMIT 1) END,
       (ARRAY[180, 95, 20, 340, 60, 125])[1 + ja."JobAssetID" % 6],
       (SELECT min(p."ProbabilityID") FROM "LU_Probability" p), (SELECT max(c."ConsequenceID") FROM "LU_Consequence" c),
       true, ja."JobAssetID" % 5 = 0
FROM "JobAsset" ja
JOIN "Asset" a ON a."AssetID" = ja."AssetID"
WHERE ja."JobAssetID" % 2 = 1
ON CONFLICT DO NOTHING;

-- The switchboard failed its last test and tag; the repair job raised for
-- it is the next job at its site.
INSERT INTO "AssetTestTag" ("AssetID", "TestDate", "Pass", "Action", "JobID", "TestedBy", "EnteredDate")
SELECT a."AssetID", current_date - 20, false, 1, j."JobID", 'admin', localtimestamp - interval '20 days'
FROM "Asset" a
JOIN LATERAL (SELECT x."JobID" FROM "Job" x WHERE x."SiteID" = a."SiteID" ORDER BY x."JobID" DESC LIMIT 1) j ON true
WHERE a."AssetID" = 16
  AND NOT EXISTS (SELECT 1 FROM "AssetTestTag" t WHERE t."AssetID" = a."AssetID" AND t."Action" = 1);

-- The jobs on assets carry estimates, fixed figures for some, so that an
-- asset's job history shows what its jobs cost and were charged.
UPDATE "Job" j
SET "EstimatedPrice" = 120 + j."JobID" % 7 * 45,
    "EstimatedCharge" = 160 + j."JobID" % 7 * 60,
    "FixedPrice" = CASE WHEN j."JobID" % 3 = 0 THEN 100 + j."JobID" % 7 * 40 END,
    "FixedCharge" = CASE WHEN j."JobID" % 3 = 0 THEN 140 + j."JobID" % 7 * 55 END
WHERE j."EstimatedPrice" IS NULL AND j."FixedPrice" IS NULL
  AND EXISTS (SELECT 1 FROM "JobAsset" ja WHERE ja."JobID" = j."JobID");
