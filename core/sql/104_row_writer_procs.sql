-- ---------------------------------------------------------------------------
-- The server's writer: how clients change and delete rows
--
-- Clients hold no UPDATE or DELETE on any table (see "sa_ClientAccess_Apply").
-- The data layer posts a changed row with "sa_Row_Update" and a deleted one
-- with "sa_Row_Delete", one call a row. They run as the writer role, which is
-- not the tables' owner: the row policies decide which rows the user sees
-- (one out of sight is not written), the table's declared rights are
-- required of the session's user, and a record another session holds for
-- editing is refused. Names come from the catalogue and go into statements
-- through format('%I'); values travel as parameters and are cast to their
-- column's type, never spliced. The owner's own sessions (the database tool,
-- maintenance) write as the owner, as they always could.
-- ---------------------------------------------------------------------------

-- The table a row is written to: an ordinary table of the application's
-- schema, named as data; anything else is an error.
CREATE OR REPLACE FUNCTION "sa_Row_Target"(
  "TableName" varchar)
RETURNS oid
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  rel oid;
BEGIN
  SELECT c.oid INTO rel FROM pg_catalog.pg_class c
  WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p')
    AND c.relname = "sa_Row_Target"."TableName";
  IF rel IS NULL THEN
    RAISE EXCEPTION 'Table "%" does not exist.', "sa_Row_Target"."TableName" USING ERRCODE = '42P01';
  END IF;
  RETURN rel;
END
$$;

COMMENT ON FUNCTION "sa_Row_Target"(varchar) IS 'The oid of an application table named as data.';

-- Whether another session holds the edit lock of a record (see
-- "sa_RecordLock_Acquire"): the lock is tried and at once let go, which
-- only fails while another session holds it. Runs as the owner, who alone
-- may take the server's advisory locks.
CREATE OR REPLACE FUNCTION "sa_RecordLock_HeldByOther"(
  "TableOid" oid,
  "RecordID" bigint)
RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  table_key bigint := "sa_RecordLock_HeldByOther"."TableOid"::bigint;
  record_key bigint := "sa_RecordLock_HeldByOther"."RecordID" & 4294967295;
  class_key integer := CASE WHEN table_key > 2147483647 THEN (table_key - 4294967296)::integer
                            ELSE table_key::integer END;
  lock_key integer := CASE WHEN record_key > 2147483647 THEN (record_key - 4294967296)::integer
                           ELSE record_key::integer END;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF pg_catalog.pg_try_advisory_lock(class_key, lock_key) THEN
    PERFORM pg_catalog.pg_advisory_unlock(class_key, lock_key);
    RETURN false;
  END IF;
  RETURN true;
END
$$;

COMMENT ON FUNCTION "sa_RecordLock_HeldByOther"(oid, bigint) IS
  'Whether another session holds a record''s edit lock; for the writer.';

