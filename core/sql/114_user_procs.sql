-- ---------------------------------------------------------------------------
-- The logged-in user's row, contact and logins; search forms; parameters
--
-- Functions that read "sa_User" run as their owner: the login role has no
-- rights on it.
-- ---------------------------------------------------------------------------

-- The user a function is asked about, when the session may ask: its own
-- user, or any user for one who may maintain users; raises otherwise.
CREATE OR REPLACE FUNCTION "sa_Session_RequireUserAccess"(
  "UserID" bigint)
RETURNS bigint
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF "sa_Session_RequireUserAccess"."UserID" IS DISTINCT FROM "sa_SessionUserID"() THEN
    PERFORM "sa_Session_RequireMainFrmRight"('OpenUserDetailsAction', 'maintain users');
  END IF;
  RETURN "sa_Session_RequireUserAccess"."UserID";
END
$$;

COMMENT ON FUNCTION "sa_Session_RequireUserAccess"(bigint) IS
  'The user ID when it is the session''s own or the session may maintain users; raises otherwise.';

-- A user's row, edited in place by the user form: the session's own user,
-- or any user for one who may maintain users. The password hash and the
-- failure count stay on the server.
CREATE OR REPLACE FUNCTION "sa_User_Details_ByUserID"(
  "UserID" bigint)
RETURNS SETOF "sa_User_DetailsRow"
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM "sa_Session_RequireUserAccess"("sa_User_Details_ByUserID"."UserID");
  RETURN QUERY
  SELECT s."UserID", s."SecurityLevel", s."LockedOut", s."Disabled", s."CompanyContactID",
         s."RecordLockedBy", s."SearchStatus", s."AutoLogin", s."FunctionID", s."UserName",
         s."MustChangePassword"
  FROM "sa_User" s WHERE s."UserID" = "sa_User_Details_ByUserID"."UserID";
END
$$;

COMMENT ON FUNCTION "sa_User_Details_ByUserID"(bigint) IS
  'One user''s row without the password hash: the session''s own, or any for a user maintainer.';

-- The company contact a user is. The contact table belongs to the company
-- register; PL/pgSQL resolves it when the function runs.
CREATE OR REPLACE FUNCTION "sa_User_ContactDetails_ByUserID"(
  "UserID" bigint)
RETURNS TABLE (
  "CompanyContactID" integer,
  "Controller" boolean,
  "FirstName" varchar,
  "LastName" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT public."sa_HasTables"('CompanyContact') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT c."CompanyContactID"::integer, c."Controller"::boolean,
         c."FirstName"::varchar, c."LastName"::varchar
  FROM "sa_User" u
  JOIN "CompanyContact" c ON c."CompanyContactID" = u."CompanyContactID"
  WHERE u."UserID" = "sa_User_ContactDetails_ByUserID"."UserID";
END
$$;

COMMENT ON FUNCTION "sa_User_ContactDetails_ByUserID"(bigint) IS
  'The contact of a user: controller flag and names; no row when the user has none.';

CREATE OR REPLACE FUNCTION "sa_User_LoginHistory_Add"(
  "UserID" bigint,
  "Area" varchar(50))
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  session_user_id bigint := "sa_SessionUserID"();
BEGIN
  PERFORM "sa_RequireLogin"();
  -- A login is recorded for the user this session logged in as, never for
  -- another one named by the caller.
  IF session_user_id IS NULL
     OR session_user_id IS DISTINCT FROM coalesce("sa_User_LoginHistory_Add"."UserID", session_user_id) THEN
    RAISE EXCEPTION 'A login can only be recorded for the user logged in on this session.'
      USING ERRCODE = '42501';
  END IF;
  INSERT INTO "sa_UserLoginHistory" ("UserID", "Area")
  VALUES (session_user_id, "sa_User_LoginHistory_Add"."Area");
END
$$;

COMMENT ON FUNCTION "sa_User_LoginHistory_Add"(bigint, varchar) IS
  'Records the login of this session''s user through a front end ("Desktop", ...).';

-- A user's logins: the session's own, or any user's for one who may
-- maintain users.
CREATE OR REPLACE FUNCTION "sa_User_LoginHistory_ByUserID"(
  "UserID" bigint)
RETURNS TABLE (
  "LoginHistoryID" bigint,
  "UserID" bigint,
  "LoginDateTime" timestamp,
  "Area" varchar(50))
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT h."LoginHistoryID", h."UserID", h."LoginDateTime", h."Area"
  FROM "sa_Session_RequireUserAccess"("sa_User_LoginHistory_ByUserID"."UserID") AS allowed ("UserID")
  JOIN "sa_UserLoginHistory" h ON h."UserID" = allowed."UserID"
  ORDER BY h."LoginDateTime" DESC, h."LoginHistoryID" DESC
$$;

COMMENT ON FUNCTION "sa_User_LoginHistory_ByUserID"(bigint) IS 'A user''s logins, latest first.';

CREATE OR REPLACE FUNCTION "sa_SearchForm_GetFormID_ByFormCaption"(
  "FormCaption" varchar(255),
  "FormID" INOUT integer DEFAULT NULL)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT f."FormID" FROM "sa_SearchForm" f
  WHERE f."FormCaption" = "sa_SearchForm_GetFormID_ByFormCaption"."FormCaption"
$$;

COMMENT ON FUNCTION "sa_SearchForm_GetFormID_ByFormCaption"(varchar, integer) IS
  'The key of the search form with a caption; null when there is none.';

-- Whether a procedure takes an input parameter. Both names arrive as data
-- and are only compared with the catalogue: "Name;1" and "@Param" are
-- accepted, the parameter without regard to case as the client matches it.
CREATE OR REPLACE FUNCTION "sa_CheckParameterExists"(
  "Procedure" varchar(256),
  "Parameter" varchar(256),
  "Exists" INOUT boolean DEFAULT NULL)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT EXISTS (
    SELECT 1
    FROM pg_proc p
    CROSS JOIN LATERAL unnest(p.proargnames) WITH ORDINALITY AS a(arg_name, position)
    WHERE p.proname = split_part("sa_CheckParameterExists"."Procedure", ';', 1)
      AND pg_function_is_visible(p.oid)
      AND coalesce(p.proargmodes[a.position], 'i') IN ('i', 'b', 'v')
      AND lower(a.arg_name) = lower(ltrim("sa_CheckParameterExists"."Parameter", '@')))
$$;

COMMENT ON FUNCTION "sa_CheckParameterExists"(varchar, varchar, boolean) IS
  'True when the procedure takes an input parameter of that name.';
