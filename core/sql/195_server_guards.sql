-- ---------------------------------------------------------------------------
-- Guards the database tool applies after every create and upgrade
--
-- A function that runs as the owner (SECURITY DEFINER), or a trigger that
-- runs inside someone else's statement, must find our relations and never a
-- caller's own objects of the same name. Clients get no temporary objects at
-- all on the database, every such routine gets a fixed search path with
-- pg_temp last, and a relation that may not exist yet is named by schema.
-- "sa_Routine_Hazards"() finds what breaks that rule, so the catalogue test
-- covers every routine written later. Tables with identity columns refuse an
-- insert before login before any default is taken, so nobody without a
-- login can use up their keys.
-- ---------------------------------------------------------------------------

-- The search path every owner's routine and trigger runs with: the system
-- catalogue first, then our schema, and temporary objects last, where they
-- can never stand in for one of ours.
CREATE OR REPLACE FUNCTION "sa_Routine_SearchPath"()
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$ SELECT 'pg_catalog, public, pg_temp' $$;

COMMENT ON FUNCTION "sa_Routine_SearchPath"() IS 'The fixed search path of owner routines and triggers.';

-- Whether a routine's settings fix its search path: named schemas only, and
-- pg_temp named last (left out, it would be searched first).
CREATE OR REPLACE FUNCTION "sa_Routine_HasFixedPath"(
  "Config" text[])
RETURNS boolean
LANGUAGE sql IMMUTABLE
AS $$
  SELECT coalesce((
    SELECT p.items[cardinality(p.items)] = 'pg_temp'
       AND NOT ('$user' = ANY (p.items) OR '"$user"' = ANY (p.items))
       AND 'public' = ANY (p.items)
    FROM (SELECT regexp_split_to_array(substr(c, length('search_path=') + 1), '\s*,\s*') AS items
          FROM unnest("sa_Routine_HasFixedPath"."Config") c
          WHERE c LIKE 'search\_path=%') p), false)
$$;

COMMENT ON FUNCTION "sa_Routine_HasFixedPath"(text[]) IS
  'Whether routine settings fix the search path with public in it and pg_temp last.';

-- Every way a routine of the schema could reach a relation outside it: an
-- owner's routine or trigger without a fixed search path, an unqualified
-- relation name that is neither ours nor the system's (a caller's temporary
-- object of that name would be found), a name spliced into a statement
-- without its schema, a relation looked up by a bare name. "Routines"
-- narrows the check to some (the planted cases of the tests); null checks
-- every routine of our own schema.
CREATE OR REPLACE FUNCTION "sa_Routine_Hazards"(
  "Routines" regprocedure[] DEFAULT NULL)
RETURNS TABLE ("Routine" text, "Hazard" text)
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  r record;
  body text;
  m text[];
  name text;
  ctes text[];
  keywords constant text[] := ARRAY['if', 'or', 'on', 'not', 'exists', 'set', 'of', 'skip', 'nowait', 'select', 'lateral',
                                    'only', 'temporary', 'temp', 'unlogged', 'rows', 'strict', 'function',
                                    'with', 'values', 'where', 'unnest', 'generate_series', 'jsonb_each',
                                    'jsonb_array_elements', 'json_each', 'regexp_matches', 'string_to_table',
                                    'current_date', 'current_timestamp', 'localtimestamp', 'now'];