-- Refuses a change of a record another session holds for editing, in the
-- words the writer uses, naming its user. The record's own editor passes.
CREATE OR REPLACE FUNCTION "sa_RecordLock_RequireFree"(
  "TableOid" oid,
  "RecordID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  holder varchar;
BEGIN
  IF public."sa_RecordLock_HeldByOther"("sa_RecordLock_RequireFree"."TableOid", "sa_RecordLock_RequireFree"."RecordID") THEN
    holder := public."sa_RecordLock_Holder"(
      (SELECT c.relname FROM pg_catalog.pg_class c WHERE c.oid = "sa_RecordLock_RequireFree"."TableOid")::varchar,
      "sa_RecordLock_RequireFree"."RecordID");
    RAISE EXCEPTION 'The record cannot be changed: it is being edited by %.',
      coalesce(nullif(holder, ''), 'another session') USING ERRCODE = '55P03';
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_RecordLock_RequireFree"(oid, bigint) IS
  'Refuses a change of a record another session is editing, naming its user.';

-- The edit lock of every row the writer changes or deletes, whichever of
-- the server's functions running as it makes the change: the row's trigger
-- fires only when the lock is held by another session (see
-- "sa_ClientAccess_Apply"), and this refuses with the holder's name. Its
-- argument is the key column.
CREATE OR REPLACE FUNCTION "sa_RecordLock_RefuseWriter"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RecordLock_RequireFree"(TG_RELID, (pg_catalog.to_jsonb(OLD) ->> TG_ARGV[0])::bigint);
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;

COMMENT ON FUNCTION "sa_RecordLock_RefuseWriter"() IS
  'Refuses the writer''s change of a row whose record another session is editing.';

-- What a change or delete of a row needs of the session's user: the table's
-- declared right, and no other session's edit of the record. The key must be
-- the table's primary key, so a call writes one row at most.
CREATE OR REPLACE FUNCTION "sa_Row_RequireChange"(
  "TableOid" oid,
  "KeyColumns" varchar[],
  "KeyValues" text[])
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  key_type oid;
  table_name varchar := (SELECT c.relname FROM pg_catalog.pg_class c WHERE c.oid = "sa_Row_RequireChange"."TableOid");
BEGIN
  IF coalesce(cardinality("KeyColumns"), 0) = 0 OR cardinality("KeyColumns") <> coalesce(cardinality("KeyValues"), 0)
     OR NOT EXISTS (SELECT 1 FROM pg_catalog.pg_index i
                    WHERE i.indrelid = "sa_Row_RequireChange"."TableOid" AND i.indisprimary
                      AND i.indnkeyatts = cardinality("KeyColumns")
                      AND (SELECT array_agg(a.attname::text ORDER BY a.attname)
                           FROM pg_catalog.pg_attribute a
                           WHERE a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey::int2[]))
                          = (SELECT array_agg(k ORDER BY k) FROM unnest("KeyColumns"::text[]) k)) THEN
    RAISE EXCEPTION 'A row of "%" is written by its primary key and nothing else.', table_name
      USING ERRCODE = '42P10';
  END IF;
  IF EXISTS (SELECT 1 FROM pg_catalog.pg_trigger t
             WHERE t.tgrelid = "sa_Row_RequireChange"."TableOid" AND t.tgname = 'sa_TableRights') THEN
    PERFORM public."sa_TableRights_Require"(table_name);
  END IF;
  -- Records are locked for editing by a whole-number key.
  IF cardinality("KeyColumns") = 1 AND "KeyValues"[1] IS NOT NULL THEN
    SELECT a.atttypid INTO key_type FROM pg_catalog.pg_attribute a
    WHERE a.attrelid = "sa_Row_RequireChange"."TableOid" AND a.attname = "KeyColumns"[1];
    IF key_type IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype) THEN
      PERFORM public."sa_RecordLock_RequireFree"("sa_Row_RequireChange"."TableOid", "KeyValues"[1]::bigint);
    END IF;
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_Row_RequireChange"(oid, varchar[], text[]) IS
  'Raises unless the session''s user may change the row: the table''s right, and no other session''s edit.';

