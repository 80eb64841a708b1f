-- ---------------------------------------------------------------------------
-- What belongs to one assisted-living tenant: addresses, next of kin in an
-- order of preference, income sources, agencies involved, and the sites and
-- property types the tenant would accept, in order. Each is changed in the
-- tenant form's edit. Income types and frequencies, relationship types and
-- property types are code tables of lookup maintenance, made after these
-- tables; their keys are kept as numbers here.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_TenantAgencyType" (
  "TenantAgencyTypeID" integer PRIMARY KEY CHECK ("TenantAgencyTypeID" BETWEEN 0 AND 65535),
  "TenantAgencyTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_TenantAgencyType" IS 'Kinds of agency involved with an assisted-living tenant.';

-- The powers of attorney a next of kin may hold. A contact's holdings are
-- one number, a bit per power: the power with key n is bit n - 1.
CREATE TABLE "LU_PowerOfAttorney" (
  "PowerOfAttorneyID" integer PRIMARY KEY CHECK ("PowerOfAttorneyID" BETWEEN 1 AND 30),
  "PowerOfAttorneyDesc" varchar(50) NOT NULL
);
COMMENT ON TABLE "LU_PowerOfAttorney" IS 'Kinds of power of attorney a tenant''s next of kin may hold.';

CREATE TABLE "TenantAddress" (
  "TenantAddressID" bigint PRIMARY KEY,
  "TenantID" bigint NOT NULL REFERENCES "Tenant" ("TenantID") ON DELETE CASCADE,
  "Address" varchar(200),
  "Suburb" varchar(100),
  "StateID" integer REFERENCES "LU_State" ("StateID"),
  "PostCode" varchar(10),
  "Postal" boolean NOT NULL DEFAULT false,
  "InActive" boolean NOT NULL DEFAULT false
);
CREATE INDEX "TenantAddress_TenantID" ON "TenantAddress" ("TenantID");
CREATE INDEX "TenantAddress_StateID" ON "TenantAddress" ("StateID");
COMMENT ON TABLE "TenantAddress" IS 'An address of an assisted-living tenant.';

CREATE TABLE "TenantContact" (
  "TenantContactID" bigint PRIMARY KEY,
  "TenantID" bigint NOT NULL REFERENCES "Tenant" ("TenantID") ON DELETE CASCADE,
  "FirstName" varchar(50),
  "LastName" varchar(50),
  "Address" varchar(200),
  "Suburb" varchar(100),
  "PostCode" varchar(10),
  "StateID" integer REFERENCES "LU_State" ("StateID"),
  "PhoneNo" varchar(20),
  "MobileNo" varchar(20),
  "Email" varchar(100),
  "RelationshipTypeID" integer CHECK ("RelationshipTypeID" BETWEEN 0 AND 65535),
  -- The contact's place in the order the tenant's next of kin are called.
  "PreferenceIndex" integer CHECK ("PreferenceIndex" BETWEEN -100000 AND 100000),
  -- The powers of attorney the contact holds, combined by the server.
  "PowerOfAttorneyID" integer CHECK ("PowerOfAttorneyID" BETWEEN 0 AND 1073741823)
);
CREATE INDEX "TenantContact_TenantID" ON "TenantContact" ("TenantID", "PreferenceIndex");
CREATE INDEX "TenantContact_StateID" ON "TenantContact" ("StateID");
COMMENT ON TABLE "TenantContact" IS 'A next of kin of an assisted-living tenant.';

CREATE TABLE "TenantIncome" (
  "TenantIncomeID" bigint PRIMARY KEY,
  "TenantID" bigint NOT NULL REFERENCES "Tenant" ("TenantID") ON DELETE CASCADE,
  "IncomeTypeID" integer CHECK ("IncomeTypeID" BETWEEN 0 AND 65535),
  "IncomeAmount" numeric(19,4) CHECK ("IncomeAmount" > -1e12 AND "IncomeAmount" < 1e12),
  "IncomeFrequencyID" integer CHECK ("IncomeFrequencyID" BETWEEN 0 AND 65535),
  "StartDate" date,
  "ReferenceNo" varchar(50),
  "Comment" varchar(8000)
);
CREATE INDEX "TenantIncome_TenantID" ON "TenantIncome" ("TenantID");
COMMENT ON TABLE "TenantIncome" IS 'An income of an assisted-living tenant.';

