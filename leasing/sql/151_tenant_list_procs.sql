-- ---------------------------------------------------------------------------
-- The lists of an assisted-living tenant, and the code tables their
-- columns pick from
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('ALTenant_Address_ByTenantID', '"TenantAddress"', 'TenantID', '{TenantAddressID}');
SELECT "sa_Define_RowsByKey"('ALTenant_Contact_ByTenantID', '"TenantContact"', 'TenantID',
                             '{PreferenceIndex,TenantContactID}');
SELECT "sa_Define_RowsByKey"('ALTenant_Income_ByTenantID', '"TenantIncome"', 'TenantID', '{TenantIncomeID}');
SELECT "sa_Define_RowsByKey"('ALTenant_Agency_ByTenantID', '"TenantAgency"', 'TenantID', '{TenantAgencyID}');
SELECT "sa_Define_RowsByKey"('ALTenant_Preference_ByTenantID', '"TenantPreference"', 'TenantID',
                             '{OrderIndex,TenantPreferenceID}');
SELECT "sa_Define_List"('LU_TenantAgencyType_All', '"LU_TenantAgencyType"', '{TenantAgencyTypeDesc,TenantAgencyTypeID}');

-- The code tables of lookup maintenance, made after this file: empty
-- where lookup maintenance is not installed.
CREATE OR REPLACE FUNCTION "LU_IncomeType_All"()
RETURNS TABLE ("IncomeTypeID" integer, "IncomeTypeDesc" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF public."sa_HasTables"('LU_IncomeType') THEN
    RETURN QUERY SELECT t."IncomeTypeID", t."IncomeTypeDesc", t."InActive"
                 FROM public."LU_IncomeType" t ORDER BY t."IncomeTypeDesc", t."IncomeTypeID";
  END IF;
END
$$;
COMMENT ON FUNCTION "LU_IncomeType_All"() IS 'Kinds of income, inactive ones too.';

CREATE OR REPLACE FUNCTION "LU_IncomeFrequency_All"()
RETURNS TABLE ("IncomeFrequencyID" integer, "IncomeFrequencyDesc" varchar, "AnnualConvertRate" numeric,
               "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF public."sa_HasTables"('LU_IncomeFrequency') THEN
    RETURN QUERY SELECT t."IncomeFrequencyID", t."IncomeFrequencyDesc", t."AnnualConvertRate", t."InActive"
                 FROM public."LU_IncomeFrequency" t ORDER BY t."IncomeFrequencyDesc", t."IncomeFrequencyID";
  END IF;
END
$$;
COMMENT ON FUNCTION "LU_IncomeFrequency_All"() IS 'How often incomes come, with their periods a year, inactive ones too.';

CREATE OR REPLACE FUNCTION "LU_RelationshipType_All"()
RETURNS TABLE ("RelationshipTypeID" integer, "RelationshipTypeDesc" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF public."sa_HasTables"('LU_RelationshipType') THEN
    RETURN QUERY SELECT t."RelationshipTypeID", t."RelationshipTypeDesc", t."InActive"
                 FROM public."LU_RelationshipType" t ORDER BY t."RelationshipTypeDesc", t."RelationshipTypeID";
  END IF;
END
$$;
COMMENT ON FUNCTION "LU_RelationshipType_All"() IS 'How a contact is related to a person, inactive ones too.';

CREATE OR REPLACE FUNCTION "LU_SitePropertyType_All"()
RETURNS TABLE ("SitePropertyTypeID" integer, "SitePropertyTypeDesc" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF public."sa_HasTables"('LU_SitePropertyType') THEN
    RETURN QUERY SELECT t."SitePropertyTypeID", t."SitePropertyTypeDesc", t."InActive"
                 FROM public."LU_SitePropertyType" t ORDER BY t."SitePropertyTypeDesc", t."SitePropertyTypeID";
  END IF;
END
$$;
COMMENT ON FUNCTION "LU_SitePropertyType_All"() IS 'Kinds of property, inactive ones too.';
