-- ---------------------------------------------------------------------------
-- The application settings: packing the job-creation form's flag sets, and
-- whether a secret setting holds a value (the dialog shows that much, never
-- the value).
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- The job-creation form's flag sets
-- ===========================================================================

-- The sixteen fields in the order of "sa_AppSetting_GetJobVisibleField",
-- the first in the lowest bit. A set bit hides its field, so a field ticked
-- as shown packs to a clear bit.
CREATE OR REPLACE FUNCTION "sa_AppSetting_CalJobVisibleField"(
  "JobType" boolean DEFAULT true, "Site" boolean DEFAULT true, "Building" boolean DEFAULT true,
  "JobPriority" boolean DEFAULT true, "Client" boolean DEFAULT true, "Account" boolean DEFAULT true,
  "ServiceType" boolean DEFAULT true, "Department" boolean DEFAULT true, "Contract" boolean DEFAULT true,
  "ControlledBy" boolean DEFAULT true, "CallerName" boolean DEFAULT true, "Cost" boolean DEFAULT true,
  "TaxCode" boolean DEFAULT true, "Description" boolean DEFAULT true, "ReceivedDate" boolean DEFAULT true,
  "CompletedDate" boolean DEFAULT true,
  "JobVisibleField" INOUT integer DEFAULT NULL)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT (SELECT coalesce(sum(1 << (b.n::integer - 1)), 0)::integer
          FROM unnest(ARRAY["JobType", "Site", "Building", "JobPriority", "Client", "Account", "ServiceType",
                            "Department", "Contract", "ControlledBy", "CallerName", "Cost", "TaxCode",
                            "Description", "ReceivedDate", "CompletedDate"]) WITH ORDINALITY AS b(f, n)
          WHERE NOT coalesce(b.f, true))
$$;

COMMENT ON FUNCTION "sa_AppSetting_CalJobVisibleField"(boolean, boolean, boolean, boolean, boolean, boolean, boolean,
  boolean, boolean, boolean, boolean, boolean, boolean, boolean, boolean, boolean, integer) IS
  'The option "JobVisibleField" of the fields the job-creation dialog shows.';

-- A set bit requires its field.
CREATE OR REPLACE FUNCTION "sa_AppSetting_CalJobMandatoryField"(
  "JobType" boolean DEFAULT false, "Site" boolean DEFAULT false, "Building" boolean DEFAULT false,
  "JobPriority" boolean DEFAULT false, "Client" boolean DEFAULT false, "Account" boolean DEFAULT false,
  "ServiceType" boolean DEFAULT false, "Department" boolean DEFAULT false, "Contract" boolean DEFAULT false,
  "ControlledBy" boolean DEFAULT false, "CallerName" boolean DEFAULT false, "Cost" boolean DEFAULT false,
  "TaxCode" boolean DEFAULT false, "Description" boolean DEFAULT false, "ReceivedDate" boolean DEFAULT false,
  "CompletedDate" boolean DEFAULT false,
  "JobMandatoryField" INOUT integer DEFAULT NULL)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT (SELECT coalesce(sum(1 << (b.n::integer - 1)), 0)::integer
          FROM unnest(ARRAY["JobType", "Site", "Building", "JobPriority", "Client", "Account", "ServiceType",
                            "Department", "Contract", "ControlledBy", "CallerName", "Cost", "TaxCode",
                            "Description", "ReceivedDate", "CompletedDate"]) WITH ORDINALITY AS b(f, n)
          WHERE coalesce(b.f, false))
$$;

COMMENT ON FUNCTION "sa_AppSetting_CalJobMandatoryField"(boolean, boolean, boolean, boolean, boolean, boolean, boolean,
  boolean, boolean, boolean, boolean, boolean, boolean, boolean, boolean, boolean, integer) IS
  'The option "JobMandatoryField" of the fields the job-creation dialog requires.';

-- ===========================================================================
-- Secrets
-- ===========================================================================

