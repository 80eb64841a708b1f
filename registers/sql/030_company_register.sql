-- ---------------------------------------------------------------------------
-- The company register: the company's own columns, its lookup lists, types,
-- addresses, departments, contacts and contact roles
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
  "InActive" boolean NOT NULL DEFAULT false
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
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_Role" IS 'Roles a contact can hold.';

CREATE TABLE "LU_Region" (
  "RegionID" integer PRIMARY KEY,
  "RegionDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_Region" IS 'Service regions of providers.';

-- ===========================================================================
-- The company
-- ===========================================================================

ALTER TABLE "Company" ADD COLUMN IF NOT EXISTS "TaxCodeID" integer;
-- The form writes a new company before its name is typed; the name is
-- required of the committed row (see the rules with the functions).
ALTER TABLE "Company" ALTER COLUMN "CompanyName" DROP NOT NULL;
ALTER TABLE "Company"
  ADD COLUMN "WebAddress" varchar(200),
  ADD COLUMN "CompanyStatusID" integer REFERENCES "LU_CompanyStatus",
  ADD COLUMN "BusinessTypeID" integer REFERENCES "LU_BusinessType",
  ADD COLUMN "RecordLockedBy" varchar(30),
  ADD COLUMN "ResponseTimeMins" integer,
  ADD COLUMN "ABN" varchar(20),
  ADD COLUMN "ACN" varchar(20),
  ADD COLUMN "CreatePO" boolean NOT NULL DEFAULT false,
  ADD COLUMN "VendorID" varchar(50),
  ADD COLUMN "EntityID" varchar(5),
  ADD COLUMN "CustomerCount" integer,
  ADD COLUMN "AccountName" varchar(100),
  ADD COLUMN "BSBNumber" varchar(15),
  ADD COLUMN "AccountNumber" varchar(15),
  ADD COLUMN "DatabaseID" integer REFERENCES "LU_Database",
  ADD COLUMN "PaymentTermID" integer REFERENCES "LU_PaymentTerm",
  ADD COLUMN "BankID" integer,
  ADD COLUMN "SingleInvoice" boolean NOT NULL DEFAULT false,
  ADD COLUMN "OtherCompanyName" varchar(200),
  ADD COLUMN "OtherCompanyNumber" varchar(100),
  ADD COLUMN "ServiceAllRegion" boolean NOT NULL DEFAULT false,
  ADD COLUMN "NormalHourStartTime" timestamp,
  ADD COLUMN "NormalHourEndTime" timestamp,
  ADD COLUMN "CompanyLogo" bytea,
  ADD COLUMN "MultipleJobPerInvoice" boolean NOT NULL DEFAULT false;

CREATE INDEX "Company_CompanyName_Prefix" ON "Company" (lower("CompanyName") text_pattern_ops);
CREATE INDEX "Company_CompanyName_Order" ON "Company" ("CompanyName", "CompanyID");

-- The types of a company; a company needs at least one to be saved.
CREATE TABLE "CompanyCompType" (
  "CompanyCompTypeID" integer PRIMARY KEY,
  "CompanyID" integer NOT NULL REFERENCES "Company" ON DELETE CASCADE,
  "CompTypeID" integer NOT NULL REFERENCES "LU_CompType",
  UNIQUE ("CompanyID", "CompTypeID")
);
CREATE INDEX "CompanyCompType_CompTypeID" ON "CompanyCompType" ("CompTypeID");
COMMENT ON TABLE "CompanyCompType" IS 'Which types a company is of.';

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

ALTER TABLE "CompanyContact"
  ADD COLUMN "Title" varchar(10),
  ADD COLUMN "PhoneNo" varchar(20),
  ADD COLUMN "FaxNo" varchar(20),
  ADD COLUMN "MobileNo" varchar(20),
  ADD COLUMN "EmailAddress" varchar(200),
  ADD COLUMN "ContactStatusID" integer REFERENCES "LU_ContactStatus",
  ADD COLUMN "CompanyDepartmentID" integer REFERENCES "CompanyDepartment",
  ADD COLUMN "CompanyAddressID" integer REFERENCES "CompanyAddress",
  ADD COLUMN "BillingContactID" integer REFERENCES "CompanyContact",
  ADD COLUMN "ManagerID" integer REFERENCES "CompanyContact",
  ADD COLUMN "PictureDocumentID" bigint,
  ADD COLUMN "DefaultWorkTypeID" integer REFERENCES "LU_WorkType",
  ADD COLUMN "ApprovalAmount" numeric(19,4),
  ADD COLUMN "EmploymentStartDate" timestamp,
  ADD COLUMN "ProbationEndDate" timestamp,
  ADD COLUMN "WorkDailyHours" numeric(18,2),
  ADD COLUMN "EmploymentTypeID" integer REFERENCES "LU_EmploymentType",
  ADD COLUMN "Position" varchar(100),
  ADD COLUMN "RefNo" varchar(50),
  ADD COLUMN "Invoice" boolean NOT NULL DEFAULT false,
  ADD COLUMN "DateOfBirth" timestamp,
  ADD COLUMN "Address" varchar(500),
  ADD COLUMN "Suburb" varchar(100),
  ADD COLUMN "State" varchar(30),
  ADD COLUMN "PostCode" varchar(10),
  ADD COLUMN "Country" varchar(30),
  ADD COLUMN "LinkID" varchar(50),
  ADD COLUMN "VQNID" integer,
  ADD COLUMN "Signature" bytea,
  ADD COLUMN "MainContact" boolean NOT NULL DEFAULT false,
  -- The name as lists show it, kept by the server.
  ADD COLUMN "C_ContactName" varchar(120) GENERATED ALWAYS AS
    (btrim(coalesce("Title", '') || ' ' || coalesce("FirstName", '') || ' ' || coalesce("LastName", ''))) STORED;

ALTER TABLE "CompanyAddress" ADD FOREIGN KEY ("MainContactID") REFERENCES "CompanyContact";
ALTER TABLE "CompanyDepartment" ADD FOREIGN KEY ("DepartmentContactID") REFERENCES "CompanyContact";
CREATE UNIQUE INDEX "CompanyContact_OneMain" ON "CompanyContact" ("CompanyID") WHERE "MainContact";
CREATE INDEX "CompanyContact_Name" ON "CompanyContact" ("CompanyID", "LastName", "FirstName");

CREATE TABLE "CompanyContactRole" (
  "CompanyContactRoleID" integer PRIMARY KEY,
  "CompanyContactID" integer NOT NULL REFERENCES "CompanyContact" ON DELETE CASCADE,
  "RoleID" integer NOT NULL REFERENCES "LU_Role",
  UNIQUE ("CompanyContactID", "RoleID")
);
COMMENT ON TABLE "CompanyContactRole" IS 'Roles held by a contact.';

-- ===========================================================================
-- What the framework needs of these tables
-- ===========================================================================

-- Rows of these tables are checked against their validation rules before
-- they are posted.
INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Company', 'Company'), (2, 'CompanyContact', 'Company Contact'),
             (3, 'CompanyAddress', 'Company Address'), (4, 'CompanyDepartment', 'Company Department'),
             (5, 'CompanyCompType', 'Company Type')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

-- The rights the company form asks by name.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT coalesce((SELECT max(a."ActionID") FROM "sa_SecurityAction" a), 0) + v.n, 'TCompanyDetailsFrm', v.name, v.description
FROM (VALUES (1, 'NewCompanyAction', 'New company'), (2, 'EditCompanyAction', 'Edit company'),
             (3, 'NewCompTypeAction', 'Add company types to companies'),
             (4, 'DeleteCompTypeAction', 'Remove company types from companies'),
             (5, 'EditContactName', 'Change the names of contacts'),
             (6, 'EditContactRole', 'Change the roles of contacts'),
             (7, 'ViewContactPrivateDetailAction', 'See contacts'' private details'),
             (8, 'MergeAction', 'Merge companies')) AS v(n, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

-- The search of the company form.
CREATE VIEW "CompanySearch" AS
  SELECT c."CompanyID", c."CompanyName", s."CompanyStatusDesc", b."BusinessTypeDesc",
         m."C_ContactName" AS "MainContact", m."PhoneNo", m."EmailAddress", c."VendorID", c."InActive"
  FROM "Company" c
  LEFT JOIN "LU_CompanyStatus" s ON s."CompanyStatusID" = c."CompanyStatusID"
  LEFT JOIN "LU_BusinessType" b ON b."BusinessTypeID" = c."BusinessTypeID"
  LEFT JOIN "CompanyContact" m ON m."CompanyID" = c."CompanyID" AND m."MainContact";
COMMENT ON VIEW "CompanySearch" IS 'Companies as the company form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Company Details', 'Company_Search', false
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Company Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Company Name', 'CompanyName', 'string'),
             (2, 'Main Contact', 'MainContact', 'string'),
             (3, 'Phone', 'PhoneNo', 'string'),
             (4, 'Status', 'CompanyStatusDesc', 'string'),
             (5, 'Business Type', 'BusinessTypeDesc', 'string'),
             (6, 'Creditor Code', 'VendorID', 'string'),
             (7, 'Company ID', 'CompanyID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
