-- ---------------------------------------------------------------------------
-- Companies, their addresses, departments and contacts, sites and site
-- buildings: the registers that jobs, orders and invoices point to, with
-- the lookup lists of their forms.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lookup lists of the company form
-- ===========================================================================

CREATE TABLE "LU_CompanyStatus" (
  "CompanyStatusID" integer PRIMARY KEY,
  "CompanyStatusDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_CompanyStatus" IS 'Statuses of companies (active, on hold, ...).';

CREATE TABLE "LU_BusinessType" (
  "BusinessTypeID" integer PRIMARY KEY,
  "BusinessTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_BusinessType" IS 'Kinds of business a company is in.';

CREATE TABLE "LU_PaymentTerm" (
  "PaymentTermID" integer PRIMARY KEY,
  "PaymentTermDesc" varchar(50) NOT NULL,
  "Days" integer,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_PaymentTerm" IS 'Terms of payment of invoices.';

CREATE TABLE "LU_Database" (
  "DatabaseID" integer PRIMARY KEY,
  "DatabaseDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_Database" IS 'Accounting databases a company''s transactions go to.';

CREATE TABLE "LU_CompType" (
  "CompTypeID" integer PRIMARY KEY,
  "CompTypeDescription" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false,
  -- what a company of the type may be chosen as
  "Supplier" boolean NOT NULL DEFAULT false,
  "Trainer" boolean NOT NULL DEFAULT false,
  "Owner" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_CompType" IS 'Company types: client, supplier, contractor, insurer, owner entity, ...';
INSERT INTO "LU_CompType" ("CompTypeID", "CompTypeDescription") VALUES
  (1, 'Client'), (2, 'Service Provider'), (3, 'Supplier'), (4, 'Insurer'), (5, 'Tenant'), (6, 'Owner Entity');

CREATE TABLE "LU_ContactStatus" (
  "ContactStatusID" integer PRIMARY KEY,
  "ContactStatusDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ContactStatus" IS 'Statuses of contacts; 1 is available.';
INSERT INTO "LU_ContactStatus" ("ContactStatusID", "ContactStatusDesc") VALUES
  (1, 'Available'), (2, 'Left the company'), (3, 'On leave');

CREATE TABLE "LU_EmploymentType" (
  "EmploymentTypeID" integer PRIMARY KEY,
  "EmploymentTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_EmploymentType" IS 'Kinds of employment of contacts.';

CREATE TABLE "LU_WorkType" (
  "WorkTypeID" integer PRIMARY KEY,
  "WorkTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_WorkType" IS 'Trades of work (electrical, plumbing, ...).';

CREATE TABLE "LU_Role" (
  "RoleID" integer PRIMARY KEY,
  "RoleDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false,
  -- Where the role stands in lists, set by moving it up and down.
  "OrderIndex" integer NOT NULL DEFAULT 0
);
COMMENT ON TABLE "LU_Role" IS 'Roles a contact can hold.';

CREATE TABLE "LU_Region" (
  "RegionID" integer PRIMARY KEY,
  "RegionDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_Region" IS 'Service regions of providers.';

-- ===========================================================================
-- Lookup lists of the site form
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

-- ===========================================================================
-- The company
-- ===========================================================================

CREATE TABLE "Company" (
  "CompanyID" integer PRIMARY KEY,
  -- The form writes a new company before its name is typed; the name is
  -- required of the committed row (see the rules with the functions).
  "CompanyName" varchar(200),
  "InActive" boolean NOT NULL DEFAULT false,
  "TaxCodeID" integer REFERENCES "LU_TaxCode" ("TaxCodeID"),
  "WebAddress" varchar(200),
  "CompanyStatusID" integer REFERENCES "LU_CompanyStatus",
  "BusinessTypeID" integer REFERENCES "LU_BusinessType",
  "RecordLockedBy" varchar(30),
  "ResponseTimeMins" integer,
  "ABN" varchar(20),
  "ACN" varchar(20),
  "CreatePO" boolean NOT NULL DEFAULT false,
  "VendorID" varchar(50),
  "EntityID" varchar(5),
  "CustomerCount" integer,
  "AccountName" varchar(100),
  "BSBNumber" varchar(15),
  "AccountNumber" varchar(15),
  "DatabaseID" integer REFERENCES "LU_Database",
  "PaymentTermID" integer REFERENCES "LU_PaymentTerm",
  "BankID" integer,
  "SingleInvoice" boolean NOT NULL DEFAULT false,
  "OtherCompanyName" varchar(200),
  "OtherCompanyNumber" varchar(100),
  "ServiceAllRegion" boolean NOT NULL DEFAULT false,
  "NormalHourStartTime" timestamp,
  "NormalHourEndTime" timestamp,
  "CompanyLogo" bytea,
  "MultipleJobPerInvoice" boolean NOT NULL DEFAULT false,
  "VQNID" integer
);

-- A starts-with search on the name, and one on a job's client's name, which
-- lists a client's jobs together: in the name's order, then the key's.
CREATE INDEX "Company_CompanyName_Prefix" ON "Company" (lower("CompanyName") text_pattern_ops, "CompanyID");
CREATE INDEX "Company_CompanyName_Order" ON "Company" ("CompanyName", "CompanyID");

COMMENT ON TABLE "Company" IS 'A client, supplier, contractor or tenant organisation.';

-- ===========================================================================
-- Addresses and departments
-- ===========================================================================

CREATE TABLE "CompanyAddress" (
  "CompanyAddressID" integer PRIMARY KEY,
  "CompanyID" integer NOT NULL REFERENCES "Company" ON DELETE CASCADE,
  "AddressDesc" varchar(50),
  "Address" varchar(500),
  "Suburb" varchar(100),
  "State" varchar(30),
  "PostCode" varchar(10),
  "Country" varchar(30),
  "PhoneNo" varchar(20),
  "FaxNo" varchar(20),
  "EmailAddress" varchar(200),
  "MainContactID" integer,
  "MainAddress" boolean NOT NULL DEFAULT false
);
CREATE INDEX "CompanyAddress_CompanyID" ON "CompanyAddress" ("CompanyID");
-- At most one main address per company, whoever sets it.
CREATE UNIQUE INDEX "CompanyAddress_OneMain" ON "CompanyAddress" ("CompanyID") WHERE "MainAddress";
COMMENT ON TABLE "CompanyAddress" IS 'Addresses of a company; one may be its main address.';

CREATE TABLE "CompanyDepartment" (
  "CompanyDepartmentID" integer PRIMARY KEY,
  "CompanyID" integer NOT NULL REFERENCES "Company" ON DELETE CASCADE,
  "DepartmentCode" varchar(20),
  "DepartmentDesc" varchar(100),
  "DepartmentContactID" integer,
  "ApprovalAmount" numeric(19,4),
  "DefaultDepartment" boolean NOT NULL DEFAULT false
);
CREATE INDEX "CompanyDepartment_CompanyID" ON "CompanyDepartment" ("CompanyID");
COMMENT ON TABLE "CompanyDepartment" IS 'Organisational units of a company with their head.';

-- ===========================================================================
-- Contacts
-- ===========================================================================

CREATE TABLE "CompanyContact" (
  "CompanyContactID" integer PRIMARY KEY,
  "CompanyID" integer NOT NULL REFERENCES "Company" ("CompanyID"),
  "FirstName" varchar(50),
  "LastName" varchar(50),
  -- Controllers raise and oversee jobs; the task pane groups jobs by them.
  "Controller" boolean,
  "InActive" boolean NOT NULL DEFAULT false,
  "Title" varchar(10),
  "PhoneNo" varchar(20),
  "FaxNo" varchar(20),
  "MobileNo" varchar(20),
  "EmailAddress" varchar(200),
  "ContactStatusID" integer REFERENCES "LU_ContactStatus",
  "CompanyDepartmentID" integer REFERENCES "CompanyDepartment",
  "CompanyAddressID" integer REFERENCES "CompanyAddress",
  "BillingContactID" integer REFERENCES "CompanyContact",
  "ManagerID" integer REFERENCES "CompanyContact",
  "PictureDocumentID" bigint,
  "DefaultWorkTypeID" integer REFERENCES "LU_WorkType",
  "ApprovalAmount" numeric(19,4),
  "EmploymentStartDate" timestamp,
  "ProbationEndDate" timestamp,
  "WorkDailyHours" numeric(18,2),
  "EmploymentTypeID" integer REFERENCES "LU_EmploymentType",
  "Position" varchar(100),
  "RefNo" varchar(50),
  "Invoice" boolean NOT NULL DEFAULT false,
  "DateOfBirth" timestamp,
  "Address" varchar(500),
  "Suburb" varchar(100),
  "State" varchar(30),
  "PostCode" varchar(10),
  "Country" varchar(30),
  "LinkID" varchar(50),
  "VQNID" integer,
  "Signature" bytea,
  "MainContact" boolean NOT NULL DEFAULT false,
  -- The name as lists show it, kept by the server.
  "C_ContactName" varchar(120) GENERATED ALWAYS AS
    (btrim(coalesce("Title", '') || ' ' || coalesce("FirstName", '') || ' ' || coalesce("LastName", ''))) STORED
);

-- An address's main contact and a department's head are contacts of the
-- company, made after both.
ALTER TABLE "CompanyAddress" ADD FOREIGN KEY ("MainContactID") REFERENCES "CompanyContact";
ALTER TABLE "CompanyDepartment" ADD FOREIGN KEY ("DepartmentContactID") REFERENCES "CompanyContact";

CREATE INDEX "CompanyContact_CompanyID" ON "CompanyContact" ("CompanyID");
CREATE UNIQUE INDEX "CompanyContact_OneMain" ON "CompanyContact" ("CompanyID") WHERE "MainContact";
CREATE INDEX "CompanyContact_Name" ON "CompanyContact" ("CompanyID", "LastName", "FirstName");

COMMENT ON TABLE "CompanyContact" IS 'A person of a company: caller, controller, technician.';

-- ===========================================================================
-- Sites and their buildings
-- ===========================================================================

CREATE TABLE "Site" (
  "SiteID" integer PRIMARY KEY,
  -- The form writes a new site row before its name is typed; a rule at
  -- commit keeps the name required.
  "SiteName" varchar(200),
  "CompanyID" integer REFERENCES "Company" ("CompanyID"),
  "InActive" boolean NOT NULL DEFAULT false,
  "Address" varchar(500),
  "Suburb" varchar(100),
  "PostCode" varchar(10),
  "State" varchar(30),
  "StateID" integer REFERENCES "LU_State",
  "Country" varchar(30),
  "RegionID" integer REFERENCES "LU_Region",
  "ZoningRequirement" varchar(50),
  "FolioNo" varchar(50),
  "Volume" varchar(50),
  "SiteSize" varchar(100),
  "SiteSQM" numeric(18,2),
  "OwnerCompanyID" integer REFERENCES "Company",
  "OwnerContactID" integer REFERENCES "CompanyContact",
  "PMCompanyID" integer REFERENCES "Company",
  "PMContactID" integer REFERENCES "CompanyContact",
  "ElectricityCompanyID" integer REFERENCES "Company",
  "GasCompanyID" integer REFERENCES "Company",
  "WaterCompanyID" integer REFERENCES "Company",
  "LocalGovernmentAuthorityID" integer REFERENCES "Company",
  "CouncilCompanyID" integer REFERENCES "Company",
  "CIM" varchar(50),
  "PropertyNumber" varchar(50),
  "SiteID_QJ" varchar(100),
  "VQNID" integer,
  "GPSLatitude" numeric(18,10),
  "GPSLongitude" numeric(18,10),
  "Brano" boolean NOT NULL DEFAULT false,
  "CertificateOfTitle" boolean NOT NULL DEFAULT false,
  "RecordLockedBy" varchar(30),
  "PreviousOwner" varchar(200),
  "SoldToCompany" varchar(200),
  "PurchasePrice" numeric(19,4),
  "DisposalPrice" numeric(19,4),
  "WrittenDownValue" numeric(19,4),
  "PurchaseNettPassRent" numeric(19,4),
  "SaleNettPassRent" numeric(19,4),
  "PurchaseYield" numeric(18,4),
  "SaleYield" numeric(18,4),
  "PurchaseDate" timestamp,
  "DisposalDate" timestamp,
  "DisposalSettlementDate" timestamp,
  "NormalHourStartTime" timestamp,
  "NormalHourEndTime" timestamp,
  "Instruction" text
);

CREATE INDEX "Site_CompanyID" ON "Site" ("CompanyID");
CREATE INDEX "Site_OwnerCompanyID" ON "Site" ("OwnerCompanyID");

COMMENT ON TABLE "Site" IS 'A property looked after: the place of jobs.';

CREATE TABLE "SiteBuilding" (
  "SiteBuildingID" integer PRIMARY KEY,
  "SiteID" integer NOT NULL REFERENCES "Site" ("SiteID"),
  "BuildingName" varchar(200),
  "InActive" boolean NOT NULL DEFAULT false,
  "Address" varchar(500),
  "BuildingPhoto" bytea,
  "SiteBuildingID_QJ" varchar(200),
  "VQNID" integer,
  "NettLettableArea" numeric(18,2),
  "GrossLettableArea" numeric(18,2),
  "GPSLatitude" double precision,
  "GPSLongitude" double precision,
  "ResidentialArea" numeric(18,2),
  "RetailArea" numeric(18,2),
  "CommercialArea" numeric(18,2),
  "PublicArea" numeric(18,2),
  "FootprintSQM" double precision,
  "BuildingCost" numeric(19,4),
  "ReplacementCost" numeric(19,4),
  "Asbestos" boolean NOT NULL DEFAULT false,
  "Brano" boolean NOT NULL DEFAULT false,
  "FullTimeEquivalents" integer,
  "BuildingClassID" integer REFERENCES "LU_BuildingClass",
  "ConstructionDate" timestamp,
  "BuildingCode" varchar(50),
  "ESMREportDate" timestamp,
  "PercentageLeased" numeric(18,2),
  "NoOfCarPark" integer,
  "AlarmPresent" boolean NOT NULL DEFAULT false,
  "OperationHours" varchar(500),
  "OwnerHoldsKey" boolean NOT NULL DEFAULT false,
  "TenantCompanyID" integer REFERENCES "Company",
  "TenantContactID" bigint REFERENCES "CompanyContact",
  "RefID" varchar(100),
  "SitePropertyID" varchar(100)
);

CREATE INDEX "SiteBuilding_SiteID" ON "SiteBuilding" ("SiteID");

COMMENT ON TABLE "SiteBuilding" IS 'A building of a site.';
