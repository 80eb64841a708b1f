-- ---------------------------------------------------------------------------
-- How an assisted-living tenant is classified: by tenant types, service
-- branches and service campaigns, each a link row between the tenant and an
-- entry of its code table, made and removed in the tenant form's edit.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_TenantType" (
  "TenantTypeID" integer PRIMARY KEY CHECK ("TenantTypeID" BETWEEN 0 AND 65535),
  "TenantTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_TenantType" IS 'Kinds of assisted-living tenant.';

CREATE TABLE "LU_TenantBranch" (
  "TenantServiceBranchID" bigint PRIMARY KEY,
  "TenantServiceBranchDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_TenantBranch" IS 'Service branches that look after assisted-living tenants.';

CREATE TABLE "LU_TenantCampaign" (
  "TenantServiceCampaignID" bigint PRIMARY KEY,
  "TenantServiceCampaign" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_TenantCampaign" IS 'Service campaigns assisted-living tenants take part in.';

CREATE TABLE "TenantTenantType" (
  "TenantTenantTypeID" bigint PRIMARY KEY,
  "TenantID" bigint NOT NULL REFERENCES "Tenant" ("TenantID") ON DELETE CASCADE,
  "TenantTypeID" integer NOT NULL REFERENCES "LU_TenantType" ("TenantTypeID"),
  UNIQUE ("TenantID", "TenantTypeID")
);
CREATE INDEX "TenantTenantType_TenantTypeID" ON "TenantTenantType" ("TenantTypeID");
COMMENT ON TABLE "TenantTenantType" IS 'A type of an assisted-living tenant.';

CREATE TABLE "TenantServiceBranch" (
  "TenantServiceBranchID" bigint PRIMARY KEY,
  "TenantID" bigint NOT NULL REFERENCES "Tenant" ("TenantID") ON DELETE CASCADE,
  "ServiceBranchID" bigint NOT NULL REFERENCES "LU_TenantBranch" ("TenantServiceBranchID"),
  UNIQUE ("TenantID", "ServiceBranchID")
);
CREATE INDEX "TenantServiceBranch_ServiceBranchID" ON "TenantServiceBranch" ("ServiceBranchID");
COMMENT ON TABLE "TenantServiceBranch" IS 'A service branch looking after an assisted-living tenant.';

CREATE TABLE "TenantServiceCampaign" (
  "TenantServiceCampaignID" bigint PRIMARY KEY,
  "TenantID" bigint NOT NULL REFERENCES "Tenant" ("TenantID") ON DELETE CASCADE,
  "ServiceCampaignID" bigint NOT NULL REFERENCES "LU_TenantCampaign" ("TenantServiceCampaignID"),
  UNIQUE ("TenantID", "ServiceCampaignID")
);
CREATE INDEX "TenantServiceCampaign_ServiceCampaignID" ON "TenantServiceCampaign" ("ServiceCampaignID");
COMMENT ON TABLE "TenantServiceCampaign" IS 'A service campaign an assisted-living tenant takes part in.';

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'TenantTenantType', 'Tenant Type'), (2, 'TenantServiceBranch', 'Tenant Service Branch'),
             (3, 'TenantServiceCampaign', 'Tenant Service Campaign')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;
