-- ---------------------------------------------------------------------------
-- Security administration: levels, forms and actions with their rights, and the
-- changes an administrator makes
--
-- Rights: "Allow" 1 allowed, 2 denied; no row is unassigned, shown as -1.
-- Every function that writes acts only for a logged-in session whose user
-- may administer security; the client's word for it is not enough.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- The right to administer security
-- ===========================================================================

-- Raises unless this session's user may administer security: the main
-- window's right "OpenSecurityAdminAction" for the user's level is allowed
-- (an administrative right: no row denies it, except to level 1).
CREATE OR REPLACE FUNCTION "Security_CheckAdministerRight"()
RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  user_id bigint := "sa_SessionUserID"();
BEGIN
  PERFORM "sa_RequireLogin"();
  IF user_id IS NULL THEN
    RAISE EXCEPTION 'Only a logged-in user may change security.' USING ERRCODE = '42501';
  END IF;
  IF NOT "sa_SessionHasMainFrmRight"('OpenSecurityAdminAction') THEN
    RAISE EXCEPTION 'You do not have the right to maintain security.' USING ERRCODE = '42501';
  END IF;
END
$$;

COMMENT ON FUNCTION "Security_CheckAdministerRight"() IS
  'Raises unless the session''s user holds the right to administer security.';

-- ===========================================================================
-- Reading levels, forms, actions and rights
-- ===========================================================================

