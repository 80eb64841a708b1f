-- ---------------------------------------------------------------------------
-- Building permits and their certificates: who a permit was issued to, who
-- built and surveyed, the place it covers, the certificate, and the due
-- date of the yearly essential safety measures report; the permit's
-- contacts; and the essential safety measures it requires (systems), the
-- standard notes that apply to each and the assets that provide them.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_BuildingClassification" (
  "BuildingClassificationID" integer PRIMARY KEY,
  "BuildingClassificationDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_BuildingClassification" IS 'Classes of building a permit is issued for.';

CREATE TABLE "LU_DivisionType" (
  "DivisionTypeID" integer PRIMARY KEY,
  "DivisionTypeDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_DivisionType" IS 'Divisions of a building classification.';

CREATE TABLE "LU_CertificateType" (
  "CertificateTypeID" integer PRIMARY KEY,
  "CertificateTypeDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_CertificateType" IS 'Kinds of certificate a permit carries; 1 is a new permit''s.';
INSERT INTO "LU_CertificateType" ("CertificateTypeID", "CertificateTypeDesc") VALUES
  (1, 'Occupancy Permit'), (2, 'Certificate of Final Inspection')
ON CONFLICT ("CertificateTypeID") DO NOTHING;

CREATE TABLE "LU_ESMNote" (
  "ESMNoteID" integer PRIMARY KEY,
  "Caption" varchar(500) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ESMNote" IS 'Standard notes that may apply to an essential safety measure.';

CREATE TABLE "BuildingPermit" (
  "BuildingPermitID" bigint PRIMARY KEY,
  "PermitNo" varchar(20),
  "PermitDate" date,
  "IssuedToCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "BuliderCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "SurveyorCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "SiteID" integer REFERENCES "Site" ("SiteID"),
  "SiteBuildingID" integer REFERENCES "SiteBuilding" ("SiteBuildingID"),
  "SiteBuildingLevelID" integer REFERENCES "SiteBuildingLevel" ("SiteBuildingLevelID"),
  "SiteBuildingLevelRoomID" integer REFERENCES "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID"),
  "PlanningPermitNo" varchar(20),
  "PlanningPermitDate" date,
  "AreaCoveredByPermit" varchar(500),
  "NatureOfWorks" varchar(500),
  "BuildingClassificationID" integer REFERENCES "LU_BuildingClassification" ("BuildingClassificationID"),
  "DivisionTypeID" integer REFERENCES "LU_DivisionType" ("DivisionTypeID"),
  "CertificateTypeID" integer REFERENCES "LU_CertificateType" ("CertificateTypeID"),
  "CertificateNo" varchar(20),
  "CertificateDate" date,
  "DisplayOfCertificate" varchar(500),
  "FloorLoading" integer CHECK ("FloorLoading" BETWEEN 0 AND 1000000),
  "PeopleAccomodated" integer CHECK ("PeopleAccomodated" BETWEEN 0 AND 10000000),
  "AESMRDueDate" date,
  "InActive" boolean NOT NULL DEFAULT false,
  "RecordLockedBy" varchar(30)
);
CREATE INDEX "BuildingPermit_SiteID" ON "BuildingPermit" ("SiteID");
CREATE INDEX "BuildingPermit_PermitNo_Prefix" ON "BuildingPermit" (lower("PermitNo") text_pattern_ops);
CREATE INDEX "BuildingPermit_PermitNo_Contains" ON "BuildingPermit" USING gin (lower("PermitNo") gin_trgm_ops);
COMMENT ON TABLE "BuildingPermit" IS 'A building permit with its certificate and the due date of its safety measures report.';

CREATE TABLE "BuildingPermitContact" (
  "BuildingPermitContactID" bigint PRIMARY KEY,
  "BuildingPermitID" bigint NOT NULL REFERENCES "BuildingPermit" ("BuildingPermitID") ON DELETE CASCADE,
  "CompanyContactID" integer REFERENCES "CompanyContact" ("CompanyContactID")
);
CREATE INDEX "BuildingPermitContact_BuildingPermitID" ON "BuildingPermitContact" ("BuildingPermitID");
COMMENT ON TABLE "BuildingPermitContact" IS 'The people to speak to about a building permit.';

CREATE TABLE "BuildingPermitSystem" (
  "BuildingPermitSystemID" bigint PRIMARY KEY,
  "BuildingPermitID" bigint NOT NULL REFERENCES "BuildingPermit" ("BuildingPermitID") ON DELETE CASCADE,
  "AssetSystemID" integer REFERENCES "LU_AssetSystem" ("AssetSystemID"),
  "AssetTypeID" integer REFERENCES "LU_AssetType" ("AssetTypeID"),
  "InstallationStandardID" integer REFERENCES "LU_Standard" ("StandardID"),
  "MaintenanceStandardID" integer REFERENCES "LU_Standard" ("StandardID"),
  "FrequencyID" integer REFERENCES "LU_Frequency" ("FrequencyID")
);
CREATE INDEX "BuildingPermitSystem_BuildingPermitID" ON "BuildingPermitSystem" ("BuildingPermitID");
COMMENT ON TABLE "BuildingPermitSystem" IS 'An essential safety measure a building permit requires.';

CREATE TABLE "BuildingPermitSystemNote" (
  "BuildingPermitSystemNoteID" bigint PRIMARY KEY,
  "BuildingPermitSystemID" bigint NOT NULL
    REFERENCES "BuildingPermitSystem" ("BuildingPermitSystemID") ON DELETE CASCADE,
  "ESMNoteID" integer NOT NULL REFERENCES "LU_ESMNote" ("ESMNoteID"),
  UNIQUE ("BuildingPermitSystemID", "ESMNoteID")
);
CREATE INDEX "BuildingPermitSystemNote_ESMNoteID" ON "BuildingPermitSystemNote" ("ESMNoteID");
COMMENT ON TABLE "BuildingPermitSystemNote" IS 'A standard note that applies to an essential safety measure.';

CREATE TABLE "BuildingPermitSystemAsset" (
  "BuildingPermitSystemAssetID" bigint PRIMARY KEY,
  "BuildingPermitSystemID" bigint NOT NULL
    REFERENCES "BuildingPermitSystem" ("BuildingPermitSystemID") ON DELETE CASCADE,
  "AssetID" bigint NOT NULL REFERENCES "Asset" ("AssetID") ON DELETE CASCADE,
  UNIQUE ("BuildingPermitSystemID", "AssetID")
);
CREATE INDEX "BuildingPermitSystemAsset_AssetID" ON "BuildingPermitSystemAsset" ("AssetID");
COMMENT ON TABLE "BuildingPermitSystemAsset" IS 'An asset that provides an essential safety measure.';

-- The permit form's search.
CREATE VIEW "BuildingPermitSearch" AS
  SELECT p."BuildingPermitID", p."PermitNo", p."PermitDate", s."SiteName", c."CompanyName" AS "IssuedTo",
         p."AESMRDueDate", p."InActive"
  FROM "BuildingPermit" p
  LEFT JOIN "Site" s ON s."SiteID" = p."SiteID"
  LEFT JOIN "Company" c ON c."CompanyID" = p."IssuedToCompanyID";
COMMENT ON VIEW "BuildingPermitSearch" IS 'Building permits as the permit form''s search lists them.';

-- ===========================================================================
-- The form's tables, commands and search
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'BuildingPermit', 'Building Permit'), (2, 'BuildingPermitContact', 'Building Permit Contact'),
             (3, 'BuildingPermitSystem', 'Building Permit System'),
             (4, 'BuildingPermitSystemNote', 'Building Permit System Note')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TBuildingPermitFrm', a.name, a.description
FROM (VALUES
  (1, 'NewBuildingPermitAction', 'New building permit'),
  (2, 'EditBuildingPermitAction', 'Edit building permit'),
  (3, 'SaveBuildingPermitAction', 'Save building permit'),
  (4, 'CancelBuildingPermitAction', 'Cancel building permit'),
  (5, 'AddContactAction', 'Add contacts of building permits'),
  (6, 'RemoveContactAction', 'Remove contacts of building permits'),
  (7, 'AddCommentAction', 'Add comments on building permits'),
  (8, 'DeleteCommentAction', 'Delete own comments on building permits'),
  (9, 'SetSiteBuildingLevelRoomAction', 'Set the place of a building permit'),
  (10, 'AddSystemAction', 'Add essential safety measures of building permits'),
  (11, 'DeleteSystemAction', 'Remove essential safety measures of building permits'),
  (12, 'AddAssetAction', 'Add assets to essential safety measures'),
  (13, 'DeleteAssetAction', 'Remove assets of essential safety measures'),
  (14, 'PlanNextAction', 'Show the next year of a permit plan'),
  (15, 'PlanPreviousAction', 'Show the previous year of a permit plan'),
  (16, 'OpenAssetTypeAction', 'Open the asset type of an essential safety measure'),
  (17, 'OpenJobAction', 'Open a job of a permit plan'),
  (18, 'OpenScheduleAction', 'Open a schedule of a permit plan'),
  (19, 'OpenAssetAction', 'Open an asset of a permit plan'),
  (20, 'OpenServiceProviderCompanyAction', 'Open a service provider of a permit plan'),
  (21, 'OpenDocumentDetailAction', 'Open a document of a building permit')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Building Permit Details', 'BuildingPermit_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Building Permit Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Building Permit No', 'PermitNo', 'string'),
             (2, 'Building Permit ID', 'BuildingPermitID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
