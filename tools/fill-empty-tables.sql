-- Gives every table that is still empty one row, made from its columns'
-- types: a key another table's row already has for each foreign key, a
-- plain value of its type for the rest. Tried with every column filled and
-- with only the required ones, each insert in a savepoint of its own; a
-- table whose checks or triggers refuse every try stays empty (the list is
-- printed). Run as the database's owner after the demonstration data, so a
-- kept database holds rows in as many tables as its schema lets it.
DO $fill$
DECLARE
  t record;
  col record;
  pass integer;
  variant integer;
  filled integer;
  has_rows boolean;
  names text[];
  vals text[];
  v text;
  done boolean;
  left_empty text;
BEGIN
  FOR pass IN 1..8 LOOP
    filled := 0;
    FOR t IN
      SELECT c.oid, c.oid::regclass::text AS name FROM pg_class c
      WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r'
        AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_class'::regclass
                        AND d.objid = c.oid AND d.deptype = 'e')
      ORDER BY c.relname
    LOOP
      EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s)', t.name) INTO has_rows;
      CONTINUE WHEN has_rows;
      done := false;
      -- 0/1: every column, numbers 1 or 0; 2/3: required columns only.
      FOR variant IN 0..3 LOOP
        EXIT WHEN done;
        names := '{}';
        vals := '{}';
        FOR col IN
          SELECT a.attnum, a.attname, a.attnotnull, a.atthasdef, a.attidentity, a.attgenerated,
                 format_type(a.atttypid, a.atttypmod) AS type_name, ty.typcategory, ty.typname,
                 a.atttypmod,
                 (SELECT format('(SELECT r.%I FROM %s r ORDER BY %s LIMIT 1)',
                                (SELECT ra.attname FROM pg_attribute ra
                                 WHERE ra.attrelid = k.confrelid
                                   AND ra.attnum = k.confkey[array_position(k.conkey, a.attnum)]),
                                k.confrelid::regclass,
                                (SELECT string_agg(format('r.%I', ra.attname), ', ' ORDER BY u.i)
                                 FROM unnest(k.confkey) WITH ORDINALITY u(n, i)
                                 JOIN pg_attribute ra ON ra.attrelid = k.confrelid AND ra.attnum = u.n))
                  FROM pg_constraint k
                  WHERE k.conrelid = t.oid AND k.contype = 'f' AND a.attnum = ANY (k.conkey)
                    AND k.confrelid <> t.oid
                  ORDER BY k.conname LIMIT 1) AS referenced
          FROM pg_attribute a JOIN pg_type ty ON ty.oid = a.atttypid
          WHERE a.attrelid = t.oid AND a.attnum > 0 AND NOT a.attisdropped
          ORDER BY a.attnum
        LOOP
          CONTINUE WHEN col.attgenerated <> '' OR col.attidentity = 'a';
          IF col.referenced IS NOT NULL THEN
            v := col.referenced;
          ELSIF col.atthasdef OR col.attidentity = 'd' THEN
            CONTINUE;
          ELSIF variant >= 2 AND NOT col.attnotnull THEN
            CONTINUE;
          ELSIF col.typcategory = 'N' THEN
            v := CASE WHEN variant % 2 = 0 THEN '1' ELSE '0' END;
          ELSIF col.typcategory = 'S' THEN
            v := quote_literal(CASE WHEN col.atttypmod BETWEEN 5 AND 9 THEN 'K' ELSE 'Kept ' || t.name END);
            IF col.atttypmod > 4 THEN
              v := format('left(%s, %s)', v, col.atttypmod - 4);
            END IF;
          ELSIF col.typcategory = 'B' THEN
            v := 'false';
          ELSIF col.typcategory = 'D' THEN
            v := 'localtimestamp';
          ELSIF col.typcategory = 'T' THEN
            v := '''1 day''';
          ELSIF col.typname = 'bytea' THEN
            v := '''\x4b657074''::bytea';
          ELSIF col.typname IN ('json', 'jsonb') THEN
            v := '''{}''';
          ELSIF col.typname = 'uuid' THEN
            v := 'gen_random_uuid()';
          ELSIF col.typcategory = 'A' THEN
            v := '''{}''';
          ELSIF col.typcategory = 'E' THEN
            v := quote_literal((SELECT e.enumlabel FROM pg_enum e JOIN pg_type et ON et.oid = e.enumtypid
                                WHERE et.typname = col.typname ORDER BY e.enumsortorder LIMIT 1));
          ELSE
            CONTINUE;
          END IF;
          names := names || quote_ident(col.attname);
          vals := vals || format('(%s)::%s', v, col.type_name);
        END LOOP;
        BEGIN
          IF cardinality(names) = 0 THEN
            EXECUTE format('INSERT INTO %s DEFAULT VALUES', t.name);
          ELSE
            EXECUTE format('INSERT INTO %s (%s) VALUES (%s)', t.name, array_to_string(names, ', '),
                           array_to_string(vals, ', '));
          END IF;
          done := true;
          filled := filled + 1;
        EXCEPTION WHEN OTHERS THEN
          NULL;
        END;
      END LOOP;
    END LOOP;
    EXIT WHEN filled = 0;
  END LOOP;
  SELECT string_agg(c.oid::regclass::text, ', ' ORDER BY c.relname) INTO left_empty
  FROM pg_class c
  WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r'
    AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_class'::regclass
                    AND d.objid = c.oid AND d.deptype = 'e')
    AND (xpath('/row/n/text()', query_to_xml(format('SELECT count(*) AS n FROM %s', c.oid::regclass),
                                              false, true, '')))[1]::text::bigint = 0;
  RAISE NOTICE 'tables left empty: %', coalesce(left_empty, 'none');
END
$fill$;