-- Every security level: groups ("UserID" null) and users' own levels.
CREATE OR REPLACE FUNCTION "Security_SecurityLevels_List"()
RETURNS TABLE ("SecurityLevelDescription" varchar(30), "SecurityLevel" integer, "UserID" bigint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT l."SecurityLevelDescription", l."SecurityLevel", l."UserID"
  FROM "sa_SecurityLevel" l
  ORDER BY l."UserID" IS NOT NULL, l."SecurityLevelDescription", l."SecurityLevel"
$$;

COMMENT ON FUNCTION "Security_SecurityLevels_List"() IS
  'All security levels, groups first, by description.';

-- The groups only, for choosing the level a new group is based on.
CREATE OR REPLACE FUNCTION "Security_SecurityLevels_NoUserID"()
RETURNS TABLE ("SecurityLevelDescription" varchar(30), "SecurityLevel" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT l."SecurityLevelDescription", l."SecurityLevel"
  FROM "sa_SecurityLevel" l
  WHERE l."UserID" IS NULL
  ORDER BY l."SecurityLevelDescription", l."SecurityLevel"
$$;

COMMENT ON FUNCTION "Security_SecurityLevels_NoUserID"() IS
  'The security groups (levels of no single user), by description.';

-- The forms that have actions rights are kept for.
CREATE OR REPLACE FUNCTION "Security_FormList"()
RETURNS TABLE ("FormName" varchar(200))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT DISTINCT a."FormName" FROM "sa_SecurityAction" a ORDER BY a."FormName"
$$;

COMMENT ON FUNCTION "Security_FormList"() IS 'The form names that have actions, sorted.';

-- The actions of a form.
CREATE OR REPLACE FUNCTION "Security_Actions_List"(
  "FormName" varchar(200))
RETURNS TABLE ("ActionDescription" varchar(100), "ActionID" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT coalesce(a."ActionDescription", a."ActionName")::varchar(100), a."ActionID"
  FROM "sa_SecurityAction" a
  WHERE a."FormName" = "Security_Actions_List"."FormName"
  ORDER BY 1, a."ActionID"
$$;

COMMENT ON FUNCTION "Security_Actions_List"(varchar) IS
  'The actions of a form by description (the action name when it has none).';

-- The actions of a form with the right one level has for each (-1 when
-- unassigned); with Allow given, only the actions with that right.
CREATE OR REPLACE FUNCTION "Security_Actions_ForFormNameAllowState"(
  "FormName" varchar(200),
  "Allow" integer DEFAULT NULL,
  "SecurityLevel" integer DEFAULT NULL)
RETURNS TABLE ("ActionDescription" varchar(100), "ActionID" integer, "Allow" smallint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT coalesce(a."ActionDescription", a."ActionName")::varchar(100), a."ActionID",
         coalesce(r."Allow", -1)::smallint
  FROM "sa_SecurityAction" a
  LEFT JOIN "sa_SecurityRight" r
    ON r."ActionID" = a."ActionID" AND r."SecurityLevel" = "Security_Actions_ForFormNameAllowState"."SecurityLevel"
  WHERE a."FormName" = "Security_Actions_ForFormNameAllowState"."FormName"
    AND ("Security_Actions_ForFormNameAllowState"."Allow" IS NULL
         OR coalesce(r."Allow", -1) = "Security_Actions_ForFormNameAllowState"."Allow")
  ORDER BY 1, a."ActionID"
$$;

COMMENT ON FUNCTION "Security_Actions_ForFormNameAllowState"(varchar, integer, integer) IS
  'Actions of a form with a level''s right (1, 2, or -1 unassigned), optionally only one right.';

-- Every level with its right for one action (-1 when unassigned); with
-- Allow given, only the levels with that right.
CREATE OR REPLACE FUNCTION "Security_SecurityLevelActions"(
  "ActionID" integer,
  "Allow" integer DEFAULT NULL)
RETURNS TABLE ("SecurityLevelDescription" varchar(30), "SecurityLevel" integer, "Allow" smallint,
               "UserID" bigint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT l."SecurityLevelDescription", l."SecurityLevel", coalesce(r."Allow", -1)::smallint, l."UserID"
  FROM "sa_SecurityLevel" l
  LEFT JOIN "sa_SecurityRight" r
    ON r."SecurityLevel" = l."SecurityLevel" AND r."ActionID" = "Security_SecurityLevelActions"."ActionID"
  WHERE "Security_SecurityLevelActions"."Allow" IS NULL
     OR coalesce(r."Allow", -1) = "Security_SecurityLevelActions"."Allow"
  ORDER BY l."UserID" IS NOT NULL, l."SecurityLevelDescription", l."SecurityLevel"
$$;

COMMENT ON FUNCTION "Security_SecurityLevelActions"(integer, integer) IS
  'Every level with its right for one action (1, 2, or -1 unassigned), optionally only one right.';

-- The user whose own level this is; for those who administer security (a
-- row comes only through the check, which raises for anyone else).
CREATE OR REPLACE FUNCTION "Security_UserDetails_ForSecurityLevel"(
  "SecurityLevel" integer)
RETURNS TABLE ("UserID" bigint, "UserName" varchar(200), "SecurityLevel" integer,
               "SecurityLevelDescription" varchar(30), "Disabled" boolean, "LockedOut" boolean)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT u."UserID", u."UserName", l."SecurityLevel", l."SecurityLevelDescription", u."Disabled",
         "sa_User_IsLockedOut"(u."UserID", u."LockedOut")
  FROM "Security_CheckAdministerRight"() AS allowed
  CROSS JOIN "sa_SecurityLevel" l
  JOIN "sa_User" u ON u."UserID" = l."UserID"
  WHERE l."SecurityLevel" = "Security_UserDetails_ForSecurityLevel"."SecurityLevel"
$$;

COMMENT ON FUNCTION "Security_UserDetails_ForSecurityLevel"(integer) IS
  'Name and state of the user a personal security level belongs to.';

-- One level's name.
CREATE OR REPLACE FUNCTION "Security_Details_ForSecurityLevel"(
  "SecurityLevel" integer)
RETURNS TABLE ("SecurityLevelDescription" varchar(30), "SecurityLevel" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT l."SecurityLevelDescription", l."SecurityLevel"
  FROM "sa_SecurityLevel" l
  WHERE l."SecurityLevel" = "Security_Details_ForSecurityLevel"."SecurityLevel"
$$;

COMMENT ON FUNCTION "Security_Details_ForSecurityLevel"(integer) IS 'The name of one security level.';

-- The users whose rights come from a level; for those who administer
-- security.
CREATE OR REPLACE FUNCTION "Security_Users_ForSecurityLevel"(
  "SecurityLevel" integer)
RETURNS TABLE ("UserName" varchar(200), "UserID" bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM "Security_CheckAdministerRight"();
  RETURN QUERY
  SELECT u."UserName", u."UserID"
  FROM "sa_User" u
  WHERE u."SecurityLevel" = "Security_Users_ForSecurityLevel"."SecurityLevel"
  ORDER BY u."UserName";
END
$$;

COMMENT ON FUNCTION "Security_Users_ForSecurityLevel"(integer) IS 'The members of a security level, by name.';

-- ===========================================================================
-- Changes
-- ===========================================================================

-- Gives a level a right for an action. UpdateType 1: the right was
-- unassigned, so a row is added; 2: the existing row is changed. Allow -1
-- removes the row. Success is false when the row was not as the caller saw
-- it (another administrator changed it meanwhile) or the action or level is
-- gone; nothing is changed then.
CREATE OR REPLACE FUNCTION "Security_UpdateSecurity_ForActionID"(
  "ActionID" integer,
  "Allow" integer,
  "SecurityLevel" integer,
  "UpdateType" integer,
  "Success" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM "Security_CheckAdministerRight"();
  -- The administrators' rights are theirs to change.
  PERFORM "sa_Session_RequireLevel1For"("Security_UpdateSecurity_ForActionID"."SecurityLevel");
  IF coalesce("Security_UpdateSecurity_ForActionID"."Allow", 0) NOT IN (1, 2, -1) THEN
    RAISE EXCEPTION 'A right is 1 (allowed), 2 (denied) or -1 (unassigned), not %.',
      "Security_UpdateSecurity_ForActionID"."Allow" USING ERRCODE = '22023';
  END IF;
  IF coalesce("Security_UpdateSecurity_ForActionID"."UpdateType", 0) NOT IN (1, 2) THEN
    RAISE EXCEPTION 'The kind of change is 1 (new right) or 2 (changed right), not %.',
      "Security_UpdateSecurity_ForActionID"."UpdateType" USING ERRCODE = '22023';
  END IF;

  IF "Security_UpdateSecurity_ForActionID"."Allow" = -1 THEN
    DELETE FROM "sa_SecurityRight" r
    WHERE r."SecurityLevel" = "Security_UpdateSecurity_ForActionID"."SecurityLevel"
      AND r."ActionID" = "Security_UpdateSecurity_ForActionID"."ActionID";
    "Security_UpdateSecurity_ForActionID"."Success" := FOUND OR "Security_UpdateSecurity_ForActionID"."UpdateType" = 1;
  ELSIF "Security_UpdateSecurity_ForActionID"."UpdateType" = 1 THEN
    INSERT INTO "sa_SecurityRight" ("SecurityLevel", "ActionID", "Allow")
    SELECT l."SecurityLevel", a."ActionID", "Security_UpdateSecurity_ForActionID"."Allow"
    FROM "sa_SecurityLevel" l, "sa_SecurityAction" a
    WHERE l."SecurityLevel" = "Security_UpdateSecurity_ForActionID"."SecurityLevel"
      AND a."ActionID" = "Security_UpdateSecurity_ForActionID"."ActionID"
    ON CONFLICT DO NOTHING;
    "Security_UpdateSecurity_ForActionID"."Success" := FOUND;
  ELSE
    UPDATE "sa_SecurityRight" r SET "Allow" = "Security_UpdateSecurity_ForActionID"."Allow"
    WHERE r."SecurityLevel" = "Security_UpdateSecurity_ForActionID"."SecurityLevel"
      AND r."ActionID" = "Security_UpdateSecurity_ForActionID"."ActionID";
    "Security_UpdateSecurity_ForActionID"."Success" := FOUND;
  END IF;
END
$$;

COMMENT ON FUNCTION "Security_UpdateSecurity_ForActionID"(integer, integer, integer, integer, boolean) IS
  'Adds (UpdateType 1), changes (2) or with Allow -1 removes a level''s right; administrators only.';

-- Adds a security group (Inserting), optionally with the rights of another
-- level, or renames one. Returns the level's key.
CREATE OR REPLACE FUNCTION "Security_InsertUpdate_SecurityLevel"(
  "SecurityLevel" INOUT integer,
  "SecurityLevelDescription" varchar(30),
  "BasedOnSecurityLevel" integer DEFAULT NULL,
  "Inserting" boolean DEFAULT false)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  new_name varchar := btrim(coalesce("Security_InsertUpdate_SecurityLevel"."SecurityLevelDescription", ''));
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM "Security_CheckAdministerRight"();
  IF new_name = '' THEN
    RAISE EXCEPTION 'Enter a name for the security group.' USING ERRCODE = '22023';
  END IF;
  IF length(new_name) > 30 THEN
    RAISE EXCEPTION 'The name of a security group has at most 30 characters.' USING ERRCODE = '22001';
  END IF;

  IF coalesce("Security_InsertUpdate_SecurityLevel"."Inserting", false) THEN
    IF "Security_InsertUpdate_SecurityLevel"."SecurityLevel" IS NULL THEN
      RAISE EXCEPTION 'A new security group needs a key.' USING ERRCODE = '22023';
    END IF;
    IF "Security_InsertUpdate_SecurityLevel"."BasedOnSecurityLevel" IS NOT NULL AND NOT EXISTS (
         SELECT 1 FROM "sa_SecurityLevel" l
         WHERE l."SecurityLevel" = "Security_InsertUpdate_SecurityLevel"."BasedOnSecurityLevel") THEN
      RAISE EXCEPTION 'The security level the new group is based on no longer exists.' USING ERRCODE = '23503';
    END IF;
    INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription", "UserID")
    VALUES ("Security_InsertUpdate_SecurityLevel"."SecurityLevel", new_name, NULL);
    INSERT INTO "sa_SecurityRight" ("SecurityLevel", "ActionID", "Allow")
    SELECT "Security_InsertUpdate_SecurityLevel"."SecurityLevel", r."ActionID", r."Allow"
    FROM "sa_SecurityRight" r
    WHERE r."SecurityLevel" = "Security_InsertUpdate_SecurityLevel"."BasedOnSecurityLevel";
  ELSE
    PERFORM "sa_Session_RequireLevel1For"("Security_InsertUpdate_SecurityLevel"."SecurityLevel");
    UPDATE "sa_SecurityLevel" l SET "SecurityLevelDescription" = new_name
    WHERE l."SecurityLevel" = "Security_InsertUpdate_SecurityLevel"."SecurityLevel";
    IF NOT FOUND THEN
      RAISE EXCEPTION 'The security group no longer exists.' USING ERRCODE = '02000';
    END IF;
  END IF;
END
$$;

COMMENT ON FUNCTION "Security_InsertUpdate_SecurityLevel"(integer, varchar, integer, boolean) IS
  'Adds a security group (with the rights of BasedOnSecurityLevel) or renames one; administrators only.';
