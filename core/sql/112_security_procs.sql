-- ---------------------------------------------------------------------------
-- Rights of a user, through the user's security level
--
-- They run as their owner: the users' table is not readable by the login role.
-- ---------------------------------------------------------------------------

-- The rights in force for the actions of one form: those kept for the
-- level, and a denial of each administrative action the level holds no
-- right for. Unassigned actions are not listed. The answer is always about
-- the user logged in on this session; naming another user is refused.
CREATE OR REPLACE FUNCTION "Security_AccessRights_ForUserID"(
  "UserID" bigint,
  "FormName" varchar(200))
RETURNS TABLE ("ActionName" varchar(50), "Allow" smallint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM "sa_Session_RequireOwnUser"("Security_AccessRights_ForUserID"."UserID");
  RETURN QUERY
  SELECT r."ActionName", r."Allow"
  FROM "sa_SecurityLevel_Rights"("sa_SessionSecurityLevel"(), "Security_AccessRights_ForUserID"."FormName") r
  ORDER BY r."ActionName";
END
$$;

COMMENT ON FUNCTION "Security_AccessRights_ForUserID"(bigint, varchar) IS
  'Allow (1 allowed, 2 denied) of each action of a form with a right in force for the session user''s level.';

-- The right in force of one action for the session's user; no row when it
-- is unassigned.
CREATE OR REPLACE FUNCTION "Security_AccessRights_ForActionName_ForUserID"(
  "UserID" bigint,
  "ActionName" varchar(50),
  "FormName" varchar(200))
RETURNS TABLE ("Allow" smallint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM "sa_Session_RequireOwnUser"("Security_AccessRights_ForActionName_ForUserID"."UserID");
  RETURN QUERY
  SELECT r."Allow"
  FROM "sa_SecurityLevel_Rights"("sa_SessionSecurityLevel"(), "Security_AccessRights_ForActionName_ForUserID"."FormName") r
  WHERE r."ActionName" = "Security_AccessRights_ForActionName_ForUserID"."ActionName";
END
$$;

COMMENT ON FUNCTION "Security_AccessRights_ForActionName_ForUserID"(bigint, varchar, varchar) IS
  'Allow of one action of a form for the session user''s level; no row when unassigned.';
