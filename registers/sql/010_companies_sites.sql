-- ---------------------------------------------------------------------------
-- Companies, their contacts, sites and site buildings: the registers that
-- jobs, orders and invoices point to. Only the columns the work in progress
-- reads so far; the register forms add theirs.
-- ---------------------------------------------------------------------------

CREATE TABLE "Company" (
  "CompanyID" integer PRIMARY KEY,
  "CompanyName" varchar(200) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "Company" IS 'A client, supplier, contractor or tenant organisation.';

CREATE TABLE "CompanyContact" (
  "CompanyContactID" integer PRIMARY KEY,
  "CompanyID" integer NOT NULL REFERENCES "Company" ("CompanyID"),
  "FirstName" varchar(50),
  "LastName" varchar(50),
  -- Controllers raise and oversee jobs; the task pane groups jobs by them.
  "Controller" boolean,
  "InActive" boolean NOT NULL DEFAULT false
);

CREATE INDEX "CompanyContact_CompanyID" ON "CompanyContact" ("CompanyID");

COMMENT ON TABLE "CompanyContact" IS 'A person of a company: caller, controller, technician.';

CREATE TABLE "Site" (
  "SiteID" integer PRIMARY KEY,
  "SiteName" varchar(200) NOT NULL,
  "CompanyID" integer REFERENCES "Company" ("CompanyID"),
  "InActive" boolean NOT NULL DEFAULT false
);

CREATE INDEX "Site_CompanyID" ON "Site" ("CompanyID");

COMMENT ON TABLE "Site" IS 'A property looked after: the place of jobs.';

CREATE TABLE "SiteBuilding" (
  "SiteBuildingID" integer PRIMARY KEY,
  "SiteID" integer NOT NULL REFERENCES "Site" ("SiteID"),
  "BuildingName" varchar(200) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);

CREATE INDEX "SiteBuilding_SiteID" ON "SiteBuilding" ("SiteID");

COMMENT ON TABLE "SiteBuilding" IS 'A building of a site.';
