-- ---------------------------------------------------------------------------
-- Who may use what: the client role, nothing before login, and its grants
--
-- Working clients connect as members of the group role tavimor_client (the
-- database tool creates it), never as the owner. A session of that role that
-- has not logged in may use only what start-up and login need; everything
-- else refuses it. Functions refuse with "sa_RequireLogin"() as their first
-- statement, tables with row-level security. "sa_ClientAccess_Apply"() gives
-- the role its grants and policies; the database tool runs it after every
-- create and upgrade, so tables added later are covered without an edit here.
-- ---------------------------------------------------------------------------

-- The objects that do not take the default treatment. The default for a
-- function is: clients may execute it, and it starts with the login gate; for
-- a table: clients may read and write it once logged in.
--   'before login'   a function or table start-up and login need (read only
--                    for a table)
--   'server only'    a function clients may not execute: a helper of the
--                    server's own functions, or database-tool work
--   'security table' a table clients get nothing on directly; the functions
--                    that check the session user's rights change it
--   'writer'         a function clients may execute that runs as the writer
--                    role (see "sa_ClientAccess_Apply"); one that changes
--                    rows itself is found without being named here
--   'writer only'    a function clients may not execute, that the writer's
--                    functions call to change rows (and the owner's, for
--                    which it runs as the owner)
CREATE OR REPLACE FUNCTION "sa_ClientAccess"()
RETURNS TABLE ("ObjectName" text, "Access" text)
LANGUAGE sql IMMUTABLE
AS $$
  VALUES
    -- Identity and version of the database.
    ('Tavimor', 'before login'),
    ('sa_DatabaseVersionStr', 'before login'),
    -- The self-update check and its files.
    ('sa_AutoUpdate_GetFile', 'before login'),
    -- The settings start-up reads, and the options of the login.
    ('sa_ProgramSettings', 'before login'),
    ('sa_LoginOptions', 'before login'),
    -- Login, automatic login, the lock after failed logins, the password
    -- change a login may require, and a record form's connection joining the
    -- logged-in user.
    ('Security_CheckLogin_ByUserName', 'before login'),
    ('Security_CheckAutoLogin_ByUserName', 'before login'),
    ('Security_LockAccount_ForUsername', 'before login'),
    ('Security_ValidatePassword_ByUserID', 'before login'),
    ('sa_Security_UpdatePassword_ByUserID', 'before login'),
    ('sa_Session_Join', 'before login'),
    -- Logging in again with the token of a login, after the server lost
    -- the session it was made on.
    ('sa_Session_Resume', 'before login'),
    -- Whether, and as whom, this session has logged in.
    ('sa_LoggedIn', 'before login'),
    ('sa_LoggedInAtPlan', 'before login'),
    -- As the one above for tables read by rights: false before login.
    ('sa_MayReadAtPlan', 'before login'),
    ('sa_SessionUserID', 'before login'),

    ('sa_ClientAccess', 'server only'),
    ('sa_ClientAccess_Apply', 'server only'),
    ('sa_Declare_TableGuard', 'server only'),
    ('sa_Declare_TableRights', 'server only'),
    ('sa_Declare_TableRoute', 'server only'),
    ('Comment_Declare_Route', 'server only'),
    ('sa_Declare_PrivateColumns', 'server only'),
    ('sa_RequireColumns', 'server only'),
    ('sa_Declare_ServerOwnedColumns', 'server only'),
    ('sa_Declare_TableReadByRights', 'server only'),
    ('sa_Declare_TableReaders', 'server only'),
    ('Document_LinesAtCommit_Declare', 'server only'),
    ('sa_User_ApprovalLimit', 'server only'),
    -- The lease months of the sale invoices' monthly run, which checks the
    -- user's right before it adds them.
    ('Lease_MonthlyItems_Add', 'server only'),
    -- A helper of the contact readers, which run as the owner.
    ('CompanyContact_WithoutPrivate', 'server only'),
    ('sa_Declare_TableForAdministrators', 'server only'),
    ('sa_Declare_TableForLoggedIn', 'server only'),
    ('sa_Declare_TableForFunctions', 'server only'),
    ('sa_TableRights_Declared', 'server only'),
    ('sa_Define_List', 'server only'),
    ('sa_Watch_List', 'server only'),
    ('sa_Define_RowsByKey', 'server only'),
    ('sa_Define_Search', 'server only'),
    ('sa_ColumnType', 'server only'),
    ('sa_Define_Transmission', 'server only'),
    ('sa_Define_ValueByKey', 'server only'),
    ('sa_Define_AdminList', 'server only'),
    ('sa_Define_StatusCounts', 'server only'),
    ('sa_Define_StatusPage', 'server only'),
    ('Job_Define_Pending', 'server only'),
    ('sa_Session_Register', 'server only'),
    ('sa_LoginMark_Set', 'server only'),
    ('sa_User_ForLogin', 'server only'),
    ('sa_User_LockForLogin', 'server only'),
    ('sa_ResumeToken_Hash', 'server only'),
    ('sa_ResumeToken_Lifetime', 'server only'),
    ('sa_User_CheckPassword', 'server only'),
    ('sa_OldPassword_RefusalText', 'server only'),
    ('sa_Password_RuleBreaches', 'server only'),
    ('sa_Password_MaxBytes', 'server only'),
    ('sa_Password_HashCost', 'server only'),
    ('sa_Password_LengthBreach', 'server only'),
    ('sa_Password_Hash', 'server only'),
    ('sa_Password_CheckNothing', 'server only'),
    ('sa_Login_RefusalText', 'server only'),
    ('sa_Password_Matches', 'server only'),
    ('sa_Password_HashIsWeak', 'server only'),
    ('sa_LoginFailures_Sequence', 'server only'),
    ('sa_LoginFailures_Create', 'server only'),
    ('sa_LoginFailures_Count', 'server only'),
    ('sa_LoginFailures_Add', 'server only'),
    ('sa_LoginFailures_Reset', 'server only'),
    ('sa_NextID_Sequence', 'server only'),
    ('sa_NextID_TableStart', 'server only'),
    ('sa_NextID_Declare', 'server only'),
    ('sa_NextID_First', 'server only'),
    ('sa_User_IsLockedOut', 'server only'),
    ('sa_ProgramSettings_Secret', 'server only'),
    ('sa_ProgramSettings_BeforeLogin', 'server only'),
    ('WebService_QueueRequest', 'server only'),
    ('WebService_RequireRight', 'server only'),
    ('WebService_ActionTable', 'server only'),
    ('sa_SecurityLevel_Rights', 'server only'),
    ('sa_ServerGuards_Apply', 'server only'),
    ('sa_Routine_Hazards', 'server only'),
    ('sa_Routine_HasFixedPath', 'server only'),
    ('sa_Routine_SearchPath', 'server only'),
    ('sa_Routine_ChangesRows', 'server only'),
    -- Row changes the owner's functions make, which run as the owner there:
    -- the alerts' jobs, the credit and reversal notes of purchase
    -- invoices, the workflow's failure log and its enter and exit
    -- procedures.
    ('Alert_NewJob', 'server only'),
    ('Alert_ClaimOnce', 'server only'),
    -- The lease alerts' run and job, called by the alerts' own functions.
    ('Lease_Alert_Generate', 'server only'),
    ('Lease_Alert_MakeJob', 'server only'),
    ('PurchaseInvoice_NewNote', 'server only'),
    ('JobStatusCondition_LogError', 'server only'),
    ('JobStatusEnter_StampIssuedDate', 'server only'),
    ('JobStatusEnter_StampCompletedDate', 'server only'),
    ('JobStatusExit_StampAcceptedDate', 'server only'),
    -- A sale invoice's totals and arrears, and the monthly run, written as
    -- the owner by the functions that check the user's right.
    ('SaleInvoice_WriteTotals', 'server only'),
    ('SaleInvoice_MonthlyItems_Make', 'server only'),
    ('SaleInvoice_RequireFiguresChange', 'server only'),
    ('sa_AdvisoryLocksOpen', 'server only'),
    -- The server agent's watch over locks that hold up other sessions.
    ('sa_LockWatch_Offenders', 'server only'),
    ('sa_LockWatch_Run', 'server only'),
    -- The writer's parts: the work itself (run as the writer, or as the
    -- owner for the owner's own sessions) and the edit-lock probe.
    ('sa_Row_UpdateApply', 'server only'),
    ('sa_Row_DeleteApply', 'server only'),
    ('sa_Row_UpdateByOwner', 'server only'),
    ('sa_Row_DeleteByOwner', 'server only'),
    ('sa_Row_Target', 'server only'),
    ('sa_Row_RequireChange', 'server only'),
    ('sa_RecordLock_HeldByOther', 'server only'),
    ('sa_RecordLock_RequireFree', 'writer only'),
    -- The server's writer: how clients change and delete rows.
    ('sa_Row_Update', 'writer'),
    ('sa_Row_Delete', 'writer'),
    ('sa_File_Columns', 'server only'),
    -- The server agent's claim, lease and planning of its jobs.
    ('ServerJob_RecurrenceNext', 'server only'),
    ('ServerJob_Claim', 'server only'),
    ('ServerJob_Renew', 'server only'),
    ('ServerJob_Finish', 'server only'),
    ('ServerJob_NextWake', 'server only'),
    ('sa_ReportSchedule_PlanJob', 'server only'),
    -- The agent's own login and its functions (granted to tavimor_agent),
    -- and its sessions that act as a user.
    ('sa_SessionIsAgentLogin', 'server only'),
    ('sa_SessionIsOwnerLogin', 'server only'),
    ('sa_RequireAgent', 'server only'),
    ('sa_Session_AgentBegin', 'server only'),
    ('sa_Session_ActAs', 'server only'),
    ('ServerAgent_SmtpSettings', 'server only'),
    ('ServerMail_Claim', 'server only'),
    ('ServerMail_Renew', 'server only'),
    ('ServerMail_Notification', 'server only'),
    ('ServerMail_NotificationRecipients', 'server only'),
    ('ServerMail_NotificationDocuments', 'server only'),
    ('ServerMail_Report', 'server only'),
    ('ServerMail_Queue', 'server only'),
    ('ServerMail_Done', 'server only'),
    ('ServerJob_ReportRun_Result', 'server only'),
    ('ServerJob_ReportSchedule', 'server only'),
    ('ServerJob_ReportRecipients', 'server only'),
    ('ServerJob_ReportRun_Add', 'server only'),
    ('ServerJob_ReportRun_Earlier', 'server only'),

    ('sa_User', 'security table'),
    ('sa_Session', 'security table'),
    ('sa_SessionToken', 'security table'),
    ('sa_ResumeToken', 'security table'),
    ('sa_SecurityLevel', 'security table'),
    ('sa_SecurityRight', 'security table'),
    ('sa_SecurityAction', 'security table'),
    ('sa_AutoUpdateFile', 'security table'),
    ('sa_ProgramSetting', 'security table'),
    ('sa_UserLoginHistory', 'security table'),
    ('sa_SchemaFile', 'security table'),
    ('sa_SchemaFunction', 'security table'),
    ('sa_TableGuard', 'security table'),
    ('sa_TableGuardRight', 'security table'),
    ('sa_TableGuardRoute', 'security table'),
    ('sa_TableReadRight', 'security table'),
    ('sa_PrivateColumn', 'security table'),
    ('sa_ServerOwnedColumn', 'security table'),
    -- The send log and the requests to the accounting package: written only
    -- by the transmission functions, so a client cannot mark a record sent.
    ('WebServiceLog', 'security table'),
    ('WebServiceOutgoing', 'security table'),
    -- Alarm codes of buildings and the key they are encrypted with.
    ('SiteAlarmKey', 'security table'),
    ('SiteBuildingAlarmCode', 'security table'),
    -- The server's outgoing mail: rendered reports for their recipients.
    ('ServerMail', 'security table')