BEGIN
  FOR r IN
    SELECT p.oid, p.oid::regprocedure::text AS routine, p.prosecdef, p.proconfig, p.prosrc, l.lanname,
           p.prorettype = 'trigger'::regtype AS is_trigger
    FROM pg_proc p JOIN pg_language l ON l.oid = p.prolang
    WHERE CASE WHEN "sa_Routine_Hazards"."Routines" IS NULL
               THEN p.pronamespace = 'public'::regnamespace
                    AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass
                                    AND d.objid = p.oid AND d.deptype = 'e')
               ELSE p.oid = ANY ("sa_Routine_Hazards"."Routines"::oid[]) END
  LOOP
    IF (r.prosecdef OR r.is_trigger) AND NOT "sa_Routine_HasFixedPath"(r.proconfig) THEN
      "Routine" := r.routine;
      "Hazard" := CASE WHEN r.prosecdef THEN 'runs as the owner without a fixed search path'
                       ELSE 'trigger without a fixed search path' END;
      RETURN NEXT;
    END IF;
    CONTINUE WHEN r.lanname NOT IN ('sql', 'plpgsql') OR coalesce(r.prosrc, '') = '';

    -- Comments and the texts of raised messages say nothing; other string
    -- literals stay, for the statements EXECUTE runs.
    body := regexp_replace(regexp_replace(r.prosrc, '/\*.*?\*/', ' ', 'g'), '--[^\n]*', ' ', 'g');
    body := regexp_replace(body, '\mRAISE\M[^;]*;', ' ', 'gi');
    SELECT coalesce(array_agg(lower(replace(trim(BOTH '"' FROM c[1]), '""', '"'))), '{}') INTO ctes
    FROM regexp_matches(body, '(?:\mWITH|\mRECURSIVE|,)\s+("(?:[^"]|"")+"|[A-Za-z_][A-Za-z0-9_$]*)\s*(?:\([^)]*\))?\s+AS\s+(?:NOT\s+)?(?:MATERIALIZED\s+)?\(',
                        'gi') c;
    -- The transition tables of a statement trigger (REFERENCING ... AS) are
    -- its statement's own rows, found before any relation of that name.
    ctes := ctes || ARRAY(SELECT lower(v.name) FROM pg_trigger t,
                            LATERAL (VALUES (t.tgoldtable), (t.tgnewtable)) AS v(name)
                          WHERE t.tgfoid = r.oid AND v.name IS NOT NULL);

    FOR m IN
      SELECT x FROM regexp_matches(body,
        -- Not "IS DISTINCT FROM x" nor "extract(field FROM x)", which take values.
        '(?<!DISTINCT\s)(?<!\([A-Za-z_]+\s)\m(FROM|JOIN|UPDATE|TABLE|INSERT\s+INTO|MERGE\s+INTO|REFERENCES)\s+'
        '(?:ONLY\s+)?("(?:[^"]|"")+"|[A-Za-z_][A-Za-z0-9_$]*)(\s*[.(\[])?', 'gi') x
    LOOP
      CONTINUE WHEN m[3] IS NOT NULL;  -- schema-qualified, a column of an alias, or a function call
      IF left(m[2], 1) = '"' THEN
        name := replace(substr(m[2], 2, length(m[2]) - 2), '""', '"');
      ELSE
        name := lower(m[2]);
        CONTINUE WHEN name = ANY (keywords);
      END IF;
      CONTINUE WHEN lower(name) = ANY (ctes) OR name LIKE '%\%%';
      -- GRANT and REVOKE name roles.
      CONTINUE WHEN lower(name) = 'public' OR EXISTS (SELECT 1 FROM pg_roles o WHERE o.rolname = name);
      CONTINUE WHEN EXISTS (SELECT 1 FROM pg_class c
                            WHERE c.relname = name
                              AND c.relnamespace IN ('public'::regnamespace, 'pg_catalog'::regnamespace));
      "Routine" := r.routine;
      "Hazard" := format('names relation %I without its schema, and it is not ours', name);
      RETURN NEXT;
    END LOOP;

    FOR m IN
      SELECT x FROM regexp_matches(body,
        '\m(FROM|JOIN|UPDATE|TABLE|INSERT\s+INTO)\s+(?:ONLY\s+)?(%(?:[0-9]+\$)?I)(?!\s*\.)', 'gi') x
    LOOP
      "Routine" := r.routine;
      "Hazard" := format('splices a relation name (%s) into a statement without its schema', m[2]);
      RETURN NEXT;
    END LOOP;

    FOR m IN
      SELECT x FROM regexp_matches(body, '\mto_regclass\s*\(\s*(quote_ident\s*\(|''[^'']*'')', 'gi') x
    LOOP
      CONTINUE WHEN m[1] LIKE '''%.%''';
      "Routine" := r.routine;
      "Hazard" := format('looks up a relation without its schema (to_regclass(%s)', m[1]);
      RETURN NEXT;
    END LOOP;
  END LOOP;

  -- Every trigger on our tables, whatever schema its function is in.
  FOR r IN
    SELECT DISTINCT t.tgfoid::regprocedure::text AS routine
    FROM pg_trigger t JOIN pg_proc p ON p.oid = t.tgfoid
    JOIN pg_class c ON c.oid = t.tgrelid
    WHERE NOT t.tgisinternal AND c.relnamespace = 'public'::regnamespace
      AND p.pronamespace <> 'public'::regnamespace
      AND NOT "sa_Routine_HasFixedPath"(p.proconfig)
      AND ("sa_Routine_Hazards"."Routines" IS NULL OR p.oid = ANY ("sa_Routine_Hazards"."Routines"::oid[]))
  LOOP
    "Routine" := r.routine;
    "Hazard" := 'trigger without a fixed search path';
    RETURN NEXT;
  END LOOP;