-- The change itself, as whoever calls it (the writer, or the owner for the
-- owner's sessions): the columns set to the values cast to their types,
-- where the key matches and each checked column still holds what was read
-- (a file column compared by the md5 of its bytes). "Outcome" is 'written',
-- with one row a returned column in order ("Value" its text; a single row
-- with a null value when none is asked); 'changed' when the row is there
-- but differs from what was read; 'gone' when it is not there for this
-- user, deleted or out of sight.
CREATE OR REPLACE FUNCTION "sa_Row_UpdateApply"(
  "TableName" varchar,
  "KeyColumns" varchar[],
  "KeyValues" text[],
  "SetColumns" varchar[],
  "SetValues" text[],
  "CheckColumns" varchar[],
  "CheckValues" text[],
  "ReturnColumns" varchar[])
RETURNS TABLE ("Outcome" text, "Value" text)
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  rel oid := public."sa_Row_Target"("TableName");
  relation text;
  sets text[] := '{}';
  keys text[] := '{}';
  checks text[] := '{}';
  returned text[] := '{}';
  col record;
  i integer;
  written integer;
  still boolean;
  row_values text[];
BEGIN
  IF coalesce(cardinality("SetColumns"), 0) = 0 THEN
    RAISE EXCEPTION 'Nothing to write to "%".', "TableName" USING ERRCODE = '22023';
  END IF;
  IF cardinality("SetColumns") <> coalesce(cardinality("SetValues"), 0)
     OR coalesce(cardinality("CheckColumns"), 0) <> coalesce(cardinality("CheckValues"), 0)
     OR coalesce(cardinality("KeyColumns"), 0) <> coalesce(cardinality("KeyValues"), 0) THEN
    RAISE EXCEPTION 'The columns and values written to "%" do not pair up.', "TableName" USING ERRCODE = '22023';
  END IF;
  SELECT format('%I.%I', n.nspname, c.relname) INTO relation
  FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = rel;

  FOR i IN 1 .. cardinality("SetColumns") LOOP
    SELECT a.attname, a.atttypid INTO col FROM pg_catalog.pg_attribute a
    WHERE a.attrelid = rel AND a.attname = "SetColumns"[i] AND a.attnum > 0 AND NOT a.attisdropped;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'Table "%" has no column "%".', "TableName", "SetColumns"[i] USING ERRCODE = '42703';
    END IF;
    -- Cast to the type without its modifier: the column's own assignment
    -- then refuses a text too long rather than cutting it.
    sets := sets || format('%I = ($2)[%s]::%s', col.attname, i, format_type(col.atttypid, NULL));
  END LOOP;
  FOR i IN 1 .. coalesce(cardinality("KeyColumns"), 0) LOOP
    SELECT a.attname, a.atttypid INTO col FROM pg_catalog.pg_attribute a
    WHERE a.attrelid = rel AND a.attname = "KeyColumns"[i] AND a.attnum > 0 AND NOT a.attisdropped;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'Table "%" has no column "%".', "TableName", "KeyColumns"[i] USING ERRCODE = '42703';
    END IF;
    keys := keys || format('t.%I = ($1)[%s]::%s', col.attname, i, format_type(col.atttypid, NULL));
  END LOOP;
  FOR i IN 1 .. coalesce(cardinality("CheckColumns"), 0) LOOP
    SELECT a.attname, a.atttypid INTO col FROM pg_catalog.pg_attribute a
    WHERE a.attrelid = rel AND a.attname = "CheckColumns"[i] AND a.attnum > 0 AND NOT a.attisdropped;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'Table "%" has no column "%".', "TableName", "CheckColumns"[i] USING ERRCODE = '42703';
    END IF;
    checks := checks || CASE WHEN col.atttypid = 'bytea'::regtype
                             THEN format('md5(t.%I) IS NOT DISTINCT FROM ($3)[%s]', col.attname, i)
                             ELSE format('t.%I IS NOT DISTINCT FROM ($3)[%s]::%s', col.attname, i,
                                         format_type(col.atttypid, NULL)) END;
  END LOOP;
  FOR i IN 1 .. coalesce(cardinality("ReturnColumns"), 0) LOOP
    SELECT a.attname INTO col FROM pg_catalog.pg_attribute a
    WHERE a.attrelid = rel AND a.attname = "ReturnColumns"[i] AND a.attnum > 0 AND NOT a.attisdropped;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'Table "%" has no column "%".', "TableName", "ReturnColumns"[i] USING ERRCODE = '42703';
    END IF;
    returned := returned || format('t.%I::text', col.attname);
  END LOOP;

  EXECUTE format('UPDATE %s AS t SET %s WHERE %s RETURNING ARRAY[%s]::text[]', relation,
                 array_to_string(sets, ', '), array_to_string(keys || checks, ' AND '),
                 array_to_string(returned, ', '))
  INTO row_values USING "KeyValues", "SetValues", "CheckValues";
  GET DIAGNOSTICS written = ROW_COUNT;
  IF written = 0 THEN
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s AS t WHERE %s)', relation, array_to_string(keys, ' AND '))
    INTO still USING "KeyValues";
    RETURN QUERY SELECT CASE WHEN still THEN 'changed' ELSE 'gone' END, NULL::text;
  ELSIF cardinality(row_values) = 0 THEN
    RETURN QUERY SELECT 'written'::text, NULL::text;
  ELSE
    RETURN QUERY SELECT 'written'::text, v FROM unnest(row_values) WITH ORDINALITY AS u(v, n) ORDER BY u.n;
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_Row_UpdateApply"(varchar, varchar[], text[], varchar[], text[], varchar[], text[], varchar[]) IS
  'Writes a row''s changed columns by its key as the caller; the writer''s and the owner''s part.';

-- A delete by the key, as whoever calls it: the rows deleted (0 or 1).
CREATE OR REPLACE FUNCTION "sa_Row_DeleteApply"(
  "TableName" varchar,
  "KeyColumns" varchar[],
  "KeyValues" text[])
RETURNS integer
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  rel oid := public."sa_Row_Target"("TableName");
  relation text;
  keys text[] := '{}';
  col record;
  i integer;
  deleted integer;
BEGIN
  IF coalesce(cardinality("KeyColumns"), 0) = 0 OR cardinality("KeyColumns") <> coalesce(cardinality("KeyValues"), 0) THEN
    RAISE EXCEPTION 'A row of "%" is deleted by its key.', "TableName" USING ERRCODE = '22023';
  END IF;
  SELECT format('%I.%I', n.nspname, c.relname) INTO relation
  FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = rel;
  FOR i IN 1 .. cardinality("KeyColumns") LOOP
    SELECT a.attname, a.atttypid INTO col FROM pg_catalog.pg_attribute a
    WHERE a.attrelid = rel AND a.attname = "KeyColumns"[i] AND a.attnum > 0 AND NOT a.attisdropped;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'Table "%" has no column "%".', "TableName", "KeyColumns"[i] USING ERRCODE = '42703';
    END IF;
    keys := keys || format('t.%I = ($1)[%s]::%s', col.attname, i, format_type(col.atttypid, NULL));
  END LOOP;
  EXECUTE format('DELETE FROM %s AS t WHERE %s', relation, array_to_string(keys, ' AND ')) USING "KeyValues";
  GET DIAGNOSTICS deleted = ROW_COUNT;
  RETURN deleted;
