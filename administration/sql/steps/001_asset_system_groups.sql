-- Asset systems once named their group in free text. Each distinct name
-- becomes a group, and the systems point at it; the text stays as it was.
INSERT INTO "LU_AssetSystemGroup" ("AssetSystemGroupID", "GroupDesc")
SELECT coalesce((SELECT max(g."AssetSystemGroupID") FROM "LU_AssetSystemGroup" g), 0)
         + row_number() OVER (ORDER BY n.name),
       n.name
FROM (SELECT DISTINCT left(btrim(s."GroupDesc"), 100) AS name
      FROM "LU_AssetSystem" s
      WHERE s."AssetSystemGroupID" IS NULL AND btrim(coalesce(s."GroupDesc", '')) <> '') n
WHERE NOT EXISTS (SELECT 1 FROM "LU_AssetSystemGroup" g WHERE g."GroupDesc" = n.name);

UPDATE "LU_AssetSystem" s SET "AssetSystemGroupID" =
  (SELECT min(g."AssetSystemGroupID") FROM "LU_AssetSystemGroup" g WHERE g."GroupDesc" = left(btrim(s."GroupDesc"), 100))
WHERE s."AssetSystemGroupID" IS NULL AND btrim(coalesce(s."GroupDesc", '')) <> '';