-- Whether a secret program-wide setting holds a value: the settings dialog
-- shows a masked mark for it and lets an administrator type a new one, but
-- never reads it back. Administrators only.
CREATE OR REPLACE FUNCTION "sa_AppSetting_SecretIsSet"(
  "SectionName" varchar(50),
  "SettingName" varchar(50),
  "IsSet" OUT boolean)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT coalesce(public."sa_SessionIsAdministrator"(), false) THEN
    RAISE EXCEPTION 'Only an administrator may change the settings of the whole program.' USING ERRCODE = '42501';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public."sa_ProgramSettings_Secret"() k
                 WHERE k."SectionName" = "sa_AppSetting_SecretIsSet"."SectionName"
                   AND k."SettingName" = "sa_AppSetting_SecretIsSet"."SettingName") THEN
    RAISE EXCEPTION 'Not a secret setting.' USING ERRCODE = '22023';
  END IF;
  "IsSet" := EXISTS (SELECT 1 FROM public."sa_ProgramSetting" s
                     WHERE s."SectionName" = "sa_AppSetting_SecretIsSet"."SectionName"
                       AND s."SettingName" = "sa_AppSetting_SecretIsSet"."SettingName"
                       AND s."UserID" = 1 AND coalesce(s."SettingValue", '') <> '');
END
$$;

COMMENT ON FUNCTION "sa_AppSetting_SecretIsSet"(varchar, varchar) IS
  'Whether a secret program-wide setting holds a value; administrators only, never the value.';

-- ===========================================================================
-- The e-mail setting and the accounting package's database
-- ===========================================================================

-- The e-mail setting row, edited in place by the settings dialog (no row
-- until it is first saved).
CREATE OR REPLACE FUNCTION "sa_EmailSetting"()
RETURNS SETOF "sa_EmailSetting"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT * FROM "sa_EmailSetting" e WHERE e."EmailSettingID" = 1
$$;

COMMENT ON FUNCTION "sa_EmailSetting"() IS 'The single row of e-mail settings.';

-- The databases of this server the accounting package's database may be
-- chosen from: every one a client may connect to but the templates and the
-- server's own. Administrators only.
CREATE OR REPLACE FUNCTION "sa_AppSetting_DatabaseList"()
RETURNS TABLE ("QuoteName" varchar, "Name" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT coalesce(public."sa_SessionIsAdministrator"(), false) THEN
    RAISE EXCEPTION 'Only an administrator may change the settings of the whole program.' USING ERRCODE = '42501';
  END IF;
  -- The name itself is stored: no quoting is needed to look it up again.
  RETURN QUERY
  SELECT d.datname::varchar, d.datname::varchar FROM pg_catalog.pg_database d
  WHERE d.datallowconn AND NOT d.datistemplate AND d.datname <> 'postgres'
  ORDER BY d.datname;
END
$$;

COMMENT ON FUNCTION "sa_AppSetting_DatabaseList"() IS
  'The databases of the server an accounting package''s database may be chosen from; administrators only.';

-- ===========================================================================
-- Financial years and public holidays
-- ===========================================================================

-- Closes a financial year that has ended (its last day is before today).
-- Administrators only.
CREATE OR REPLACE FUNCTION "FinancialYear_Close_ByFinancialYearID"(
  "FinancialYearID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  y record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT coalesce(public."sa_SessionIsAdministrator"(), false) THEN
    RAISE EXCEPTION 'Only an administrator may close a financial year.' USING ERRCODE = '42501';
  END IF;
  SELECT f.* INTO y FROM public."LU_FinancialYear" f
  WHERE f."FinancialYearID" = "FinancialYear_Close_ByFinancialYearID"."FinancialYearID"
  FOR UPDATE;
  IF NOT FOUND THEN
    -- Gone meanwhile: nothing to close.
    RETURN;
  ELSIF y."Closed" THEN
    RAISE EXCEPTION 'This Financial Year is already closed' USING ERRCODE = '22023';
  ELSIF y."EndDate" >= current_date THEN
    RAISE EXCEPTION 'You cant close a Financial Year that has not ended yet' USING ERRCODE = '22023';
  END IF;
  UPDATE public."LU_FinancialYear" f SET "Closed" = true
  WHERE f."FinancialYearID" = "FinancialYear_Close_ByFinancialYearID"."FinancialYearID";
END
$$;

COMMENT ON FUNCTION "FinancialYear_Close_ByFinancialYearID"(bigint) IS
  'Closes a financial year that has ended; administrators only.';

SELECT "sa_Define_List"('PublicHoliday_All', '"PublicHoliday"', '{Month,Day,PublicHolidayID}',
                        'Every public holiday, by month and day.');