$$;

COMMENT ON FUNCTION "sa_ClientAccess"() IS
  'Objects open before login, functions for the server only, and security tables; all others take the default.';

-- Whether this server session has logged in. The login functions mark the
-- session with a temporary table owned by the schema's owner: it lives and
-- dies with this very backend (a reused process id inherits nothing), a
-- rolled-back login takes it away, and a client can neither make one owned
-- by the owner nor alter it. Every policy and function of a client asks,
-- so it is PL/pgSQL: its query is planned once per session, where a SQL
-- function holding a subquery is planned again on every call (most of the
-- cost of a short function such as "sa_GetNextID").
CREATE OR REPLACE FUNCTION "sa_LoggedIn"()
RETURNS boolean
LANGUAGE plpgsql STABLE PARALLEL RESTRICTED
AS $$
BEGIN
  RETURN EXISTS (
    SELECT 1 FROM pg_catalog.pg_class m
    WHERE m.oid = pg_catalog.to_regclass('pg_temp."sa_LoginMark"')
      AND m.relowner = (SELECT s.relowner FROM pg_catalog.pg_class s WHERE s.oid = 'public."sa_Session"'::regclass));
END
$$;

COMMENT ON FUNCTION "sa_LoggedIn"() IS
  'Whether this server session has logged in (through a login function).';

