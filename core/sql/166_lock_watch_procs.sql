-- ---------------------------------------------------------------------------
-- No session holds up the others
--
-- The client role holds no UPDATE, DELETE or TRUNCATE, so PostgreSQL
-- itself refuses it a table lock above ROW EXCLUSIVE and rows locked by
-- hand (SELECT ... FOR UPDATE); what a client still holds comes from its
-- reads, its inserts and the server's writer, inside a transaction it may
-- keep open. The program takes no lock at all before login, and holds row
-- locks for long only inside an edit, which holds the record's edit lock.
-- The server agent asks "sa_LockWatch_Run" every second or two; a client
-- session that has held more than that for longer than the grace is ended,
-- and the agent logs it with the user's name.
-- ---------------------------------------------------------------------------

-- The client sessions of this database that hold up others, or could: the
-- backend, its user ('' before login) and what it holds.
--   before login   any lock on a relation of the schema
--   table lock     a relation lock stronger than ROW EXCLUSIVE
--   row locks      it holds the very lock (a transaction's, a row's) that
--                  another session waits for to change a row, waits for
--                  nothing itself, and holds no edit lock
-- A session that merely stands in a queue, in front of someone else's
-- request or behind one, is nobody's blocker: waits for a lock the program
-- never asks for (a table lock someone else queued) count for nothing, and
-- only the session at the head that holds the lock is named. Only locks of
-- a transaction older than the grace count, so a statement of the program
-- that takes a moment is never mistaken for one (a grace of 0 counts every
-- transaction).
CREATE OR REPLACE FUNCTION "sa_LockWatch_Offenders"(
  "GraceSeconds" integer DEFAULT 3)
RETURNS TABLE ("BackendPID" integer, "UserName" varchar, "Reason" text)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  WITH clients AS (
    SELECT a.pid, a.backend_start, a.xact_start,
           (SELECT s."UserName" FROM public."sa_Session" s
            WHERE s."BackendPID" = a.pid AND s."BackendStart" = a.backend_start) AS user_name
    FROM pg_catalog.pg_stat_activity a
    WHERE a.datname = current_database() AND a.backend_type = 'client backend' AND a.pid <> pg_backend_pid()
      AND a.xact_start < clock_timestamp() - make_interval(secs => greatest("sa_LockWatch_Offenders"."GraceSeconds", 0))
      AND pg_catalog.pg_has_role(a.usesysid, 'tavimor_client', 'MEMBER')
      AND NOT pg_catalog.pg_has_role(a.usesysid,
            (SELECT c.relowner FROM pg_catalog.pg_class c WHERE c.oid = 'public."sa_Session"'::regclass), 'USAGE')),
  relation_locks AS (
    SELECT l.pid, l.mode, c.relname
    FROM pg_catalog.pg_locks l
    JOIN pg_catalog.pg_class c ON c.oid = l.relation
    WHERE l.locktype = 'relation' AND l.granted
      AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = current_database())
      AND c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm'))
  -- One row a backend: what it holds, before whom it blocks.
  SELECT DISTINCT ON (k.pid) k.pid, coalesce(k.user_name, '')::varchar, r.reason
  FROM clients k
  CROSS JOIN LATERAL (
    SELECT 1, format('a lock on "%s" (%s) before logging in', min(l.relname), min(l.mode))
    FROM relation_locks l
    WHERE l.pid = k.pid AND k.user_name IS NULL
    HAVING count(*) > 0
    UNION ALL
    SELECT 2, format('%s on "%s"', min(l.mode), min(l.relname))
    FROM relation_locks l
    WHERE l.pid = k.pid AND k.user_name IS NOT NULL
      AND l.mode NOT IN ('AccessShareLock', 'RowShareLock', 'RowExclusiveLock')
    HAVING count(*) > 0
    UNION ALL
    SELECT 3, 'row locks another session waits for, outside an edit'
    WHERE EXISTS (SELECT 1 FROM pg_catalog.pg_locks w
                  JOIN pg_catalog.pg_locks h
                    ON h.pid = k.pid AND h.granted AND h.locktype = w.locktype
                   AND h.database IS NOT DISTINCT FROM w.database AND h.relation IS NOT DISTINCT FROM w.relation
                   AND h.page IS NOT DISTINCT FROM w.page AND h.tuple IS NOT DISTINCT FROM w.tuple
                   AND h.transactionid IS NOT DISTINCT FROM w.transactionid
                  WHERE NOT w.granted AND w.pid <> k.pid AND w.locktype IN ('transactionid', 'tuple')
                    AND k.pid = ANY (pg_catalog.pg_blocking_pids(w.pid)))
      AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_locks q WHERE q.pid = k.pid AND NOT q.granted)
      AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_locks e
                      WHERE e.pid = k.pid AND e.locktype = 'advisory' AND e.objsubid = 2 AND e.granted)
  ) AS r(priority, reason)
  ORDER BY k.pid, r.priority
$$;

COMMENT ON FUNCTION "sa_LockWatch_Offenders"(integer) IS
  'Client sessions holding locks the program never holds, past the grace: backend, user and what.';

-- Ends the sessions "sa_LockWatch_Offenders" names, and says whom it ended
-- ("Ended" false: the server refused, as the owner may not signal other
-- backends; grant it pg_signal_backend). Both run as the owner, who sees
-- every session's statistics, for the agent's login alone.
CREATE OR REPLACE FUNCTION "sa_LockWatch_Run"(
  "GraceSeconds" integer DEFAULT 3)
RETURNS TABLE ("BackendPID" integer, "UserName" varchar, "Reason" text, "Ended" boolean)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  o record;
BEGIN
  FOR o IN SELECT * FROM public."sa_LockWatch_Offenders"("sa_LockWatch_Run"."GraceSeconds") LOOP
    "BackendPID" := o."BackendPID";
    "UserName" := o."UserName";
    "Reason" := o."Reason";
    BEGIN
      "Ended" := pg_catalog.pg_terminate_backend(o."BackendPID");
    EXCEPTION WHEN insufficient_privilege THEN
      "Ended" := false;
    END;
    RETURN NEXT;
  END LOOP;
END
$$;

COMMENT ON FUNCTION "sa_LockWatch_Run"(integer) IS
  'Ends client sessions that hold up others (see sa_LockWatch_Offenders); for the server agent.';

REVOKE ALL ON FUNCTION "sa_LockWatch_Offenders"(integer) FROM PUBLIC;
REVOKE ALL ON FUNCTION "sa_LockWatch_Run"(integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION "sa_LockWatch_Run"(integer) TO tavimor_agent;
