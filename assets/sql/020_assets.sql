-- ---------------------------------------------------------------------------
-- The asset register: the asset row as the asset form keeps it, the lookups
-- it is described by, its components, certificates, depreciation rates and
-- generated depreciation years, and where it has stood
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lookups of the asset row
-- ===========================================================================

CREATE TABLE "LU_AssetCondition" (
  "AssetConditionID" integer PRIMARY KEY,
  "AssetConditionDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_AssetCondition" IS 'How worn an asset is (new, good, fair, poor).';

CREATE TABLE "LU_AssetStatus" (
  "AssetStatusID" integer PRIMARY KEY,
  "AssetStatusDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_AssetStatus" IS 'Where an asset is in its life (in service, out of service, disposed).';

CREATE TABLE "LU_Risk" (
  "RiskID" integer PRIMARY KEY,
  "RiskDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_Risk" IS 'How critical an asset is.';

CREATE TABLE "LU_VBISTag" (
  "VBISTagID" integer PRIMARY KEY,
  "VBISTagCode" varchar(20),
  "VBISTagDesc" varchar(200) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_VBISTag" IS 'Classification tags of a building information standard.';

CREATE TABLE "LU_ComponentType" (
  "ComponentTypeID" integer PRIMARY KEY,
  "ComponentTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ComponentType" IS 'Kinds of the parts an asset is made of.';

CREATE TABLE "LU_Certificate" (
  "CertificateID" integer PRIMARY KEY,
  "CertificateDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_Certificate" IS 'Certificates that may be held for an asset.';

INSERT INTO "LU_AssetCondition" ("AssetConditionID", "AssetConditionDesc") VALUES
  (1, 'New'), (2, 'Good'), (3, 'Fair'), (4, 'Poor'), (5, 'Failed');
INSERT INTO "LU_AssetStatus" ("AssetStatusID", "AssetStatusDesc") VALUES
  (1, 'In Service'), (2, 'Out of Service'), (3, 'Disposed');
INSERT INTO "LU_Risk" ("RiskID", "RiskDesc") VALUES (1, 'Low'), (2, 'Medium'), (3, 'High'), (4, 'Critical');

INSERT INTO "LU_CompType" ("CompTypeID", "CompTypeDescription") VALUES (25, 'Installer')
ON CONFLICT ("CompTypeID") DO NOTHING;

-- ===========================================================================
-- The asset row
-- ===========================================================================

-- The model and serial number keep the names the form binds.
ALTER TABLE "Asset" RENAME COLUMN "Model" TO "ModelNumber";
ALTER TABLE "Asset" RENAME COLUMN "SerialNo" TO "SerialNumber";
UPDATE "AssetTypeDeprScheduleCondition" SET "ConditionSource" = 'ModelNumber' WHERE "ConditionSource" = 'Model';
UPDATE "AssetTypeDeprScheduleCondition" SET "ConditionSource" = 'SerialNumber' WHERE "ConditionSource" = 'SerialNo';

-- Jobs, tax codes and financial years belong to subsystems set up after
-- this one: their keys are plain integers here.
ALTER TABLE "Asset"
  ADD COLUMN "Rating" varchar(30),
  ADD COLUMN "AssetSize" varchar(50),
  ADD COLUMN "WarrantyEndDate" date,
  ADD COLUMN "OwnerCompanyID" integer REFERENCES "Company",
  ADD COLUMN "OwnerContactID" integer REFERENCES "CompanyContact",
  ADD COLUMN "SupplierCompanyID" integer REFERENCES "Company",
  ADD COLUMN "InstallerCompanyID" integer REFERENCES "Company",
  ADD COLUMN "ServiceProviderContactID" integer REFERENCES "CompanyContact",
  -- The book value today, written by the depreciation's generation.
  ADD COLUMN "DepreciatedPrice" numeric(19,4),
  ADD COLUMN "ReplacementPrice" numeric(19,4),
  ADD COLUMN "CurrentActualPrice" numeric(19,4),
  ADD COLUMN "AssetConditionID" integer REFERENCES "LU_AssetCondition",
  ADD COLUMN "AssetStatusID" integer REFERENCES "LU_AssetStatus",
  ADD COLUMN "AssetPicture" bytea,
  ADD COLUMN "RegistrationNo" varchar(20),
  ADD COLUMN "RegistrationDate" date,
  ADD COLUMN "DeprInitialPercent" numeric(18,2),
  ADD COLUMN "MaintenanceStandardID" integer REFERENCES "LU_Standard",
  ADD COLUMN "InstallationStandardID" integer REFERENCES "LU_Standard",
  ADD COLUMN "AssetFinancialStatusID" integer,
  ADD COLUMN "EssSafetyMeasure" boolean NOT NULL DEFAULT false,
  ADD COLUMN "FixedAsset" boolean NOT NULL DEFAULT false,
  ADD COLUMN "DisposalDate" date,
  -- The month (1 to 12) the asset is tested and tagged in.
  ADD COLUMN "ElecTestTag" integer CHECK ("ElecTestTag" BETWEEN 1 AND 12),
  ADD COLUMN "ObsoleteDate" date,
  ADD COLUMN "FinancialAssetID" varchar(50),
  ADD COLUMN "RiskID" integer REFERENCES "LU_Risk",
  ADD COLUMN "WarrantyJobID" bigint,
  ADD COLUMN "RegistrationJobID" bigint,
  ADD COLUMN "DeprStartDate" date,
  -- The book value depreciation starts from, when not the purchase price.
  ADD COLUMN "DeprAdjustment" numeric(19,4),
  ADD COLUMN "DeprDV" boolean NOT NULL DEFAULT false,
  ADD COLUMN "SalePrice" numeric(19,4),
  -- The disposal's figures: loss, depreciation recovered, capital gain.
  ADD COLUMN "DeprClaim" numeric(19,4),
  ADD COLUMN "DeprRefund" numeric(19,4),
  ADD COLUMN "DeprCapital" numeric(19,4),
  ADD COLUMN "DeprPercent" numeric(18,2) CHECK ("DeprPercent" BETWEEN 0 AND 100),
  ADD COLUMN "MemberID" integer,
  ADD COLUMN "ParentID" bigint REFERENCES "Asset" ON DELETE SET NULL,
  ADD COLUMN "Requisition" boolean NOT NULL DEFAULT false,
  ADD COLUMN "TaxCodeID" integer,
  ADD COLUMN "VBISTagID" integer REFERENCES "LU_VBISTag",
  ADD CONSTRAINT "Asset_NotOwnParent" CHECK ("ParentID" <> "AssetID");

CREATE INDEX "Asset_ParentID" ON "Asset" ("ParentID") WHERE "ParentID" IS NOT NULL;
-- The search's begins-with on the name (the number has its index).
CREATE INDEX "Asset_AssetName_Prefix" ON "Asset" (lower("AssetName") text_pattern_ops);
CREATE INDEX "Asset_AssetNo_Prefix" ON "Asset" (lower("AssetNo") text_pattern_ops);
CREATE INDEX "Asset_OwnerCompanyID" ON "Asset" ("OwnerCompanyID") WHERE "OwnerCompanyID" IS NOT NULL;
CREATE INDEX "Asset_ServiceProviderCompanyID" ON "Asset" ("ServiceProviderCompanyID")
  WHERE "ServiceProviderCompanyID" IS NOT NULL;

-- ===========================================================================
-- What hangs off an asset
-- ===========================================================================

CREATE TABLE "AssetComponent" (
  "AssetComponentID" integer PRIMARY KEY,
  "AssetID" bigint NOT NULL REFERENCES "Asset" ON DELETE CASCADE,
  "AssetComponentDesc" varchar(200),
  "SerialNumber" varchar(50),
  "ModelNumber" varchar(50),
  "Rating" varchar(50),
  "ComponentTypeID" integer REFERENCES "LU_ComponentType"
);
CREATE INDEX "AssetComponent_AssetID" ON "AssetComponent" ("AssetID");
COMMENT ON TABLE "AssetComponent" IS 'The parts an asset is made of.';

CREATE TABLE "AssetCertificate" (
  "AssetCertificateID" integer PRIMARY KEY,
  "AssetID" bigint NOT NULL REFERENCES "Asset" ON DELETE CASCADE,
  "CertificateID" integer REFERENCES "LU_Certificate"
);
CREATE INDEX "AssetCertificate_AssetID" ON "AssetCertificate" ("AssetID");
COMMENT ON TABLE "AssetCertificate" IS 'Certificates held for an asset.';

-- The asset's own yearly rates, copied from a depreciation schedule of its
-- type; the amounts are worked out by the form from the purchase price.
CREATE TABLE "AssetDeprRate" (
  "AssetDeprRateID" integer PRIMARY KEY,
  "AssetID" bigint NOT NULL REFERENCES "Asset" ON DELETE CASCADE,
  "YearNo" integer,
  "DepreciationPercent" numeric(18,2),
  "Cumulative" boolean NOT NULL DEFAULT false,
  "DepreciationAmount" numeric(19,4)
);
CREATE INDEX "AssetDeprRate_AssetID" ON "AssetDeprRate" ("AssetID", "YearNo");
COMMENT ON TABLE "AssetDeprRate" IS 'Yearly depreciation rates of one asset.';

-- One row per financial year of an asset's depreciation, written only by
-- "Asset_GenerateDepr_ByAssetID".
CREATE TABLE "AssetDepr" (
  "AssetDeprID" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  "AssetID" bigint NOT NULL REFERENCES "Asset" ON DELETE CASCADE,
  "FinancialYearID" bigint NOT NULL,
  -- 1 for the year depreciation starts in.
  "Year" integer NOT NULL,
  "StartBookValue" numeric(19,4) NOT NULL,
  "EndBookValue" numeric(19,4) NOT NULL,
  "AmountDepr" numeric(19,4) NOT NULL,
  "PercentDepr" numeric(18,2) NOT NULL,
  -- The year has ended (or the asset was disposed of in it).
  "Claimed" boolean NOT NULL DEFAULT false,
  "DV" boolean NOT NULL DEFAULT false,
  UNIQUE ("AssetID", "FinancialYearID")
);
COMMENT ON TABLE "AssetDepr" IS 'The generated depreciation of an asset, one row per financial year.';

-- Where an asset has stood: a row each time a save finds it in another room.
CREATE TABLE "AssetRoomHistory" (
  "AssetRoomHistoryID" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  "AssetID" bigint NOT NULL REFERENCES "Asset" ON DELETE CASCADE,
  "SiteID" integer,
  "SiteBuildingID" integer,
  "SiteBuildingLevelID" integer,
  "SiteBuildingLevelRoomID" integer,
  "DateMoved" timestamp NOT NULL DEFAULT localtimestamp,
  "MovedBy" varchar(50)
);
CREATE INDEX "AssetRoomHistory_AssetID" ON "AssetRoomHistory" ("AssetID", "DateMoved");
COMMENT ON TABLE "AssetRoomHistory" IS 'The places an asset has stood in, with when it was moved and by whom.';

-- ===========================================================================
-- Rows of lists whose parameter is named like one of their columns
-- ===========================================================================

CREATE TYPE "AssetDeprYear" AS (
  "AssetDeprID" bigint, "AssetID" bigint, "FinancialYearID" bigint, "Year" integer,
  "StartBookValue" numeric(19,4), "EndBookValue" numeric(19,4), "AmountDepr" numeric(19,4),
  "PercentDepr" numeric(18,2), "Claimed" boolean, "FinancialYear" varchar(61), "DV" boolean);
COMMENT ON TYPE "AssetDeprYear" IS 'A depreciation year of an asset with its financial year''s caption.';

CREATE TYPE "AssetChildNode" AS (
  "AssetID" bigint, "AssetNo" varchar, "AssetName" varchar, "AssetSystemDesc" varchar, "AssetTypeDesc" varchar,
  "ModelNumber" varchar, "AssetStatusDesc" varchar, "AssetConditionDesc" varchar, "HasChildren" boolean);
COMMENT ON TYPE "AssetChildNode" IS 'A child asset as the child-asset tree shows it.';

CREATE TYPE "AssetTypeChoice" AS (
  "AssetTypeID" integer, "Caption" varchar, "AssetSystemID" integer, "ExpectedLifeYears" integer,
  "InActive" boolean);
COMMENT ON TYPE "AssetTypeChoice" IS 'An asset type as the asset form''s policy list shows it.';

CREATE TYPE "AssetDeprScheduleChoice" AS (
  "AssetTypeDeprScheduleID" integer, "AssetTypeID" integer, "ScheduleDescription" varchar(50),
  "InitialValuePercent" numeric(18,2), "MeetsConditions" boolean, "AssetTypeDesc" varchar(50));
COMMENT ON TYPE "AssetDeprScheduleChoice" IS 'A depreciation schedule offered to an asset, with whether the asset meets it.';

CREATE TYPE "OwnerContactChoice" AS (
  "CompanyContactID" integer, "CompanyID" integer, "FullName" varchar, "CompanyName" varchar, "InActive" boolean);
COMMENT ON TYPE "OwnerContactChoice" IS 'A contact of an owner company, with its company.';

-- ===========================================================================
-- Tables for validation, history and locks; the form's commands; search
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Asset', 'Asset'), (2, 'AssetComponent', 'Asset Component'),
             (3, 'AssetCertificate', 'Asset Certificate'), (4, 'AssetDeprRate', 'Asset Depreciation Rate'))
     AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TAssetDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'NewAssetAction', 'New asset'),
  (2, 'EditAssetAction', 'Edit asset'),
  (3, 'SaveAssetAction', 'Save asset'),
  (4, 'CancelAssetAction', 'Cancel asset'),
  (5, 'CopyAssetAction', 'Copy an asset'),
  (6, 'ChangeStatus', 'Change the status of an asset'),
  (7, 'AddComponentAction', 'Add components'),
  (8, 'DeleteComponentAction', 'Delete components'),
  (9, 'AddCertificationAction', 'Add certificates'),
  (10, 'DeleteCertificateAction', 'Delete certificates'),
  (11, 'AddCommentAction', 'Add comments on assets'),
  (12, 'DeleteCommentAction', 'Delete own comments on assets'),
  (13, 'ApplyDepreciationScheduleAction', 'Apply a depreciation schedule'),
  (14, 'GenerateDepreciationAction', 'Generate the depreciation schedule'),
  (15, 'OpenChildAssetAction', 'Open a child asset'),
  (16, 'ExpandAllChildAction', 'Expand every child asset'),
  (17, 'CollapseAllAsetChildAction', 'Collapse the child assets'),
  (18, 'OpenDocumentDetailAction', 'Open a document of the asset'),
  (19, 'MapAction', 'Show the asset on a map'),
  (20, 'NewDeprRateAction', 'Add depreciation rates of an asset'),
  (21, 'DeleteDeprRateAction', 'Delete depreciation rates of an asset')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

CREATE VIEW "AssetSearch" AS
  SELECT a."AssetID", a."AssetNo", a."AssetName", a."Barcode", s."SiteName", b."BuildingName", a."Location",
         sy."AssetSystemDesc", t."AssetTypeDesc", a."ModelNumber", a."SerialNumber", st."AssetStatusDesc",
         a."InstallationDate", a."InActive"
  FROM "Asset" a
  LEFT JOIN "Site" s ON s."SiteID" = a."SiteID"
  LEFT JOIN "SiteBuilding" b ON b."SiteBuildingID" = a."SiteBuildingID"
  LEFT JOIN "LU_AssetSystem" sy ON sy."AssetSystemID" = a."AssetSystemID"
  LEFT JOIN "LU_AssetType" t ON t."AssetTypeID" = a."AssetTypeID"
  LEFT JOIN "LU_AssetStatus" st ON st."AssetStatusID" = a."AssetStatusID";
COMMENT ON VIEW "AssetSearch" IS 'Assets as the asset register''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Asset Details', 'Asset_Search', false
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Asset Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Asset No', 'AssetNo', 'string'),
             (2, 'Asset Name', 'AssetName', 'string'),
             (3, 'Barcode', 'Barcode', 'string'),
             (4, 'Site', 'SiteName', 'string'),
             (5, 'Asset System', 'AssetSystemDesc', 'string'),
             (6, 'Asset Policy', 'AssetTypeDesc', 'string'),
             (7, 'Asset ID', 'AssetID', 'number'),
             (8, 'Building', 'BuildingName', 'string'),
             (9, 'Model No', 'ModelNumber', 'string'),
             (10, 'Serial No', 'SerialNumber', 'string'),
             (11, 'Status', 'AssetStatusDesc', 'string'),
             (12, 'Installation Date', 'InstallationDate', 'date')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