-- Marks this session as logged in; for the login functions only.
CREATE OR REPLACE FUNCTION "sa_LoginMark_Set"()
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  CREATE TEMPORARY TABLE IF NOT EXISTS "sa_LoginMark" ();
  IF NOT "sa_LoggedIn"() THEN
    RAISE EXCEPTION 'This session cannot be marked as logged in.' USING ERRCODE = 'insufficient_privilege';
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_LoginMark_Set"() IS
  'Marks this session as logged in; login functions only.';

-- The first statement of every function not open before login. Sessions of
-- the owner (the database tool, maintenance) are not clients and pass.
CREATE OR REPLACE FUNCTION "sa_RequireLogin"()
RETURNS void
LANGUAGE plpgsql STABLE PARALLEL RESTRICTED
AS $$
BEGIN
  IF pg_catalog.pg_has_role(session_user,
       (SELECT s.relowner FROM pg_catalog.pg_class s WHERE s.oid = 'public."sa_Session"'::regclass), 'USAGE')
     OR public."sa_LoggedIn"() THEN
    RETURN;
  END IF;
  RAISE EXCEPTION 'You are not logged in.' USING ERRCODE = 'insufficient_privilege',
    HINT = 'Log in to the program first.';
END
$$;

COMMENT ON FUNCTION "sa_RequireLogin"() IS
  'Refuses (SQLSTATE 42501) a client session that has not logged in.';