CREATE TABLE "TenantAgency" (
  "TenantAgencyID" bigint PRIMARY KEY,
  "TenantID" bigint NOT NULL REFERENCES "Tenant" ("TenantID") ON DELETE CASCADE,
  "AgencyName" varchar(100),
  "ContactName" varchar(100),
  "AgencyPhoneNo" varchar(20),
  "MobileNo" varchar(20),
  "EmailAddress" varchar(100),
  "TenantAgencyTypeID" integer REFERENCES "LU_TenantAgencyType" ("TenantAgencyTypeID")
);
CREATE INDEX "TenantAgency_TenantID" ON "TenantAgency" ("TenantID");
CREATE INDEX "TenantAgency_TenantAgencyTypeID" ON "TenantAgency" ("TenantAgencyTypeID");
COMMENT ON TABLE "TenantAgency" IS 'An agency involved with an assisted-living tenant.';

CREATE TABLE "TenantPreference" (
  "TenantPreferenceID" bigint PRIMARY KEY,
  "TenantID" bigint NOT NULL REFERENCES "Tenant" ("TenantID") ON DELETE CASCADE,
  "OrderIndex" integer CHECK ("OrderIndex" BETWEEN -100000 AND 100000),
  "SiteID" integer REFERENCES "Site" ("SiteID"),
  "SitePropertyTypeID" integer CHECK ("SitePropertyTypeID" BETWEEN 0 AND 65535)
);
CREATE INDEX "TenantPreference_TenantID" ON "TenantPreference" ("TenantID", "OrderIndex");
CREATE INDEX "TenantPreference_SiteID" ON "TenantPreference" ("SiteID");
COMMENT ON TABLE "TenantPreference" IS 'A site or property type an assisted-living tenant would accept.';

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'TenantAddress', 'Tenant Address'), (2, 'TenantContact', 'Tenant Contact'),
             (3, 'TenantIncome', 'Tenant Income'), (4, 'TenantAgency', 'Tenant Agency'),
             (5, 'TenantPreference', 'Tenant Preference')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TALTenantFrm', a.name, a.description
FROM (VALUES
  (1, 'NewAddressAction', 'Add addresses of assisted-living tenants'),
  (2, 'DeleteAddressAction', 'Delete addresses of assisted-living tenants'),
  (3, 'NewContactAction', 'Add next of kin of assisted-living tenants'),
  (4, 'DeleteContactAction', 'Delete next of kin of assisted-living tenants'),
  (5, 'NewIncomeAction', 'Add incomes of assisted-living tenants'),
  (6, 'DeleteIncomeAction', 'Delete incomes of assisted-living tenants'),
  (7, 'NewAgencyAction', 'Add agencies of assisted-living tenants'),
  (8, 'DeleteAgencyAction', 'Delete agencies of assisted-living tenants'),
  (9, 'NewPreferenceAction', 'Add preferences of assisted-living tenants'),
  (10, 'DeletePreferenceAction', 'Delete preferences of assisted-living tenants'),
  (11, 'MoveContactPreferenceUpAction', 'Move next of kin of assisted-living tenants up'),
  (12, 'MoveContactPreferenceDownAction', 'Move next of kin of assisted-living tenants down'),
  (13, 'MovePreferenceUpAction', 'Move preferences of assisted-living tenants up'),
  (14, 'MovePreferenceDownAction', 'Move preferences of assisted-living tenants down'),
  (15, 'OpenPropertyAction', 'Open the property of an assisted-living tenant''s lease')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
