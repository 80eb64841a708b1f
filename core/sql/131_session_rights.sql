-- ---------------------------------------------------------------------------
-- Rights of the session's own user, for functions that write on its behalf
--
-- An action without a right row for a level is allowed, except the
-- administrative ones: those a level holds only by an allowing row. The
-- administrators' group (level 1) holds every administrative right.
-- ---------------------------------------------------------------------------

-- The actions that administer users and security. Declared once: the rights
-- the main window shows and every server-side check read it from here.
CREATE OR REPLACE FUNCTION "sa_AdministrativeAction"()
RETURNS TABLE ("FormName" varchar(200), "ActionName" varchar(50))
LANGUAGE plpgsql IMMUTABLE
ROWS 3
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY VALUES ('TMainFrm'::varchar(200), 'OpenUserDetailsAction'::varchar(50)),
                      ('TMainFrm', 'OpenSecurityAdminAction'),
                      -- the program's options and the server's jobs
                      ('TMainFrm', 'OpenApplicationDetailsAction');
END
$$;

COMMENT ON FUNCTION "sa_AdministrativeAction"() IS
  'The administrative actions, denied to a level without an allowing right row.';

-- The user logged in on this session, when the account may still be used.
-- The session's rights are asked by every form and every write: these
-- functions are PL/pgSQL so that their queries are planned once per
-- session, where a SQL function with SET or SECURITY DEFINER is planned
-- again on every call.
CREATE OR REPLACE FUNCTION "sa_SessionSecurityLevel"()
RETURNS integer
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  level integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT u."SecurityLevel" INTO level FROM public."sa_User" u
  WHERE u."UserID" = public."sa_SessionUserID"() AND NOT u."Disabled";
  RETURN level;
END
$$;

COMMENT ON FUNCTION "sa_SessionSecurityLevel"() IS
  'The security level of the user logged in on this session; null before a login.';

-- The rights in force for a level on one form's actions: its rows, and a
-- denial of each administrative action it has no row for (an allowance for
-- level 1), even one missing from the actions table. Actions with neither
-- are unassigned and not listed. A form has a few dozen actions: said here,
-- because the planner's guess for a function (1000 rows) makes the read of
-- every form's rights at login look costly enough to be compiled, which
-- costs far more than the read itself.
CREATE OR REPLACE FUNCTION "sa_SecurityLevel_Rights"(
  "SecurityLevel" integer,
  "FormName" varchar(200))
