-- ---------------------------------------------------------------------------
-- Sessions of record forms and the edit lock of a record
--
-- Editing a record takes a transaction-scoped advisory lock on (the table's
-- oid, the key): it goes with the edit's commit or rollback, and with the
-- connection when a client dies. Who holds it is read from pg_locks and the
-- session registry.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Joining the logged-in user's session
-- ===========================================================================

CREATE OR REPLACE FUNCTION "sa_Session_IssueToken"(
  "Token" INOUT text DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  user_id bigint := "sa_SessionUserID"();
BEGIN
  PERFORM "sa_RequireLogin"();
  IF user_id IS NULL THEN
    RAISE EXCEPTION 'This session has not logged in.' USING ERRCODE = '28000';
  END IF;
  DELETE FROM "sa_SessionToken" t WHERE t."Issued" < clock_timestamp() - interval '1 minute';
  "sa_Session_IssueToken"."Token" := encode(gen_random_bytes(24), 'hex');
  INSERT INTO "sa_SessionToken" ("Token", "BackendPID", "BackendStart", "UserID")
  SELECT "sa_Session_IssueToken"."Token", a.pid, a.backend_start, user_id
  FROM pg_stat_activity a WHERE a.pid = pg_backend_pid();
END
$$;

COMMENT ON FUNCTION "sa_Session_IssueToken"(text) IS
  'A one-time token (valid one minute) with which another connection joins this session''s user.';

CREATE OR REPLACE FUNCTION "sa_Session_Join"(
  "Token" text)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  user_id bigint;
BEGIN
  DELETE FROM "sa_SessionToken" t
  WHERE t."Token" = "sa_Session_Join"."Token"
    AND t."Issued" >= clock_timestamp() - interval '1 minute'
    AND EXISTS (SELECT 1 FROM pg_stat_activity a
                WHERE a.pid = t."BackendPID" AND a.backend_start = t."BackendStart")
  RETURNING t."UserID" INTO user_id;
  IF user_id IS NULL THEN
    RAISE EXCEPTION 'The session token is not valid.' USING ERRCODE = '28000';
  END IF;
  PERFORM "sa_Session_Register"(user_id);
END
$$;

COMMENT ON FUNCTION "sa_Session_Join"(text) IS
  'Registers this session as the user of the session that issued the token; the token is used up.';

-- ===========================================================================
-- Edit locks
-- ===========================================================================

-- The table a lock is about, by plain name; an unknown one is an error.
CREATE OR REPLACE FUNCTION "sa_RecordLock_Table"(
  "TableName" varchar)
RETURNS oid
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  table_oid oid := to_regclass('public.' || quote_ident("sa_RecordLock_Table"."TableName"));
BEGIN
  PERFORM "sa_RequireLogin"();
  IF table_oid IS NULL THEN
    RAISE EXCEPTION 'Table "%" does not exist.', "sa_RecordLock_Table"."TableName" USING ERRCODE = '42P01';
  END IF;
  RETURN table_oid;
END
$$;

COMMENT ON FUNCTION "sa_RecordLock_Table"(varchar) IS 'The oid of a table named as data.';

-- Who holds the edit lock of a record: the user name of the other session
-- holding it, '' when its session has no user, null when nobody holds it.
-- A lock names the key's low 32 bits (see "sa_RecordLock_Acquire").
CREATE OR REPLACE FUNCTION "sa_RecordLock_Holder"(
  "TableName" varchar,
  "RecordID" bigint,
  "LockedBy" INOUT varchar DEFAULT NULL)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT coalesce("sa_SessionUserName"(l.pid), '')
  FROM pg_locks l
  WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2
    AND l.database = (SELECT d.oid FROM pg_database d WHERE d.datname = current_database())
    AND l.classid = "sa_RecordLock_Table"("sa_RecordLock_Holder"."TableName")
    AND l.objid = ("sa_RecordLock_Holder"."RecordID" & 4294967295)::oid
    AND l.pid <> pg_backend_pid()
  LIMIT 1
$$;

COMMENT ON FUNCTION "sa_RecordLock_Holder"(varchar, bigint, varchar) IS
  'The user name of the other session editing a record; null when nobody edits it.';

-- The most edit locks one session may hold at a time. Every lock takes a
-- slot of the server's shared lock table, which a runaway caller could fill.
CREATE OR REPLACE FUNCTION "sa_RecordLock_MaxPerSession"()
RETURNS integer
LANGUAGE sql IMMUTABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT 100
$$;

COMMENT ON FUNCTION "sa_RecordLock_MaxPerSession"() IS 'The most edit locks one session may hold.';

-- Takes the edit lock of a record for the calling transaction. When another
-- session holds it, "Acquired" is false and "LockedBy" names its user. Only
-- a logged-in session locks, only rows of a table its user has a right to
-- change, and no more than the cap at a time. It runs as the owner because clients may
-- not take the server's advisory locks themselves: they would hold any
-- record's edit lock, or fill the server's shared lock table.
CREATE OR REPLACE FUNCTION "sa_RecordLock_Acquire"(
  "TableName" varchar,
  "RecordID" bigint,
  "Acquired" INOUT boolean DEFAULT NULL,
  "LockedBy" INOUT varchar DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  table_oid bigint := "sa_RecordLock_Table"("sa_RecordLock_Acquire"."TableName");
  class_key integer := CASE WHEN table_oid > 2147483647 THEN (table_oid - 4294967296)::integer
                            ELSE table_oid::integer END;
  -- Keys are bigint, a lock holds 32 bits of one: it names the key's low 32
  -- bits, so two records of a table whose keys lie a multiple of 2^32 apart
  -- share a lock (one waits for the other's edit; neither is ever edited
  -- unlocked).
  record_key oid := ("sa_RecordLock_Acquire"."RecordID" & 4294967295)::oid;
  lock_key integer := CASE WHEN record_key::bigint > 2147483647 THEN (record_key::bigint - 4294967296)::integer
                           ELSE record_key::bigint::integer END;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF "sa_SessionUserID"() IS NULL THEN
    RAISE EXCEPTION 'Only a logged-in session may lock records for editing.' USING ERRCODE = '42501';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
                 WHERE c.oid = table_oid AND c.relkind IN ('r', 'p')
                   AND n.nspname NOT IN ('pg_catalog', 'information_schema')
                   -- Clients change rows through the writer role.
                   AND (has_any_column_privilege('tavimor_writer', c.oid, 'UPDATE')
                        OR pg_has_role(session_user, c.relowner, 'USAGE'))) THEN
    RAISE EXCEPTION 'Records of "%" cannot be locked for editing: you may not change that table.',
      "sa_RecordLock_Acquire"."TableName" USING ERRCODE = '42501';
  END IF;
  -- The lock is the start of an edit: it takes a right that lets the user
  -- change the table (the users form's, for users), or another user's
  -- Edit would be refused by one who may not edit at all.
  IF pg_has_role(session_user,
       (SELECT s.relowner FROM pg_class s WHERE s.oid = 'public."sa_Session"'::regclass), 'USAGE') THEN
    NULL;  -- the owner's sessions (the database tool, maintenance) change any table
  ELSIF (SELECT c.relname FROM pg_class c WHERE c.oid = table_oid) = 'sa_User' THEN
    IF NOT public."sa_SessionHasMainFrmRight"('OpenUserDetailsAction') THEN
      RAISE EXCEPTION 'You do not have the right to maintain users.' USING ERRCODE = '42501';
    END IF;
  ELSIF EXISTS (SELECT 1 FROM public."sa_TableGuard" g
                WHERE g."TableName" = (SELECT c.relname FROM pg_class c WHERE c.oid = table_oid)) THEN
    PERFORM public."sa_TableRights_Require"((SELECT c.relname FROM pg_class c WHERE c.oid = table_oid)::varchar);
  ELSE
    RAISE EXCEPTION 'Records of "%" cannot be locked for editing: you may not change that table.',
      "sa_RecordLock_Acquire"."TableName" USING ERRCODE = '42501';
  END IF;
  IF (SELECT count(*) FROM pg_locks l
      WHERE l.pid = pg_backend_pid() AND l.locktype = 'advisory' AND l.objsubid = 2 AND l.granted
        AND NOT (l.classid = table_oid::oid AND l.objid = record_key))
     >= "sa_RecordLock_MaxPerSession"() THEN
    RAISE EXCEPTION 'This session already holds % edit locks, the most one session may hold. Save or cancel '
                    'other edits first.', "sa_RecordLock_MaxPerSession"() USING ERRCODE = '54000';
  END IF;

  "sa_RecordLock_Acquire"."Acquired" :=
    pg_try_advisory_xact_lock(class_key, lock_key);
  "sa_RecordLock_Acquire"."LockedBy" := NULL;
  IF NOT "sa_RecordLock_Acquire"."Acquired" THEN
    "sa_RecordLock_Acquire"."LockedBy" :=
      "sa_RecordLock_Holder"("sa_RecordLock_Acquire"."TableName", "sa_RecordLock_Acquire"."RecordID");
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_RecordLock_Acquire"(varchar, bigint, boolean, varchar) IS
  'Takes a record''s edit lock until the end of the transaction; else names who holds it.';
