-- ---------------------------------------------------------------------------
-- Rights of the session's own user, for functions that write on its behalf
-- ---------------------------------------------------------------------------

-- True when the session has a user and that user's level allows the main
-- window's action, or has no row for it (no row counts as allowed).
CREATE OR REPLACE FUNCTION "sa_SessionHasMainFrmRight"("ActionName" varchar(50))
RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT EXISTS (SELECT 1 FROM "sa_User" u WHERE u."UserID" = "sa_SessionUserID"())
     AND NOT EXISTS (
       SELECT 1
       FROM "sa_User" u
       JOIN "sa_SecurityRight" r ON r."SecurityLevel" = u."SecurityLevel"
       JOIN "sa_SecurityAction" a ON a."ActionID" = r."ActionID"
       WHERE u."UserID" = "sa_SessionUserID"()
         AND a."FormName" = 'TMainFrm'
         AND a."ActionName" = "sa_SessionHasMainFrmRight"."ActionName"
         AND r."Allow" <> 1)
$$;

COMMENT ON FUNCTION "sa_SessionHasMainFrmRight"(varchar) IS
  'Whether the session''s user may use the main window''s action.';
