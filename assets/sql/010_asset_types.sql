-- ---------------------------------------------------------------------------
-- Asset types ("asset policies"): what kind of thing an asset is, with the
-- lookups a type is described by, its service frequencies and their check
-- items, its attribute definitions, risk rows, depreciation schedules,
-- deficiencies and import keys; and the asset row itself with the lookups
-- it is described by, and its attribute values
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lookups of the asset types
-- ===========================================================================

CREATE TABLE "LU_AssetSystem" (
  "AssetSystemID" integer PRIMARY KEY,
  "AssetSystemDesc" varchar(100) NOT NULL,
  "GroupDesc" varchar(200),
  "InActive" boolean NOT NULL DEFAULT false,
  -- its category and group, rows of lookup maintenance's own tables
  "AssetSystemCategoryID" integer,
  "AssetSystemGroupID" integer,
  "RefCode" varchar(50)
);
COMMENT ON TABLE "LU_AssetSystem" IS 'Building systems (electrical, fire, HVAC), each in a system group.';

CREATE TABLE "LU_ApplicableStandard" (
  "ApplicableStandardID" integer PRIMARY KEY,
  "ApplicableStandardDesc" varchar(200) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ApplicableStandard" IS 'Standards an asset type as a whole is maintained to.';

CREATE TABLE "LU_Frequency" (
  "FrequencyID" integer PRIMARY KEY,
  "FrequencyName" varchar(50) NOT NULL,
  -- Days between two services; orders the list.
  "FrequencyDays" integer,
  "InActive" boolean NOT NULL DEFAULT false,
  -- The interval as the check set-up keeps it: so many units (days, weeks,
  -- months, years of "LU_Interval"), counted from the last check's date or
  -- from a fixed calendar.
  "Interval" numeric(18,2) CHECK ("Interval" BETWEEN 0 AND 9999),
  "IntervalID" integer,
  "DateBased" boolean NOT NULL DEFAULT true
);
COMMENT ON TABLE "LU_Frequency" IS 'Service frequencies (monthly, yearly) of planned maintenance.';

CREATE TABLE "LU_Standard" (
  "StandardID" integer PRIMARY KEY,
  "StandardCode" varchar(50),
  "StandardDesc" varchar(500) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false,
  "System" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_Standard" IS 'Standards a check item of an asset type may be carried out to.';

CREATE TABLE "LU_Probability" (
  "ProbabilityID" integer PRIMARY KEY,
  "ProbabilityDesc" varchar(50) NOT NULL,
  "Rank" integer NOT NULL DEFAULT 0,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_Probability" IS 'How likely a risk is; the rank is its row of the risk matrix.';

CREATE TABLE "LU_Consequence" (
  "ConsequenceID" integer PRIMARY KEY,
  "ConsequenceDesc" varchar(50) NOT NULL,
  "Rank" integer NOT NULL DEFAULT 0,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_Consequence" IS 'How bad a risk is; the rank is its column of the risk matrix.';

CREATE TABLE "LU_TimeFrame" (
  "TimeFrameID" integer PRIMARY KEY,
  "TimeFrameDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_TimeFrame" IS 'How soon a risk must be dealt with.';

CREATE TABLE "LU_ImportType" (
  "ImportTypeID" integer PRIMARY KEY,
  "ImportTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ImportType" IS 'Sources of imported asset data whose keys name an asset type.';

-- The risk matrix: the rating of a probability with a consequence, and the
-- colours it is shown in (Windows colour values, 0x00BBGGRR).
CREATE TABLE "LU_RiskRating" (
  "ProbabilityID" integer NOT NULL REFERENCES "LU_Probability" ON DELETE CASCADE,
  "ConsequenceID" integer NOT NULL REFERENCES "LU_Consequence" ON DELETE CASCADE,
  "RiskDesc" varchar(50) NOT NULL,
  "BackColor" integer NOT NULL,
  "FontColor" integer NOT NULL,
  PRIMARY KEY ("ProbabilityID", "ConsequenceID")
);
COMMENT ON TABLE "LU_RiskRating" IS 'The risk matrix: rating and colours of each probability and consequence.';

-- ===========================================================================
-- The asset type and its lists
-- ===========================================================================

CREATE TABLE "LU_AssetType" (
  "AssetTypeID" integer PRIMARY KEY,
  "AssetSystemID" integer REFERENCES "LU_AssetSystem",
  -- The form writes a new type's row before its description is typed; the
  -- table's validation rules ask for one at Save.
  "AssetTypeDesc" varchar(200),
  "DateBased" boolean NOT NULL DEFAULT true,
  "InActive" boolean NOT NULL DEFAULT false,
  "RecordLockedBy" varchar(30),
  "System" boolean NOT NULL DEFAULT false,
  "Note" varchar(500),
  "OHS" boolean NOT NULL DEFAULT false,
  "ESM" boolean NOT NULL DEFAULT false,
  "ExpectedLifeYears" integer,
  "StateID" integer REFERENCES "LU_State",
  "ApplicableStandardID" integer REFERENCES "LU_ApplicableStandard",
  "RecordVersion" bigint NOT NULL DEFAULT 0,
  "RegulationDesc" varchar(8000)
);
CREATE INDEX "LU_AssetType_AssetSystemID" ON "LU_AssetType" ("AssetSystemID");
CREATE INDEX "LU_AssetType_Desc_trgm" ON "LU_AssetType" USING gin ("AssetTypeDesc" gin_trgm_ops);
COMMENT ON TABLE "LU_AssetType" IS 'Asset types ("asset policies"): what kind of thing an asset is.';

CREATE TABLE "AssetTypeFrequency" (
  "AssetTypeFrequencyID" integer PRIMARY KEY,
  "AssetTypeID" integer NOT NULL REFERENCES "LU_AssetType" ON DELETE CASCADE,
  "FrequencyID" integer REFERENCES "LU_Frequency",
  "Description" varchar(50),
  "BudgetTimePerItem" numeric(18,2),
  "BudgetCostPerItem" numeric(18,2),
  "Regulatory" boolean NOT NULL DEFAULT false,
  "TaxCodeID" integer,
  -- A type holds each frequency once.
  UNIQUE ("AssetTypeID", "FrequencyID")
);
COMMENT ON TABLE "AssetTypeFrequency" IS 'The service frequencies of an asset type, with budgets per item.';

-- The risk rows come before the check items that may point at them.
CREATE TABLE "AssetTypeJSA" (
  "AssetTypeJSAID" integer PRIMARY KEY,
  "AssetTypeID" integer NOT NULL REFERENCES "LU_AssetType" ON DELETE CASCADE,
  "Name" varchar(50),
  "Condition" text,
  "Control" text,
  "Trade" varchar(200),
  "ProbabilityID" integer REFERENCES "LU_Probability",
  "ConsequenceID" integer REFERENCES "LU_Consequence",
  "TimeFrameID" integer REFERENCES "LU_TimeFrame"
);
CREATE INDEX "AssetTypeJSA_AssetTypeID" ON "AssetTypeJSA" ("AssetTypeID");
COMMENT ON TABLE "AssetTypeJSA" IS 'Risk rows (job safety analysis) of an asset type.';

CREATE TABLE "AssetTypeFrequencyCheck" (
  "AssetTypeFrequencyCheckID" integer PRIMARY KEY,
  "AssetTypeFrequencyID" integer NOT NULL REFERENCES "AssetTypeFrequency" ON DELETE CASCADE,
  "Item" varchar(50),
  "Description" varchar(500),
  "StandardID" integer REFERENCES "LU_Standard",
  -- A risk row a check points at cannot be deleted.
  "AssetTypeJSAID" integer REFERENCES "AssetTypeJSA"
);
CREATE INDEX "AssetTypeFrequencyCheck_AssetTypeFrequencyID" ON "AssetTypeFrequencyCheck" ("AssetTypeFrequencyID");
CREATE INDEX "AssetTypeFrequencyCheck_AssetTypeJSAID" ON "AssetTypeFrequencyCheck" ("AssetTypeJSAID");
COMMENT ON TABLE "AssetTypeFrequencyCheck" IS 'The checks carried out at one frequency of an asset type.';

CREATE TABLE "LU_AssetTypeField" (
  "AssetTypeFieldID" integer PRIMARY KEY,
  "AssetTypeID" integer NOT NULL REFERENCES "LU_AssetType" ON DELETE CASCADE,
  "FieldName" varchar(255),
  "FieldTypeID" smallint NOT NULL DEFAULT 1 CHECK ("FieldTypeID" BETWEEN 0 AND 6),
  "LookupTableName" varchar(255),
  "OrderNo" integer,
  "Inactive" boolean NOT NULL DEFAULT false,
  "CategoryName" varchar(255)
);
CREATE INDEX "LU_AssetTypeField_AssetTypeID" ON "LU_AssetTypeField" ("AssetTypeID", "OrderNo");
COMMENT ON TABLE "LU_AssetTypeField" IS 'Attributes every asset of an asset type carries.';

CREATE TABLE "LU_AssetTypeFieldValue" (
  "AssetTypeFieldValueID" integer PRIMARY KEY,
  "AssetTypeFieldID" integer NOT NULL REFERENCES "LU_AssetTypeField" ON DELETE CASCADE,
  "Value" varchar(255),
  "ValueDescription" varchar(255)
);
CREATE INDEX "LU_AssetTypeFieldValue_AssetTypeFieldID" ON "LU_AssetTypeFieldValue" ("AssetTypeFieldID");
COMMENT ON TABLE "LU_AssetTypeFieldValue" IS 'The possible values of an asset type''s attribute.';

CREATE TABLE "AssetTypeDeprSchedule" (
  "AssetTypeDeprScheduleID" integer PRIMARY KEY,
  "AssetTypeID" integer NOT NULL REFERENCES "LU_AssetType" ON DELETE CASCADE,
  "ScheduleDescription" varchar(50),
  "InitialValuePercent" numeric(18,2) NOT NULL DEFAULT 100
);
CREATE INDEX "AssetTypeDeprSchedule_AssetTypeID" ON "AssetTypeDeprSchedule" ("AssetTypeID");
COMMENT ON TABLE "AssetTypeDeprSchedule" IS 'Depreciation schedules an asset of the type may take.';

CREATE TABLE "AssetTypeDeprScheduleRate" (
  "AssetTypeDeprScheduleRateID" integer PRIMARY KEY,
  "AssetTypeDeprScheduleID" integer NOT NULL REFERENCES "AssetTypeDeprSchedule" ON DELETE CASCADE,
  "YearNo" integer,
  "DepreciationPercent" numeric(18,0),
  "Cumulative" boolean NOT NULL DEFAULT false
);
CREATE INDEX "AssetTypeDeprScheduleRate_Schedule" ON "AssetTypeDeprScheduleRate" ("AssetTypeDeprScheduleID", "YearNo");
COMMENT ON TABLE "AssetTypeDeprScheduleRate" IS 'Yearly depreciation rates of a depreciation schedule.';

-- Which assets a schedule suits: conditions on the asset's fields, joined
-- in their order by AND or OR. The source and the expression are chosen
-- from fixed lists; the value is compared as a value, never as SQL.
CREATE TABLE "AssetTypeDeprScheduleCondition" (
  "AssetTypeDeprScheduleConditionID" integer PRIMARY KEY,
  "AssetTypeDeprScheduleID" integer NOT NULL REFERENCES "AssetTypeDeprSchedule" ON DELETE CASCADE,
  "ConditionOrder" smallint,
  "LogicalOperator" varchar(20) NOT NULL DEFAULT 'AND' CHECK ("LogicalOperator" IN ('AND', 'OR')),
  "ConditionSource" varchar(255),
  "ValueExpr" varchar(20) NOT NULL DEFAULT '='
    CHECK ("ValueExpr" IN ('<', '<=', '>', '>=', '<>', '=', 'IS', 'IS NOT', 'LIKE', 'NOT LIKE')),
  "Value" varchar(50)
);
CREATE INDEX "AssetTypeDeprScheduleCondition_Schedule"
  ON "AssetTypeDeprScheduleCondition" ("AssetTypeDeprScheduleID", "ConditionOrder");
COMMENT ON TABLE "AssetTypeDeprScheduleCondition" IS 'Conditions an asset meets to take a depreciation schedule.';

CREATE TABLE "AssetTypeDeficiency" (
  "AssetTypeDeficiencyID" integer PRIMARY KEY,
  "AssetTypeID" integer NOT NULL REFERENCES "LU_AssetType" ON DELETE CASCADE,
  "DeficiencyCode" varchar(50),
  "Item" varchar(200),
  -- A job's deficiency takes these texts into columns of 8000 characters.
  "Comment" text CHECK (char_length("Comment") <= 8000),
  "Action" text CHECK (char_length("Action") <= 8000)
);
CREATE INDEX "AssetTypeDeficiency_AssetTypeID" ON "AssetTypeDeficiency" ("AssetTypeID");
COMMENT ON TABLE "AssetTypeDeficiency" IS 'Deficiency codes of an asset type, with their comment and action.';

CREATE TABLE "AssetTypeImport" (
  "AssetTypeImportID" integer PRIMARY KEY,
  "AssetTypeID" integer NOT NULL REFERENCES "LU_AssetType" ON DELETE CASCADE,
  "ImportTypeID" integer REFERENCES "LU_ImportType",
  "ImportCode" varchar(50)
);
CREATE INDEX "AssetTypeImport_AssetTypeID" ON "AssetTypeImport" ("AssetTypeID");
COMMENT ON TABLE "AssetTypeImport" IS 'Keys by which imported data names an asset type.';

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
  "InActive" boolean NOT NULL DEFAULT false,
  -- One status is where new assets start: new on the asset form and those
  -- made from purchase lines.
  "Default" boolean NOT NULL DEFAULT false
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
  "InActive" boolean NOT NULL DEFAULT false,
  -- the category a certificate's documents are filed under
  "DocumentCategoryID" bigint,
  "QRCode" boolean NOT NULL DEFAULT false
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
-- Assets
-- ===========================================================================

CREATE TABLE "Asset" (
  "AssetID" bigint PRIMARY KEY,
  "AssetNo" varchar(50),
  "AssetName" varchar(200),
  "Barcode" varchar(50),
  "AssetTypeID" integer REFERENCES "LU_AssetType",
  "AssetSystemID" integer REFERENCES "LU_AssetSystem",
  "SiteID" integer REFERENCES "Site",
  "SiteBuildingID" integer REFERENCES "SiteBuilding",
  "SiteBuildingLevelID" integer REFERENCES "SiteBuildingLevel",
  "SiteBuildingLevelRoomID" integer REFERENCES "SiteBuildingLevelRoom",
  "Location" varchar(200),
  "Quantity" integer NOT NULL DEFAULT 1,
  "InstallationDate" date,
  "PurchasePrice" numeric(19,4),
  "ExpectedLifeYears" integer,
  -- The model and serial number keep the names the form binds.
  "ModelNumber" varchar(100),
  "SerialNumber" varchar(100),
  "ManufacturerCompanyID" integer REFERENCES "Company",
  "ServiceProviderCompanyID" integer REFERENCES "Company",
  "InActive" boolean NOT NULL DEFAULT false,
  "RecordLockedBy" varchar(30),
  "Rating" varchar(30),
  "AssetSize" varchar(50),
  "WarrantyEndDate" date,
  "OwnerCompanyID" integer REFERENCES "Company",
  "OwnerContactID" integer REFERENCES "CompanyContact",
  "SupplierCompanyID" integer REFERENCES "Company",
  "InstallerCompanyID" integer REFERENCES "Company",
  "ServiceProviderContactID" integer REFERENCES "CompanyContact",
  -- The book value today, written by the depreciation's generation.
  "DepreciatedPrice" numeric(19,4),
  "ReplacementPrice" numeric(19,4),
  "CurrentActualPrice" numeric(19,4),
  "AssetConditionID" integer REFERENCES "LU_AssetCondition",
  "AssetStatusID" integer REFERENCES "LU_AssetStatus",
  "AssetPicture" bytea,
  "RegistrationNo" varchar(20),
  "RegistrationDate" date,
  "DeprInitialPercent" numeric(18,2),
  "MaintenanceStandardID" integer REFERENCES "LU_Standard",
  "InstallationStandardID" integer REFERENCES "LU_Standard",
  "AssetFinancialStatusID" integer,
  "EssSafetyMeasure" boolean NOT NULL DEFAULT false,
  "FixedAsset" boolean NOT NULL DEFAULT false,
  "DisposalDate" date,
  -- The month (1 to 12) the asset is tested and tagged in.
  "ElecTestTag" integer CHECK ("ElecTestTag" BETWEEN 1 AND 12),
  "ObsoleteDate" date,
  "FinancialAssetID" varchar(50),
  "RiskID" integer REFERENCES "LU_Risk",
  "WarrantyJobID" bigint,
  "RegistrationJobID" bigint,
  "DeprStartDate" date,
  -- The book value depreciation starts from, when not the purchase price.
  "DeprAdjustment" numeric(19,4),
  "DeprDV" boolean NOT NULL DEFAULT false,
  "SalePrice" numeric(19,4),
  -- The disposal's figures: loss, depreciation recovered, capital gain.
  "DeprClaim" numeric(19,4),
  "DeprRefund" numeric(19,4),
  "DeprCapital" numeric(19,4),
  "DeprPercent" numeric(18,2) CHECK ("DeprPercent" BETWEEN 0 AND 100),
  "MemberID" integer,
  "ParentID" bigint REFERENCES "Asset" ON DELETE SET NULL,
  "Requisition" boolean NOT NULL DEFAULT false,
  "TaxCodeID" integer,
  "VBISTagID" integer REFERENCES "LU_VBISTag",
  CONSTRAINT "Asset_NotOwnParent" CHECK ("ParentID" <> "AssetID")
);
-- The assets of a type are read by their keys alone (a type's save lists
-- them to give each a new attribute row): the key in the index spares a
-- visit to each asset's row.
CREATE INDEX "Asset_AssetTypeID" ON "Asset" ("AssetTypeID", "AssetID");
CREATE INDEX "Asset_SiteID" ON "Asset" ("SiteID", "AssetNo", "AssetID");
-- Pick lists run in asset number order and stop at their limit.
CREATE INDEX "Asset_AssetNo" ON "Asset" ("AssetNo", "AssetID");
CREATE INDEX "Asset_Search_trgm" ON "Asset"
  USING gin ((coalesce("AssetNo", '') || ' ' || coalesce("AssetName", '') || ' ' || coalesce("Barcode", ''))
             gin_trgm_ops);
CREATE INDEX "Asset_ParentID" ON "Asset" ("ParentID") WHERE "ParentID" IS NOT NULL;
-- The search's begins-with on the name (the number has its index).
CREATE INDEX "Asset_AssetName_Prefix" ON "Asset" (lower("AssetName") text_pattern_ops);
CREATE INDEX "Asset_AssetNo_Prefix" ON "Asset" (lower("AssetNo") text_pattern_ops);
CREATE INDEX "Asset_OwnerCompanyID" ON "Asset" ("OwnerCompanyID") WHERE "OwnerCompanyID" IS NOT NULL;
CREATE INDEX "Asset_ServiceProviderCompanyID" ON "Asset" ("ServiceProviderCompanyID")
  WHERE "ServiceProviderCompanyID" IS NOT NULL;
COMMENT ON TABLE "Asset" IS 'Assets: equipment of a site, of one asset type.';

-- An asset's attribute rows keep their asset and attribute by statement
-- triggers instead of foreign keys. A type's save gives each of its assets
-- (perhaps 100,000) a row of the new attribute in one statement; a foreign
-- key checks such a statement one row at a time, which cost several times
-- the insert itself. The triggers beside the asset procedures check and lock
-- the rows named once per statement, with the same locks a foreign key
-- takes, and delete the attribute rows of deleted assets and attributes.
CREATE TABLE "AssetFieldDetail" (
  "AssetID" bigint NOT NULL,
  "AssetTypeFieldID" integer NOT NULL,
  "Value" varchar(4000),
  PRIMARY KEY ("AssetID", "AssetTypeFieldID")
);
CREATE INDEX "AssetFieldDetail_AssetTypeFieldID" ON "AssetFieldDetail" ("AssetTypeFieldID");
COMMENT ON TABLE "AssetFieldDetail" IS 'The attribute values of an asset, one row per attribute of its type.';

-- ===========================================================================
-- Tables for validation, history and locks; the form's commands; search
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'LU_AssetType', 'Asset Policy'), (2, 'AssetTypeFrequency', 'Asset Policy Frequency'),
             (3, 'AssetTypeFrequencyCheck', 'Asset Policy Check Item'),
             (4, 'LU_AssetTypeField', 'Asset Policy Attribute'),
             (5, 'LU_AssetTypeFieldValue', 'Asset Policy Attribute Value'),
             (6, 'AssetTypeDeprSchedule', 'Depreciation Schedule'),
             (7, 'AssetTypeDeprScheduleRate', 'Depreciation Schedule Rate'),
             (8, 'AssetTypeDeprScheduleCondition', 'Depreciation Schedule Condition'),
             (9, 'AssetTypeJSA', 'Asset Policy JSA'), (10, 'AssetTypeDeficiency', 'Asset Policy Deficiency'),
             (11, 'AssetTypeImport', 'Asset Policy Import Key')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TAssetTypeDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'NewAssetTypeAction', 'New asset policy'),
  (2, 'EditAssetTypeAction', 'Edit asset policy'),
  (3, 'SaveAssetTypeAction', 'Save asset policy'),
  (4, 'CancelAssetTypeAction', 'Cancel asset policy'),
  (5, 'AddAssetTypeFrequencyAction', 'Add frequencies to an asset policy'),
  (6, 'RemoveAssetTypeFrequencyAction', 'Remove frequencies of an asset policy'),
  (7, 'AddAssetTypeFrequencyCheckAction', 'Add check items of a frequency'),
  (8, 'RemoveAssetTypeFrequencyCheckAction', 'Remove check items of a frequency'),
  (9, 'NewAssetTypeFieldAction', 'Add attributes to an asset policy'),
  (10, 'RemoveAssetTypeFieldAction', 'Remove attributes of an asset policy'),
  (11, 'NewAssetTypeFieldValueAction', 'Add possible values of an attribute'),
  (12, 'RemoveAssetTypeFieldValueAction', 'Remove possible values of an attribute'),
  (13, 'AddJSAAction', 'Add JSA rows'),
  (14, 'RemoveJSAAction', 'Remove JSA rows'),
  (15, 'AddDepreciationScheduleAction', 'Add depreciation schedules'),
  (16, 'RemoveDepreciationScheduleAction', 'Remove depreciation schedules'),
  (17, 'AddDepreciationRateAction', 'Add depreciation schedule rates'),
  (18, 'RemoveDepreciationRateAction', 'Remove depreciation schedule rates'),
  (19, 'AddDepreciationConditionAction', 'Add depreciation schedule conditions'),
  (20, 'RemoveDepreciationConditionAction', 'Remove depreciation schedule conditions'),
  (21, 'AddDeficiencyAction', 'Add deficiencies'),
  (22, 'RemoveDeficiencyAction', 'Remove deficiencies'),
  (23, 'AddImportCodeAction', 'Add import keys'),
  (24, 'RemoveImportCodeAction', 'Remove import keys'),
  (25, 'AddCommentAction', 'Add comments on asset policies'),
  (26, 'DeleteCommentAction', 'Delete own comments on asset policies'),
  (27, 'OpenAssetAction', 'Open an asset of the policy'),
  (28, 'OpenDocumentDetailAction', 'Open a document of the policy')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

CREATE VIEW "AssetTypeSearch" AS
  SELECT t."AssetTypeID", t."AssetTypeDesc", s."AssetSystemDesc", s."GroupDesc", t."OHS", t."ESM",
         t."ExpectedLifeYears", t."InActive"
  FROM "LU_AssetType" t
  LEFT JOIN "LU_AssetSystem" s ON s."AssetSystemID" = t."AssetSystemID";
COMMENT ON VIEW "AssetTypeSearch" IS 'Asset types as the asset policy form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Asset Type Details', 'AssetType_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Asset Type Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Asset Policy', 'AssetTypeDesc', 'string'),
             (2, 'Asset System', 'AssetSystemDesc', 'string'),
             (3, 'System Group', 'GroupDesc', 'string'),
             (4, 'Asset Policy ID', 'AssetTypeID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
