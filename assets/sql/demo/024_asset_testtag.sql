-- ---------------------------------------------------------------------------
-- Demonstration test and tag: three years of yearly results for the
-- electrical and fire assets that are tested and tagged, one failure among
-- them that was left as it was
-- ---------------------------------------------------------------------------

INSERT INTO "AssetTestTag" ("AssetID", "TestDate", "Pass", "Action", "TestedBy", "EnteredDate")
SELECT a."AssetID", t.tested, NOT (a."AssetID" = 4 AND y = 2), 0, 'admin', t.tested
FROM "Asset" a
CROSS JOIN generate_series(1, 3) y
CROSS JOIN LATERAL (SELECT make_date(extract(year FROM current_date)::integer - y,
                                     coalesce(a."ElecTestTag", 6), 10) AS tested) t
WHERE a."AssetID" IN (1, 2, 3, 4, 14, 16)
  AND NOT EXISTS (SELECT 1 FROM "AssetTestTag" x WHERE x."AssetID" = a."AssetID");

-- Tested every June from now on where no month was set.
UPDATE "Asset" SET "ElecTestTag" = 6 WHERE "AssetID" IN (14, 16) AND "ElecTestTag" IS NULL;
