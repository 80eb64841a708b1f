-- ---------------------------------------------------------------------------
-- What the client role may do with the security tables
--
-- Users, levels, rights, actions, sessions, update files, stored settings and
-- login history change only through functions that check the session user's
-- rights, or through the triggers below. The one direct write is the users
-- form's: it posts a user's row to "sa_User" itself, on columns that exclude
-- the password hash and the failure count, and a trigger checks every such
-- change. Re-run on every upgrade: everything here replaces itself.
-- ---------------------------------------------------------------------------

-- The group role of working clients, and the writer role through which
-- they change rows (see "sa_ClientAccess_Apply"). The database tool makes
-- them; a database made without them gets them here.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolname = 'tavimor_client') THEN
    CREATE ROLE tavimor_client NOLOGIN;
  END IF;
EXCEPTION
  -- Another database of the same server made it meanwhile.
  WHEN duplicate_object OR unique_violation THEN NULL;
END
$$;

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolname = 'tavimor_writer') THEN
    CREATE ROLE tavimor_writer NOLOGIN IN ROLE tavimor_client;
  END IF;
EXCEPTION
  WHEN duplicate_object OR unique_violation THEN NULL;
END
$$;

-- ===========================================================================
-- Counters of failed logins follow the accounts
-- ===========================================================================

CREATE OR REPLACE FUNCTION "sa_User_KeepLoginFailures"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM "sa_LoginFailures_Create"(NEW."UserID");
  ELSE
    EXECUTE format('DROP SEQUENCE IF EXISTS %s', "sa_LoginFailures_Sequence"(OLD."UserID"));
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "sa_User_KeepLoginFailures"() IS
  'Makes the failed-login counter of a new account and drops that of a deleted one.';

CREATE OR REPLACE TRIGGER "sa_User_LoginFailures"
AFTER INSERT OR DELETE ON "sa_User"
FOR EACH ROW EXECUTE FUNCTION "sa_User_KeepLoginFailures"();

-- Unlocking an account starts its count of failed logins again.
CREATE OR REPLACE FUNCTION "sa_User_ResetLoginFailures"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_LoginFailures_Reset"(NEW."UserID");
  NEW."FailedLoginCount" := 0;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "sa_User_ResetLoginFailures"() IS 'Sets the failed-login count of an unlocked account to 0.';

-- Fires after "sa_User_Guard" (triggers of an event fire by name), so only
-- an allowed change unlocks.
CREATE OR REPLACE TRIGGER "sa_User_Unlock"
BEFORE UPDATE OF "LockedOut" ON "sa_User"
FOR EACH ROW WHEN (NOT NEW."LockedOut")
EXECUTE FUNCTION "sa_User_ResetLoginFailures"();

-- ===========================================================================
-- Direct changes of users
-- ===========================================================================

-- A change that a client role makes itself needs a session user who may
-- maintain users; an administrator's account (level 1, before or after the
-- change) is changed only by an administrator. Changes made as the owner
-- pass: the login and users-form functions check for themselves, and the
-- database tool is trusted. Runs as the caller, so current_user tells which.
CREATE OR REPLACE FUNCTION "sa_User_CheckChange"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF NOT (pg_catalog.pg_has_role(current_user,
         (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE')
       -- the server's writer in one of the owner's own sessions
       OR (current_user = 'tavimor_writer'
           AND pg_catalog.pg_has_role(session_user,
                 (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE'))) THEN
    PERFORM "sa_User_CheckMaintainRight"();
    IF TG_OP <> 'INSERT' THEN
      PERFORM "sa_Session_RequireLevel1For"(OLD."SecurityLevel");
    END IF;
    IF TG_OP <> 'DELETE' THEN
      PERFORM "sa_Session_RequireLevel1For"(NEW."SecurityLevel");
    END IF;
  END IF;
  RETURN coalesce(NEW, OLD);
END
$$;

COMMENT ON FUNCTION "sa_User_CheckChange"() IS
  'Refuses a client''s own change of a user unless the session''s user may make it.';

CREATE OR REPLACE TRIGGER "sa_User_Guard"
BEFORE INSERT OR UPDATE OR DELETE ON "sa_User"
FOR EACH ROW EXECUTE FUNCTION "sa_User_CheckChange"();

-- Others' rows are out of sight of a client whose user may not maintain
-- users; changes are left to the trigger above, which says why it refuses.
ALTER TABLE "sa_User" ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS "sa_User_Read" ON "sa_User";
CREATE POLICY "sa_User_Read" ON "sa_User" FOR SELECT TO tavimor_client
USING ("UserID" = "sa_SessionUserID"() OR "sa_SessionHasMainFrmRight"('OpenUserDetailsAction'));

DROP POLICY IF EXISTS "sa_User_Write" ON "sa_User";
CREATE POLICY "sa_User_Write" ON "sa_User" FOR INSERT TO tavimor_client WITH CHECK (true);

DROP POLICY IF EXISTS "sa_User_Change" ON "sa_User";
CREATE POLICY "sa_User_Change" ON "sa_User" FOR UPDATE TO tavimor_client USING (true) WITH CHECK (true);

REVOKE ALL ON TABLE "sa_User" FROM PUBLIC, tavimor_client, tavimor_writer;
-- The columns of the users form's row ("sa_User_DetailsRow"); never the
-- password hash or the failure count. The form's changes go through the
-- server's writer, which alone may update them.
GRANT SELECT ("UserID", "SecurityLevel", "LockedOut", "Disabled", "CompanyContactID", "RecordLockedBy",
              "SearchStatus", "AutoLogin", "FunctionID", "UserName", "MustChangePassword"),
      INSERT ("UserID", "SecurityLevel", "LockedOut", "Disabled", "CompanyContactID", "RecordLockedBy",
              "SearchStatus", "AutoLogin", "FunctionID", "UserName", "MustChangePassword")
ON "sa_User" TO tavimor_client;
GRANT UPDATE ("SecurityLevel", "LockedOut", "Disabled", "CompanyContactID", "RecordLockedBy",
              "SearchStatus", "AutoLogin", "FunctionID", "UserName", "MustChangePassword")
ON "sa_User" TO tavimor_writer;

-- ===========================================================================
-- Levels, actions and rights: read by logged-in sessions, changed through
-- the security functions
-- ===========================================================================

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['sa_SecurityLevel', 'sa_SecurityAction', 'sa_SecurityRight'] LOOP
    EXECUTE format('ALTER TABLE %I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('DROP POLICY IF EXISTS %I ON %I', t || '_Read', t);
    EXECUTE format('CREATE POLICY %I ON %I FOR SELECT TO tavimor_client '
                   'USING ("sa_SessionUserID"() IS NOT NULL)', t || '_Read', t);
    EXECUTE format('REVOKE ALL ON TABLE %I FROM PUBLIC, tavimor_client', t);
    EXECUTE format('GRANT SELECT ON TABLE %I TO tavimor_client', t);
  END LOOP;
END
$$;

-- ===========================================================================
-- Reached through functions only
-- ===========================================================================

-- Sessions and their tokens, program files, stored settings of every user
-- and the login history: the functions over them run as the owner and
-- check the session's user.
REVOKE ALL ON TABLE "sa_Session", "sa_SessionToken", "sa_AutoUpdateFile", "sa_ProgramSetting",
                    "sa_UserLoginHistory"
FROM PUBLIC, tavimor_client;
