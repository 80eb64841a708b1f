-- ---------------------------------------------------------------------------
-- Demonstration readings, service places, condition and room history of
-- the demonstration assets, and a picture of the chiller
-- ---------------------------------------------------------------------------

-- Hours run and leaving water temperature of the chiller, hours run of the
-- lift and its pump, monthly over the last year.
INSERT INTO "AssetReading" ("AssetReadingID", "AssetID", "ReadingTypeID")
SELECT v.id, v.asset, v.kind
FROM (VALUES (1, 11, 1), (2, 11, 3), (3, 13, 1), (4, 12, 1), (5, 12, 2)) AS v(id, asset, kind)
WHERE EXISTS (SELECT 1 FROM "Asset" a WHERE a."AssetID" = v.asset)
ON CONFLICT ("AssetReadingID") DO NOTHING;

INSERT INTO "AssetReadingValue" ("AssetReadingValueID", "AssetReadingID", "ReadingDate", "ReadingValue")
SELECT r."AssetReadingID" * 100 + m,
       r."AssetReadingID",
       (date_trunc('month', localtimestamp) - make_interval(months => 12 - m))::timestamp,
       CASE r."ReadingTypeID"
         WHEN 1 THEN 18000 + r."AssetReadingID" * 2500 + m * (310 + r."AssetReadingID" * 20)
         WHEN 2 THEN 320 + 15 * sin(m)
         ELSE 6.5 + 1.2 * cos(m / 2.0) END
FROM "AssetReading" r, generate_series(1, 12) m
WHERE r."AssetReadingID" BETWEEN 1 AND 5
ON CONFLICT ("AssetReadingValueID") DO NOTHING;

-- The chiller and its pump serve the levels of their building.
INSERT INTO "AssetService" ("AssetID", "SiteID", "SiteBuildingID", "SiteBuildingLevelID", "SiteBuildingLevelRoomID")
SELECT a."AssetID", a."SiteID", a."SiteBuildingID", l."SiteBuildingLevelID", NULL
FROM "Asset" a
JOIN "SiteBuildingLevel" l ON l."SiteBuildingID" = a."SiteBuildingID"
WHERE a."AssetID" IN (11, 12)
  AND NOT EXISTS (SELECT 1 FROM "AssetService" s WHERE s."AssetID" = a."AssetID");
-- The fire indicator panel serves its whole site.
INSERT INTO "AssetService" ("AssetID", "SiteID")
SELECT a."AssetID", a."SiteID" FROM "Asset" a
WHERE a."AssetID" = 7 AND a."SiteID" IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM "AssetService" s WHERE s."AssetID" = a."AssetID");

-- How the older plant has worn.
DELETE FROM "AssetConditionHistory" h WHERE h."AssetID" IN (11, 12, 16) AND h."ChangedBy" IS NULL;
INSERT INTO "AssetConditionHistory" ("AssetID", "HistoryDate", "FromAssetConditionID", "ToAssetConditionID", "ChangedBy")
SELECT v.asset, v.at::timestamp, v.was, v.became, 'demo'
FROM (VALUES (11, '2016-02-10', NULL, 1), (11, '2019-07-01', 1, 2), (11, '2023-03-15', 2, 3),
             (12, '2016-02-10', NULL, 1), (12, '2021-05-20', 1, 3),
             (16, '2012-04-20', NULL, 2), (16, '2020-09-01', 2, 3)) AS v(asset, at, was, became)
WHERE EXISTS (SELECT 1 FROM "Asset" a WHERE a."AssetID" = v.asset)
  AND NOT EXISTS (SELECT 1 FROM "AssetConditionHistory" h WHERE h."AssetID" = v.asset AND h."ChangedBy" = 'demo');

-- Where the pump stood before it came to the plant room.
INSERT INTO "AssetRoomHistory" ("AssetID", "SiteID", "SiteBuildingID", "DateMoved", "MovedBy")
SELECT a."AssetID", a."SiteID", a."SiteBuildingID", v.at::timestamp, 'demo'
FROM "Asset" a, (VALUES ('2016-02-10'), ('2018-08-01')) AS v(at)
WHERE a."AssetID" = 12 AND a."SiteID" IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM "AssetRoomHistory" h WHERE h."AssetID" = 12 AND h."MovedBy" = 'demo');

-- A small picture of the chiller: a 96 x 64 bitmap of sky over a grey
-- plant room wall with a blue unit on it.
UPDATE "Asset" a SET "AssetPicture" =
  decode('424d36480000000000003600000028000000600000004000000001001800000000000048000013'
         || '0b0000130b00000000000000000000', 'hex')
  || (SELECT string_agg(px, ''::bytea ORDER BY y, x)
      FROM (SELECT y, x,
                   CASE WHEN x BETWEEN 24 AND 71 AND y BETWEEN 12 AND 40 THEN '\xb0501e'::bytea
                        WHEN y < 20 THEN '\x8c8c8c'::bytea
                        ELSE set_byte(set_byte(set_byte('\x000000'::bytea, 0, 235), 1, 190 + y / 2), 2,
                                      120 + y)
                   END AS px
            FROM generate_series(0, 63) y, generate_series(0, 95) x) p)
WHERE a."AssetID" = 11 AND a."AssetPicture" IS NULL;
