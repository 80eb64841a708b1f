-- ---------------------------------------------------------------------------
-- Declaring and enforcing the rights that guard each table
--
-- The declarations are made again by the function files on every create and
-- upgrade, so this file, applied before them, starts from none: a table
-- whose declaration was removed is refused until it is declared again.
-- ---------------------------------------------------------------------------

-- Not left to the cascade: an upgrade adds the keys after these files run.
DELETE FROM "sa_TableGuardRoute";
DELETE FROM "sa_TableGuard";
DELETE FROM "sa_PrivateColumn";

-- Records the guard of a table; a table is guarded one way only.
CREATE OR REPLACE FUNCTION "sa_Declare_TableGuard"(
  "TableName" varchar(128),
  "Guard" varchar(20))
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  INSERT INTO public."sa_TableGuard" AS g ("TableName", "Guard")
  VALUES ("sa_Declare_TableGuard"."TableName", "sa_Declare_TableGuard"."Guard")
  ON CONFLICT ON CONSTRAINT "sa_TableGuard_pkey" DO NOTHING;
  IF EXISTS (SELECT 1 FROM public."sa_TableGuard" g
             WHERE g."TableName" = "sa_Declare_TableGuard"."TableName"
               AND g."Guard" <> "sa_Declare_TableGuard"."Guard") THEN
    RAISE EXCEPTION 'Table "%" is declared both for % and for %.', "sa_Declare_TableGuard"."TableName",
      (SELECT g."Guard" FROM public."sa_TableGuard" g WHERE g."TableName" = "sa_Declare_TableGuard"."TableName"),
      "sa_Declare_TableGuard"."Guard";
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_Declare_TableGuard"(varchar, varchar) IS
  'Records how a table is guarded; for the declaring functions below.';

-- A table the users holding any one of the form's actions may change. Call
-- it once per form for a table that several forms edit.
CREATE OR REPLACE FUNCTION "sa_Declare_TableRights"(
  "TableName" varchar(128),
  "FormName" varchar(200),
  VARIADIC "ActionNames" varchar(50)[])
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  IF coalesce(cardinality("sa_Declare_TableRights"."ActionNames"), 0) = 0 THEN
    RAISE EXCEPTION 'Table "%" is declared for form % without an action.', "sa_Declare_TableRights"."TableName",
      "sa_Declare_TableRights"."FormName";
  END IF;
  PERFORM public."sa_Declare_TableGuard"("sa_Declare_TableRights"."TableName", 'rights');
  INSERT INTO public."sa_TableGuardRight" ("TableName", "FormName", "ActionName")
  SELECT "sa_Declare_TableRights"."TableName", "sa_Declare_TableRights"."FormName", a.name
  FROM unnest("sa_Declare_TableRights"."ActionNames") AS a(name)
  ON CONFLICT DO NOTHING;
END
$$;

COMMENT ON FUNCTION "sa_Declare_TableRights"(varchar, varchar, varchar[]) IS
  'Declares that users holding any of the form''s actions may change the table.';

-- Columns of a table that the client role may not read: the users who may
-- see them read them through checked functions. Each must be a column of
-- the table.
CREATE OR REPLACE FUNCTION "sa_Declare_PrivateColumns"(
  "TableName" varchar(128),
  VARIADIC "ColumnNames" varchar(128)[])
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireColumns"("sa_Declare_PrivateColumns"."TableName", "sa_Declare_PrivateColumns"."ColumnNames");
  INSERT INTO public."sa_PrivateColumn" ("TableName", "ColumnName")
  SELECT "sa_Declare_PrivateColumns"."TableName", c.name
  FROM unnest("sa_Declare_PrivateColumns"."ColumnNames") AS c(name)
  ON CONFLICT DO NOTHING;
END
$$;

COMMENT ON FUNCTION "sa_Declare_PrivateColumns"(varchar, varchar[]) IS
  'Declares columns of a table that clients read only through checked functions.';

-- Configuration: options, definitions, rules, key numbers.
CREATE OR REPLACE FUNCTION "sa_Declare_TableForAdministrators"(VARIADIC "TableNames" varchar(128)[])
RETURNS void
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_Declare_TableGuard"(t, 'administrators') FROM unnest("TableNames") t;
$$;

COMMENT ON FUNCTION "sa_Declare_TableForAdministrators"(varchar[]) IS
  'Declares tables that only administrators may change.';

