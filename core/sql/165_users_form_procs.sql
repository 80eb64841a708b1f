-- ---------------------------------------------------------------------------
-- The users form: lists, search, password and settings resets
--
-- Functions that touch "sa_User" run as their owner: the login role has no
-- rights on it. Those that change another user's account act only for a
-- logged-in session whose user may maintain users.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lists
-- ===========================================================================

SELECT "sa_Define_List"('LU_Function_All', '"LU_Function"', '{FunctionDesc}',
                        'Every user function, inactive ones too, by description.');

SELECT "sa_Define_List"('LU_SearchStatus_All', '"LU_SearchStatus"', '{SearchStatus}',
                        'Every search restriction, by key.');

-- The contacts table belongs to the company register, created after this
-- file; PL/pgSQL resolves it when the function runs.
CREATE OR REPLACE FUNCTION "CompanyContact_List"()
RETURNS TABLE ("CompanyContactID" integer, "ContactName" varchar, "CompanyName" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT public."sa_HasTables"('Company', 'CompanyContact') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT c."CompanyContactID"::integer,
         concat_ws(' ', c."FirstName", c."LastName")::varchar,
         o."CompanyName"::varchar,
         (c."InActive" OR coalesce(o."InActive", false))::boolean
  FROM "CompanyContact" c
  LEFT JOIN "Company" o ON o."CompanyID" = c."CompanyID"
  ORDER BY 2, 3, 1;
END
$$;

COMMENT ON FUNCTION "CompanyContact_List"() IS
  'Every company contact with its company, inactive ones too, by name.';

-- The names of users, for showing who entered a record. Every account is
-- listed only to one who may maintain users; anyone else sees their own
-- name and those of the users who entered a document (the one register that
-- shows who entered its records), not a list of every login to try.
CREATE OR REPLACE FUNCTION "sa_User_Names"()
RETURNS TABLE ("UserID" bigint, "UserName" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  own bigint := "sa_SessionUserID"();
  every_user boolean;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF own IS NULL THEN
    RETURN;
  END IF;
  every_user := "sa_SessionHasMainFrmRight"('OpenUserDetailsAction');
  IF NOT public."sa_HasTables"('Document') THEN
    RETURN QUERY
    SELECT u."UserID"::bigint, u."UserName"::varchar, u."Disabled"
    FROM "sa_User" u
    WHERE every_user OR u."UserID" = own
    ORDER BY u."UserName";
    RETURN;
  END IF;
  RETURN QUERY
  SELECT u."UserID"::bigint, u."UserName"::varchar, u."Disabled"
  FROM "sa_User" u
  WHERE every_user OR u."UserID" = own
     OR EXISTS (SELECT 1 FROM "Document" d WHERE d."EnteredBy" = u."UserID")
  ORDER BY u."UserName";
END
$$;

COMMENT ON FUNCTION "sa_User_Names"() IS 'Every user''s key and name, for showing who entered a record.';

-- ===========================================================================
-- Search
-- ===========================================================================

CREATE OR REPLACE FUNCTION "sa_User_Search"(
  "Page" integer, "PageCount" integer, "RecordCount" integer, "MaxRecords" integer,
  "UserID" bigint, "InActive" boolean,
  "Field1" varchar, "Field1Value1" varchar, "Field1Value2" varchar, "Field1Condition" varchar,
  "Field2" varchar, "Field2Value1" varchar, "Field2Value2" varchar, "Field2Condition" varchar,
  "Field3" varchar, "Field3Value1" varchar, "Field3Value2" varchar, "Field3Condition" varchar)
RETURNS SETOF "sa_User_SearchRow"
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM "sa_User_CheckMaintainRight"();
  RETURN QUERY
  SELECT u."UserID", u."UserName", u."SecurityLevel", l."SecurityLevelDescription"::varchar(30),
         fn."FunctionDesc", u."LockedOut", u."Disabled", u."AutoLogin"
  FROM "sa_Search_Rows"(NULL::"sa_User", 'User Details', ARRAY['UserName', 'UserID'],
    "sa_User_Search"."Field1", "sa_User_Search"."Field1Value1",
    "sa_User_Search"."Field1Value2", "sa_User_Search"."Field1Condition",
    "sa_User_Search"."Field2", "sa_User_Search"."Field2Value1",
    "sa_User_Search"."Field2Value2", "sa_User_Search"."Field2Condition",
    "sa_User_Search"."Field3", "sa_User_Search"."Field3Value1",
    "sa_User_Search"."Field3Value2", "sa_User_Search"."Field3Condition",
    "sa_User_Search"."InActive") WITH ORDINALITY u
  LEFT JOIN "sa_SecurityLevel" l ON l."SecurityLevel" = u."SecurityLevel"
  LEFT JOIN "LU_Function" fn ON fn."FunctionID" = u."FunctionID"
  ORDER BY u.ordinality;
END
$$;

COMMENT ON FUNCTION "sa_User_Search"(integer, integer, integer, integer, bigint, boolean,
  varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar) IS
  'The users form''s search: users matching up to three filters, by name; never the password hash.';

-- ===========================================================================
-- Resets
-- ===========================================================================

-- Raises unless this session's user may maintain users: the main window's
-- right "OpenUserDetailsAction" for the user's level is allowed (an
-- administrative right: no row denies it, except to level 1).
CREATE OR REPLACE FUNCTION "sa_User_CheckMaintainRight"()
RETURNS void
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT "sa_Session_RequireMainFrmRight"('OpenUserDetailsAction', 'maintain users')
$$;

COMMENT ON FUNCTION "sa_User_CheckMaintainRight"() IS
  'Raises unless the session''s user holds the right to maintain users.';

-- A new one-time password: its hash replaces the old one, the user must
-- change it at the next login, and the lock from failed logins is lifted.
-- An administrator's account is reset only by an administrator.
-- The administrator is told the password once, to hand it on; it is stored
-- nowhere in the clear.
CREATE OR REPLACE FUNCTION "sa_User_ResetPassword_UserID"(
  "UserID" bigint,
  "Message" INOUT varchar(500) DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  temporary text;
  name varchar;
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM "sa_User_CheckMaintainRight"();
  PERFORM "sa_Session_RequireLevel1For"(u."SecurityLevel")
  FROM "sa_User" u WHERE u."UserID" = "sa_User_ResetPassword_UserID"."UserID";
  -- Letters and digits that cannot be mistaken for one another.
  SELECT string_agg(substr('ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789',
                           1 + get_byte(b.bytes, i) % 56, 1), '' ORDER BY i)
  INTO temporary
  FROM (SELECT gen_random_bytes(10) AS bytes) b, generate_series(0, 9) i;
  UPDATE "sa_User" u
  SET "Password" = "sa_Password_Hash"(temporary),
      "MustChangePassword" = true,
      "FailedLoginCount" = 0,
      "LockedOut" = false
  WHERE u."UserID" = "sa_User_ResetPassword_UserID"."UserID"
  RETURNING u."UserName" INTO name;
  IF NOT FOUND THEN
    "sa_User_ResetPassword_UserID"."Message" := 'The user no longer exists; no password was reset.';
    RETURN;
  END IF;
  PERFORM "sa_LoginFailures_Reset"("sa_User_ResetPassword_UserID"."UserID");
  "sa_User_ResetPassword_UserID"."Message" :=
    format('The password for %s has been reset to %s . It must be changed at the next login.', name, temporary);
END
$$;

COMMENT ON FUNCTION "sa_User_ResetPassword_UserID"(bigint, varchar) IS
  'Gives a user a new one-time password, to be changed at the next login; the message tells it once.';

-- A user's own settings (user 1's row are the program-wide ones and stay).
CREATE OR REPLACE FUNCTION "sa_User_DeleteUserProgramSettings_ForUserID"(
  "UserID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM "sa_User_CheckMaintainRight"();
  IF "sa_User_DeleteUserProgramSettings_ForUserID"."UserID" = 1 THEN
    RETURN;
  END IF;
  DELETE FROM "sa_ProgramSetting" s
  WHERE s."UserID" = "sa_User_DeleteUserProgramSettings_ForUserID"."UserID";
END
$$;

COMMENT ON FUNCTION "sa_User_DeleteUserProgramSettings_ForUserID"(bigint) IS
  'Deletes a user''s own stored settings; the program-wide ones stay.';

-- ===========================================================================
-- Rules
-- ===========================================================================

-- The users form writes a new user's row before the name is typed, so the
-- name is checked on the row as it is at commit.
CREATE OR REPLACE FUNCTION "sa_User_CheckUserName"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM "sa_User" u
             WHERE u."UserID" = NEW."UserID" AND coalesce(btrim(u."UserName"), '') = '') THEN
    RAISE EXCEPTION 'User Name can not be blank.' USING ERRCODE = '23502';
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "sa_User_CheckUserName"() IS 'Refuses a committed user without a name.';

-- A constraint trigger cannot be replaced in place: it is made again.
DROP TRIGGER IF EXISTS "sa_User_UserName_Required" ON "sa_User";
CREATE CONSTRAINT TRIGGER "sa_User_UserName_Required"
AFTER INSERT OR UPDATE OF "UserName" ON "sa_User"
DEFERRABLE INITIALLY DEFERRED
FOR EACH ROW EXECUTE FUNCTION "sa_User_CheckUserName"();
