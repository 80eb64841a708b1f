-- ---------------------------------------------------------------------------
-- Settings and program options
-- ---------------------------------------------------------------------------

-- The settings that hold secrets (keys and tokens of outside services).
-- Declared once: nothing before a login may read them, and the checks below
-- and the tests take the names from here.
CREATE OR REPLACE FUNCTION "sa_ProgramSettings_Secret"()
RETURNS TABLE ("SectionName" varchar(50), "SettingName" varchar(50))
LANGUAGE sql IMMUTABLE
AS $$
  VALUES ('Application'::varchar(50), 'AzureADClientSecret'::varchar(50)),
         ('Application', 'QJAPIToken'),
         ('Application', 'MapKey'),
         ('Application', 'WebServicePassword'),
         ('Application', 'ADPassword'),
         -- The password the server agent signs in to the mail server with.
         ('Email', 'SMTPPassword')
$$;

COMMENT ON FUNCTION "sa_ProgramSettings_Secret"() IS 'The settings whose values are secrets.';

-- The program-wide settings a session may read before it has logged in:
-- those that decide how the login itself is offered. Never a secret.
CREATE OR REPLACE FUNCTION "sa_ProgramSettings_BeforeLogin"()
RETURNS TABLE ("SectionName" varchar(50), "SettingName" varchar(50))
LANGUAGE sql IMMUTABLE
AS $$
  SELECT k."SectionName", k."SettingName"
  FROM (VALUES ('Application'::varchar(50), 'SSO_AzureAD'::varchar(50)),
               ('Application', 'DisableStandardLogin')) AS k ("SectionName", "SettingName")
  EXCEPT
  SELECT s."SectionName", s."SettingName" FROM "sa_ProgramSettings_Secret"() s
$$;

COMMENT ON FUNCTION "sa_ProgramSettings_BeforeLogin"() IS
  'The program-wide settings readable before a login; no secret among them.';

-- Reading returns the stored text in "SettingValue" (null when there is
-- none); writing stores "SettingValue", creating or replacing it. Before a
-- login only the settings listed above are read. After it a session reads
-- and writes its own user's settings and reads the program-wide ones (user
-- 1); writing those, or touching another user's, is an administrator's act.
-- A secret setting reads as unset to anyone but an administrator.
-- No message carries a value.
CREATE OR REPLACE FUNCTION "sa_ProgramSettings"(
  "SectionName" varchar(50),
  "SettingName" varchar(50),
  "SettingValue" INOUT varchar(1000) DEFAULT NULL,
  "UserID" bigint DEFAULT 1,
  "Reading" boolean DEFAULT true)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  own bigint := "sa_SessionUserID"();
  target bigint := "sa_ProgramSettings"."UserID";
  reading boolean := coalesce("sa_ProgramSettings"."Reading", true);
BEGIN
  IF own IS NULL THEN
    IF NOT reading OR coalesce(target, -1) NOT IN (0, 1) OR NOT EXISTS (
         SELECT 1 FROM "sa_ProgramSettings_BeforeLogin"() k
         WHERE k."SectionName" = "sa_ProgramSettings"."SectionName"
           AND k."SettingName" = "sa_ProgramSettings"."SettingName") THEN
      RAISE EXCEPTION 'Settings are available only after logging in.' USING ERRCODE = '42501';
    END IF;
  ELSIF target IS DISTINCT FROM own AND target IS DISTINCT FROM 1 AND NOT "sa_SessionIsAdministrator"() THEN
    RAISE EXCEPTION 'Only an administrator may read or change another user''s settings.' USING ERRCODE = '42501';
  ELSIF NOT reading AND target = 1 AND NOT "sa_SessionIsAdministrator"() THEN
    RAISE EXCEPTION 'Only an administrator may change the settings of the whole program.' USING ERRCODE = '42501';
  END IF;

  IF reading THEN
    SELECT s."SettingValue" INTO "sa_ProgramSettings"."SettingValue"
    FROM "sa_ProgramSetting" s
    WHERE s."SectionName" = "sa_ProgramSettings"."SectionName"
      AND s."SettingName" = "sa_ProgramSettings"."SettingName"
      AND s."UserID" = target
      -- A secret is read by administrators alone; others read it as unset.
      AND (NOT EXISTS (SELECT 1 FROM "sa_ProgramSettings_Secret"() k
                       WHERE k."SectionName" = "sa_ProgramSettings"."SectionName"
                         AND k."SettingName" = "sa_ProgramSettings"."SettingName")
           OR "sa_SessionIsAdministrator"());
  ELSE
    INSERT INTO "sa_ProgramSetting" AS s ("SectionName", "SettingName", "UserID", "SettingValue")
    VALUES ("sa_ProgramSettings"."SectionName", "sa_ProgramSettings"."SettingName",
            target, "sa_ProgramSettings"."SettingValue")
    ON CONFLICT ON CONSTRAINT "sa_ProgramSetting_pkey"
    DO UPDATE SET "SettingValue" = excluded."SettingValue";
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_ProgramSettings"(varchar, varchar, varchar, bigint, boolean) IS
  'Reads or writes one setting of a section for a user (1: program-wide); see the comment for who may.';

-- The options row, edited in place by the settings dialog.
CREATE OR REPLACE FUNCTION "Plendrik_Details"()
RETURNS SETOF "Plendrik"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT * FROM "Plendrik" p WHERE p."PlendrikID" = 1
$$;

COMMENT ON FUNCTION "Plendrik_Details"() IS 'The single row of program options.';

-- The options the login itself reads, open before login (the rest of the
-- options row is not).
CREATE OR REPLACE FUNCTION "sa_LoginOptions"()
RETURNS TABLE ("ADAuthentication" boolean, "ADType" smallint)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT p."ADAuthentication", p."ADType" FROM "Plendrik" p WHERE p."PlendrikID" = 1
$$;

COMMENT ON FUNCTION "sa_LoginOptions"() IS
  'The program options the login reads (directory authentication and its kind).';