-- Whether a routine's body changes or locks rows: an UPDATE, a DELETE, an
-- upsert's DO UPDATE, rows locked with FOR UPDATE or FOR SHARE, a TRUNCATE
-- or a LOCK TABLE (in a statement of its own or in the text of one it runs).
-- Comments are left out.
CREATE OR REPLACE FUNCTION "sa_Routine_ChangesRows"(
  "Source" text)
RETURNS boolean
LANGUAGE sql IMMUTABLE
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT regexp_replace("Source", '--[^\n]*', '', 'g')
         ~* '\m(update\s+(only\s+)?[a-z_"%]|delete\s+from\M|for\s+(no\s+key\s+)?update\M|for\s+(key\s+)?share\M|do\s+update\M|truncate\M|lock\s+table\M)'
$$;

COMMENT ON FUNCTION "sa_Routine_ChangesRows"(text) IS
  'Whether a routine body changes or locks rows (UPDATE, DELETE, DO UPDATE, FOR UPDATE/SHARE, TRUNCATE, LOCK).';

-- Gives the client role what the program needs, and no more: run by the
-- database tool after every create and upgrade, and safe to run again.
--
-- Clients read and insert, and change or delete rows only through the
-- server: they hold no UPDATE, DELETE or TRUNCATE on any table, so the
-- server itself refuses them a table lock above ROW EXCLUSIVE and rows
-- locked by hand (SELECT ... FOR UPDATE). Those privileges belong to the
-- writer role tavimor_writer (the database tool makes it, a member of the
-- client role, so every policy of the clients binds it too). It is not the
-- tables' owner: row policies and the "sa_TableRights" trigger apply to it
-- as to a client. It owns the generic writer ("sa_Row_Update",
-- "sa_Row_Delete") and every function clients may call that changes or
-- locks rows as its caller, which run as it: such a function keeps the
-- checks it had, with the privilege to write taken from the client. A
-- function the owner's functions call to change rows is theirs alone
-- ('server only'), so that it keeps running as the owner there.
CREATE OR REPLACE FUNCTION "sa_ClientAccess_Apply"()
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  obj record;
  owner_session text;
  key_column name;
