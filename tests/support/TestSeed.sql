-- The test copies' own schema, made by the test server's superuser in the
-- template once (a template without it gets it in each copy). The seed
-- copies are taken from the catalogue: a table of the schema with rows in
-- the template is seeded. Resetting runs as replica so that neither
-- triggers (history, checks) nor foreign keys get in the way of rows going
-- and coming back.
CREATE SCHEMA test_seed;
REVOKE ALL ON SCHEMA test_seed FROM PUBLIC;

DO $$
DECLARE
  r record;
  seeded boolean;
BEGIN
  FOR r IN SELECT c.oid::regclass AS rel, c.relname FROM pg_class c
           WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' LOOP
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s)', r.rel) INTO seeded;
    IF seeded THEN
      EXECUTE format('CREATE TABLE test_seed.%I AS SELECT * FROM %s', r.relname, r.rel);
    END IF;
  END LOOP;
END
$$;

CREATE TABLE test_seed."Sequences" (seq regclass, last_value bigint, is_called boolean, acl aclitem[]);
DO $$
DECLARE
  s regclass;
BEGIN
  FOR s IN SELECT c.oid::regclass FROM pg_class c
           WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'S' LOOP
    EXECUTE format('INSERT INTO test_seed."Sequences" SELECT %L::regclass, last_value, is_called, '
                   '(SELECT relacl FROM pg_class WHERE oid = %L::regclass) FROM %s', s, s, s);
  END LOOP;
END
$$;

-- Every statement that writes a table of the copy notes the table, so that
-- a reset puts back only the tables written since the last one instead of
-- looking into every table. The note has no unique index: two sessions
-- writing one table never wait for each other because of it. It is taken in
-- replica mode too, so a test that writes as a replica is seen as well; a
-- write rolled back takes its note with it, and changed nothing.
CREATE UNLOGGED TABLE test_seed."Written" (rel oid NOT NULL);
CREATE INDEX "Written_rel" ON test_seed."Written" (rel);
CREATE FUNCTION test_seed.note_write() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  INSERT INTO test_seed."Written" (rel)
  SELECT TG_RELID WHERE NOT EXISTS (SELECT 1 FROM test_seed."Written" w WHERE w.rel = TG_RELID);
  RETURN NULL;
END
$$;
DO $$
DECLARE
  r regclass;
BEGIN
  FOR r IN SELECT c.oid::regclass FROM pg_class c
           WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' LOOP
    EXECUTE format('CREATE TRIGGER test_seed_written AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %s '
                   'FOR EACH STATEMENT EXECUTE FUNCTION test_seed.note_write()', r);
    EXECUTE format('ALTER TABLE %s ENABLE ALWAYS TRIGGER test_seed_written', r);
  END LOOP;
END
$$;

