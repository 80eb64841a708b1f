-- ---------------------------------------------------------------------------
-- Password hashes, and failed logins counted outside the caller's transaction
--
-- A wrong password must count even when the caller rolls back around the
-- attempt (a transaction or a savepoint); otherwise passwords could be guessed
-- without limit. Each account has a sequence of its own: nextval and setval
-- are never undone by a rollback, and the count is read back from the
-- sequence's last_value. None of these helpers is for clients.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Hashes
-- ===========================================================================

-- bcrypt reads only the first 72 bytes of a password; a longer one would be
-- checked on its start alone.
CREATE OR REPLACE FUNCTION "sa_Password_MaxBytes"()
RETURNS integer
LANGUAGE sql IMMUTABLE
AS $$ SELECT 72 $$;

COMMENT ON FUNCTION "sa_Password_MaxBytes"() IS 'The longest password bcrypt checks in full, in bytes.';

-- The work factor of every new hash. Older hashes of a lower one are
-- replaced at the next good login. The database's owner may set another
-- (ALTER DATABASE ... SET tavimor.password_hash_cost = 4): the throwaway
-- databases of the tests hash at the lowest cost. It is read from the
-- database's own settings, never from the session's, so that nobody but the
-- owner can make weaker hashes or a quicker refusal.
CREATE OR REPLACE FUNCTION "sa_Password_HashCost"()
RETURNS integer
LANGUAGE sql STABLE
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT coalesce(
    (SELECT CASE WHEN split_part(c, '=', 2) ~ '^[0-9]{1,2}$'
                 THEN greatest(4, least(31, split_part(c, '=', 2)::integer)) END
     FROM pg_catalog.pg_db_role_setting s
     JOIN pg_catalog.pg_database d ON d.oid = s.setdatabase
     CROSS JOIN LATERAL unnest(s.setconfig) c
     WHERE d.datname = current_database() AND s.setrole = 0
       AND split_part(c, '=', 1) = 'tavimor.password_hash_cost'),
    10)
$$;

COMMENT ON FUNCTION "sa_Password_HashCost"() IS 'The bcrypt cost of new password hashes.';

-- Why a password cannot be stored, or null when it can.
CREATE OR REPLACE FUNCTION "sa_Password_LengthBreach"(
  "Password" text)
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$
  SELECT CASE WHEN octet_length("sa_Password_LengthBreach"."Password") > "sa_Password_MaxBytes"()
    THEN format('The password is too long: at most %s bytes are allowed (fewer characters when they '
                'are not plain letters or digits).', "sa_Password_MaxBytes"()) END
$$;

COMMENT ON FUNCTION "sa_Password_LengthBreach"(text) IS
  'The refusal of a password longer than bcrypt checks; null when it fits.';

-- A new salted hash of a password; a password too long to be checked in
-- full is refused.
CREATE OR REPLACE FUNCTION "sa_Password_Hash"(
  "Password" text)
RETURNS text
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  breach varchar := "sa_Password_LengthBreach"("sa_Password_Hash"."Password");
BEGIN
  IF breach IS NOT NULL THEN
    RAISE EXCEPTION '%', breach USING ERRCODE = 'string_data_right_truncation';
  END IF;
  RETURN crypt("sa_Password_Hash"."Password", gen_salt('bf', "sa_Password_HashCost"()));
END
$$;

COMMENT ON FUNCTION "sa_Password_Hash"(text) IS
  'A bcrypt hash of a password at the current cost; refuses one longer than 72 bytes.';

-- Whether a typed password is the one of a hash. A password longer than
-- bcrypt checks never matches: it would match on its first 72 bytes alone.
CREATE OR REPLACE FUNCTION "sa_Password_Matches"(
  "Password" text,
  "Hash" text)
RETURNS boolean
LANGUAGE sql IMMUTABLE
AS $$
  SELECT "sa_Password_LengthBreach"(coalesce("sa_Password_Matches"."Password", '')) IS NULL
     AND crypt(coalesce("sa_Password_Matches"."Password", ''), "sa_Password_Matches"."Hash")
         = "sa_Password_Matches"."Hash"
$$;

COMMENT ON FUNCTION "sa_Password_Matches"(text, text) IS
  'Whether a typed password is that of a bcrypt hash; longer than 72 bytes never is.';

-- Costs what checking a password costs, and matches nothing: a login for a
-- name that does not exist, or for an account that may not log in, takes as
-- long as a wrong password for one that may, so the time of a refusal does
-- not tell them apart. The salt is fixed; the cost is that of new hashes.
CREATE OR REPLACE FUNCTION "sa_Password_CheckNothing"(
  "Password" text)
RETURNS boolean
LANGUAGE sql VOLATILE
SET search_path = pg_catalog, public, pg_temp
AS $$
  SELECT "sa_Password_LengthBreach"(coalesce("sa_Password_CheckNothing"."Password", '')) IS NULL
     AND crypt(coalesce("sa_Password_CheckNothing"."Password", ''),
               '$2a$' || lpad("sa_Password_HashCost"()::text, 2, '0') || '$TavimorNoSuchUserSalt.') IS NULL
$$;

COMMENT ON FUNCTION "sa_Password_CheckNothing"(text) IS
  'Spends the time of one password check at the current cost; always false.';

