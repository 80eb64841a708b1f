-- ---------------------------------------------------------------------------
-- The site's tenancies and the locations that make up their services; the
-- contacts responsible for the site, its one-off costs and its comments
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Tenancies
-- ===========================================================================

CREATE TABLE "SiteTenancy" (
  "SiteTenancyID" integer PRIMARY KEY,
  "SiteID" integer NOT NULL REFERENCES "Site" ON DELETE CASCADE,
  "SiteBuildingID" integer REFERENCES "SiteBuilding",
  "TenancyName" varchar(50),
  "GrossAreaSqm" numeric(18,2),
  "NettAreaSqm" numeric(18,2),
  "Storage" numeric(18,2),
  "OtherSpace" numeric(18,2),
  "NoOfCarPark" integer,
  "PercentOfTotalNettArea" numeric(18,2),
  "VacantSpace" boolean NOT NULL DEFAULT false,
  "InActive" boolean NOT NULL DEFAULT false,
  "Description" text
);
CREATE INDEX "SiteTenancy_SiteID" ON "SiteTenancy" ("SiteID");
COMMENT ON TABLE "SiteTenancy" IS 'A lettable area of a site with its sizes and car parks.';

-- A location of the tenancy's own site; the rule is checked by a trigger.
CREATE TABLE "SiteTenancyService" (
  "SiteTenancyServiceID" bigint PRIMARY KEY,
  "SiteTenancyID" integer NOT NULL REFERENCES "SiteTenancy" ON DELETE CASCADE,
  "SiteID" integer NOT NULL REFERENCES "Site",
  "SiteBuildingID" integer REFERENCES "SiteBuilding",
  "SiteBuildingLevelID" integer REFERENCES "SiteBuildingLevel",
  "SiteBuildingLevelRoomID" integer REFERENCES "SiteBuildingLevelRoom"
);
CREATE INDEX "SiteTenancyService_SiteTenancyID" ON "SiteTenancyService" ("SiteTenancyID");
COMMENT ON TABLE "SiteTenancyService" IS 'A building, level or room that serves a tenancy.';

-- ===========================================================================
-- Contacts, costs and comments
-- ===========================================================================

CREATE TABLE "SiteContact" (
  "SiteContactID" integer PRIMARY KEY,
  "SiteID" integer NOT NULL REFERENCES "Site" ON DELETE CASCADE,
  "SiteBuildingID" integer REFERENCES "SiteBuilding",
  "SiteCompanyID" integer REFERENCES "Company",
  "SiteCompanyContactID" integer REFERENCES "CompanyContact",
  "CompanyDepartmentID" integer REFERENCES "CompanyDepartment",
  -- A service type of the accounts (a later subsystem), so not a foreign key.
  "ServiceTypeID" integer,
  "RoleID" integer REFERENCES "LU_Role"
);
CREATE INDEX "SiteContact_SiteID" ON "SiteContact" ("SiteID");
COMMENT ON TABLE "SiteContact" IS 'A company contact responsible for a site, per building, department, service and role.';

CREATE TABLE "LU_SiteCostType" (
  "SiteCostTypeID" integer PRIMARY KEY,
  "SiteCostTypeDesc" varchar(40) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_SiteCostType" IS 'Kinds of one-off site cost (rates, land tax, insurance, ...).';

-- Tax codes and financial years belong to the accounts (a later
-- subsystem), so they are not foreign keys here.
CREATE TABLE "SiteCosts" (
  "SiteCostID" integer PRIMARY KEY,
  "SiteID" integer NOT NULL REFERENCES "Site" ON DELETE CASCADE,
  "ReferenceNo" varchar(20),
  "SiteCostDate" timestamp,
  "SiteCostTypeID" integer REFERENCES "LU_SiteCostType",
  "AmountDue" numeric(19,4),
  "SiteBuildingID" integer REFERENCES "SiteBuilding",
  "TaxCodeID" integer,
  "FinancialYearID" bigint,
  "CompanyID" integer REFERENCES "Company",
  "Comments" varchar(500)
);
CREATE INDEX "SiteCosts_SiteID" ON "SiteCosts" ("SiteID");
COMMENT ON TABLE "SiteCosts" IS 'A one-off cost of a site (rates, taxes, insurance) entered by hand.';

-- Every comment is signed by its author's contact.
CREATE TABLE "SiteComments" (
  "SiteCommentID" integer PRIMARY KEY,
  "SiteID" integer NOT NULL REFERENCES "Site" ON DELETE CASCADE,
  "Comment" text,
  "CommentDatetime" timestamp,
  "CompanyContactID" integer NOT NULL REFERENCES "CompanyContact"
);
CREATE INDEX "SiteComments_SiteID" ON "SiteComments" ("SiteID", "CommentDatetime");
COMMENT ON TABLE "SiteComments" IS 'A free-text comment on a site, signed by its author.';

-- ===========================================================================
-- What the framework needs of these tables
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'SiteTenancy', 'Site Tenancy'), (2, 'SiteTenancyService', 'Site Tenancy Service'),
             (3, 'SiteContact', 'Site Contact'), (4, 'SiteCosts', 'Site Cost'),
             (5, 'SiteComments', 'Site Comment'), (6, 'LU_SiteCostType', 'Site Cost Type')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

-- Rows of these procedures are edited in place; their display columns are
-- joined in.
INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable") VALUES
  ('Site_Tenancy_BySiteID', 'SiteTenancy'),
  ('Site_Comments_BySiteID', 'SiteComments')
ON CONFLICT ("ProcedureName") DO NOTHING;