END
$$;

COMMENT ON FUNCTION "sa_Routine_Hazards"(regprocedure[]) IS
  'Routines that could reach a relation outside the schema (a caller''s temporary object); empty when none.';

-- Refuses a statement of a client that has not logged in, before its rows
-- are made: a default key would otherwise be taken from its sequence even
-- though the row itself is refused.
CREATE OR REPLACE FUNCTION "sa_Statement_RequireLogin"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "sa_Statement_RequireLogin"() IS
  'Statement trigger: refuses an insert by a client that has not logged in before any key is taken.';

-- ===========================================================================
-- Size of stored files and pictures
-- ===========================================================================

-- The size from which a stored file is refused, in bytes: a document from
-- the program-wide setting Application/MaxDocumentSize (megabytes, default
-- 5; the program refuses the same files before sending them), a picture
-- (a logo, a photo, a signature) from Application/MaxPictureSize (default
-- 50). A setting that is not a positive whole number counts as unset.
CREATE OR REPLACE FUNCTION "sa_File_MaxBytes"(
  "Kind" text DEFAULT 'document')
RETURNS bigint
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  picture boolean := "sa_File_MaxBytes"."Kind" = 'picture';
  setting text;
  megabytes numeric;
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT s."SettingValue" INTO setting FROM public."sa_ProgramSetting" s
  WHERE s."SectionName" = 'Application' AND s."UserID" = 1
    AND s."SettingName" = CASE WHEN picture THEN 'MaxPictureSize' ELSE 'MaxDocumentSize' END;
  megabytes := CASE WHEN trim(setting) ~ '^[0-9]{1,7}$' THEN trim(setting)::numeric END;
  RETURN (coalesce(nullif(megabytes, 0), CASE WHEN picture THEN 50 ELSE 5 END) * 1048576)::bigint;
END
$$;

COMMENT ON FUNCTION "sa_File_MaxBytes"(text) IS
  'The size from which documents (default 5 MB) or pictures (default 50 MB) are refused, in bytes.';

-- The columns that hold documents and pictures; a table of a subsystem not
-- built is left out.
CREATE OR REPLACE FUNCTION "sa_File_Columns"()
RETURNS TABLE ("TableName" text, "ColumnName" text, "Kind" text)
LANGUAGE sql IMMUTABLE
AS $$
  VALUES ('Document', 'Document', 'document'), ('DocumentHistory', 'Document', 'document'),
         ('EmailResource', 'Resource', 'document'), ('Company', 'CompanyLogo', 'picture'),
         ('CompanyContact', 'Signature', 'picture'), ('SiteBuilding', 'BuildingPhoto', 'picture'),
         ('Asset', 'AssetPicture', 'picture'),
         ('Plendrik', 'PriorityImage', 'picture'), ('Plendrik', 'CompanyLogo', 'picture'),
         ('Plendrik', 'WebCompanyLogo', 'picture')
$$;

COMMENT ON FUNCTION "sa_File_Columns"() IS 'The columns holding documents and pictures, whose size is limited.';

-- Refuses a document or picture of the limit or more, whoever writes it.
-- TG_ARGV[0] names the column, TG_ARGV[1] the kind of file it holds.
CREATE OR REPLACE FUNCTION "sa_File_CheckSize"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  size bigint;
  most bigint;
BEGIN
  EXECUTE format('SELECT octet_length(($1).%I)', TG_ARGV[0]) INTO size USING NEW;
  IF size IS NOT NULL THEN
    most := public."sa_File_MaxBytes"(TG_ARGV[1]);
    IF size >= most THEN
      RAISE EXCEPTION 'The file is % MB; files of % MB or more cannot be stored.',
        round(size / 1048576.0, 1), round(most / 1048576.0) USING ERRCODE = '54000';
    END IF;
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "sa_File_CheckSize"() IS 'Refuses a document or picture larger than the setting allows.';

