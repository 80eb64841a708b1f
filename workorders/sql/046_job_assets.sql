-- ---------------------------------------------------------------------------
-- The job's asset list: its rows are the job assets, shown with the asset's
-- name and place, and written back to "JobAsset" by key
-- ---------------------------------------------------------------------------

CREATE TYPE "JobAssetRow" AS (
  "JobAssetID" bigint,
  "JobID" bigint,
  "AssetID" bigint,
  "Maintained" boolean,
  "RequiresMoreWork" boolean,
  "Defect" boolean,
  "NoAccess" boolean,
  "JobAssetDesc" varchar(1000),
  "EnteredDate" timestamp,
  "GPSLatitude" numeric(9,6),
  "GPSLongitude" numeric(9,6),
  "InspectionResult" varchar(9),
  "GPSLatitudeStr" varchar(50),
  "GPSLongitudeStr" varchar(50),
  "xAssetName" varchar(200),
  "xAsset" varchar(40),
  "xAssetNo" varchar(50),
  "xBarcode" varchar(50),
  "x_Building" varchar(200),
  "xLevel" varchar(100),
  "xRoom" varchar(100),
  "xLocation" varchar(200),
  "xUnderWarranty" boolean
);
COMMENT ON TYPE "JobAssetRow" IS 'A job asset as the job form''s assets tab shows it.';

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('Job_Asset_ByJobID', 'JobAsset');

-- The table the job asset's validation rules are set up for.
INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + 1, 'JobAsset', 'Job Asset'
ON CONFLICT ("TableName") DO NOTHING;

-- The assets tab's commands, administered with the job form's.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + a.ord, 'TJobDetailsFrm', a.name,
       a.description
FROM (VALUES
  (1, 'NewAssetAction', 'Add assets to a job'),
  (2, 'DeleteAssetAction', 'Remove assets from a job'),
  (3, 'MaintainedCheckAllAction', 'Mark every asset of a job inspected'),
  (4, 'MaintainedUncheckAllAction', 'Clear the inspected mark of every asset of a job'),
  (5, 'MoreWorkCheckAllAction', 'Mark every asset of a job as needing more work'),
  (6, 'MoreWorkUncheckAllAction', 'Clear the more-work mark of every asset of a job'),
  (7, 'OpenAssetAction', 'Open an asset of a job'),
  (8, 'OpenAssetMapAction', 'Show where an asset of a job was inspected on a map')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
