-- ---------------------------------------------------------------------------
-- Assisted living: the residents (tenants) with their status, priority,
-- referral and approval, and the history of their electronic consent. A
-- tenant is edited in the tenant form's edit, under its edit lock; date of
-- birth and Medicare details are read only by the form's users.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_TenantStatus" (
  "TenantStatusID" integer PRIMARY KEY CHECK ("TenantStatusID" BETWEEN 0 AND 65535),
  "TenantStatusDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_TenantStatus" IS 'Where an assisted-living tenant stands (applicant, resident, departed, ...).';

CREATE TABLE "LU_TenantReferral" (
  "TenantReferralID" integer PRIMARY KEY CHECK ("TenantReferralID" BETWEEN 0 AND 65535),
  "TenantReferralDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_TenantReferral" IS 'Who referred an assisted-living tenant.';

CREATE TABLE "LU_TenantPriority" (
  "TenantPriorityID" integer PRIMARY KEY,
  "TenantPriorityDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_TenantPriority" IS 'How urgently an assisted-living tenant needs a home.';

CREATE TABLE "Tenant" (
  "TenantID" bigint PRIMARY KEY,
  "TenantStatusID" integer REFERENCES "LU_TenantStatus" ("TenantStatusID"),
  "Title" varchar(5),
  "FirstName" varchar(50),
  "LastName" varchar(50),
  "SecondName" varchar(50),
  "PreferredName" varchar(50),
  "GenderMale" boolean,
  "CreateDate" timestamp,
  "PrimaryTenant" boolean NOT NULL DEFAULT false,
  -- The tenant a primary tenant shares with.
  "RelationshipID" bigint REFERENCES "Tenant" ("TenantID") ON DELETE SET NULL,
  "DOB" date CHECK ("DOB" >= DATE '1850-01-01'),
  "Email" varchar(100),
  "PhoneNo" varchar(20),
  "MobileNo" varchar(20),
  "RecordLockedBy" varchar(30),
  "TenantTypeID" integer CHECK ("TenantTypeID" BETWEEN 0 AND 65535),
  "ApprovedByID" integer REFERENCES "CompanyContact" ("CompanyContactID") ON DELETE SET NULL,
  "ApprovedDate" timestamp,
  "InActive" boolean NOT NULL DEFAULT false,
  "ReferredFromID" integer REFERENCES "LU_TenantReferral" ("TenantReferralID"),
  "TenantPriorityID" integer REFERENCES "LU_TenantPriority" ("TenantPriorityID"),
  "TenantPriorityChangeDate" timestamp,
  "MedicareNumber" varchar(10),
  "MedicarePosition" integer CHECK ("MedicarePosition" BETWEEN 0 AND 65535),
  "EConsent" boolean NOT NULL DEFAULT false
);
CREATE INDEX "Tenant_RelationshipID" ON "Tenant" ("RelationshipID");
CREATE INDEX "Tenant_LastName_Prefix" ON "Tenant" (lower("LastName"::text) text_pattern_ops);
CREATE INDEX "Tenant_LastName_Contains" ON "Tenant" USING gin (lower("LastName"::text) gin_trgm_ops);
CREATE INDEX "Tenant_FirstName_Prefix" ON "Tenant" (lower("FirstName"::text) text_pattern_ops);
CREATE INDEX "Tenant_FirstName_Contains" ON "Tenant" USING gin (lower("FirstName"::text) gin_trgm_ops);
COMMENT ON TABLE "Tenant" IS 'A resident of the assisted-living module.';

-- Each change of a tenant's electronic consent: the date it was given (or
-- withdrawn), when and by whom it was recorded.
CREATE TABLE "TenantConsent" (
  "TenantConsentID" bigint PRIMARY KEY,
  "TenantID" bigint NOT NULL REFERENCES "Tenant" ("TenantID") ON DELETE CASCADE,
  "GivenDate" date NOT NULL,
  "RecordedDate" timestamp NOT NULL DEFAULT localtimestamp,
  "RecordedUserID" integer,
  "ConsentStatus" boolean NOT NULL
);
CREATE INDEX "TenantConsent_TenantID" ON "TenantConsent" ("TenantID", "RecordedDate");
COMMENT ON TABLE "TenantConsent" IS 'A change of an assisted-living tenant''s electronic consent.';

-- Tenants as the tenant form's search lists them (no personal details).
CREATE VIEW "TenantSearch" AS
  SELECT t."TenantID", t."FirstName", t."LastName", t."PreferredName", s."TenantStatusDesc" AS "Status",
         p."TenantPriorityDesc" AS "Priority", t."PhoneNo", t."MobileNo", t."Email", t."InActive"
  FROM "Tenant" t
  LEFT JOIN "LU_TenantStatus" s ON s."TenantStatusID" = t."TenantStatusID"
  LEFT JOIN "LU_TenantPriority" p ON p."TenantPriorityID" = t."TenantPriorityID";
COMMENT ON VIEW "TenantSearch" IS 'Assisted-living tenants as the tenant form''s search lists them.';

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Tenant', 'Tenant'), (2, 'TenantConsent', 'Tenant Consent')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'AL Tenant', 'ALTenant_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'AL Tenant'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Last Name', 'LastName', 'string'),
             (2, 'First Name', 'FirstName', 'string'),
             (3, 'Tenant ID', 'TenantID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;

-- The tenant form's commands, whose rights are kept per security level.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TALTenantFrm', a.name, a.description
FROM (VALUES
  (1, 'NewTenantAction', 'New assisted-living tenant'),
  (2, 'EditTenantAction', 'Edit assisted-living tenant'),
  (3, 'SaveTenantAction', 'Save assisted-living tenant'),
  (4, 'CancelTenantAction', 'Cancel assisted-living tenant'),
  (5, 'NewCommentAction', 'Add comments on assisted-living tenants'),
  (6, 'DeleteCommentAction', 'Delete own comments on assisted-living tenants')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
