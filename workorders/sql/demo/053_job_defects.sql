-- ---------------------------------------------------------------------------
-- Demonstration risk matrices, defect categories and units: a site matrix
-- of every probability and consequence (the default) and a short one of
-- the two lowest of each; the demonstration defects get categories, sizes
-- and a residual risk.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_MatrixType" ("MatrixTypeID", "MatrixTypeDesc", "Default") VALUES
  (1, 'Site risk', true), (2, 'Quick check', false)
ON CONFLICT ("MatrixTypeID") DO NOTHING;

INSERT INTO "LU_MatrixProbability" ("MatrixTypeID", "ProbabilityID")
SELECT 1, p."ProbabilityID" FROM "LU_Probability" p
ON CONFLICT DO NOTHING;
INSERT INTO "LU_MatrixProbability" ("MatrixTypeID", "ProbabilityID")
SELECT 2, p."ProbabilityID" FROM "LU_Probability" p ORDER BY p."Rank", p."ProbabilityID" LIMIT 2
ON CONFLICT DO NOTHING;
INSERT INTO "LU_MatrixConsequence" ("MatrixTypeID", "ConsequenceID")
SELECT 1, c."ConsequenceID" FROM "LU_Consequence" c
ON CONFLICT DO NOTHING;
INSERT INTO "LU_MatrixConsequence" ("MatrixTypeID", "ConsequenceID")
SELECT 2, c."ConsequenceID" FROM "LU_Consequence" c ORDER BY c."Rank", c."ConsequenceID" LIMIT 2
ON CONFLICT DO NOTHING;

INSERT INTO "LU_DefectCategory" ("DefectCategoryID", "DefectCategoryDesc") VALUES
  (1, 'Electrical'), (2, 'Mechanical'), (3, 'Structural'), (4, 'Signage'), (5, 'Compliance')
ON CONFLICT ("DefectCategoryID") DO NOTHING;

INSERT INTO "LU_UnitOfMeasure" ("UnitOfMeasureID", "UnitOfMeasureDesc") VALUES
  (1, 'Each'), (2, 'Metre'), (3, 'Square metre'), (4, 'Litre')
ON CONFLICT ("UnitOfMeasureID") DO NOTHING;

UPDATE "JobAssetDefect" d
SET "DefectCategoryID" = 1 + d."JobAssetDefectID" % 5,
    "Size" = 1 + d."JobAssetDefectID" % 3,
    "SizeUnitOfMeasureID" = 1,
    "DefectCause" = (ARRAY['Wear and tear', 'Weather', 'Impact damage'])[1 + d."JobAssetDefectID" % 3],
    "ResidualProbabilityID" = d."ProbabilityID",
    "ResidualConsequenceID" = (SELECT min(c."ConsequenceID") FROM "LU_Consequence" c),
    "RepairRequiredYear" = extract(year FROM current_date)::integer
WHERE d."DefectCategoryID" IS NULL;