BEGIN
  GRANT USAGE ON SCHEMA public TO tavimor_client;
  IF NOT pg_catalog.pg_has_role('tavimor_writer', 'tavimor_client', 'MEMBER') THEN
    GRANT tavimor_client TO tavimor_writer;
  END IF;
  -- Only while its functions are handed to it may the writer create in the
  -- schema (PostgreSQL asks that of a new owner).
  GRANT CREATE ON SCHEMA public TO tavimor_writer;

  -- The server's writer, and the functions clients may call that change
  -- rows as their caller (volatile ones of SQL or PL/pgSQL, not triggers,
  -- which run as whoever writes, nor procedures, which commit as they go
  -- and so cannot run as another role), run as the writer role.
  FOR obj IN
    SELECT p.oid::regprocedure AS routine, p.proconfig
    FROM pg_proc p
    JOIN pg_language l ON l.oid = p.prolang
    LEFT JOIN "sa_ClientAccess"() a ON a."ObjectName" = p.proname
    WHERE p.pronamespace = 'public'::regnamespace
      AND NOT EXISTS (SELECT 1 FROM pg_depend d
                      WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e')
      AND (a."Access" = 'writer'
           OR (a."Access" IS NULL AND p.prokind = 'f' AND p.provolatile = 'v'
               AND (NOT p.prosecdef OR p.proowner = 'tavimor_writer'::regrole)
               AND p.prorettype NOT IN ('trigger'::regtype, 'event_trigger'::regtype)
               AND l.lanname IN ('sql', 'plpgsql') AND "sa_Routine_ChangesRows"(p.prosrc)))
  LOOP
    EXECUTE format('ALTER ROUTINE %s OWNER TO tavimor_writer', obj.routine);
    EXECUTE format('ALTER ROUTINE %s SECURITY DEFINER', obj.routine);
    IF NOT "sa_Routine_HasFixedPath"(obj.proconfig) THEN
      EXECUTE format('ALTER ROUTINE %s SET search_path = %s', obj.routine, "sa_Routine_SearchPath"());
    END IF;
  END LOOP;
  REVOKE CREATE ON SCHEMA public FROM tavimor_writer;

  -- Functions. Those of extensions (pgcrypto, pg_trgm) keep their own grants.
  FOR obj IN
    SELECT p.oid::regprocedure AS routine, a."Access" AS access,
           p.prorettype IN ('trigger'::regtype, 'event_trigger'::regtype) AS is_trigger
    FROM pg_proc p
    LEFT JOIN "sa_ClientAccess"() a ON a."ObjectName" = p.proname
    WHERE p.pronamespace = 'public'::regnamespace
      AND NOT EXISTS (SELECT 1 FROM pg_depend d
                      WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e')
  LOOP
    EXECUTE format('REVOKE ALL ON ROUTINE %s FROM PUBLIC', obj.routine);
    EXECUTE format('REVOKE ALL ON ROUTINE %s FROM tavimor_writer', obj.routine);
    IF obj.is_trigger OR obj.access IN ('server only', 'writer only') THEN
      EXECUTE format('REVOKE ALL ON ROUTINE %s FROM tavimor_client', obj.routine);
    ELSE
      EXECUTE format('GRANT EXECUTE ON ROUTINE %s TO tavimor_client', obj.routine);
    END IF;
  END LOOP;
  -- What the writer's own functions call beyond the clients' grants.
  FOR obj IN
    SELECT p.oid::regprocedure AS routine
    FROM pg_proc p
    LEFT JOIN "sa_ClientAccess"() a ON a."ObjectName" = p.proname
    WHERE p.pronamespace = 'public'::regnamespace
      AND (a."Access" = 'writer only'
           OR p.proname IN ('sa_Row_UpdateApply', 'sa_Row_DeleteApply', 'sa_Row_UpdateByOwner', 'sa_Row_DeleteByOwner',
                            'sa_Row_Target', 'sa_Row_RequireChange', 'sa_RecordLock_HeldByOther',
                            'sa_SessionIsOwnerLogin'))
  LOOP
    EXECUTE format('GRANT EXECUTE ON ROUTINE %s TO tavimor_writer', obj.routine);
  END LOOP;
  owner_session := 'pg_catalog.pg_has_role(session_user, '
                   || (SELECT c.relowner FROM pg_class c WHERE c.oid = 'public."sa_Session"'::regclass)::text
                   || '::oid, ''USAGE'')';

  -- Tables and views. The owner bypasses row-level security; the client
  -- role meets a policy on every table, and TRUNCATE (which ignores
  -- policies) is never granted. A view reads its tables with the rights and
  -- policies of whoever queries it. The policy only keeps out a session that
  -- has not logged in, and is answered when a query is planned (see
  -- "sa_LoggedInAtPlan"), so searches keep their indexes; what a logged-in
  -- user may change is the declared rights' business, checked once per
  -- statement by the "sa_TableRights" trigger.
  FOR obj IN
    SELECT c.oid::regclass AS rel, c.relname, c.relkind, a."Access" AS access
    FROM pg_class c
    LEFT JOIN "sa_ClientAccess"() a ON a."ObjectName" = c.relname
    WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'f')
      AND NOT EXISTS (SELECT 1 FROM pg_depend d
                      WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid AND d.deptype = 'e')
  LOOP
    EXECUTE format('REVOKE ALL ON TABLE %s FROM PUBLIC', obj.rel);
    IF obj.relkind IN ('r', 'p') THEN
      EXECUTE format('ALTER TABLE %s ENABLE ROW LEVEL SECURITY', obj.rel);
      EXECUTE format('DROP POLICY IF EXISTS "sa_ClientLoggedIn" ON %s', obj.rel);
      EXECUTE format('DROP POLICY IF EXISTS "sa_ClientBeforeLogin" ON %s', obj.rel);
      EXECUTE format('DROP POLICY IF EXISTS "sa_WriterForOwner" ON %s', obj.rel);
      EXECUTE format('DROP TRIGGER IF EXISTS "sa_TableRights" ON %s', obj.rel);
      EXECUTE format('DROP TRIGGER IF EXISTS "sa_EditLock" ON %s', obj.rel);
      EXECUTE format('DROP TRIGGER IF EXISTS "sa_TableRoute" ON %s', obj.rel);
      IF obj.relname <> 'sa_User' THEN
        EXECUTE format('REVOKE ALL ON TABLE %s FROM tavimor_writer', obj.rel);
      END IF;
      IF obj.access IS NULL THEN
        EXECUTE format('REVOKE ALL ON TABLE %s FROM tavimor_client', obj.rel);
        EXECUTE format('GRANT SELECT, INSERT ON TABLE %s TO tavimor_client', obj.rel);
        EXECUTE format('GRANT UPDATE, DELETE ON TABLE %s TO tavimor_writer', obj.rel);
        EXECUTE format('CREATE POLICY "sa_ClientLoggedIn" ON %s TO tavimor_client '
                       'USING ("sa_LoggedInAtPlan"()) WITH CHECK ("sa_LoggedInAtPlan"())', obj.rel);
        -- The owner's own sessions (the database tool, maintenance) may do
        -- anything, also through a function that runs as the writer.
        EXECUTE format('CREATE POLICY "sa_WriterForOwner" ON %s TO tavimor_writer USING (%s) WITH CHECK (%s)',
                       obj.rel, owner_session, owner_session);
        EXECUTE format('CREATE OR REPLACE TRIGGER "sa_TableRights" BEFORE INSERT OR UPDATE OR DELETE ON %s '
                       'FOR EACH STATEMENT EXECUTE FUNCTION "sa_TableRights_Check"()', obj.rel);
        -- A shared table some of whose forms change only their own rows.
        IF EXISTS (SELECT 1 FROM "sa_TableGuardRoute" r WHERE r."TableName" = obj.relname) THEN
          EXECUTE format('CREATE TRIGGER "sa_TableRoute" BEFORE INSERT OR UPDATE OR DELETE ON %s '
                         'FOR EACH ROW EXECUTE FUNCTION "sa_TableRights_CheckRoute"()', obj.rel);
        END IF;
        -- Whatever function running as the writer changes a record, another
        -- session's edit of it holds it back, as it holds back the writer's
        -- own posts. A record is locked by a whole-number key of one column.
        key_column := (SELECT a.attname FROM pg_index i
                       JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]
                       WHERE i.indrelid = obj.rel AND i.indisprimary AND i.indnkeyatts = 1
                         AND a.atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype));
        IF key_column IS NOT NULL THEN
          EXECUTE format('CREATE TRIGGER "sa_EditLock" BEFORE UPDATE OR DELETE ON %s FOR EACH ROW '
                         'WHEN (current_user = ''tavimor_writer'' '
                         '      AND "sa_RecordLock_HeldByOther"(%L::regclass::oid, OLD.%I::bigint)) '
                         'EXECUTE FUNCTION "sa_RecordLock_RefuseWriter"(%L)',
                         obj.rel, obj.rel::text, key_column, key_column);
        END IF;
        -- Private columns: SELECT on the others only. Writing them stays
        -- granted, and the table's own trigger says who may.
        IF EXISTS (SELECT 1 FROM "sa_PrivateColumn" p WHERE p."TableName" = obj.relname) THEN
          EXECUTE format('REVOKE SELECT ON TABLE %s FROM tavimor_client', obj.rel);
          EXECUTE (SELECT format('GRANT SELECT (%s) ON TABLE %s TO tavimor_client',
                                 string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum), obj.rel)
                   FROM pg_attribute a
                   WHERE a.attrelid = obj.rel AND a.attnum > 0 AND NOT a.attisdropped
                     AND NOT EXISTS (SELECT 1 FROM "sa_PrivateColumn" p
                                     WHERE p."TableName" = obj.relname AND p."ColumnName" = a.attname));
        END IF;
      ELSIF obj.access = 'before login' THEN
        EXECUTE format('REVOKE ALL ON TABLE %s FROM tavimor_client', obj.rel);
        EXECUTE format('GRANT SELECT ON TABLE %s TO tavimor_client', obj.rel);
        EXECUTE format('CREATE POLICY "sa_ClientBeforeLogin" ON %s FOR SELECT TO tavimor_client USING (true)',
                       obj.rel);
      END IF;
    ELSIF obj.relkind = 'v' THEN
      EXECUTE format('ALTER VIEW %s SET (security_invoker = true)', obj.rel);
      EXECUTE format('REVOKE ALL ON TABLE %s FROM tavimor_client', obj.rel);
      IF obj.access IS NULL THEN
        EXECUTE format('GRANT SELECT ON TABLE %s TO tavimor_client', obj.rel);
      END IF;
    ELSE
      -- Materialized views and foreign tables have no row-level security.
      EXECUTE format('REVOKE ALL ON TABLE %s FROM tavimor_client', obj.rel);
    END IF;
  END LOOP;

  -- Sequences of ordinary tables, for their default keys; none that stands
  -- on its own (counters of the server's functions).
  FOR obj IN
    SELECT s.oid::regclass AS seq, a."Access" AS access, t.oid IS NOT NULL AS owned
    FROM pg_class s
    LEFT JOIN pg_depend d ON d.classid = 'pg_class'::regclass AND d.objid = s.oid
                         AND d.refclassid = 'pg_class'::regclass AND d.deptype IN ('a', 'i')
    LEFT JOIN pg_class t ON t.oid = d.refobjid
    LEFT JOIN "sa_ClientAccess"() a ON a."ObjectName" = t.relname
    WHERE s.relnamespace = 'public'::regnamespace AND s.relkind = 'S'
  LOOP
    EXECUTE format('REVOKE ALL ON SEQUENCE %s FROM PUBLIC', obj.seq);
    EXECUTE format('REVOKE ALL ON SEQUENCE %s FROM tavimor_client', obj.seq);
    IF obj.owned AND obj.access IS NULL THEN
      EXECUTE format('GRANT USAGE ON SEQUENCE %s TO tavimor_client', obj.seq);
    END IF;
  END LOOP;

  -- The lookup tables ("LU_..."), whatever subsystem made them, tell the
  -- clients that keep their lists when they change.
  FOR obj IN
    SELECT c.oid::regclass AS tab
    FROM pg_class c
    WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') AND c.relname LIKE 'LU\_%'
  LOOP
    PERFORM "sa_Watch_List"(obj.tab);
  END LOOP;
END
$$;

COMMENT ON FUNCTION "sa_ClientAccess_Apply"() IS
  'Grants the client role what the program needs and guards every table; run after each create and upgrade.';
