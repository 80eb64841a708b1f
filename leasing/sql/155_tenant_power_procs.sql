-- ---------------------------------------------------------------------------
-- The powers of attorney a tenant's next of kin holds: every kind in key
-- order, ticked where the contact holds it, and the combined number the
-- contact row keeps (a bit per kind, see "LU_PowerOfAttorney").
-- ---------------------------------------------------------------------------

-- Every kind of power of attorney in key order, ticked where the contact
-- holds it; none for a contact not saved.
CREATE OR REPLACE FUNCTION "ALTenant_PowerOfAttorney_ByTenantContactID"(
  "TenantContactID" bigint)
RETURNS TABLE ("PowerOfAttorneyID" integer, "PowerOfAttorneyDesc" varchar, "ValueState" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT p."PowerOfAttorneyID", p."PowerOfAttorneyDesc",
         coalesce(c."PowerOfAttorneyID", 0) & (1 << (p."PowerOfAttorneyID" - 1)) <> 0
  FROM public."TenantContact" c
  CROSS JOIN public."LU_PowerOfAttorney" p
  WHERE c."TenantContactID" = "ALTenant_PowerOfAttorney_ByTenantContactID"."TenantContactID"
  ORDER BY p."PowerOfAttorneyID"
$$;

COMMENT ON FUNCTION "ALTenant_PowerOfAttorney_ByTenantContactID"(bigint) IS
  'The kinds of power of attorney in key order, ticked where the tenant''s contact holds them.';

-- The state with the power at 1-based place Index of the list (key order)
-- held or not; State is the state so far (null: none held).
CREATE OR REPLACE FUNCTION "ALTenant_CalPowerOfAttorneyState"(
  "Index" integer,
  "Value" boolean,
  "State" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  kind integer;
  bit integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "ALTenant_CalPowerOfAttorneyState"."State" IS NOT NULL
     AND "ALTenant_CalPowerOfAttorneyState"."State" NOT BETWEEN 0 AND 1073741823 THEN
    RAISE EXCEPTION 'A power of attorney state is between 0 and 1073741823.' USING ERRCODE = '22003';
  END IF;
  SELECT p."PowerOfAttorneyID" INTO kind
  FROM public."LU_PowerOfAttorney" p
  ORDER BY p."PowerOfAttorneyID"
  OFFSET greatest(coalesce("ALTenant_CalPowerOfAttorneyState"."Index", 0) - 1, 0) LIMIT 1;
  IF kind IS NULL OR coalesce("ALTenant_CalPowerOfAttorneyState"."Index", 0) < 1 THEN
    RAISE EXCEPTION 'There is no power of attorney at place %.', "ALTenant_CalPowerOfAttorneyState"."Index"
      USING ERRCODE = '22023';
  END IF;
  bit := 1 << (kind - 1);
  "ALTenant_CalPowerOfAttorneyState"."State" := CASE WHEN coalesce("ALTenant_CalPowerOfAttorneyState"."Value", false)
    THEN coalesce("ALTenant_CalPowerOfAttorneyState"."State", 0) | bit
    ELSE coalesce("ALTenant_CalPowerOfAttorneyState"."State", 0) & ~bit END;
END
$$;

COMMENT ON FUNCTION "ALTenant_CalPowerOfAttorneyState"(integer, boolean, integer) IS
  'A contact''s power of attorney state with the power at a place of the list held or not.';
