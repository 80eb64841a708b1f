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

-- An inspection raised by a maintenance schedule: the first job after the
-- first whose asset has an open defect. That asset needed more work, and a
-- repair job was raised for it under "Additional Work for Assets", with
-- the technician's note, so that its "..." shows the job in "Job Details".
UPDATE "Job" j SET "ScheduleID" = 1
WHERE j."JobID" = (SELECT min(ja."JobID") FROM "JobAsset" ja
                   JOIN "JobAssetDefect" d ON d."JobAssetID" = ja."JobAssetID" AND d."CompletedDate" IS NULL
                   WHERE ja."JobID" > 1001)
  AND NOT EXISTS (SELECT 1 FROM "Job" s WHERE s."ScheduleID" IS NOT NULL);

-- One statement: the job, its asset and its note are made together.
WITH more_work AS (
  SELECT p."JobID" AS parent, ja."JobAssetID" AS job_asset, ja."AssetID" AS asset, a."AssetName" AS asset_name,
         a."Location" AS location, "sa_GetNextID"('Job') AS job
  FROM "Job" p
  JOIN LATERAL (SELECT x."JobAssetID", x."AssetID" FROM "JobAsset" x
                JOIN "JobAssetDefect" d ON d."JobAssetID" = x."JobAssetID" AND d."CompletedDate" IS NULL
                WHERE x."JobID" = p."JobID" ORDER BY x."JobAssetID" LIMIT 1) ja ON true
  JOIN "Asset" a ON a."AssetID" = ja."AssetID"
  WHERE p."ScheduleID" = 1
    AND NOT EXISTS (SELECT 1 FROM "Job" m WHERE m."ParentID" = p."JobID")),
raised AS (
  INSERT INTO "Job" ("JobID", "JobStatusID", "JobTypeID", "JobPriorityID", "EnteredBy", "ReceivedDate", "SiteID",
                     "BuildingSiteID", "SiteBuildingLevelID", "SiteBuildingLevelRoomID", "ClientCompanyID",
                     "ServiceTypeID", "AccountID", "ControlledBy", "CallerName", "ParentID", "JobDesc",
                     "CallerLocation")
  SELECT m.job, 1, p."JobTypeID", p."JobPriorityID", p."EnteredBy", p."ReceivedDate" + interval '1 day', p."SiteID",
         p."BuildingSiteID", p."SiteBuildingLevelID", p."SiteBuildingLevelRoomID", p."ClientCompanyID",
         p."ServiceTypeID", p."AccountID", p."ControlledBy", p."CallerName", p."JobID",
         'Repair ' || m.asset_name || E' found at the scheduled inspection.\r\nQuote the parts before the work starts.',
         m.location
  FROM more_work m
  JOIN "Job" p ON p."JobID" = m.parent
  RETURNING "JobID", "ReceivedDate"),
worked_on AS (
  INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID")
  SELECT "sa_GetNextID"('JobAsset'), m.job, m.asset FROM more_work m),
noted AS (
  INSERT INTO "JobComment" ("JobCommentID", "JobID", "CommentDate", "CompanyContactID", "Comment")
  SELECT "sa_GetNextID"('JobComment'), r."JobID", r."ReceivedDate" + interval '2 hours',
         (SELECT min(c."CompanyContactID") FROM "CompanyContact" c), 'Isolated on site; parts ordered.'
  FROM raised r)
UPDATE "JobAsset" ja SET "Maintained" = true, "RequiresMoreWork" = true, "Defect" = true
FROM more_work m
WHERE ja."JobAssetID" = m.job_asset;
