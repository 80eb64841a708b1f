-- Demonstration rows of the code tables kept only in lookup maintenance;
-- the demonstration's asset systems take their groups and categories.
INSERT INTO "LU_AssetSystemGroup" ("AssetSystemGroupID", "GroupDesc") VALUES
  (1, 'Fire Safety'), (2, 'Mechanical'), (3, 'Vertical Transport'), (4, 'Electrical')
ON CONFLICT ("AssetSystemGroupID") DO NOTHING;

INSERT INTO "LU_AssetSystemCategory" ("AssetSystemCategoryID", "AssetSystemCategory") VALUES
  (1, 'Essential Services'), (2, 'Building Services')
ON CONFLICT ("AssetSystemCategoryID") DO NOTHING;

UPDATE "LU_AssetSystem" s
SET "AssetSystemGroupID" = g."AssetSystemGroupID",
    "AssetSystemCategoryID" = CASE WHEN g."AssetSystemGroupID" IN (1, 4) THEN 1 ELSE 2 END
FROM "LU_AssetSystemGroup" g
WHERE g."GroupDesc" = s."GroupDesc" AND s."AssetSystemGroupID" IS NULL;

INSERT INTO "LU_CommunicationType" ("CommunicationTypeID", "CommunicationTypeDesc") VALUES
  (1, 'Letter'), (2, 'Telephone'), (3, 'E-mail')
ON CONFLICT ("CommunicationTypeID") DO NOTHING;

INSERT INTO "LU_IncomeFrequency" ("IncomeFrequencyID", "IncomeFrequencyDesc", "AnnualConvertRate") VALUES
  (1, 'Weekly', 52), (2, 'Fortnightly', 26), (3, 'Monthly', 12), (4, 'Yearly', 1)
ON CONFLICT ("IncomeFrequencyID") DO NOTHING;

INSERT INTO "LU_IncomeType" ("IncomeTypeID", "IncomeTypeDesc") VALUES
  (1, 'Pension'), (2, 'Wages'), (3, 'Rent Assistance')
ON CONFLICT ("IncomeTypeID") DO NOTHING;

INSERT INTO "LU_SitePropertyType" ("SitePropertyTypeID", "SitePropertyTypeDesc") VALUES
  (1, 'Office'), (2, 'Retail'), (3, 'Residential')
ON CONFLICT ("SitePropertyTypeID") DO NOTHING;

INSERT INTO "LU_RelationshipType" ("RelationshipTypeID", "RelationshipTypeDesc") VALUES
  (1, 'Spouse'), (2, 'Child'), (3, 'Guardian')
ON CONFLICT ("RelationshipTypeID") DO NOTHING;
