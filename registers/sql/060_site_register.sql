-- ---------------------------------------------------------------------------
-- The site register: building tenants, encrypted alarm codes, and the
-- indexes of the location picker's search (the site's and its buildings',
-- levels' and rooms' columns and the lookup lists of the form come first,
-- with the companies)
-- ---------------------------------------------------------------------------

-- Company types the site form's company lists are made of.
INSERT INTO "LU_CompType" ("CompTypeID", "CompTypeDescription") VALUES
  (21, 'Property Manager'), (22, 'Utility'), (23, 'Local Government')
ON CONFLICT ("CompTypeID") DO NOTHING;

-- ===========================================================================
-- Buildings
-- ===========================================================================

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
