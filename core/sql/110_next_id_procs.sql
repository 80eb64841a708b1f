-- ---------------------------------------------------------------------------
-- Key generation
--
-- Each key name has a row in "sa_NextID" and, from its first key on, a
-- sequence of its own. nextval waits for no other caller, and only one
-- key in 33 (when the sequence logs ahead) makes its commit wait for the
-- disk, so keys scale with connections. A key taken in a transaction that
-- rolls back is not handed out again once the name exists; the name's row
-- and sequence are made in the caller's transaction, so a rollback of that
-- one undoes them and its keys come again. The sequences are
-- the server's own: clients reach them only through "sa_GetNextID".
-- ---------------------------------------------------------------------------

-- The quoted name of a key name's sequence (names may be longer than an
-- identifier, and hold any character).
CREATE OR REPLACE FUNCTION "sa_NextID_Sequence"(
  "IDName" varchar)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$ SELECT 'public.' || format('%I', 'sa_NextID_' || md5("sa_NextID_Sequence"."IDName")) $$;

COMMENT ON FUNCTION "sa_NextID_Sequence"(varchar) IS 'The quoted name of the sequence of a key name.';

-- The key the first key of a name follows: the highest key of the table of
-- that name when it has a single integer key, else 0.
CREATE OR REPLACE FUNCTION "sa_NextID_TableStart"(
  "IDName" varchar)
RETURNS bigint
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  key_table regclass;
  key_column name;
  highest bigint;
BEGIN
  -- The name is compared with the catalogue as data; only names found there
  -- are quoted into the statement below.
  SELECT c.oid::regclass, a.attname INTO key_table, key_column
  FROM pg_class c
  JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary AND i.indnatts = 1
  JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = i.indkey[0]
  WHERE c.relname = "sa_NextID_TableStart"."IDName"
    AND c.relkind IN ('r', 'p')
    AND pg_table_is_visible(c.oid)
    AND a.atttypid IN ('smallint'::regtype, 'integer'::regtype, 'bigint'::regtype);
  IF key_table IS NULL THEN
    RETURN 0;
  END IF;
  -- Run for a client by the server's own function: it reads no key the
  -- client could not read itself.
  IF NOT has_column_privilege(session_user, key_table, key_column, 'SELECT') THEN
    RAISE EXCEPTION 'permission denied for table %', key_table USING ERRCODE = '42501';
  END IF;
  EXECUTE format('SELECT max(%I) FROM %s', key_column, key_table) INTO highest;
  RETURN greatest(highest, 0);
END
$$;

COMMENT ON FUNCTION "sa_NextID_TableStart"(varchar) IS
  'What the first key of a name follows: the highest key of the table of that name, or 0.';

-- Makes a key name's row (its first key following the keys already in the
-- table of that name) and its sequence, or the sequence alone for a row
-- that has none (written or set by hand); returns the sequence. For the
-- database's owner to declare a key name that is not a table's, and for
-- the first key of a table. Callers of a new name queue on its row until
-- the first has made the sequence; another session may insert the row
-- first.
CREATE OR REPLACE FUNCTION "sa_NextID_Declare"(
  "IDName" varchar(128))
RETURNS regclass
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  key_sequence regclass;
  last_key bigint;
BEGIN
  IF coalesce("sa_NextID_Declare"."IDName", '') = '' THEN
    RAISE EXCEPTION 'sa_GetNextID needs the name of a key.' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public."sa_NextID" ("IDName", "IDValue")
  SELECT "sa_NextID_Declare"."IDName", public."sa_NextID_TableStart"("sa_NextID_Declare"."IDName")
  WHERE NOT EXISTS (SELECT 1 FROM public."sa_NextID" n WHERE n."IDName" = "sa_NextID_Declare"."IDName")
  ON CONFLICT ON CONSTRAINT "sa_NextID_pkey" DO NOTHING;
  SELECT n."IDValue", n."IDSequence" INTO last_key, key_sequence
  FROM public."sa_NextID" n WHERE n."IDName" = "sa_NextID_Declare"."IDName" FOR UPDATE;
  IF key_sequence IS NULL THEN
    EXECUTE format('CREATE SEQUENCE IF NOT EXISTS %s AS bigint MINVALUE 0',
                   public."sa_NextID_Sequence"("sa_NextID_Declare"."IDName"));
    key_sequence := public."sa_NextID_Sequence"("sa_NextID_Declare"."IDName")::regclass;
    PERFORM setval(key_sequence, last_key, true);
    UPDATE public."sa_NextID" n SET "IDSequence" = key_sequence WHERE n."IDName" = "sa_NextID_Declare"."IDName";
  END IF;
  RETURN key_sequence;
END
$$;

COMMENT ON FUNCTION "sa_NextID_Declare"(varchar) IS
  'Declares a key name: its row and its sequence; the owner''s, and the first key of a table''s.';

-- The key of a name that has no sequence yet: only a table of the schema
-- or a name declared by the owner gets one. Any other name would make a
-- sequence (a file, and work for crash recovery) for every name a client
-- cared to send.
CREATE OR REPLACE FUNCTION "sa_NextID_First"(
  "IDName" varchar(128))