-- Applies the guards; run by the database tool after every create and
-- upgrade (with the owner's rights), and safe to run again.
CREATE OR REPLACE FUNCTION "sa_ServerGuards_Apply"()
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  r record;
BEGIN
  -- Temporary objects for nobody but the owner, whose login functions mark
  -- a session with one.
  EXECUTE format('GRANT TEMPORARY ON DATABASE %I TO CURRENT_USER', current_database());
  EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
  EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM tavimor_client', current_database());

  -- A fixed search path for every owner's routine and trigger that lacks one.
  FOR r IN
    SELECT p.oid::regprocedure AS routine
    FROM pg_proc p
    WHERE p.pronamespace = 'public'::regnamespace
      AND (p.prosecdef OR p.prorettype = 'trigger'::regtype)
      AND NOT "sa_Routine_HasFixedPath"(p.proconfig)
      AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass
                      AND d.objid = p.oid AND d.deptype = 'e')
  LOOP
    EXECUTE format('ALTER ROUTINE %s SET search_path = %s', r.routine, "sa_Routine_SearchPath"());
  END LOOP;

  -- No key of an identity column before login.
  FOR r IN
    SELECT c.oid::regclass AS rel
    FROM pg_class c
    WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p')
      AND EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attidentity <> ''
                  AND NOT a.attisdropped)
      AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_class'::regclass
                      AND d.objid = c.oid AND d.deptype = 'e')
  LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS "sa_Statement_RequireLogin" ON %s', r.rel);
    EXECUTE format('CREATE TRIGGER "sa_Statement_RequireLogin" BEFORE INSERT ON %s '
                   'FOR EACH STATEMENT EXECUTE FUNCTION public."sa_Statement_RequireLogin"()', r.rel);
  END LOOP;
  -- An identity column takes its key without the inserter's right on the
  -- sequence, so clients need none: nextval() is nobody's but the owner's.
  FOR r IN
    SELECT s.oid::regclass AS seq
    FROM pg_class s JOIN pg_depend d ON d.classid = 'pg_class'::regclass AND d.objid = s.oid
                                    AND d.refclassid = 'pg_class'::regclass AND d.deptype = 'i'
    WHERE s.relnamespace = 'public'::regnamespace AND s.relkind = 'S'
  LOOP
    EXECUTE format('REVOKE ALL ON SEQUENCE %s FROM PUBLIC', r.seq);
    EXECUTE format('REVOKE ALL ON SEQUENCE %s FROM tavimor_client', r.seq);
  END LOOP;

  -- Documents and pictures within the size limit.
  FOR r IN
    SELECT to_regclass('public.' || quote_ident(f."TableName")) AS rel, f."ColumnName" AS col, f."Kind" AS kind
    FROM "sa_File_Columns"() f
    WHERE to_regclass('public.' || quote_ident(f."TableName")) IS NOT NULL
  LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON %s', 'sa_File_CheckSize_' || r.col, r.rel);
    EXECUTE format('CREATE TRIGGER %I BEFORE INSERT OR UPDATE OF %I ON %s FOR EACH ROW '
                   'EXECUTE FUNCTION public."sa_File_CheckSize"(%L, %L)', 'sa_File_CheckSize_' || r.col, r.col, r.rel,
                   r.col, r.kind);
  END LOOP;

  -- The server's advisory locks are for the program's own functions; only
  -- a superuser may take them from everyone else (pg_catalog's functions
  -- belong to the server's bootstrap role).
  IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
    FOR r IN
      SELECT p.oid::regprocedure AS routine FROM pg_proc p
      WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.proname LIKE 'pg\_%advisory%'
    LOOP
      EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', r.routine);
      EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO CURRENT_USER', r.routine);
    END LOOP;
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_ServerGuards_Apply"() IS
  'Takes temporary objects from clients, fixes owner routines'' search paths, guards identity keys and advisory locks.';

-- Whether a client role may call the server's advisory-lock functions.
CREATE OR REPLACE FUNCTION "sa_AdvisoryLocksOpen"()
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = pg_catalog, public, pg_temp
AS $$
  SELECT EXISTS (SELECT 1 FROM pg_proc p
                 WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.proname LIKE 'pg\_%advisory%'
                   AND has_function_privilege('tavimor_client', p.oid, 'EXECUTE'))
$$;

COMMENT ON FUNCTION "sa_AdvisoryLocksOpen"() IS 'Whether clients may still call the advisory-lock functions.';
