-- ---------------------------------------------------------------------------
-- Lease rules: the dated rules and the lists their combos offer.
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('LeaseRule_List_All', '"LeaseRule"', '{ChangeDate,LeaseRuleID}');
SELECT "sa_Define_List"('LU_ReviewRule_All', '"LU_ReviewRule"', '{RuleName,ReviewRuleID}');
SELECT "sa_Define_List"('LU_NewLeaseRule_All', '"LU_NewLeaseRule"', '{RuleName,NewLeaseRuleID}');
SELECT "sa_Define_List"('LU_RenewalRule_All', '"LU_RenewalRule"', '{RuleName,RenewalRuleID}');

-- The companies that are entities of the installation (landlords).
CREATE OR REPLACE FUNCTION "LU_CompanyEntity_All"()
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT c."CompanyID", c."CompanyName", c."InActive"
  FROM public."Company" c
  WHERE c."EntityID" IS NOT NULL
  ORDER BY c."CompanyName", c."CompanyID"
$$;
COMMENT ON FUNCTION "LU_CompanyEntity_All"() IS 'The entity companies, inactive ones too, by name.';