RETURNS bigint
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  IF coalesce("sa_NextID_First"."IDName", '') = '' THEN
    RAISE EXCEPTION 'sa_GetNextID needs the name of a key.' USING ERRCODE = '22023';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public."sa_NextID" n WHERE n."IDName" = "sa_NextID_First"."IDName")
     AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class c
                     WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p')
                       AND c.relname = "sa_NextID_First"."IDName") THEN
    RAISE EXCEPTION 'There is no table or key name "%" to take a key for.', "sa_NextID_First"."IDName"
      USING ERRCODE = '42501';
  END IF;
  RETURN nextval(public."sa_NextID_Declare"("sa_NextID_First"."IDName"));
END
$$;

COMMENT ON FUNCTION "sa_NextID_First"(varchar) IS
  'The first key of a table or declared name, making its sequence; refuses any other name.';

-- The next key for a name: increasing, never the same twice. A name with a
-- sequence takes its next value in one statement that also asks whether the
-- session has logged in; the first key of a table or declared name makes
-- the sequence. A row written by hand, or whose "IDValue" was changed by
-- hand, gets a sequence that goes on from its "IDValue".
-- "sa_NextID_GuardSequence" keeps every row on its own name's sequence.
-- Keys are taken for every new row, so the statement asks the login in the
-- cheapest way that still cannot be forged, from the catalogue's cache
-- rather than by reading it: the session's login mark (see "sa_LoggedIn")
-- is there, and its own server login may not read it. The mark the login
-- functions make belongs to the owner; a client can make no temporary
-- table, and one it made would be its own. Anything else (no mark, the
-- owner's session, a name without its sequence) takes the full way.
-- PL/pgSQL and not SQL: it runs as the owner (clients may not use the
-- sequences), so it cannot be inlined, and a SQL function's statement would
-- be planned again on every call, where PL/pgSQL keeps its plan.
CREATE OR REPLACE FUNCTION "sa_GetNextID"(
  "IDName" varchar(128),
  "IDValue" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  mark regclass := pg_catalog.to_regclass('pg_temp."sa_LoginMark"');
BEGIN
  SELECT nextval(n."IDSequence") INTO "sa_GetNextID"."IDValue"
  FROM public."sa_NextID" n
  WHERE n."IDName" = "sa_GetNextID"."IDName"
    AND mark IS NOT NULL AND NOT pg_catalog.has_table_privilege(session_user, mark, 'SELECT');
  IF "sa_GetNextID"."IDValue" IS NULL THEN
    PERFORM public."sa_RequireLogin"();
    "sa_GetNextID"."IDValue" :=
      coalesce((SELECT nextval(n."IDSequence") FROM public."sa_NextID" n WHERE n."IDName" = "sa_GetNextID"."IDName"),
               public."sa_NextID_First"("sa_GetNextID"."IDName"));
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_GetNextID"(varchar, bigint) IS
  'The next key for a table or declared key name; never the same value twice for one name.';

-- A key changed by hand takes effect: the name's next call makes its
-- sequence go on from there.
CREATE OR REPLACE FUNCTION "sa_NextID_ValueChanged"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  NEW."IDSequence" := NULL;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "sa_NextID_ValueChanged"() IS
  'Lets a hand-set "IDValue" of a key name take effect at its next key.';

CREATE OR REPLACE TRIGGER "sa_NextID_ValueChanged"
BEFORE UPDATE OF "IDValue" ON "sa_NextID"
FOR EACH ROW
WHEN (NEW."IDValue" IS DISTINCT FROM OLD."IDValue" AND NEW."IDSequence" IS NOT DISTINCT FROM OLD."IDSequence")
EXECUTE FUNCTION "sa_NextID_ValueChanged"();

-- The sequence of a key name is the server's: only the owner (through
-- "sa_GetNextID") sets it, and only ever to the name's own. A client that
-- could point a name at another sequence would move that one on, and one
-- that could clear it would start the name's keys again from "IDValue".
-- Runs as the statement's user, to tell the owner from a client.
CREATE OR REPLACE FUNCTION "sa_NextID_GuardSequence"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  IF TG_OP = 'UPDATE' AND NEW."IDSequence" IS NOT DISTINCT FROM OLD."IDSequence"
     AND NEW."IDName" IS NOT DISTINCT FROM OLD."IDName" THEN
    RETURN NEW;
  END IF;
  IF (TG_OP = 'INSERT' AND NEW."IDSequence" IS NULL) THEN
    RETURN NEW;
  END IF;
  IF NOT (pg_catalog.pg_has_role(current_user,
         (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE')
       -- the server's writer in one of the owner's own sessions
       OR (current_user = 'tavimor_writer'
           AND pg_catalog.pg_has_role(session_user,
                 (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE'))) THEN
    RAISE EXCEPTION 'The sequence of a key name is set by the server only.' USING ERRCODE = '42501';
  END IF;
  IF NEW."IDSequence" IS NOT NULL
     AND NEW."IDSequence" IS DISTINCT FROM
         to_regclass('public.' || format('%I', 'sa_NextID_' || md5(NEW."IDName"))) THEN
    RAISE EXCEPTION 'The key name "%" may use only its own sequence.', NEW."IDName" USING ERRCODE = '42501';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "sa_NextID_GuardSequence"() IS
  'Lets only the owner set a key name''s sequence, and only to the name''s own.';

-- Named to run before "sa_NextID_ValueChanged", which clears the sequence
-- after a hand-set "IDValue".
CREATE OR REPLACE TRIGGER "sa_NextID_GuardSequence"
BEFORE INSERT OR UPDATE ON "sa_NextID"
FOR EACH ROW
EXECUTE FUNCTION "sa_NextID_GuardSequence"();
