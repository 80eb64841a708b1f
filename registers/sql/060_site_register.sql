-- ---------------------------------------------------------------------------
-- The site register: the site's own columns, its buildings' details, levels
-- and rooms as the site form edits them, building tenants, the lookup lists
-- of the form, encrypted alarm codes, and the indexes of the location
-- picker's search
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lookup lists
-- ===========================================================================

CREATE TABLE "LU_BuildingClass" (
  "BuildingClassID" integer PRIMARY KEY,
  "BuildingClassDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_BuildingClass" IS 'Classes of building (office, warehouse, ...).';

CREATE TABLE "LU_RoomUse" (
  "RoomUseID" integer PRIMARY KEY,
  "RoomUseDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_RoomUse" IS 'What a room is used for.';

CREATE TABLE "LU_State" (
  "StateID" integer PRIMARY KEY,
  "StateCode" varchar(30) NOT NULL,
  "StateDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_State" IS 'States of addresses; the code is what postcodes carry.';

-- Company types the site form's company lists are made of.
INSERT INTO "LU_CompType" ("CompTypeID", "CompTypeDescription") VALUES
  (21, 'Property Manager'), (22, 'Utility'), (23, 'Local Government')
ON CONFLICT ("CompTypeID") DO NOTHING;

-- ===========================================================================
-- The site
-- ===========================================================================

-- The form writes a new site row before its name is typed; a rule at commit
-- keeps the name required.
ALTER TABLE "Site" ALTER COLUMN "SiteName" DROP NOT NULL;

ALTER TABLE "Site"
  ADD COLUMN "Address" varchar(500),
  ADD COLUMN "Suburb" varchar(100),
  ADD COLUMN "PostCode" varchar(10),
  ADD COLUMN "State" varchar(30),
  ADD COLUMN "StateID" integer REFERENCES "LU_State",
  ADD COLUMN "Country" varchar(30),
  ADD COLUMN "RegionID" integer REFERENCES "LU_Region",
  ADD COLUMN "ZoningRequirement" varchar(50),
  ADD COLUMN "FolioNo" varchar(50),
  ADD COLUMN "Volume" varchar(50),
  ADD COLUMN "SiteSize" varchar(100),
  ADD COLUMN "SiteSQM" numeric(18,2),
  ADD COLUMN "OwnerCompanyID" integer REFERENCES "Company",
  ADD COLUMN "OwnerContactID" integer REFERENCES "CompanyContact",
  ADD COLUMN "PMCompanyID" integer REFERENCES "Company",
  ADD COLUMN "PMContactID" integer REFERENCES "CompanyContact",
  ADD COLUMN "ElectricityCompanyID" integer REFERENCES "Company",
  ADD COLUMN "GasCompanyID" integer REFERENCES "Company",
  ADD COLUMN "WaterCompanyID" integer REFERENCES "Company",
  ADD COLUMN "LocalGovernmentAuthorityID" integer REFERENCES "Company",
  ADD COLUMN "CouncilCompanyID" integer REFERENCES "Company",
  ADD COLUMN "CIM" varchar(50),
  ADD COLUMN "PropertyNumber" varchar(50),
  ADD COLUMN "SiteID_QJ" varchar(100),
  ADD COLUMN "VQNID" integer,
  ADD COLUMN "GPSLatitude" numeric(18,10),
  ADD COLUMN "GPSLongitude" numeric(18,10),
  ADD COLUMN "Brano" boolean NOT NULL DEFAULT false,
  ADD COLUMN "CertificateOfTitle" boolean NOT NULL DEFAULT false,
  ADD COLUMN "RecordLockedBy" varchar(30),
  ADD COLUMN "PreviousOwner" varchar(200),
  ADD COLUMN "SoldToCompany" varchar(200),
  ADD COLUMN "PurchasePrice" numeric(19,4),
  ADD COLUMN "DisposalPrice" numeric(19,4),
  ADD COLUMN "WrittenDownValue" numeric(19,4),
  ADD COLUMN "PurchaseNettPassRent" numeric(19,4),
  ADD COLUMN "SaleNettPassRent" numeric(19,4),
  ADD COLUMN "PurchaseYield" numeric(18,4),
  ADD COLUMN "SaleYield" numeric(18,4),
  ADD COLUMN "PurchaseDate" timestamp,
  ADD COLUMN "DisposalDate" timestamp,
  ADD COLUMN "DisposalSettlementDate" timestamp,
  ADD COLUMN "NormalHourStartTime" timestamp,
  ADD COLUMN "NormalHourEndTime" timestamp,
  ADD COLUMN "Instruction" text;

CREATE INDEX "Site_OwnerCompanyID" ON "Site" ("OwnerCompanyID");

-- ===========================================================================
-- Buildings, levels and rooms
-- ===========================================================================

ALTER TABLE "SiteBuilding" ALTER COLUMN "BuildingName" DROP NOT NULL;

ALTER TABLE "SiteBuilding"
  ADD COLUMN "Address" varchar(500),
  ADD COLUMN "BuildingPhoto" bytea,
  ADD COLUMN "SiteBuildingID_QJ" varchar(200),
  ADD COLUMN "VQNID" integer,
  ADD COLUMN "NettLettableArea" numeric(18,2),
  ADD COLUMN "GrossLettableArea" numeric(18,2),
  ADD COLUMN "GPSLatitude" double precision,
  ADD COLUMN "GPSLongitude" double precision,
  ADD COLUMN "ResidentialArea" numeric(18,2),
  ADD COLUMN "RetailArea" numeric(18,2),
  ADD COLUMN "CommercialArea" numeric(18,2),
  ADD COLUMN "PublicArea" numeric(18,2),
  ADD COLUMN "FootprintSQM" double precision,
  ADD COLUMN "BuildingCost" numeric(19,4),
  ADD COLUMN "ReplacementCost" numeric(19,4),
  ADD COLUMN "Asbestos" boolean NOT NULL DEFAULT false,
  ADD COLUMN "Brano" boolean NOT NULL DEFAULT false,
  ADD COLUMN "FullTimeEquivalents" integer,
  ADD COLUMN "BuildingClassID" integer REFERENCES "LU_BuildingClass",
  ADD COLUMN "ConstructionDate" timestamp,
  ADD COLUMN "BuildingCode" varchar(50),
  ADD COLUMN "ESMREportDate" timestamp,
  ADD COLUMN "PercentageLeased" numeric(18,2),
  ADD COLUMN "NoOfCarPark" integer,
  ADD COLUMN "AlarmPresent" boolean NOT NULL DEFAULT false,
  ADD COLUMN "OperationHours" varchar(500),
  ADD COLUMN "OwnerHoldsKey" boolean NOT NULL DEFAULT false,
  ADD COLUMN "TenantCompanyID" integer REFERENCES "Company",
  ADD COLUMN "TenantContactID" integer REFERENCES "CompanyContact",
  ADD COLUMN "RefID" varchar(100),
  ADD COLUMN "SitePropertyID" varchar(100);

ALTER TABLE "SiteBuildingLevel"
  ADD COLUMN "Brano" boolean NOT NULL DEFAULT false,
  ADD COLUMN "VQNID" integer;

ALTER TABLE "SiteBuildingLevelRoom"
  ADD COLUMN "KeyCode" varchar(50),
  ADD COLUMN "RoomUseID" integer REFERENCES "LU_RoomUse",
  ADD COLUMN "RoomSize" numeric(18,2),
  ADD COLUMN "RoomHeight" numeric(18,2),
  ADD COLUMN "SiteBuildingLevelRoomID_QJ" varchar(20),
  ADD COLUMN "Brano" boolean NOT NULL DEFAULT false,
  ADD COLUMN "VQNID" integer,
  ADD COLUMN "CIM" integer;

-- Tenants of a building.
CREATE TABLE "SiteBuildingCompany" (
  "SiteBuildingCompanyID" integer PRIMARY KEY,
  "SiteBuildingID" integer NOT NULL REFERENCES "SiteBuilding" ON DELETE CASCADE,
  "CompanyID" integer REFERENCES "Company",
  "CompanyContactID" integer REFERENCES "CompanyContact"
);
CREATE INDEX "SiteBuildingCompany_SiteBuildingID" ON "SiteBuildingCompany" ("SiteBuildingID");
CREATE INDEX "SiteBuildingCompany_CompanyID" ON "SiteBuildingCompany" ("CompanyID");
COMMENT ON TABLE "SiteBuildingCompany" IS 'Tenant companies of a building with their contact.';

-- ===========================================================================
-- Alarm codes: encrypted, out of the rows the form and exports read
-- ===========================================================================

-- The key the codes are encrypted with, made once per database; clients
-- never read it, only the two functions of the alarm code do.
CREATE TABLE "SiteAlarmKey" (
  "KeyID" integer PRIMARY KEY CHECK ("KeyID" = 1),
  "KeyText" text NOT NULL
);
INSERT INTO "SiteAlarmKey" ("KeyID", "KeyText") VALUES (1, encode(gen_random_bytes(32), 'hex'));
COMMENT ON TABLE "SiteAlarmKey" IS 'The secret alarm codes are encrypted with.';

CREATE TABLE "SiteBuildingAlarmCode" (
  "SiteBuildingID" integer PRIMARY KEY REFERENCES "SiteBuilding" ON DELETE CASCADE,
  "AlarmCodeCipher" bytea NOT NULL
);
COMMENT ON TABLE "SiteBuildingAlarmCode" IS 'The alarm code of a building, encrypted (pgcrypto).';

-- ===========================================================================
-- The location picker's search: substring matches on every level's name
-- ===========================================================================

CREATE INDEX "Site_SiteName_Trgm" ON "Site" USING gin (upper("SiteName") gin_trgm_ops);
CREATE INDEX "Site_Suburb_Trgm" ON "Site" USING gin (upper("Suburb") gin_trgm_ops);
CREATE INDEX "Site_State_Trgm" ON "Site" USING gin (upper("State") gin_trgm_ops);
CREATE INDEX "Site_Address_Trgm" ON "Site" USING gin (upper("Address") gin_trgm_ops);
CREATE INDEX "SiteBuilding_BuildingName_Trgm" ON "SiteBuilding" USING gin (upper("BuildingName") gin_trgm_ops);
CREATE INDEX "SiteBuildingLevel_Desc_Trgm" ON "SiteBuildingLevel"
  USING gin (upper(coalesce("LevelDesc", "LevelNo")) gin_trgm_ops);
CREATE INDEX "SiteBuildingLevelRoom_Desc_Trgm" ON "SiteBuildingLevelRoom"
  USING gin (upper(coalesce("RoomDesc", "RoomNo")) gin_trgm_ops);

-- ===========================================================================
-- What the framework needs of these tables
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Site', 'Site'), (2, 'SiteBuilding', 'Site Building'),
             (3, 'SiteBuildingLevel', 'Building Level'), (4, 'SiteBuildingLevelRoom', 'Building Room'),
             (5, 'SiteBuildingCompany', 'Building Tenant')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT coalesce((SELECT max(a."ActionID") FROM "sa_SecurityAction" a), 0) + v.n, 'TSiteDetailsFrm', v.name, v.description
FROM (VALUES (1, 'NewSiteAction', 'New site'), (2, 'EditSiteAction', 'Edit site'),
             (3, 'SaveSiteAction', 'Save site'), (4, 'CancelSiteAction', 'Cancel site'),
             (5, 'MergeAction', 'Merge sites'), (6, 'MapAction', 'Show a site on the map'),
             (7, 'EditPropertyNumber', 'Change the property number of sites'),
             (8, 'EditBudgetAction', 'Change the budget of sites'),
             (9, 'ViewAlarmCodeAction', 'See and change the alarm codes of buildings'),
             (10, 'EditBuildingAction', 'Add, rename and remove buildings, levels and rooms'),
             (11, 'ChangeBuildingPhotoAction', 'Change a building''s photo'),
             (12, 'ClearBuildingPhotoAction', 'Clear a building''s photo'),
             (13, 'NewSiteBuildingCompanyAction', 'Add building tenants'),
             (14, 'DeleteSiteBuildingCompanyAction', 'Remove building tenants'),
             (15, 'OpenTenantCompanyAction', 'Open a building tenant''s company'),
             (16, 'OpenDocumentDetailAction', 'Open a site''s document'),
             (17, 'OpenBuildingDocumentAction', 'Open a building''s document'),
             (18, 'OpenTenantCompanyContactAction', 'Open a building tenant''s contact')) AS v(n, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

-- The search of the site form.
CREATE VIEW "SiteSearch" AS
  SELECT s."SiteID", s."SiteName", s."Address", s."Suburb", s."State", s."PostCode",
         o."CompanyName" AS "OwnerCompany", c."CompanyName" AS "ClientName", s."PropertyNumber", s."InActive"
  FROM "Site" s
  LEFT JOIN "Company" o ON o."CompanyID" = s."OwnerCompanyID"
  LEFT JOIN "Company" c ON c."CompanyID" = s."CompanyID";
COMMENT ON VIEW "SiteSearch" IS 'Sites as the site form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Site Details', 'Site_Search', false
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Site Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Site Name', 'SiteName', 'string'),
             (2, 'Address', 'Address', 'string'),
             (3, 'Suburb', 'Suburb', 'string'),
             (4, 'Owner', 'OwnerCompany', 'string'),
             (5, 'Client', 'ClientName', 'string'),
             (6, 'Property Number', 'PropertyNumber', 'string'),
             (7, 'Site ID', 'SiteID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
