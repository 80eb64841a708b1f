-- ---------------------------------------------------------------------------
-- Assisted living: the dwellings (site properties) leased to tenants, and
-- the tenants' leases of them with their rents. A property is edited in the
-- site property form's edit; a tenant's leases are made, ended and changed
-- in the tenant form's edit, under the tenant's edit lock.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_SitePropertyStatus" (
  "SitePropertyStatusID" integer PRIMARY KEY CHECK ("SitePropertyStatusID" BETWEEN 0 AND 65535),
  "SitePropertyStatusDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_SitePropertyStatus" IS 'Where an assisted-living property stands (available, under repair, ...).';

CREATE TABLE "SiteProperty" (
  "SitePropertyID" bigint PRIMARY KEY,
  "SitePropertyName" varchar(200),
  -- A row of lookup maintenance's property types, made after this table.
  "SitePropertyTypeID" integer CHECK ("SitePropertyTypeID" BETWEEN 0 AND 65535),
  "SitePropertyStatusID" integer REFERENCES "LU_SitePropertyStatus" ("SitePropertyStatusID"),
  "InActive" boolean NOT NULL DEFAULT false,
  "RecordLockedBy" varchar(30)
);
CREATE INDEX "SiteProperty_Name_Prefix" ON "SiteProperty" (lower("SitePropertyName"::text) text_pattern_ops);
CREATE INDEX "SiteProperty_Name_Contains" ON "SiteProperty" USING gin (lower("SitePropertyName"::text) gin_trgm_ops);
CREATE INDEX "SiteProperty_SitePropertyStatusID" ON "SiteProperty" ("SitePropertyStatusID");
COMMENT ON TABLE "SiteProperty" IS 'A dwelling of the assisted-living module, leased to tenants.';

CREATE TABLE "LU_TenantRentReview" (
  "TenantRentReviewID" integer PRIMARY KEY,
  "RentReviewCode" varchar(20) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_TenantRentReview" IS 'How the rent of a tenant''s lease is reviewed.';

-- A tenant's lease of a property: current while it has no end date. A
-- property is leased to one tenant at a time and a tenant leases one
-- property at a time (the server's assignment checks both).
CREATE TABLE "TenantLease" (
  "TenantLeaseID" bigint PRIMARY KEY,
  "TenantID" bigint NOT NULL REFERENCES "Tenant" ("TenantID") ON DELETE CASCADE,
  "SitePropertyID" bigint NOT NULL REFERENCES "SiteProperty" ("SitePropertyID"),
  "LeaseStartDate" date NOT NULL,
  "LeaseEndDate" date,
  "BondAmount" numeric(19,4) CHECK ("BondAmount" >= 0 AND "BondAmount" < 1e12),
  -- What the lease has cost, tax excluded: its inspection job's charges.
  "Cost" numeric(19,4) CHECK ("Cost" > -1e12 AND "Cost" < 1e12),
  "JobID" bigint REFERENCES "Job" ("JobID") ON DELETE SET NULL,
  "Note" varchar(8000),
  "TenantRentReviewID" integer REFERENCES "LU_TenantRentReview" ("TenantRentReviewID"),
  CHECK ("LeaseEndDate" IS NULL OR "LeaseEndDate" >= "LeaseStartDate")
);
CREATE INDEX "TenantLease_TenantID" ON "TenantLease" ("TenantID", "LeaseStartDate");
CREATE INDEX "TenantLease_SitePropertyID" ON "TenantLease" ("SitePropertyID", "LeaseStartDate");
CREATE INDEX "TenantLease_JobID" ON "TenantLease" ("JobID");
CREATE INDEX "TenantLease_TenantRentReviewID" ON "TenantLease" ("TenantRentReviewID");
-- One current lease per tenant and per property.
CREATE UNIQUE INDEX "TenantLease_CurrentOfTenant" ON "TenantLease" ("TenantID") WHERE "LeaseEndDate" IS NULL;
CREATE UNIQUE INDEX "TenantLease_CurrentOfProperty" ON "TenantLease" ("SitePropertyID") WHERE "LeaseEndDate" IS NULL;
COMMENT ON TABLE "TenantLease" IS 'A lease of an assisted-living property to a tenant.';

CREATE TABLE "TenantLeaseRent" (
  "TenantLeaseRentID" bigint PRIMARY KEY,
  "TenantLeaseID" bigint NOT NULL REFERENCES "TenantLease" ("TenantLeaseID") ON DELETE CASCADE,
  "ChangeDate" date,
  -- A month's rent.
  "Rent" numeric(19,4) CHECK ("Rent" >= 0 AND "Rent" < 1e12)
);
CREATE INDEX "TenantLeaseRent_TenantLeaseID" ON "TenantLeaseRent" ("TenantLeaseID", "ChangeDate");
COMMENT ON TABLE "TenantLeaseRent" IS 'The monthly rent of a tenant''s lease from a date.';

-- Rows the tenant and property forms list with their amounts as money: a
-- row type keeps the amounts' numeric(19,4), which a function's own result
-- columns lose.
CREATE TYPE "TenantLeaseRow" AS (
  "TenantLeaseID" bigint, "TenantID" bigint, "SitePropertyID" bigint, "SitePropertyName" varchar,
  "LeaseStartDate" date, "LeaseEndDate" date, "BondAmount" numeric(19,4), "Cost" numeric(19,4), "JobID" bigint,
  "Note" varchar, "TenantRentReviewID" integer);
CREATE TYPE "PropertyTenantRow" AS (
  "TenantName" varchar, "LeaseStartDate" date, "LeaseEndDate" date, "Rent" numeric(19,4), "Cost" numeric(19,4),
  "TenantID" bigint);

-- Properties as the site property form's search lists them.
CREATE VIEW "SitePropertySearch" AS
  SELECT p."SitePropertyID", p."SitePropertyName", s."SitePropertyStatusDesc" AS "Status", p."InActive"
  FROM "SiteProperty" p
  LEFT JOIN "LU_SitePropertyStatus" s ON s."SitePropertyStatusID" = p."SitePropertyStatusID";
COMMENT ON VIEW "SitePropertySearch" IS 'Assisted-living properties as the site property form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'AL Site Property', 'ALProperty_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'AL Site Property'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Property Name', 'SitePropertyName', 'string'),
             (2, 'Property ID', 'SitePropertyID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'SiteProperty', 'Site Property'), (2, 'TenantLease', 'Tenant Lease'),
             (3, 'TenantLeaseRent', 'Tenant Lease Rent')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TALTenantFrm', a.name, a.description
FROM (VALUES
  (1, 'AssignLeaseAction', 'Assign and end leases of assisted-living tenants'),
  (2, 'DeleteLeaseAction', 'Delete leases of assisted-living tenants'),
  (3, 'NewLeaseRentAction', 'Add rents of assisted-living tenants'' leases'),
  (4, 'DeleteLeaseRentAction', 'Delete rents of assisted-living tenants'' leases')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TALSitePropertyFrm', a.name, a.description
FROM (VALUES
  (1, 'NewSitePropertyAction', 'New assisted-living property'),
  (2, 'EditSitePropertyAction', 'Edit assisted-living property'),
  (3, 'SaveSitePropertyAction', 'Save assisted-living property'),
  (4, 'CancelSitePropertyAction', 'Cancel assisted-living property'),
  (5, 'AddCommentAction', 'Add comments on assisted-living properties'),
  (6, 'DeleteCommentAction', 'Delete own comments on assisted-living properties'),
  (7, 'OpenTenantAction', 'Open the tenant of an assisted-living property')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
