-- ---------------------------------------------------------------------------
-- Login, automatic login, password rules and password change
--
-- Clients send passwords as typed; only the server hashes and compares them,
-- and no function here returns a hash. The functions run as their owner so
-- that the login role needs no rights on "sa_User" or "sa_Session".
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Session registry
-- ===========================================================================

-- The user this session logged in as; null before a login. PL/pgSQL, so
-- that its query is planned once per session: row policies and every
-- rights check ask it.
CREATE OR REPLACE FUNCTION "sa_SessionUserID"()
RETURNS bigint
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  user_id bigint;
BEGIN
  SELECT s."UserID" INTO user_id
  FROM public."sa_Session" s
  WHERE s."BackendPID" = pg_catalog.pg_backend_pid() AND public."sa_LoggedIn"();
  RETURN user_id;
END
$$;

COMMENT ON FUNCTION "sa_SessionUserID"() IS
  'The user ID this server session logged in as; null before a login.';

-- Who is logged in on a backend (another session holding a lock, found
-- through pg_locks.pid); null for a backend that has not logged in or has
-- ended. Without an argument: this session. Another backend is named only
-- while it holds a record's edit lock, which is when an Edit refused for it
-- must say who: a client walking the backends does not list who is logged
-- in (the owner's sessions read the registry anyway).
CREATE OR REPLACE FUNCTION "sa_SessionUserName"(
  "BackendPID" integer DEFAULT NULL)
RETURNS varchar
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."UserName"
  FROM "sa_Session" s
  JOIN pg_stat_activity a ON a.pid = s."BackendPID" AND a.backend_start = s."BackendStart"
  WHERE s."BackendPID" = coalesce("sa_SessionUserName"."BackendPID", pg_backend_pid())
    AND (s."BackendPID" = pg_backend_pid()
         OR pg_has_role(session_user,
              (SELECT c.relowner FROM pg_class c WHERE c.oid = 'public."sa_Session"'::regclass), 'USAGE')
         OR EXISTS (SELECT 1 FROM pg_locks l
                    WHERE l.pid = s."BackendPID" AND l.locktype = 'advisory' AND l.objsubid = 2 AND l.granted
                      AND l.database = (SELECT d.oid FROM pg_database d WHERE d.datname = current_database())))
$$;

COMMENT ON FUNCTION "sa_SessionUserName"(integer) IS
  'The user name logged in on a backend (default: this session); null when none.';

-- Records that this session is now the given user, and forgets the rows of
-- backends that have ended. Rows another login is forgetting at the same
-- moment are left to it: after a server restart every row is stale and
-- every program logs in again at once, and logins that queued for each
-- other's rows would run out of their lock wait and be refused.
CREATE OR REPLACE FUNCTION "sa_Session_Register"(
  "UserID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  -- The row policies answer whether a session may read a table when a
  -- statement is planned, and a cached plan keeps that answer: a session
  -- that logs in, or logs in again as someone else, drops its plans so that
  -- none made for another user, or before login, is run for this one.
  IF "sa_SessionUserID"() IS DISTINCT FROM "sa_Session_Register"."UserID" THEN
    DISCARD PLANS;
  END IF;
  -- A transaction reads the list of backends once and keeps it: one made
  -- earlier in this transaction (joining checks the issuer's backend) would
  -- not list a backend that has logged in since, and its row would be
  -- removed as an ended backend's, logging it out. Read the list afresh.
  PERFORM pg_catalog.pg_stat_clear_snapshot();
  DELETE FROM "sa_Session" s
  WHERE s."BackendPID" IN (
    SELECT e."BackendPID" FROM "sa_Session" e
    WHERE e."BackendPID" <> pg_backend_pid()
      AND NOT EXISTS (SELECT 1 FROM pg_stat_activity a
                      WHERE a.pid = e."BackendPID" AND a.backend_start = e."BackendStart")
    FOR UPDATE OF e SKIP LOCKED);

  INSERT INTO "sa_Session" AS s ("BackendPID", "BackendStart", "UserID", "UserName", "LoginTime")
  SELECT pg_backend_pid(), a.backend_start, u."UserID", u."UserName", localtimestamp
  FROM pg_stat_activity a, "sa_User" u
  WHERE a.pid = pg_backend_pid() AND u."UserID" = "sa_Session_Register"."UserID"
  ON CONFLICT ("BackendPID") DO UPDATE
  SET "BackendStart" = excluded."BackendStart", "UserID" = excluded."UserID",
      "UserName" = excluded."UserName", "LoginTime" = excluded."LoginTime";
  PERFORM "sa_LoginMark_Set"();
END
$$;

COMMENT ON FUNCTION "sa_Session_Register"(bigint) IS
  'Records the user of this session (login functions only); removes rows of ended backends.';

-- ===========================================================================
-- Helpers of the login functions (not for clients)
-- ===========================================================================

-- The user a typed name stands for: the exact name first, otherwise the one
-- that differs only in case. Takes no lock: a login never waits for another
-- session, and attempts on one account need not queue, since their count is
-- a sequence (see "sa_LoginFailures_Add").
CREATE OR REPLACE FUNCTION "sa_User_ForLogin"(
  "UserName" varchar)
RETURNS SETOF "sa_User"
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT u.* FROM "sa_User" u
  WHERE lower(u."UserName") = lower("sa_User_ForLogin"."UserName")
  ORDER BY u."UserName" = "sa_User_ForLogin"."UserName" DESC, u."UserID"
  LIMIT 1
$$;

COMMENT ON FUNCTION "sa_User_ForLogin"(varchar) IS
  'The user row for a typed name (exact match preferred), unlocked; for the login functions only.';

-- Locks a user's row for a login's writes when no other session holds it,
-- and says whether it did. What the login writes there (the count shown to
-- administrators, the lock flag, a stronger hash) may wait for the next
-- login: the count that decides is the sequence's, and the lock follows it.
CREATE OR REPLACE FUNCTION "sa_User_LockForLogin"(
  "UserID" bigint)
RETURNS boolean
LANGUAGE sql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT EXISTS (SELECT 1 FROM "sa_User" u WHERE u."UserID" = "sa_User_LockForLogin"."UserID"
                 FOR NO KEY UPDATE SKIP LOCKED)
$$;

COMMENT ON FUNCTION "sa_User_LockForLogin"(bigint) IS
  'Locks a user row for a login''s writes unless another session holds it; for the login functions only.';

-- The texts that told a disabled, a locked and a wrong-password account
-- apart are gone.
DROP FUNCTION IF EXISTS "sa_User_RefusalText"(boolean, boolean);
DROP FUNCTION IF EXISTS "sa_User_WrongOldPasswordText"(boolean);

-- The one refusal of an old password that does not prove the account. Like
-- a refused login it says neither whether the account exists nor why it may
-- not change its password (disabled, locked, none set, this very attempt
-- locked it).
CREATE OR REPLACE FUNCTION "sa_OldPassword_RefusalText"()
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$
  SELECT 'The old password is incorrect, or the account is disabled or locked. Three wrong passwords in a row '
         'lock an account; ask your administrator to unlock it.'::varchar
$$;

COMMENT ON FUNCTION "sa_OldPassword_RefusalText"() IS
  'The message of every refused old password, the same whatever the reason.';

-- Checks a typed password against the user's hash. A wrong one counts
-- towards the lock, a right one clears the count; both outside the caller's
-- transaction, so rolling back undoes neither. No row lock is held through
-- the hash: the row is read as it stands, and written afterwards only when
-- no other session holds it. A right password whose hash
-- is of a lower cost than new ones get is hashed again. An account without a
-- password (automatic login only) has no password to guess: it is proven
-- only by an empty password typed on a session already logged in as that
-- user.
CREATE OR REPLACE FUNCTION "sa_User_CheckPassword"(
  "UserID" bigint,
  "Password" varchar,
  "Locked" INOUT boolean DEFAULT NULL,
  "Right" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  hash text;
  failures integer;
BEGIN
  SELECT u."Password" INTO hash FROM "sa_User" u
  WHERE u."UserID" = "sa_User_CheckPassword"."UserID";
  "sa_User_CheckPassword"."Locked" := false;
  IF hash IS NULL THEN
    -- As long as a check of a password that exists.
    PERFORM "sa_Password_CheckNothing"("sa_User_CheckPassword"."Password");
    "sa_User_CheckPassword"."Right" :=
      coalesce("sa_User_CheckPassword"."Password", '') = ''
      AND "sa_SessionUserID"() IS NOT DISTINCT FROM "sa_User_CheckPassword"."UserID";
    RETURN;
  END IF;

  "sa_User_CheckPassword"."Right" := "sa_Password_Matches"("sa_User_CheckPassword"."Password", hash);
  IF "sa_User_CheckPassword"."Right" THEN
    PERFORM "sa_LoginFailures_Reset"("sa_User_CheckPassword"."UserID");
    IF NOT "sa_User_LockForLogin"("sa_User_CheckPassword"."UserID") THEN
      RETURN;
    END IF;
    UPDATE "sa_User" u SET "FailedLoginCount" = 0
    WHERE u."UserID" = "sa_User_CheckPassword"."UserID" AND u."FailedLoginCount" <> 0;
    IF "sa_Password_HashIsWeak"(hash) THEN
      UPDATE "sa_User" u SET "Password" = "sa_Password_Hash"("sa_User_CheckPassword"."Password")
      WHERE u."UserID" = "sa_User_CheckPassword"."UserID";
    END IF;
  ELSE
    failures := "sa_LoginFailures_Add"("sa_User_CheckPassword"."UserID");
    "sa_User_CheckPassword"."Locked" := failures >= 3;
    IF NOT "sa_User_LockForLogin"("sa_User_CheckPassword"."UserID") THEN
      RETURN;
    END IF;
    -- The column shows the count to administrators; the counter decides.
    UPDATE "sa_User" u SET "FailedLoginCount" = failures
    WHERE u."UserID" = "sa_User_CheckPassword"."UserID";
    IF failures >= 3 THEN
      UPDATE "sa_User" u SET "LockedOut" = true
      WHERE u."UserID" = "sa_User_CheckPassword"."UserID" AND NOT u."LockedOut";
    END IF;
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_User_CheckPassword"(bigint, varchar, boolean, boolean) IS
  'Checks a typed password, counting failures and locking on the third in a row; login functions only.';

-- What a new password lacks under the option "PasswordRule" (bit 0: at least
-- 8 characters, bit 1: upper- and lower-case letters, bit 2: a digit), one
-- sentence a line; null when it passes.
CREATE OR REPLACE FUNCTION "sa_Password_RuleBreaches"(
  "Password" varchar,
  "PasswordRule" integer)
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$
  SELECT nullif(concat_ws(E'\n',
    CASE WHEN "sa_Password_RuleBreaches"."PasswordRule" & 1 <> 0
          AND char_length("sa_Password_RuleBreaches"."Password") < 8
      THEN 'The new password must be at least 8 characters long.' END,
    CASE WHEN "sa_Password_RuleBreaches"."PasswordRule" & 2 <> 0
          AND NOT ("sa_Password_RuleBreaches"."Password" ~ '[[:upper:]]'
                   AND "sa_Password_RuleBreaches"."Password" ~ '[[:lower:]]')
      THEN 'The new password must contain both upper-case and lower-case letters.' END,
    CASE WHEN "sa_Password_RuleBreaches"."PasswordRule" & 4 <> 0
          AND "sa_Password_RuleBreaches"."Password" !~ '[0-9]'
      THEN 'The new password must contain at least one digit.' END), '')
$$;

COMMENT ON FUNCTION "sa_Password_RuleBreaches"(varchar, integer) IS
  'The rules of PasswordRule (bits: 0 length 8, 1 upper and lower case, 2 digit) a password breaks; null when none.';

REVOKE EXECUTE ON FUNCTION "sa_Session_Register"(bigint) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION "sa_User_ForLogin"(varchar) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION "sa_User_LockForLogin"(bigint) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION "sa_User_CheckPassword"(bigint, varchar, boolean, boolean) FROM PUBLIC;

-- ===========================================================================
-- Login
-- ===========================================================================

-- The one refusal of a login. It says neither whether the name exists nor
-- why an existing account may not log in (disabled, locked, no password):
-- either would tell someone guessing which names to try.
CREATE OR REPLACE FUNCTION "sa_Login_RefusalText"()
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$
  SELECT 'The user name or password is incorrect, or the account is disabled or locked. Three failed logins '
         'in a row lock an account; ask your administrator to unlock it.'::varchar
$$;

COMMENT ON FUNCTION "sa_Login_RefusalText"() IS
  'The message of every refused login, the same whatever the reason.';

-- "Success": 1 logged in, 2 password right but it must be changed first (the
-- session is logged in only once it is), 0 refused. Every refusal looks the
-- same from outside, in its code, its text and its time (a password check
-- of the same cost is spent on a name that does not exist and on an account
-- that may not log in); only a wrong password of an account that may log in
-- counts towards its lock.
CREATE OR REPLACE FUNCTION "Security_CheckLogin_ByUserName"(
  "UserName" varchar(200),
  "Password" varchar(50),
  "UserID" INOUT bigint DEFAULT NULL,
  "SecurityLevel" INOUT integer DEFAULT NULL,
  "Success" INOUT smallint DEFAULT NULL,
  "ErrorStr" INOUT varchar(200) DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
-- A login waits for no other session for long: what it reads it reads
-- unlocked, and a lock it cannot have soon (registering the session checks
-- the user's key) ends the login as busy.
SET lock_timeout = '200ms'
AS $$
DECLARE
  u "sa_User";
  checked record;
BEGIN
  "Security_CheckLogin_ByUserName"."UserID" := NULL;
  "Security_CheckLogin_ByUserName"."SecurityLevel" := NULL;
  "Security_CheckLogin_ByUserName"."Success" := 0;
  "Security_CheckLogin_ByUserName"."ErrorStr" := "sa_Login_RefusalText"();

  SELECT * INTO u FROM "sa_User_ForLogin"("Security_CheckLogin_ByUserName"."UserName");
  IF u."UserID" IS NULL OR u."Password" IS NULL OR u."Disabled"
     OR "sa_User_IsLockedOut"(u."UserID", u."LockedOut") THEN
    PERFORM "sa_Password_CheckNothing"("Security_CheckLogin_ByUserName"."Password");
    RETURN;
  END IF;

  SELECT * INTO checked FROM "sa_User_CheckPassword"(u."UserID", "Security_CheckLogin_ByUserName"."Password");
  IF NOT checked."Right" THEN
    RETURN;
  END IF;

  "Security_CheckLogin_ByUserName"."UserID" := u."UserID";
  "Security_CheckLogin_ByUserName"."SecurityLevel" := u."SecurityLevel";
  "Security_CheckLogin_ByUserName"."ErrorStr" := NULL;
  IF u."MustChangePassword" THEN
    "Security_CheckLogin_ByUserName"."Success" := 2;
    "Security_CheckLogin_ByUserName"."ErrorStr" := 'The password must be changed before logging in.';
  ELSE
    -- A lock held only for a moment (another login removing the stale row
    -- of a process id this backend now has, on a busy server) is waited
    -- for a few times over; one held longer ends in an answer that the
    -- server is busy, which only a right password reaches and which does
    -- not count as a failed login.
    FOR attempt IN 1..10 LOOP
      BEGIN
        PERFORM "sa_Session_Register"(u."UserID");
        "Security_CheckLogin_ByUserName"."Success" := 1;
        EXIT;
      EXCEPTION WHEN lock_not_available THEN
        NULL;
      END;
    END LOOP;
    IF "Security_CheckLogin_ByUserName"."Success" <> 1 THEN
      "Security_CheckLogin_ByUserName"."UserID" := NULL;
      "Security_CheckLogin_ByUserName"."SecurityLevel" := NULL;
      "Security_CheckLogin_ByUserName"."Success" := 3;
      "Security_CheckLogin_ByUserName"."ErrorStr" :=
        'The server is busy and could not complete your login. Please try again in a moment.';
    END IF;
  END IF;
END
$$;

COMMENT ON FUNCTION "Security_CheckLogin_ByUserName"(varchar, varchar, bigint, integer, smallint, varchar) IS
  'Logs this session in by user name and typed password; Success 1 in, 2 must change password, 0 refused (one text for every reason), 3 the server busy (not counted).';

-- The lock itself is the server's: the third wrong password in a row has
-- already set it, and the count of failures locks the account even where
-- the flag was rolled back ("sa_User_IsLockedOut"). This writes the flag for
-- such an account so that administrators see it; any other name is only
-- read, unlocked, so a session that has not logged in cannot hold the row
-- of an account that may log in, and it waits for no other session.
CREATE OR REPLACE FUNCTION "Security_LockAccount_ForUsername"(
  "Username" varchar(200))
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  u "sa_User";
BEGIN
  SELECT * INTO u FROM "sa_User_ForLogin"("Security_LockAccount_ForUsername"."Username");
  IF u."UserID" IS NULL OR u."LockedOut" OR "sa_LoginFailures_Count"(u."UserID") < 3 THEN
    RETURN;
  END IF;
  IF "sa_User_LockForLogin"(u."UserID") THEN
    UPDATE "sa_User" s SET "LockedOut" = true WHERE s."UserID" = u."UserID" AND NOT s."LockedOut";
  END IF;
END
$$;

COMMENT ON FUNCTION "Security_LockAccount_ForUsername"(varchar) IS
  'Sets the flag of an account whose last three logins failed (the count has locked it); otherwise reads only.';

-- Yes only when the operating system vouched for the session as this very
-- user: its role is the user's name and it came over the local socket (peer
-- authentication) or through Kerberos. A name sent by a client proves nothing.
CREATE OR REPLACE FUNCTION "Security_CheckAutoLogin_ByUserName"(
  "UserName" varchar(200),
  "Login" INOUT boolean DEFAULT NULL,
  "UserID" INOUT bigint DEFAULT NULL,
  "SecurityLevel" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  u "sa_User";
  vouched boolean;
BEGIN
  "Security_CheckAutoLogin_ByUserName"."Login" := false;
  "Security_CheckAutoLogin_ByUserName"."UserID" := NULL;
  "Security_CheckAutoLogin_ByUserName"."SecurityLevel" := NULL;

  SELECT * INTO u FROM "sa_User_ForLogin"("Security_CheckAutoLogin_ByUserName"."UserName");
  IF u."UserID" IS NULL OR u."Disabled" OR "sa_User_IsLockedOut"(u."UserID", u."LockedOut") OR NOT u."AutoLogin"
     OR u."UserName" <> session_user THEN
    RETURN;
  END IF;
  vouched := inet_client_addr() IS NULL
             OR coalesce((SELECT g.gss_authenticated FROM pg_stat_gssapi g WHERE g.pid = pg_backend_pid()), false);
  IF NOT vouched THEN
    RETURN;
  END IF;

  PERFORM "sa_Session_Register"(u."UserID");
  "Security_CheckAutoLogin_ByUserName"."Login" := true;
  "Security_CheckAutoLogin_ByUserName"."UserID" := u."UserID";
  "Security_CheckAutoLogin_ByUserName"."SecurityLevel" := u."SecurityLevel";
END
$$;

COMMENT ON FUNCTION "Security_CheckAutoLogin_ByUserName"(varchar, boolean, bigint, integer) IS
  'Logs this session in without a password when the operating system authenticated it as that user and the user allows it.';

-- ===========================================================================
-- Password change
-- ===========================================================================

-- Whether a new password may replace the user's current one: the old one is
-- right (a wrong one counts towards the lock), the two new ones agree and
-- they keep the rules of the option "PasswordRule". "OldPasswordMD5" carries
-- the old password as typed.
CREATE OR REPLACE FUNCTION "Security_ValidatePassword_ByUserID"(
  "NewPassword1" varchar(32),
  "NewPassword2" varchar(32),
  "OldPasswordMD5" varchar(50),
  "UserID" bigint,
  "Pass" INOUT boolean DEFAULT NULL,
  "Msg" INOUT varchar(500) DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  u "sa_User";
  checked record;
  password_rule integer;
BEGIN
  "Security_ValidatePassword_ByUserID"."Pass" := false;
  "Security_ValidatePassword_ByUserID"."Msg" := "sa_OldPassword_RefusalText"();
  -- Every refusal of the old password reads the same and costs a password
  -- check: an ID that does not exist, an account that may not log in, a
  -- wrong password (only this one counts towards the lock).
  SELECT * INTO u FROM "sa_User" s WHERE s."UserID" = "Security_ValidatePassword_ByUserID"."UserID";
  IF u."UserID" IS NULL OR u."Disabled" OR "sa_User_IsLockedOut"(u."UserID", u."LockedOut") THEN
    PERFORM "sa_Password_CheckNothing"("Security_ValidatePassword_ByUserID"."OldPasswordMD5");
    RETURN;
  END IF;

  SELECT * INTO checked FROM "sa_User_CheckPassword"(u."UserID", "Security_ValidatePassword_ByUserID"."OldPasswordMD5");
  IF NOT checked."Right" THEN
    RETURN;
  END IF;
  "Security_ValidatePassword_ByUserID"."Msg" := NULL;

  IF "Security_ValidatePassword_ByUserID"."NewPassword1" IS DISTINCT FROM "Security_ValidatePassword_ByUserID"."NewPassword2" THEN
    "Security_ValidatePassword_ByUserID"."Msg" := 'The new password and its verification do not match.';
    RETURN;
  END IF;
  IF coalesce("Security_ValidatePassword_ByUserID"."NewPassword1", '') = '' THEN
    "Security_ValidatePassword_ByUserID"."Msg" := 'Please enter a new password.';
    RETURN;
  END IF;

  SELECT p."PasswordRule" INTO password_rule FROM "Plendrik" p WHERE p."PlendrikID" = 1;
  "Security_ValidatePassword_ByUserID"."Msg" := coalesce(
    "sa_Password_LengthBreach"("Security_ValidatePassword_ByUserID"."NewPassword1"),
    "sa_Password_RuleBreaches"("Security_ValidatePassword_ByUserID"."NewPassword1", coalesce(password_rule, 0)));
  "Security_ValidatePassword_ByUserID"."Pass" := "Security_ValidatePassword_ByUserID"."Msg" IS NULL;
END
$$;

COMMENT ON FUNCTION "Security_ValidatePassword_ByUserID"(varchar, varchar, varchar, bigint, boolean, varchar) IS
  'Checks the old password (counting failures) and the new one against its verification and the password rules.';

-- Sets a user's password, given proof: the old password ("OldPassword", as
-- typed), or else a session logged in as an administrator (security level 1)
-- resetting it. Proving the old password logs the session in as that user,
-- which completes a login that had to change the password first. Refusals
-- that must count towards the lock come back in "Msg" (a raised error would
-- undo the count); null "Msg" means the password was changed.
CREATE OR REPLACE FUNCTION "sa_Security_UpdatePassword_ByUserID"(
  "Password" varchar(50),
  "UserID" bigint,
  "OldPassword" varchar(50) DEFAULT NULL,
  "Msg" INOUT varchar(500) DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  u "sa_User";
  checked record;
  breaches varchar;
BEGIN
  "sa_Security_UpdatePassword_ByUserID"."Msg" := NULL;
  -- What is wrong with the new password alone is said first: it tells
  -- nothing of the account.
  IF coalesce("sa_Security_UpdatePassword_ByUserID"."Password", '') = '' THEN
    RAISE EXCEPTION 'The new password is empty.' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  IF "sa_Password_LengthBreach"("sa_Security_UpdatePassword_ByUserID"."Password") IS NOT NULL THEN
    RAISE EXCEPTION '%', "sa_Password_LengthBreach"("sa_Security_UpdatePassword_ByUserID"."Password")
      USING ERRCODE = 'string_data_right_truncation';
  END IF;
  -- The password rules hold whoever sets the password, not only where the
  -- program's dialog checks them first.
  SELECT "sa_Password_RuleBreaches"("sa_Security_UpdatePassword_ByUserID"."Password", coalesce(p."PasswordRule", 0))
  INTO breaches FROM "Plendrik" p WHERE p."PlendrikID" = 1;
  IF breaches IS NOT NULL THEN
    RAISE EXCEPTION '%', breaches USING ERRCODE = 'invalid_parameter_value';
  END IF;
  SELECT * INTO u FROM "sa_User" s WHERE s."UserID" = "sa_Security_UpdatePassword_ByUserID"."UserID";

  IF "sa_Security_UpdatePassword_ByUserID"."OldPassword" IS NOT NULL THEN
    -- Every refusal of the old password reads the same and costs a
    -- password check; only a wrong password counts towards the lock.
    IF u."UserID" IS NULL OR u."Disabled" OR "sa_User_IsLockedOut"(u."UserID", u."LockedOut") THEN
      PERFORM "sa_Password_CheckNothing"("sa_Security_UpdatePassword_ByUserID"."OldPassword");
      "sa_Security_UpdatePassword_ByUserID"."Msg" := "sa_OldPassword_RefusalText"();
      RETURN;
    END IF;
    SELECT * INTO checked FROM "sa_User_CheckPassword"(u."UserID", "sa_Security_UpdatePassword_ByUserID"."OldPassword");
    IF NOT checked."Right" THEN
      "sa_Security_UpdatePassword_ByUserID"."Msg" := "sa_OldPassword_RefusalText"();
      RETURN;
    END IF;
    -- The old password was checked without a lock; the row is written only
    -- when no other session holds it, never after a wait.
    BEGIN
      PERFORM 1 FROM "sa_User" s WHERE s."UserID" = u."UserID" FOR NO KEY UPDATE NOWAIT;
    EXCEPTION WHEN lock_not_available THEN
      "sa_Security_UpdatePassword_ByUserID"."Msg" := "sa_OldPassword_RefusalText"();
      RETURN;
    END;
    UPDATE "sa_User" s
    SET "Password" = "sa_Password_Hash"("sa_Security_UpdatePassword_ByUserID"."Password"),
        "MustChangePassword" = false, "FailedLoginCount" = 0
    WHERE s."UserID" = u."UserID";
    PERFORM "sa_Session_Register"(u."UserID");
    RETURN;
  END IF;

  IF NOT EXISTS (SELECT 1 FROM "sa_User" a
                 WHERE a."UserID" = "sa_SessionUserID"() AND a."SecurityLevel" = 1
                   AND NOT a."Disabled" AND NOT "sa_User_IsLockedOut"(a."UserID", a."LockedOut")) THEN
    RAISE EXCEPTION 'Only an administrator may set a password without the old one.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  -- An administrator may know which users exist.
  IF u."UserID" IS NULL THEN
    RAISE EXCEPTION 'There is no user with the ID %.', "sa_Security_UpdatePassword_ByUserID"."UserID"
      USING ERRCODE = 'no_data_found';
  END IF;
  UPDATE "sa_User" s
  SET "Password" = "sa_Password_Hash"("sa_Security_UpdatePassword_ByUserID"."Password")
  WHERE s."UserID" = u."UserID";
END
$$;

COMMENT ON FUNCTION "sa_Security_UpdatePassword_ByUserID"(varchar, bigint, varchar, varchar) IS
  'Sets a password given the old one (which logs the session in as that user) or by an administrator; Msg says why not.';

-- ===========================================================================
-- Logging in again on a new server session
-- ===========================================================================

-- How long after a login its token may log the user in again.
CREATE OR REPLACE FUNCTION "sa_ResumeToken_Lifetime"()
RETURNS interval
LANGUAGE sql IMMUTABLE
AS $$ SELECT interval '24 hours' $$;

COMMENT ON FUNCTION "sa_ResumeToken_Lifetime"() IS
  'How long a token issued at login logs its user in again on a new server session.';

-- What is stored of a token. A token is 32 random bytes, so a fast hash
-- keeps it as safe as a slow one would.
CREATE OR REPLACE FUNCTION "sa_ResumeToken_Hash"(
  "Token" text)
RETURNS bytea
LANGUAGE sql IMMUTABLE
AS $$ SELECT pg_catalog.sha256(pg_catalog.convert_to("sa_ResumeToken_Hash"."Token", 'UTF8')) $$;

COMMENT ON FUNCTION "sa_ResumeToken_Hash"(text) IS 'The stored hash of a resume token.';

-- A new token for the session's user, asked for right after a login. The
-- token the program held before ("Previous": an earlier login, another
-- user's) ends with it, and so do expired ones.
CREATE OR REPLACE FUNCTION "sa_Session_IssueResumeToken"(
  "Previous" text DEFAULT NULL,
  "Token" INOUT text DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  user_id bigint;
BEGIN
  PERFORM "sa_RequireLogin"();
  user_id := "sa_SessionUserID"();
  IF user_id IS NULL THEN
    RAISE EXCEPTION 'This session has not logged in.' USING ERRCODE = '28000';
  END IF;
  DELETE FROM public."sa_ResumeToken" t
  WHERE t."Expires" < clock_timestamp()
     OR t."TokenHash" = "sa_ResumeToken_Hash"("sa_Session_IssueResumeToken"."Previous");
  "sa_Session_IssueResumeToken"."Token" := encode(gen_random_bytes(32), 'hex');
  INSERT INTO public."sa_ResumeToken" ("TokenHash", "UserID", "Expires")
  VALUES ("sa_ResumeToken_Hash"("sa_Session_IssueResumeToken"."Token"), user_id,
          clock_timestamp() + "sa_ResumeToken_Lifetime"());
END
$$;

COMMENT ON FUNCTION "sa_Session_IssueResumeToken"(text, text) IS
  'Issues the token that logs the session''s user in again on a new server session; ends the previous one.';

-- Ends a token: the program is closing or its user is logging out.
CREATE OR REPLACE FUNCTION "sa_Session_RevokeResumeToken"(
  "Token" text)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  DELETE FROM public."sa_ResumeToken" t
  WHERE t."TokenHash" = "sa_ResumeToken_Hash"("sa_Session_RevokeResumeToken"."Token");
END
$$;

COMMENT ON FUNCTION "sa_Session_RevokeResumeToken"(text) IS 'Ends a resume token.';

-- Logs a new server session in again as the user a token was issued to,
-- after the server lost the old one. The program names the user it expects;
-- a token of anyone else, an expired or ended one, or one of an account
-- that has since been disabled, locked or told to change its password logs
-- nobody in ("Resumed" false), and the program asks for the password.
CREATE OR REPLACE FUNCTION "sa_Session_Resume"(
  "Token" text,
  "UserID" bigint,
  "Resumed" INOUT boolean DEFAULT NULL,
  "SecurityLevel" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  u public."sa_User";
  logged_in_as bigint := "sa_SessionUserID"();
BEGIN
  "sa_Session_Resume"."Resumed" := false;
  "sa_Session_Resume"."SecurityLevel" := NULL;
  SELECT s.* INTO u
  FROM public."sa_ResumeToken" t
  JOIN public."sa_User" s ON s."UserID" = t."UserID"
  WHERE t."TokenHash" = "sa_ResumeToken_Hash"("sa_Session_Resume"."Token")
    AND t."Expires" > clock_timestamp()
    AND t."UserID" = "sa_Session_Resume"."UserID";
  IF u."UserID" IS NULL OR u."Disabled" OR "sa_User_IsLockedOut"(u."UserID", u."LockedOut")
     OR u."MustChangePassword" THEN
    RETURN;
  END IF;
  -- A session already logged in as someone else stays that user.
  IF logged_in_as IS NOT NULL AND logged_in_as <> u."UserID" THEN
    RETURN;
  END IF;
  PERFORM "sa_Session_Register"(u."UserID");
  "sa_Session_Resume"."Resumed" := true;
  "sa_Session_Resume"."SecurityLevel" := u."SecurityLevel";
END
$$;

COMMENT ON FUNCTION "sa_Session_Resume"(text, bigint, boolean, integer) IS
  'Logs a new server session in again as the user of a resume token issued at login; Resumed false when it no longer holds.';

REVOKE EXECUTE ON FUNCTION "sa_ResumeToken_Hash"(text) FROM PUBLIC;
