-- ---------------------------------------------------------------------------
-- The company register: the company's types and contact roles, and its
-- search (the company, its lookup lists, addresses, departments and
-- contacts come first, with the sites)
-- ---------------------------------------------------------------------------

-- The types of a company; a company needs at least one to be saved.
CREATE TABLE "CompanyCompType" (
  "CompanyCompTypeID" integer PRIMARY KEY,
  "CompanyID" integer NOT NULL REFERENCES "Company" ON DELETE CASCADE,
  "CompTypeID" integer NOT NULL REFERENCES "LU_CompType",
  UNIQUE ("CompanyID", "CompTypeID")
);
CREATE INDEX "CompanyCompType_CompTypeID" ON "CompanyCompType" ("CompTypeID");
COMMENT ON TABLE "CompanyCompType" IS 'Which types a company is of.';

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
