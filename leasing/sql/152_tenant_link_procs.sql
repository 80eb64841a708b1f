-- ---------------------------------------------------------------------------
-- The types, branches and campaigns of an assisted-living tenant, and the
-- entries their tick lists show
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('LU_TenantType_All', '"LU_TenantType"', '{TenantTypeDesc,TenantTypeID}');
SELECT "sa_Define_RowsByKey"('ALTenant_TenantType_ByTenantID', '"TenantTenantType"', 'TenantID',
                             '{TenantTenantTypeID}');
SELECT "sa_Define_RowsByKey"('ALTenant_TenantBranch_ByTenantID', '"TenantServiceBranch"', 'TenantID',
                             '{TenantServiceBranchID}');
SELECT "sa_Define_RowsByKey"('ALTenant_TenantCampaign_ByTenantID', '"TenantServiceCampaign"', 'TenantID',
                             '{TenantServiceCampaignID}');

-- The branches and campaigns keyed as the tenant's link rows name them.
CREATE OR REPLACE FUNCTION "LU_TenantBranch_All"()
RETURNS TABLE ("ServiceBranchID" bigint, "TenantServiceBranchDesc" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT b."TenantServiceBranchID", b."TenantServiceBranchDesc", b."InActive"
  FROM public."LU_TenantBranch" b ORDER BY b."TenantServiceBranchDesc", b."TenantServiceBranchID"
$$;
COMMENT ON FUNCTION "LU_TenantBranch_All"() IS 'Service branches of assisted living, inactive ones too.';

CREATE OR REPLACE FUNCTION "LU_TenantCampaign_All"()
RETURNS TABLE ("ServiceCampaignID" bigint, "TenantServiceCampaign" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT c."TenantServiceCampaignID", c."TenantServiceCampaign", c."InActive"
  FROM public."LU_TenantCampaign" c ORDER BY c."TenantServiceCampaign", c."TenantServiceCampaignID"
$$;
COMMENT ON FUNCTION "LU_TenantCampaign_All"() IS 'Service campaigns of assisted living, inactive ones too.';