RETURNS TABLE ("ActionName" varchar(50), "Allow" smallint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
ROWS 30
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT coalesce(a."ActionName", ad."ActionName"),
         CASE WHEN ad."ActionName" IS NOT NULL AND "sa_SecurityLevel_Rights"."SecurityLevel" = 1 THEN 1
              ELSE coalesce(r."Allow", 2) END::smallint
  FROM (SELECT * FROM public."sa_SecurityAction" x WHERE x."FormName" = "sa_SecurityLevel_Rights"."FormName") a
  FULL JOIN (SELECT * FROM public."sa_AdministrativeAction"() y WHERE y."FormName" = "sa_SecurityLevel_Rights"."FormName") ad
    ON ad."ActionName" = a."ActionName"
  LEFT JOIN public."sa_SecurityRight" r
    ON r."ActionID" = a."ActionID" AND r."SecurityLevel" = "sa_SecurityLevel_Rights"."SecurityLevel"
  WHERE r."Allow" IS NOT NULL OR ad."ActionName" IS NOT NULL;
END
$$;

COMMENT ON FUNCTION "sa_SecurityLevel_Rights"(integer, varchar) IS
  'A level''s rights in force on a form''s actions, administrative ones denied without a row.';

-- True when the session has a user and that user's level allows the form's
-- action.
CREATE OR REPLACE FUNCTION "sa_SessionHasRight"(
  "FormName" varchar(200),
  "ActionName" varchar(50))
RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  level integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  level := public."sa_SessionSecurityLevel"();
  IF level IS NULL THEN
    RETURN false;
  END IF;
  RETURN coalesce((SELECT r."Allow" = 1
                   FROM public."sa_SecurityLevel_Rights"(level, "sa_SessionHasRight"."FormName") r
                   WHERE r."ActionName" = "sa_SessionHasRight"."ActionName"), true);
END
$$;

COMMENT ON FUNCTION "sa_SessionHasRight"(varchar, varchar) IS
  'Whether the session''s user may use an action of a form.';

CREATE OR REPLACE FUNCTION "sa_SessionHasMainFrmRight"("ActionName" varchar(50))
RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN public."sa_SessionHasRight"('TMainFrm', "sa_SessionHasMainFrmRight"."ActionName");
END
$$;

COMMENT ON FUNCTION "sa_SessionHasMainFrmRight"(varchar) IS
  'Whether the session''s user may use the main window''s action.';

-- Whether the session's user is an administrator of the program: one who
-- may maintain users or security.
CREATE OR REPLACE FUNCTION "sa_SessionIsAdministrator"()
RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN EXISTS (SELECT 1 FROM public."sa_AdministrativeAction"() a
                 WHERE public."sa_SessionHasRight"(a."FormName", a."ActionName"));
END
$$;

COMMENT ON FUNCTION "sa_SessionIsAdministrator"() IS
  'Whether the session''s user holds an administrative right.';

-- Raises unless the session's user holds an administrative right of the
-- main window; what names the task for the message ("maintain users").
CREATE OR REPLACE FUNCTION "sa_Session_RequireMainFrmRight"(
  "ActionName" varchar(50),
  "What" varchar)
RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF "sa_SessionSecurityLevel"() IS NULL THEN
    RAISE EXCEPTION 'Only a logged-in user may %.', "sa_Session_RequireMainFrmRight"."What"
      USING ERRCODE = '42501';
  END IF;
  IF NOT "sa_SessionHasMainFrmRight"("sa_Session_RequireMainFrmRight"."ActionName") THEN
    RAISE EXCEPTION 'You do not have the right to %.', "sa_Session_RequireMainFrmRight"."What"
      USING ERRCODE = '42501';
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_Session_RequireMainFrmRight"(varchar, varchar) IS
  'Raises unless the session''s user may use the main window''s action.';

-- Raises unless a change of an administrator's account (level 1, before or
-- after the change) comes from a level-1 session: only an administrator
-- makes or unmakes another.
CREATE OR REPLACE FUNCTION "sa_Session_RequireLevel1For"(
  "SecurityLevel" integer)
RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF "sa_Session_RequireLevel1For"."SecurityLevel" = 1 AND "sa_SessionSecurityLevel"() IS DISTINCT FROM 1 THEN
    RAISE EXCEPTION 'Only an administrator may change an administrator''s account.' USING ERRCODE = '42501';
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_Session_RequireLevel1For"(integer) IS
  'Raises when a session not of level 1 changes an account of level 1.';

-- Raises unless a function asked about a user is asked about the session's
-- own: reading one's own rights or settings is no administrator's act.
CREATE OR REPLACE FUNCTION "sa_Session_RequireOwnUser"(
  "UserID" bigint)
RETURNS bigint
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  own bigint := "sa_SessionUserID"();
BEGIN
  PERFORM "sa_RequireLogin"();
  IF own IS NULL OR own IS DISTINCT FROM coalesce("sa_Session_RequireOwnUser"."UserID", own) THEN
    RAISE EXCEPTION 'This is answered only for the user logged in on this session.' USING ERRCODE = '42501';
  END IF;
  RETURN own;
END
$$;

COMMENT ON FUNCTION "sa_Session_RequireOwnUser"(bigint) IS
  'The session''s user ID; raises when another user is named or nobody is logged in.';

REVOKE EXECUTE ON FUNCTION "sa_SecurityLevel_Rights"(integer, varchar) FROM PUBLIC;
