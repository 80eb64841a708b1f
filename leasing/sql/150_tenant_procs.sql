-- ---------------------------------------------------------------------------
-- Assisted-living tenants: the tenant with its personal details for the
-- form's users only, its relationship, consent history, the lists its
-- combos pick from, and the search
-- ---------------------------------------------------------------------------

SELECT "sa_Define_Search"('ALTenant_Search', '"TenantSearch"', 'AL Tenant', ARRAY['TenantID'],
  'The tenant form''s search: assisted-living tenants matching up to three filters, by key.');

SELECT "sa_Define_List"('LU_TenantStatus_All', '"LU_TenantStatus"', '{TenantStatusDesc,TenantStatusID}');
SELECT "sa_Define_List"('LU_TenantReferral_All', '"LU_TenantReferral"', '{TenantReferralDesc,TenantReferralID}');
SELECT "sa_Define_List"('LU_TenantPriority_All', '"LU_TenantPriority"', '{TenantPriorityID}');

-- Whether the session's user may see tenants' personal details: those who
-- hold a right of the tenant form.
CREATE OR REPLACE FUNCTION "ALTenant_MaySeePersonal"()
RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_TableRights_MayRead"('Tenant')
$$;

COMMENT ON FUNCTION "ALTenant_MaySeePersonal"() IS
  'Whether the session''s user may read tenants'' dates of birth and Medicare details.';

-- The tenant row; date of birth and Medicare details only for the users
-- who may see them.
CREATE OR REPLACE FUNCTION "ALTenant_Detail_ByTenantID"("TenantID" bigint)
RETURNS SETOF public."Tenant"
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  r public."Tenant";
  sees boolean;
BEGIN
  PERFORM public."sa_RequireLogin"();
  sees := public."ALTenant_MaySeePersonal"();
  FOR r IN SELECT t.* FROM public."Tenant" t WHERE t."TenantID" = "ALTenant_Detail_ByTenantID"."TenantID" LOOP
    IF NOT sees THEN
      r."DOB" := NULL;
      r."MedicareNumber" := NULL;
      r."MedicarePosition" := NULL;
    END IF;
    RETURN NEXT r;
  END LOOP;
END
$$;

COMMENT ON FUNCTION "ALTenant_Detail_ByTenantID"(bigint) IS
  'An assisted-living tenant; personal details only for the tenant form''s users.';

-- The tenants another tenant may be related to, by name.
CREATE OR REPLACE FUNCTION "LU_TenantRelationship_All"()
RETURNS TABLE ("TenantID" bigint, "Caption" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT t."TenantID", concat_ws(' ', t."FirstName", t."LastName")::varchar, t."InActive"
  FROM public."Tenant" t
  ORDER BY t."LastName", t."FirstName", t."TenantID"
$$;

COMMENT ON FUNCTION "LU_TenantRelationship_All"() IS 'Assisted-living tenants by name, to relate one to another.';

-- The primary tenant that names a (non-primary) tenant as its relation.
CREATE OR REPLACE FUNCTION "ALTenant_GetRelationship_ByTenantID"("TenantID" bigint)
RETURNS TABLE ("TenantID" bigint, "FullName" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT t."TenantID", concat_ws(' ', t."FirstName", t."LastName")::varchar
  FROM public."Tenant" t
  WHERE t."RelationshipID" = "ALTenant_GetRelationship_ByTenantID"."TenantID" AND t."PrimaryTenant"
  ORDER BY t."TenantID"
  LIMIT 1
$$;

COMMENT ON FUNCTION "ALTenant_GetRelationship_ByTenantID"(bigint) IS
  'The primary tenant related to a tenant, none when there is none.';

-- Who may approve a tenant: the contacts of the organisation itself.
CREATE OR REPLACE FUNCTION "ALTenant_ListApprover_All"()
RETURNS TABLE ("CompanyContactID" integer, "FullName" varchar, "InActive" boolean)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT c."CompanyContactID", concat_ws(' ', c."FirstName", c."LastName")::varchar, c."InActive"
  FROM public."CompanyContact" c
  WHERE c."CompanyID" = (SELECT o."CompanyID" FROM public."Plendrik" o LIMIT 1)
  ORDER BY c."FirstName", c."LastName", c."CompanyContactID"
$$;

COMMENT ON FUNCTION "ALTenant_ListApprover_All"() IS 'The contacts of the organisation, who approve tenants.';

-- The consent history of a tenant, newest first, with who recorded each.
CREATE OR REPLACE FUNCTION "ALTenant_Consent_ByTenantID"("TenantID" bigint)
RETURNS TABLE ("TenantConsentID" bigint, "TenantID" bigint, "GivenDate" date, "RecordedDate" timestamp,
               "RecordedUserID" integer, "RecordedUser" varchar, "ConsentStatus" boolean)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT c."TenantConsentID", c."TenantID", c."GivenDate", c."RecordedDate", c."RecordedUserID",
         left(u."UserName", 101)::varchar, c."ConsentStatus"
  FROM public."TenantConsent" c
  LEFT JOIN public."sa_User" u ON u."UserID" = c."RecordedUserID"
  WHERE c."TenantID" = "ALTenant_Consent_ByTenantID"."TenantID"
    AND public."ALTenant_MaySeePersonal"()
  ORDER BY c."RecordedDate" DESC, c."TenantConsentID" DESC
$$;

COMMENT ON FUNCTION "ALTenant_Consent_ByTenantID"(bigint) IS
  'The consent history of an assisted-living tenant, for the tenant form''s users.';

-- Records a change of a tenant's consent, by the session's user, dated the
-- day given (today when none). Runs inside the tenant's edit.
CREATE OR REPLACE FUNCTION "ALTenant_Consent_InsertHistory"(
  "TenantID" bigint,
  "Status" boolean,
  "ConsentDate" date DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireRight"('TALTenantFrm', 'EditTenantAction',
                                   'You have no right to change the consent of a tenant.');
  IF "ALTenant_Consent_InsertHistory"."Status" IS NULL THEN
    RAISE EXCEPTION 'A consent must be given or withdrawn.';
  END IF;
  IF "ALTenant_Consent_InsertHistory"."ConsentDate" > current_date THEN
    RAISE EXCEPTION 'The date of a consent can not be in the future.';
  END IF;
  INSERT INTO public."TenantConsent" ("TenantConsentID", "TenantID", "GivenDate", "RecordedDate", "RecordedUserID",
                                      "ConsentStatus")
  VALUES ((SELECT n."IDValue" FROM public."sa_GetNextID"('TenantConsent') n), "ALTenant_Consent_InsertHistory"."TenantID",
          coalesce("ALTenant_Consent_InsertHistory"."ConsentDate", current_date), localtimestamp,
          public."sa_SessionUserID"(), "ALTenant_Consent_InsertHistory"."Status");
END
$$;

COMMENT ON FUNCTION "ALTenant_Consent_InsertHistory"(bigint, boolean, date) IS
  'Records a change of an assisted-living tenant''s consent by the session''s user.';

-- Run after each save of a tenant, committed or not. The status stays as
-- the user set it; the call is where a rule of the organisation goes.
CREATE OR REPLACE FUNCTION "ALTenant_CheckStatus"("TenantID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
END
$$;

COMMENT ON FUNCTION "ALTenant_CheckStatus"(bigint) IS 'The check of an assisted-living tenant run after each save.';