END
$$;

COMMENT ON FUNCTION "sa_Row_DeleteApply"(varchar, varchar[], text[]) IS
  'Deletes a row by its key as the caller; the writer''s and the owner''s part.';

-- The owner's sessions write as the owner; the writer hands them over.
CREATE OR REPLACE FUNCTION "sa_Row_UpdateByOwner"(
  "TableName" varchar,
  "KeyColumns" varchar[],
  "KeyValues" text[],
  "SetColumns" varchar[],
  "SetValues" text[],
  "CheckColumns" varchar[],
  "CheckValues" text[],
  "ReturnColumns" varchar[])
RETURNS TABLE ("Outcome" text, "Value" text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  IF NOT public."sa_SessionIsOwnerLogin"() THEN
    RAISE EXCEPTION 'Only the owner''s sessions write as the owner.' USING ERRCODE = '42501';
  END IF;
  RETURN QUERY SELECT * FROM public."sa_Row_UpdateApply"("TableName", "KeyColumns", "KeyValues", "SetColumns",
                                                          "SetValues", "CheckColumns", "CheckValues", "ReturnColumns");
END
$$;

COMMENT ON FUNCTION "sa_Row_UpdateByOwner"(varchar, varchar[], text[], varchar[], text[], varchar[], text[], varchar[]) IS
  'The writer''s change for the owner''s own sessions.';

CREATE OR REPLACE FUNCTION "sa_Row_DeleteByOwner"(
  "TableName" varchar,
  "KeyColumns" varchar[],
  "KeyValues" text[])
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  IF NOT public."sa_SessionIsOwnerLogin"() THEN
    RAISE EXCEPTION 'Only the owner''s sessions write as the owner.' USING ERRCODE = '42501';
  END IF;
  RETURN public."sa_Row_DeleteApply"("TableName", "KeyColumns", "KeyValues");
END
$$;

COMMENT ON FUNCTION "sa_Row_DeleteByOwner"(varchar, varchar[], text[]) IS
  'The writer''s delete for the owner''s own sessions.';

-- Writes a row's changed columns (see "sa_Row_UpdateApply" for the outcome).
-- Owned by the writer role and run as it ("sa_ClientAccess_Apply").
CREATE OR REPLACE FUNCTION "sa_Row_Update"(
  "TableName" varchar,
  "KeyColumns" varchar[],
  "KeyValues" text[],
  "SetColumns" varchar[],
  "SetValues" text[],
  "CheckColumns" varchar[],
  "CheckValues" text[],
  "ReturnColumns" varchar[])
RETURNS TABLE ("Outcome" text, "Value" text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF public."sa_SessionIsOwnerLogin"() THEN
    RETURN QUERY SELECT * FROM public."sa_Row_UpdateByOwner"("TableName", "KeyColumns", "KeyValues", "SetColumns",
                                                              "SetValues", "CheckColumns", "CheckValues",
                                                              "ReturnColumns");
    RETURN;
  END IF;
  PERFORM public."sa_Row_RequireChange"(public."sa_Row_Target"("TableName"), "KeyColumns", "KeyValues");
  RETURN QUERY SELECT * FROM public."sa_Row_UpdateApply"("TableName", "KeyColumns", "KeyValues", "SetColumns",
                                                          "SetValues", "CheckColumns", "CheckValues", "ReturnColumns");
END
$$;

COMMENT ON FUNCTION "sa_Row_Update"(varchar, varchar[], text[], varchar[], text[], varchar[], text[], varchar[]) IS
  'Changes a row by its key for the session''s user: its table''s right, its visibility, no other''s edit.';

-- Deletes a row by its key for the session's user: the rows deleted, 0 when
-- it is gone or out of the user's sight.
CREATE OR REPLACE FUNCTION "sa_Row_Delete"(
  "TableName" varchar,
  "KeyColumns" varchar[],
  "KeyValues" text[])
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF public."sa_SessionIsOwnerLogin"() THEN
    RETURN public."sa_Row_DeleteByOwner"("TableName", "KeyColumns", "KeyValues");
  END IF;
  PERFORM public."sa_Row_RequireChange"(public."sa_Row_Target"("TableName"), "KeyColumns", "KeyValues");
  RETURN public."sa_Row_DeleteApply"("TableName", "KeyColumns", "KeyValues");
END
$$;

COMMENT ON FUNCTION "sa_Row_Delete"(varchar, varchar[], text[]) IS
  'Deletes a row by its key for the session''s user: its table''s right, its visibility, no other''s edit.';