CREATE FUNCTION test_seed.reset(new_suite boolean) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  r record;
BEGIN
  PERFORM set_config('session_replication_role', 'replica', true);
  FOR r IN WITH unnoted AS MATERIALIZED (
             -- A table a suite made for itself has no note: emptied when it
             -- holds rows. Its size is asked only of such tables: asking it
             -- of every table opened each one's file at every reset.
             SELECT c.oid FROM pg_class c
             WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r'
               AND NOT EXISTS (SELECT 1 FROM pg_trigger t
                               WHERE t.tgrelid = c.oid AND t.tgname = 'test_seed_written'))
           SELECT c.oid::regclass AS rel, s.relname AS seed,
                  (SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum)
                   FROM pg_attribute a JOIN pg_attribute t ON t.attrelid = c.oid AND t.attname = a.attname
                   WHERE a.attrelid = s.oid AND a.attnum > 0 AND NOT a.attisdropped
                     AND NOT t.attisdropped AND t.attgenerated = '') AS columns
           FROM pg_class c
           LEFT JOIN pg_class s ON s.relnamespace = 'test_seed'::regnamespace AND s.relname = c.relname
           WHERE c.oid IN (SELECT w.rel FROM test_seed."Written" w)
              OR c.oid IN (SELECT u.oid FROM unnoted u WHERE pg_relation_size(u.oid) > 0) LOOP
    EXECUTE format('DELETE FROM %s', r.rel);
    IF r.seed IS NOT NULL THEN
      EXECUTE format('INSERT INTO %s (%s) OVERRIDING SYSTEM VALUE SELECT %s FROM test_seed.%I',
                     r.rel, r.columns, r.columns, r.seed);
    END IF;
  END LOOP;
  -- The reset's own writes were noted too.
  DELETE FROM test_seed."Written";
  PERFORM setval(s.seq, s.last_value, s.is_called) FROM test_seed."Sequences" s
  WHERE to_regclass(s.seq::text) IS NOT NULL;
  -- Sequences made since (the program makes key sequences and counters of
  -- failed logins as it runs) start again; for a new suite they go, as in a
  -- new copy, unless something made since depends on them. A suite's own
  -- sequences stay between its tests. Event triggers do not fire in replica
  -- mode, so this is no schema change.
  -- The catalog rather than the view pg_sequences, which reads every
  -- sequence's value.
  FOR r IN SELECT c.oid::regclass AS seq, q.seqstart AS start_value
           FROM pg_class c JOIN pg_sequence q ON q.seqrelid = c.oid
           WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'S'
             AND NOT EXISTS (SELECT 1 FROM test_seed."Sequences" k WHERE k.seq = c.oid) LOOP
    BEGIN
      IF NOT new_suite THEN
        PERFORM setval(r.seq, r.start_value, false);
      ELSE
        EXECUTE format('DROP SEQUENCE %s', r.seq);
      END IF;
    EXCEPTION WHEN dependent_objects_still_exist THEN
      PERFORM setval(r.seq, r.start_value, false);
    END;
  END LOOP;
END
$$;

-- Whether anything changed the schema since the copy was made.
CREATE TABLE test_seed."SchemaChanged" (changed boolean NOT NULL);
INSERT INTO test_seed."SchemaChanged" VALUES (false);
CREATE FUNCTION test_seed.note_schema_change() RETURNS event_trigger
LANGUAGE plpgsql SECURITY DEFINER AS $$
BEGIN
  UPDATE test_seed."SchemaChanged" SET changed = true WHERE NOT changed;
END
$$;
-- The program makes sequences as it runs (key names, and a counter of failed
-- logins with its grants taken from PUBLIC for every new user); a reset drops
-- them again. A grant on a sequence of the copy itself is caught by
-- test_seed.schema_changed() comparing the grants. Temporary objects (every
-- login marks its session with a temporary table) go with their session and
-- change nothing the next suite sees.
CREATE FUNCTION test_seed.note_ddl() RETURNS event_trigger
LANGUAGE plpgsql SECURITY DEFINER AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_event_trigger_ddl_commands() c
             WHERE c.command_tag <> 'CREATE SEQUENCE'
               AND NOT (c.command_tag IN ('GRANT', 'REVOKE') AND c.object_type = 'SEQUENCE')
               AND c.schema_name IS DISTINCT FROM 'pg_temp') THEN
    UPDATE test_seed."SchemaChanged" SET changed = true WHERE NOT changed;
  END IF;
END
$$;
CREATE FUNCTION test_seed.schema_changed() RETURNS boolean LANGUAGE sql AS $$
  SELECT (SELECT changed FROM test_seed."SchemaChanged")
      OR EXISTS (SELECT 1 FROM test_seed."Sequences" s LEFT JOIN pg_class c ON c.oid = s.seq
                 WHERE c.relacl IS DISTINCT FROM s.acl)
$$;
CREATE EVENT TRIGGER test_seed_ddl ON ddl_command_end EXECUTE FUNCTION test_seed.note_ddl();
CREATE EVENT TRIGGER test_seed_drop ON sql_drop EXECUTE FUNCTION test_seed.note_schema_change();