-- Rows every user makes as part of working: their own marks and layouts.
CREATE OR REPLACE FUNCTION "sa_Declare_TableForLoggedIn"(VARIADIC "TableNames" varchar(128)[])
RETURNS void
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_Declare_TableGuard"(t, 'logged in') FROM unnest("TableNames") t;
$$;

COMMENT ON FUNCTION "sa_Declare_TableForLoggedIn"(varchar[]) IS
  'Declares tables that every logged-in user may change.';

-- Tables that only the server's own functions write (logs, history).
CREATE OR REPLACE FUNCTION "sa_Declare_TableForFunctions"(VARIADIC "TableNames" varchar(128)[])
RETURNS void
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_Declare_TableGuard"(t, 'functions only') FROM unnest("TableNames") t;
$$;

COMMENT ON FUNCTION "sa_Declare_TableForFunctions"(varchar[]) IS
  'Declares tables that clients never change directly; the server''s functions do.';

-- Every table of the schema with its guard, and the tables declared that do
-- not exist: what the catalogue test walks.
CREATE OR REPLACE FUNCTION "sa_TableRights_Declared"()
RETURNS TABLE ("TableName" varchar(128), "Guard" varchar(20), "Exists" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT coalesce(c.relname, g."TableName")::varchar(128),
         coalesce(g."Guard", a."Access")::varchar(20),
         c.oid IS NOT NULL
  FROM (SELECT t.oid, t.relname FROM pg_catalog.pg_class t
        WHERE t.relnamespace = 'public'::regnamespace AND t.relkind IN ('r', 'p')
          AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                          WHERE d.classid = 'pg_class'::regclass AND d.objid = t.oid AND d.deptype = 'e')) c
  FULL JOIN public."sa_TableGuard" g ON g."TableName" = c.relname
  LEFT JOIN public."sa_ClientAccess"() a ON a."ObjectName" = c.relname
                                        AND a."Access" IN ('security table', 'before login')
$$;

COMMENT ON FUNCTION "sa_TableRights_Declared"() IS
  'Each table and its guard (null when undeclared); declarations of missing tables too.';

-- Raises unless the session's user may change the table: called by the
-- statement trigger below, so once per statement, never per row.
CREATE OR REPLACE FUNCTION "sa_TableRights_Require"("TableName" varchar(128))
RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  guard varchar(20);
  needed text;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT g."Guard" INTO guard FROM public."sa_TableGuard" g
  WHERE g."TableName" = "sa_TableRights_Require"."TableName";
  IF guard IS NULL THEN
    RAISE EXCEPTION 'No rights are declared for "%", so it cannot be changed.', "sa_TableRights_Require"."TableName"
      USING ERRCODE = '42501';
  ELSIF guard = 'functions only' THEN
    RAISE EXCEPTION '"%" is changed only by the program''s own functions.', "sa_TableRights_Require"."TableName"
      USING ERRCODE = '42501';
  ELSIF public."sa_SessionSecurityLevel"() IS NULL THEN
    RAISE EXCEPTION 'Only a logged-in user may change "%".', "sa_TableRights_Require"."TableName"
      USING ERRCODE = '42501';
  ELSIF guard = 'administrators' THEN
    IF NOT public."sa_SessionIsAdministrator"() THEN
      RAISE EXCEPTION 'Only an administrator may change "%".', "sa_TableRights_Require"."TableName"
        USING ERRCODE = '42501';
    END IF;
  ELSIF guard = 'rights' THEN
    IF NOT EXISTS (SELECT 1 FROM public."sa_TableGuardRight" r
                   WHERE r."TableName" = "sa_TableRights_Require"."TableName"
                     AND public."sa_SessionHasRight"(r."FormName", r."ActionName")) THEN
      SELECT string_agg(r."FormName" || '.' || r."ActionName", ', ' ORDER BY r."FormName", r."ActionName")
      INTO needed FROM public."sa_TableGuardRight" r WHERE r."TableName" = "sa_TableRights_Require"."TableName";
      RAISE EXCEPTION 'You do not have the right to change "%".', "sa_TableRights_Require"."TableName"
        USING ERRCODE = '42501', DETAIL = format('It needs one of: %s.', needed);
    END IF;
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_TableRights_Require"(varchar) IS
  'Raises (42501) unless the session''s user may change the table as declared.';

