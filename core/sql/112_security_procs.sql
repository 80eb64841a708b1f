-- ---------------------------------------------------------------------------
-- Rights of a user, through the user's security level
--
-- They run as their owner: the users' table is not readable by the login role.
-- ---------------------------------------------------------------------------

-- The rights kept for the actions of one form; actions without a row are
-- unassigned and not listed.
CREATE OR REPLACE FUNCTION "Security_AccessRights_ForUserID"(
  "UserID" integer,
  "FormName" varchar(200))
RETURNS TABLE ("ActionName" varchar(50), "Allow" smallint)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT a."ActionName", r."Allow"
  FROM "sa_User" u
  JOIN "sa_SecurityRight" r ON r."SecurityLevel" = u."SecurityLevel"
  JOIN "sa_SecurityAction" a ON a."ActionID" = r."ActionID"
  WHERE u."UserID" = "Security_AccessRights_ForUserID"."UserID"
    AND a."FormName" = "Security_AccessRights_ForUserID"."FormName"
  ORDER BY a."ActionName"
$$;

COMMENT ON FUNCTION "Security_AccessRights_ForUserID"(integer, varchar) IS
  'Allow (1 allowed, 2 denied) of each action of a form with a right for the user''s level.';

-- The right of one action; no row when it is unassigned.
CREATE OR REPLACE FUNCTION "Security_AccessRights_ForActionName_ForUserID"(
  "UserID" integer,
  "ActionName" varchar(50),
  "FormName" varchar(200))
RETURNS TABLE ("Allow" smallint)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT r."Allow"
  FROM "sa_User" u
  JOIN "sa_SecurityRight" r ON r."SecurityLevel" = u."SecurityLevel"
  JOIN "sa_SecurityAction" a ON a."ActionID" = r."ActionID"
  WHERE u."UserID" = "Security_AccessRights_ForActionName_ForUserID"."UserID"
    AND a."ActionName" = "Security_AccessRights_ForActionName_ForUserID"."ActionName"
    AND a."FormName" = "Security_AccessRights_ForActionName_ForUserID"."FormName"
$$;

COMMENT ON FUNCTION "Security_AccessRights_ForActionName_ForUserID"(integer, varchar, varchar) IS
  'Allow of one action of a form for the user''s level; no row when unassigned.';
