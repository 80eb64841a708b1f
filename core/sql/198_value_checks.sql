-- ---------------------------------------------------------------------------
-- Values the server checks on every column, whoever writes them
--
-- Numbers are finite: numeric, real and double precision columns take NaN
-- and infinities, which compare above every number and so pass checks such
-- as "more than nothing" or "enough on hand" (a stock level of NaN would
-- give out any quantity). Free texts are bounded: a text column without a
-- length of its own is limited by "sa_Text_WithinLimit"(). The database
-- tool applies the checks after every create and upgrade, so columns added
-- later are covered without an edit here.
-- ---------------------------------------------------------------------------

-- The columns of the schema's tables that need a check, with the name and
-- expression of their check: 'finite' for numbers, 'text' for texts without
-- a length. A constraint's name starts with its kind, which is how the
-- program tells the user what was wrong.
CREATE OR REPLACE FUNCTION "sa_ValueCheck_Columns"()
RETURNS TABLE ("TableName" regclass, "ColumnName" name, "Kind" text, "ConstraintName" text, "Expression" text)
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c.oid::regclass, a.attname, k.kind,
         left(k.kind || ': ' || a.attname, 63),
         CASE k.kind
           WHEN 'finite' THEN format('abs(%I) < ''Infinity''', a.attname)
           ELSE format('coalesce(octet_length(%I), 0) <= 4096 OR public."sa_Text_WithinLimit"(octet_length(%I))',
                       a.attname, a.attname) END
  FROM pg_class c
  JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
  JOIN pg_type t ON t.oid = a.atttypid
  CROSS JOIN LATERAL (
    SELECT CASE
      WHEN coalesce(nullif(t.typbasetype, 0), t.oid) IN ('numeric'::regtype, 'real'::regtype,
                                                         'double precision'::regtype) THEN 'finite'
      WHEN coalesce(nullif(t.typbasetype, 0), t.oid) = 'text'::regtype
        OR (coalesce(nullif(t.typbasetype, 0), t.oid) = 'character varying'::regtype
            AND a.atttypmod < 0 AND (t.typbasetype = 0 OR t.typtypmod < 0)) THEN 'text'
      END AS kind) k
  WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') AND NOT c.relispartition
    AND k.kind IS NOT NULL
    AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid
                    AND d.deptype = 'e')
  ORDER BY c.oid::regclass::text, a.attnum;
END
$$;

COMMENT ON FUNCTION "sa_ValueCheck_Columns"() IS
  'The number columns (finite) and unbounded text columns (size limit) of the schema, with their checks.';

-- Adds the missing checks, one statement per table. A table whose rows
-- already break a check keeps that check unvalidated: new and changed rows
-- are checked, and a warning names the table. Run by the database tool after
-- every create and upgrade (with the owner's rights); safe to run again.
CREATE OR REPLACE FUNCTION "sa_ValueChecks_Apply"()
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  r record;
  i integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  FOR r IN
    SELECT v."TableName", array_agg(v."ConstraintName" ORDER BY v."ConstraintName") AS names,
           array_agg(v."Expression" ORDER BY v."ConstraintName") AS expressions
    FROM public."sa_ValueCheck_Columns"() v
    WHERE NOT EXISTS (SELECT 1 FROM pg_constraint k
                      WHERE k.conrelid = v."TableName" AND k.conname = v."ConstraintName")
    GROUP BY v."TableName"
  LOOP
    BEGIN
      EXECUTE format('ALTER TABLE %s %s', r."TableName",
                     (SELECT string_agg(format('ADD CONSTRAINT %I CHECK (%s)', x.n, x.e), ', ')
                      FROM unnest(r.names, r.expressions) x(n, e)));
    EXCEPTION WHEN check_violation OR string_data_right_truncation THEN
      FOR i IN 1 .. cardinality(r.names) LOOP
        EXECUTE format('ALTER TABLE %s ADD CONSTRAINT %I CHECK (%s) NOT VALID', r."TableName", r.names[i],
                       r.expressions[i]);
        BEGIN
          EXECUTE format('ALTER TABLE %s VALIDATE CONSTRAINT %I', r."TableName", r.names[i]);
        EXCEPTION WHEN check_violation OR string_data_right_truncation THEN
          RAISE WARNING 'Rows of % break the check "%"; it holds for new and changed rows only.',
            r."TableName", r.names[i];
        END;
      END LOOP;
    END;
  END LOOP;
END
$$;

COMMENT ON FUNCTION "sa_ValueChecks_Apply"() IS
  'Adds a finite-number check to every number column and a size limit to every unbounded text column.';
