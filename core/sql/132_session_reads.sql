-- ---------------------------------------------------------------------------
-- What a session reads once after its login
--
-- The program keeps the logged-in user's rights and settings for the
-- session; these read each in one statement what the one-at-a-time
-- functions give.
-- ---------------------------------------------------------------------------

-- Every right in force for the session's user (named in each row), on
-- every form at once: what the program keeps for the session, so that
-- enabling its actions asks the server once rather than once per action.
CREATE OR REPLACE FUNCTION "Security_AccessRights_ForSession"()
RETURNS TABLE ("UserID" bigint, "FormName" varchar(200), "ActionName" varchar(50), "Allow" smallint)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT "sa_SessionUserID"(), f."FormName", r."ActionName", r."Allow"
  FROM (SELECT x."FormName" FROM "sa_SecurityAction" x
        UNION
        SELECT y."FormName" FROM "sa_AdministrativeAction"() y) f
  CROSS JOIN LATERAL "sa_SecurityLevel_Rights"("sa_SessionSecurityLevel"(), f."FormName") r
$$;

COMMENT ON FUNCTION "Security_AccessRights_ForSession"() IS
  'The session''s user and Allow (1 allowed, 2 denied) of every action with a right in force for its level, by form.';

-- Every setting the session's user reads: the user's own and the
-- program-wide ones (user 1). A secret comes without its value and with
-- "Held" false: it is read on its own, when needed. A first row without a
-- section names the session's user. The program reads these once after a
-- login.
CREATE OR REPLACE FUNCTION "sa_ProgramSettings_ForSession"()
RETURNS TABLE ("UserID" bigint, "SectionName" varchar(50), "SettingName" varchar(50),
               "SettingValue" varchar(1000), "Held" boolean)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT "sa_SessionUserID"(), NULL::varchar(50), NULL::varchar(50), NULL::varchar(1000), false
  UNION ALL
  SELECT s."UserID", s."SectionName", s."SettingName",
         CASE WHEN k."SettingName" IS NULL THEN s."SettingValue" END, k."SettingName" IS NULL
  FROM "sa_ProgramSetting" s
  LEFT JOIN "sa_ProgramSettings_Secret"() k
    ON k."SectionName" = s."SectionName" AND k."SettingName" = s."SettingName"
  WHERE s."UserID" IN (1, "sa_SessionUserID"())
$$;

COMMENT ON FUNCTION "sa_ProgramSettings_ForSession"() IS
  'The settings of the session''s user and the program-wide ones, secrets without their values.';