-- Whether the session's user holds a right that changes the table through
-- a form other than the one named: a form whose rights change only its own
-- rows of a shared table asks it of the rows it is handed.
CREATE OR REPLACE FUNCTION "sa_TableRights_HeldBeyond"(
  "TableName" varchar(128),
  "FormName" varchar(200))
RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN EXISTS (SELECT 1 FROM public."sa_TableGuardRight" r
                 WHERE r."TableName" = "sa_TableRights_HeldBeyond"."TableName"
                   AND r."FormName" <> "sa_TableRights_HeldBeyond"."FormName"
                   AND public."sa_SessionHasRight"(r."FormName", r."ActionName"));
END
$$;

COMMENT ON FUNCTION "sa_TableRights_HeldBeyond"(varchar, varchar) IS
  'Whether the session''s user may change the table through a form other than the one named.';

-- Declares that the form's rights alone change only the table's rows that
-- are the form's (see "sa_TableGuardRoute"); the form must be declared for
-- the table first. "Value" is a key the column must hold, or null for any.
CREATE OR REPLACE FUNCTION "sa_Declare_TableRoute"(
  "TableName" varchar(128),
  "FormName" varchar(200),
  "ColumnName" varchar(128),
  "Message" varchar(500),
  "Value" bigint DEFAULT NULL,
  "EmptyColumnName" varchar(128) DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  route public."sa_TableGuardRoute";
BEGIN
  IF NOT EXISTS (SELECT 1 FROM public."sa_TableGuardRight" r
                 WHERE r."TableName" = "sa_Declare_TableRoute"."TableName"
                   AND r."FormName" = "sa_Declare_TableRoute"."FormName") THEN
    RAISE EXCEPTION 'Table "%" is given rows of form % before the form is declared for it.',
      "sa_Declare_TableRoute"."TableName", "sa_Declare_TableRoute"."FormName";
  END IF;
  PERFORM public."sa_RequireColumns"("sa_Declare_TableRoute"."TableName",
    array_remove(ARRAY["sa_Declare_TableRoute"."ColumnName", "sa_Declare_TableRoute"."EmptyColumnName"], NULL));
  route := ROW("sa_Declare_TableRoute"."TableName", "sa_Declare_TableRoute"."FormName",
               "sa_Declare_TableRoute"."ColumnName", "sa_Declare_TableRoute"."Value",
               "sa_Declare_TableRoute"."EmptyColumnName", "sa_Declare_TableRoute"."Message");
  INSERT INTO public."sa_TableGuardRoute" SELECT route.* ON CONFLICT DO NOTHING;
  IF NOT EXISTS (SELECT 1 FROM public."sa_TableGuardRoute" r WHERE r IS NOT DISTINCT FROM route) THEN
    RAISE EXCEPTION 'Table "%" is given the rows of form % twice, differently.',
      "sa_Declare_TableRoute"."TableName", "sa_Declare_TableRoute"."FormName";
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_Declare_TableRoute"(varchar, varchar, varchar, varchar, bigint, varchar) IS
  'Declares the rows of a shared table that a form''s rights alone may change.';

-- The rows of the table the session's user may change: null for every row
-- (a right through a form that changes any), otherwise the routes of the
-- forms whose rights the user holds, as a JSON array (empty for none).
CREATE OR REPLACE FUNCTION "sa_TableRights_Routes"("TableName" varchar(128))
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  held varchar(200)[];
BEGIN
  PERFORM public."sa_RequireLogin"();
  held := ARRAY(SELECT DISTINCT r."FormName" FROM public."sa_TableGuardRight" r
                WHERE r."TableName" = "sa_TableRights_Routes"."TableName"
                  AND public."sa_SessionHasRight"(r."FormName", r."ActionName"));
  IF EXISTS (SELECT 1 FROM unnest(held) f(name)
             WHERE NOT EXISTS (SELECT 1 FROM public."sa_TableGuardRoute" o
                               WHERE o."TableName" = "sa_TableRights_Routes"."TableName" AND o."FormName" = f.name)) THEN
    RETURN NULL;
  END IF;
  RETURN coalesce((SELECT jsonb_agg(jsonb_build_object('column', o."ColumnName", 'value', o."Value",
                                                       'empty', o."EmptyColumnName", 'message', o."Message")
                                    ORDER BY o."FormName")
                   FROM public."sa_TableGuardRoute" o
                   WHERE o."TableName" = "sa_TableRights_Routes"."TableName" AND o."FormName" = ANY (held)),
                  '[]'::jsonb);
END
$$;

COMMENT ON FUNCTION "sa_TableRights_Routes"(varchar) IS
  'The rows of a shared table the session''s user may change: null for all, else the routes held.';

-- The row trigger of a shared table with routes: a client's insert, update
-- or delete of a row (before and after, for an update) that none of its
-- routes allows is refused. Runs as the caller, like the statement trigger.
CREATE OR REPLACE FUNCTION "sa_TableRights_CheckRoute"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  owner oid := (SELECT c.relowner FROM pg_catalog.pg_class c WHERE c.oid = TG_RELID);
  routes jsonb;
  image jsonb;
BEGIN
  IF pg_catalog.pg_has_role(current_user, owner, 'USAGE') OR pg_catalog.pg_has_role(session_user, owner, 'USAGE') THEN
    RETURN coalesce(NEW, OLD);
  END IF;
  routes := public."sa_TableRights_Routes"(TG_TABLE_NAME::varchar);
  IF routes IS NULL THEN
    RETURN coalesce(NEW, OLD);
  END IF;
  FOREACH image IN ARRAY CASE TG_OP WHEN 'INSERT' THEN ARRAY[to_jsonb(NEW)]
                                    WHEN 'DELETE' THEN ARRAY[to_jsonb(OLD)]
                                    ELSE ARRAY[to_jsonb(OLD), to_jsonb(NEW)] END LOOP
    IF NOT EXISTS (SELECT 1 FROM jsonb_array_elements(routes) r
                   WHERE image->>(r->>'column') IS NOT NULL
                     AND (r->>'value' IS NULL OR image->>(r->>'column') = r->>'value')
                     AND (r->>'empty' IS NULL OR image->>(r->>'empty') IS NULL)) THEN
      RAISE EXCEPTION '%', coalesce(routes->0->>'message', format('You do not have the right to change "%s".', TG_TABLE_NAME))
        USING ERRCODE = '42501';
    END IF;
  END LOOP;
  RETURN coalesce(NEW, OLD);
END
$$;

COMMENT ON FUNCTION "sa_TableRights_CheckRoute"() IS
  'Refuses a client''s change of a shared table''s row that the rights it holds do not reach.';

-- The statement trigger on every table clients may write. Runs as the
-- caller, so current_user tells a client, or the writer acting for one,
-- from the server's own functions (which run as the owner and check for
-- themselves); the owner's own sessions (the database tool, maintenance)
-- change anything, also through a function that runs as the writer.
CREATE OR REPLACE FUNCTION "sa_TableRights_Check"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  owner oid := (SELECT c.relowner FROM pg_catalog.pg_class c WHERE c.oid = TG_RELID);
BEGIN
  IF NOT pg_catalog.pg_has_role(current_user, owner, 'USAGE')
     AND NOT pg_catalog.pg_has_role(session_user, owner, 'USAGE') THEN
    PERFORM public."sa_TableRights_Require"(TG_TABLE_NAME::varchar);
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "sa_TableRights_Check"() IS
  'Refuses a client''s insert, update or delete unless its user holds the table''s declared right.';

-- Whether this session has logged in, for the row policies of the tables.
-- Declared immutable on purpose: the planner then evaluates it once, while
-- planning, and drops it from the plan. A row policy that stays in the plan
-- makes every condition of a query that is not leakproof (lower(), LIKE,
-- ILIKE) wait until after it, so no such condition can use an index and
-- every search reads its whole table. A plan keeps the answer it was made
-- with, which is safe because no function logs a session out and every
-- login that changes the session's user drops the session's plans
-- ("sa_Session_Register"); the one way back, a login rolled back with its
-- transaction, needs a login that succeeded.
CREATE OR REPLACE FUNCTION "sa_LoggedInAtPlan"()
RETURNS boolean
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
SET search_path = public, pg_temp
AS $$
BEGIN
  RETURN public."sa_LoggedIn"();
END
$$;

COMMENT ON FUNCTION "sa_LoggedInAtPlan"() IS
  'Whether this session has logged in, answered when a query is planned; for row policies.';
