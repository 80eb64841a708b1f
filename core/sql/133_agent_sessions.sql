-- ---------------------------------------------------------------------------
-- The server agent's sessions
--
-- The agent (tavimor-agent) logs in to the server with a login of its own,
-- a member of the group role tavimor_agent (the database tool makes it a
-- member of tavimor_client too). Its own session runs the server's jobs
-- through functions granted to tavimor_agent alone, which run as the owner.
-- Whatever a user defined (a scheduled report's data) it runs in another
-- session that acts as that user: logged in as the user, with the user's
-- rights and row policies, exactly as the program's session of that user.
-- ---------------------------------------------------------------------------

-- Whether the session's login is the agent's: a member of tavimor_agent.
CREATE OR REPLACE FUNCTION "sa_SessionIsAgentLogin"()
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT pg_catalog.to_regrole('tavimor_agent') IS NOT NULL
     AND pg_catalog.pg_has_role(session_user, 'tavimor_agent', 'MEMBER')
$$;

COMMENT ON FUNCTION "sa_SessionIsAgentLogin"() IS 'Whether this session''s login is a server agent''s.';

-- Whether the session's login is the owner's (or a member of it).
CREATE OR REPLACE FUNCTION "sa_SessionIsOwnerLogin"()
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT pg_catalog.pg_has_role(session_user,
           (SELECT s.relowner FROM pg_catalog.pg_class s WHERE s.oid = 'public."sa_Session"'::regclass), 'USAGE')
$$;

COMMENT ON FUNCTION "sa_SessionIsOwnerLogin"() IS 'Whether this session''s login is the schema owner''s.';

-- The first statement of the agent's functions: the agent's own session
-- (its login, acting for nobody) or the owner's; a session acting as a
-- user, and every client, is refused.
CREATE OR REPLACE FUNCTION "sa_RequireAgent"()
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  IF public."sa_SessionIsOwnerLogin"()
     OR (public."sa_SessionIsAgentLogin"() AND public."sa_SessionUserID"() IS NULL) THEN
    RETURN;
  END IF;
  RAISE EXCEPTION 'Only the server agent may do this.' USING ERRCODE = 'insufficient_privilege';
END
$$;

COMMENT ON FUNCTION "sa_RequireAgent"() IS
  'Refuses (42501) every session but the server agent''s own and the owner''s.';

-- Starts the agent's own session: it counts as logged in (the workflow's
-- functions and the tables' row policies let it through) but acts for no
-- user, so every declared right of a user is refused to it.
CREATE OR REPLACE FUNCTION "sa_Session_AgentBegin"()
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireAgent"();
  IF NOT public."sa_SessionIsOwnerLogin"() THEN
    PERFORM public."sa_LoginMark_Set"();
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_Session_AgentBegin"() IS
  'Marks the server agent''s own session as the server''s, acting for no user; the agent''s login only.';

-- Makes this session the given user's, as that user's login would: the
-- agent's login only, in a session of its own that has not logged in. A
-- session of the owner is refused: it passes by every right and row policy
-- the user meets. So is a user who may not log in (unknown, disabled or
-- locked): nothing runs in the name of an account that is shut.
CREATE OR REPLACE FUNCTION "sa_Session_ActAs"(
  "UserID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  u public."sa_User";
BEGIN
  IF NOT public."sa_SessionIsAgentLogin"() THEN
    RAISE EXCEPTION 'Only the server agent may act as a user.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF public."sa_SessionIsOwnerLogin"()
     OR (SELECT r.rolsuper OR r.rolbypassrls FROM pg_catalog.pg_roles r WHERE r.rolname = session_user) THEN
    RAISE EXCEPTION 'The agent acts as a user only under a login of its own, never the owner''s or a superuser''s.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF public."sa_LoggedIn"() THEN
    RAISE EXCEPTION 'This session has already logged in.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT * INTO u FROM public."sa_User" s WHERE s."UserID" = "sa_Session_ActAs"."UserID";
  IF u."UserID" IS NULL OR u."Disabled" OR public."sa_User_IsLockedOut"(u."UserID", u."LockedOut") THEN
    RAISE EXCEPTION 'The user % may not log in, so nothing runs in that name.', coalesce(u."UserName", '(none)')
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  PERFORM public."sa_Session_Register"(u."UserID");
END
$$;

COMMENT ON FUNCTION "sa_Session_ActAs"(bigint) IS
  'Logs this session in as a user, for the server agent''s own login only (runs what that user defined).';

REVOKE EXECUTE ON FUNCTION "sa_Session_AgentBegin"() FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION "sa_Session_ActAs"(bigint) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION "sa_Session_AgentBegin"() TO tavimor_agent;
GRANT EXECUTE ON FUNCTION "sa_Session_ActAs"(bigint) TO tavimor_agent;