-- Whether a hash was made at a lower cost than new ones get.
CREATE OR REPLACE FUNCTION "sa_Password_HashIsWeak"(
  "Hash" text)
RETURNS boolean
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(substring("sa_Password_HashIsWeak"."Hash" FROM '^\$2[a-z]\$([0-9]{2})\$')::integer, 0)
         < "sa_Password_HashCost"()
$$;

COMMENT ON FUNCTION "sa_Password_HashIsWeak"(text) IS 'Whether a bcrypt hash has a lower cost than new ones.';

-- ===========================================================================
-- Failed logins in a row
-- ===========================================================================

CREATE OR REPLACE FUNCTION "sa_LoginFailures_Sequence"(
  "UserID" bigint)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$ SELECT format('%I', 'sa_LoginFailures_' || "sa_LoginFailures_Sequence"."UserID") $$;

COMMENT ON FUNCTION "sa_LoginFailures_Sequence"(bigint) IS
  'The quoted name of the sequence that counts an account''s failed logins.';

-- Makes the account's counter. Called when the user row is made, inside
-- that transaction, so no account is ever without one.
CREATE OR REPLACE FUNCTION "sa_LoginFailures_Create"(
  "UserID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  EXECUTE format('CREATE SEQUENCE IF NOT EXISTS %s AS integer MINVALUE 0 START 1 NO CYCLE',
                 "sa_LoginFailures_Sequence"("sa_LoginFailures_Create"."UserID"));
  EXECUTE format('REVOKE ALL ON SEQUENCE %s FROM PUBLIC',
                 "sa_LoginFailures_Sequence"("sa_LoginFailures_Create"."UserID"));
END
$$;

COMMENT ON FUNCTION "sa_LoginFailures_Create"(bigint) IS 'Makes the counter of an account''s failed logins.';

-- The failed logins in a row; 0 for an account without a counter.
CREATE OR REPLACE FUNCTION "sa_LoginFailures_Count"(
  "UserID" bigint)
RETURNS integer
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  failures integer;
BEGIN
  IF to_regclass("sa_LoginFailures_Sequence"("sa_LoginFailures_Count"."UserID")) IS NULL THEN
    RETURN 0;
  END IF;
  EXECUTE format('SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM %s',
                 "sa_LoginFailures_Sequence"("sa_LoginFailures_Count"."UserID"))
  INTO failures;
  RETURN failures;
END
$$;

COMMENT ON FUNCTION "sa_LoginFailures_Count"(bigint) IS
  'An account''s failed logins in a row, whatever became of the transactions that made them.';

-- Counts one more failure; the new count. This survives a rollback.
CREATE OR REPLACE FUNCTION "sa_LoginFailures_Add"(
  "UserID" bigint)
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  -- Only an account made before counters existed can lack one; it gets one
  -- now, and keeps it once anything commits.
  IF to_regclass("sa_LoginFailures_Sequence"("sa_LoginFailures_Add"."UserID")) IS NULL THEN
    PERFORM "sa_LoginFailures_Create"("sa_LoginFailures_Add"."UserID");
  END IF;
  RETURN nextval("sa_LoginFailures_Sequence"("sa_LoginFailures_Add"."UserID")::regclass);
END
$$;

COMMENT ON FUNCTION "sa_LoginFailures_Add"(bigint) IS
  'Counts a failed login of an account outside the caller''s transaction; the new count.';

-- Starts the count again: after a right password, or when an administrator
-- unlocks the account.
CREATE OR REPLACE FUNCTION "sa_LoginFailures_Reset"(
  "UserID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  IF to_regclass("sa_LoginFailures_Sequence"("sa_LoginFailures_Reset"."UserID")) IS NOT NULL THEN
    PERFORM setval("sa_LoginFailures_Sequence"("sa_LoginFailures_Reset"."UserID")::regclass, 0, true);
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_LoginFailures_Reset"(bigint) IS 'Sets an account''s count of failed logins back to 0.';

-- Accounts made before the counters existed get theirs on upgrade.
DO $$
BEGIN
  IF to_regclass('"sa_User"') IS NOT NULL THEN
    PERFORM "sa_LoginFailures_Create"(u."UserID") FROM "sa_User" u;
  END IF;
END
$$;

-- Whether an account is locked: by the flag, or by three failed logins in a
-- row whose flag was rolled back with the caller's transaction.
CREATE OR REPLACE FUNCTION "sa_User_IsLockedOut"(
  "UserID" bigint,
  "LockedOut" boolean)
RETURNS boolean
LANGUAGE sql STABLE
AS $$
  SELECT coalesce("sa_User_IsLockedOut"."LockedOut", false)
      OR "sa_LoginFailures_Count"("sa_User_IsLockedOut"."UserID") >= 3
$$;

COMMENT ON FUNCTION "sa_User_IsLockedOut"(bigint, boolean) IS
  'Whether an account is locked, by its flag or by three failed logins in a row.';

REVOKE EXECUTE ON FUNCTION "sa_Password_Hash"(text) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION "sa_Password_Matches"(text, text) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION "sa_Password_CheckNothing"(text) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION "sa_LoginFailures_Create"(bigint) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION "sa_LoginFailures_Count"(bigint) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION "sa_LoginFailures_Add"(bigint) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION "sa_LoginFailures_Reset"(bigint) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION "sa_User_IsLockedOut"(bigint, boolean) FROM PUBLIC;
