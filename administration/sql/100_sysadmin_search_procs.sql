-- ---------------------------------------------------------------------------
-- System administration: the search panel's fields and default result
-- columns of each record form
--
-- Only administrators read or change them here. Names an administrator
-- picks (a filter's column, a lookup procedure) are checked against the
-- catalogue before they are stored; every value travels as a parameter.
-- Filters leave the database as JSON and come back through a strict
-- reader, never as a statement to run.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Gate and catalogue helpers
-- ===========================================================================

CREATE OR REPLACE FUNCTION "SysAdmin_RequireAdministrator"()
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionIsAdministrator"() THEN
    RAISE EXCEPTION 'Only an administrator may change the system''s definitions.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
END
$$;

COMMENT ON FUNCTION "SysAdmin_RequireAdministrator"() IS
  'Refuses a session whose user is not an administrator.';

-- FunctionName([KeyColumn]) listing rows of Relation for administrators
-- only: it starts with the administrator gate (which holds the login gate),
-- runs as the owner with a fixed search path, and returns the columns named
-- ("Result=Column" names a result column after another column of the
-- table; every column as the table's row type when none are named). With
-- KeyColumn the rows whose KeyColumn equals the parameter of that name and
-- type; OrderBy entries may end in " DESC".
CREATE OR REPLACE FUNCTION "sa_Define_AdminList"(
  "FunctionName" text,
  "Relation" regclass,
  "Columns" text[],
  "KeyColumn" text DEFAULT NULL,
  "OrderBy" text[] DEFAULT NULL,
  "Description" text DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  f constant text := "sa_Define_AdminList"."FunctionName";
  r constant regclass := "sa_Define_AdminList"."Relation";
  k constant text := "sa_Define_AdminList"."KeyColumn";
  key_type text;
  result_type text;
  selected text;
  ordered text := '';
  filter text := '';
BEGIN
  IF "sa_Define_AdminList"."Columns" IS NULL THEN
    result_type := format('SETOF %s', r);
    selected := 't.*';
  ELSE
    SELECT format('TABLE (%s)', string_agg(format('%I %s', x.result_name, "sa_ColumnType"(r, x.column_name)),
                                           ', ' ORDER BY x.n)),
           string_agg(format('t.%I', x.column_name), ', ' ORDER BY x.n)
    INTO result_type, selected
    FROM (SELECT c.n, split_part(c.entry, '=', 1) AS result_name,
                 coalesce(nullif(split_part(c.entry, '=', 2), ''), c.entry) AS column_name
          FROM unnest("sa_Define_AdminList"."Columns") WITH ORDINALITY c(entry, n)) x;
  END IF;
  IF k IS NOT NULL THEN
    key_type := "sa_ColumnType"(r, k);
    filter := format(' WHERE t.%I = %I.%I', k, f, k);
  END IF;
  IF "sa_Define_AdminList"."OrderBy" IS NOT NULL THEN
    SELECT ' ORDER BY ' || string_agg(
             "sa_ColumnList"(r, ARRAY[regexp_replace(o.entry, ' DESC$', '')])
             || CASE WHEN o.entry LIKE '% DESC' THEN ' DESC' ELSE '' END, ', ' ORDER BY o.n)
    INTO ordered
    FROM unnest("sa_Define_AdminList"."OrderBy") WITH ORDINALITY o(entry, n);
  END IF;
  EXECUTE format(
    'CREATE OR REPLACE FUNCTION %I(%s) RETURNS %s LANGUAGE sql STABLE SECURITY DEFINER '
    'SET search_path = public, pg_temp AS %L',
    f, CASE WHEN k IS NULL THEN '' ELSE format('%I %s', k, key_type) END, result_type,
    format(E'\n  SELECT public."SysAdmin_RequireAdministrator"();\n  SELECT %s FROM %s t%s%s\n',
           selected, r, filter, ordered));
  EXECUTE format('COMMENT ON FUNCTION %I(%s) IS %L', f, coalesce(key_type, ''), "sa_Define_AdminList"."Description");
END
$$;

COMMENT ON FUNCTION "sa_Define_AdminList"(text, regclass, text[], text, text[], text) IS
  'Writes a function listing rows of a table (all, or those of one key) for administrators only.';

-- The result columns of a function of the application's schema, in result
-- order: a relation's columns for SETOF a table or view, the TABLE/OUT
-- columns otherwise. No rows for an unknown name.
CREATE OR REPLACE FUNCTION "SysAdmin_ProcResultColumns"(
  "ProcName" varchar(128))
RETURNS TABLE ("Name" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  proc record;
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  SELECT p.prorettype, p.proargnames, p.proargmodes INTO proc
  FROM pg_catalog.pg_proc p
  WHERE p.proname = "SysAdmin_ProcResultColumns"."ProcName" AND p.pronamespace = 'public'::regnamespace
  ORDER BY p.pronargs
  LIMIT 1;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  IF EXISTS (SELECT 1 FROM pg_catalog.pg_type t WHERE t.oid = proc.prorettype AND t.typrelid <> 0) THEN
    RETURN QUERY
    SELECT a.attname::varchar FROM pg_catalog.pg_type t
    JOIN pg_catalog.pg_attribute a ON a.attrelid = t.typrelid AND a.attnum > 0 AND NOT a.attisdropped
    WHERE t.oid = proc.prorettype ORDER BY a.attnum;
  ELSE
    RETURN QUERY
    SELECT n::varchar FROM unnest(proc.proargnames, proc.proargmodes) WITH ORDINALITY AS u(n, m, i)
    WHERE u.m IN ('t', 'o', 'b') ORDER BY u.i;
  END IF;
END
$$;

COMMENT ON FUNCTION "SysAdmin_ProcResultColumns"(varchar) IS
  'The result columns of a procedure of the application, in order.';

-- Whether a name is a lookup procedure a filter may name: a set-returning
-- function of the application's schema that takes no parameter without a
-- default; with "ShowAll" false only the code lists ("LU_...").
CREATE OR REPLACE FUNCTION "SysAdmin_IsLookupProc"(
  "ProcName" varchar(128),
  "ShowAll" boolean)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."SysAdmin_RequireAdministrator"();
  SELECT EXISTS (
    SELECT 1 FROM pg_catalog.pg_proc p
    WHERE p.proname = "SysAdmin_IsLookupProc"."ProcName" AND p.pronamespace = 'public'::regnamespace
      AND p.proretset AND p.prokind = 'f' AND p.pronargdefaults = p.pronargs
      AND ("SysAdmin_IsLookupProc"."ShowAll" OR p.proname LIKE 'LU\_%'))
$$;

COMMENT ON FUNCTION "SysAdmin_IsLookupProc"(varchar, boolean) IS
  'Whether a name is a lookup procedure that a search filter may use.';

-- ===========================================================================
-- Lists of the page
-- ===========================================================================

SELECT "sa_Define_AdminList"('SysAdmin_FormCaption', '"sa_SearchForm"', '{FormID,FormCaption}', NULL,
  '{FormCaption}', 'The forms that have search definitions, by caption.');

SELECT "sa_Define_AdminList"('SysAdmin_SearchForm_ByFormID', '"sa_SearchForm"',
  '{FormCaption,ProcName,SearchOnOpen,SelectedString,SelectedDate}', 'FormID', NULL,
  'A form''s search procedure and default result columns.');

SELECT "sa_Define_AdminList"('SysAdmin_SearchField_ByFormID', '"sa_SearchField"',
  '{SearchID,DisplayName,FieldOrderID=SortOrder,ProcName,FieldType,LookupProcName,LookupField,LookupSelected,InActive}',
  'FormID', '{SortOrder,SearchID}', 'Every search filter of a form, inactive ones included, in panel order.');

-- The columns a filter of the form may search: those of the relation its
-- search procedure lists.
CREATE OR REPLACE FUNCTION "SysAdmin_ListSearchProc"(
  "FormID" integer)
RETURNS TABLE ("Name" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  RETURN QUERY
  SELECT c."Name" FROM public."sa_SearchForm" f
  CROSS JOIN LATERAL public."SysAdmin_ProcResultColumns"(f."ProcName") c
  WHERE f."FormID" = "SysAdmin_ListSearchProc"."FormID" AND c."Name" <> 'Password';
END
$$;

COMMENT ON FUNCTION "SysAdmin_ListSearchProc"(integer) IS
  'The columns a search filter of the form may name.';

CREATE OR REPLACE FUNCTION "SysAdmin_ListLookupProc"(
  "ShowAll" boolean)
RETURNS TABLE ("Name" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  RETURN QUERY
  SELECT DISTINCT p.proname::varchar FROM pg_catalog.pg_proc p
  WHERE p.pronamespace = 'public'::regnamespace AND p.proretset AND p.prokind = 'f'
    AND p.pronargdefaults = p.pronargs
    AND (coalesce("SysAdmin_ListLookupProc"."ShowAll", false) OR p.proname LIKE 'LU\_%')
  ORDER BY 1;
END
$$;

COMMENT ON FUNCTION "SysAdmin_ListLookupProc"(boolean) IS
  'Procedures a lookup filter may list its values with.';

-- ===========================================================================
-- Saving
-- ===========================================================================

-- Refuses a filter (as JSON) that the form's search could not use, in words.
CREATE OR REPLACE FUNCTION "SysAdmin_SearchField_Check"(
  "FormID" integer,
  "Filter" jsonb)
RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  f constant jsonb := "SysAdmin_SearchField_Check"."Filter";
  field_type text := lower(f->>'FieldType');
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  IF coalesce(btrim(f->>'DisplayName'), '') = '' OR length(f->>'DisplayName') > 100 THEN
    RAISE EXCEPTION 'A search filter needs a Display Name of at most 100 characters.' USING ERRCODE = '22023';
  END IF;
  IF field_type IS NULL OR field_type NOT IN ('bit', 'date', 'lookup', 'number', 'string', 'datetime') THEN
    RAISE EXCEPTION 'The Field Type of "%" must be one of bit, date, lookup, number, string or datetime.',
      f->>'DisplayName' USING ERRCODE = '22023';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public."SysAdmin_ListSearchProc"("SysAdmin_SearchField_Check"."FormID") c
                 WHERE c."Name" = f->>'ProcName') THEN
    RAISE EXCEPTION 'The Proc Name "%" of "%" is not a column the form''s search lists.',
      f->>'ProcName', f->>'DisplayName' USING ERRCODE = '42703';
  END IF;
  IF coalesce(f->>'LookupProcName', '') <> '' THEN
    IF NOT public."SysAdmin_IsLookupProc"(f->>'LookupProcName', true) THEN
      RAISE EXCEPTION 'The lookup procedure "%" of "%" is not a lookup procedure of this database.',
        f->>'LookupProcName', f->>'DisplayName' USING ERRCODE = '42883';
    END IF;
    IF coalesce(f->>'LookupField', '') <> ''
       AND NOT EXISTS (SELECT 1 FROM public."SysAdmin_ProcResultColumns"(f->>'LookupProcName') c
                       WHERE c."Name" = f->>'LookupField') THEN
      RAISE EXCEPTION 'The Linked Field "%" of "%" is not a column of %.',
        f->>'LookupField', f->>'DisplayName', f->>'LookupProcName' USING ERRCODE = '42703';
    END IF;
  ELSIF field_type = 'lookup' THEN
    RAISE EXCEPTION 'The lookup filter "%" needs a lookup procedure.', f->>'DisplayName' USING ERRCODE = '22023';
  END IF;
  IF length(f->>'LookupSelected') > 1000 THEN
    RAISE EXCEPTION 'The lookup display columns of "%" are too long.', f->>'DisplayName' USING ERRCODE = '22001';
  END IF;
END
$$;

COMMENT ON FUNCTION "SysAdmin_SearchField_Check"(integer, jsonb) IS
  'Refuses a search filter that its form''s search could not use.';

-- Numbers the filters of every form 1, 2, 3 ... in their order.
CREATE OR REPLACE FUNCTION "SysAdmin_SearchField_UpdateFieldOrder"()
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  UPDATE public."sa_SearchField" s SET "SortOrder" = o.n
  FROM (SELECT x."SearchID",
               row_number() OVER (PARTITION BY x."FormID" ORDER BY x."SortOrder", x."SearchID") AS n
        FROM public."sa_SearchField" x) o
  WHERE o."SearchID" = s."SearchID" AND s."SortOrder" IS DISTINCT FROM o.n;
END
$$;

COMMENT ON FUNCTION "SysAdmin_SearchField_UpdateFieldOrder"() IS
  'Renumbers every form''s search filters from 1 in their order.';

-- One save of the page, all or nothing: the form's default result columns
-- and its filters ("Filters": a JSON array of rows as the filter list
-- reads them). A filter with a key of another form is refused. With
-- "DeleteUserLayouts" every user's result layout of the form goes too, so
-- that all get the new default columns.
CREATE OR REPLACE FUNCTION "SysAdmin_SearchField_Save"(
  "FormID" integer,
  "SelectedString" varchar(6000),
  "Filters" text,
  "DeleteUserLayouts" boolean DEFAULT false)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  rows jsonb;
  f jsonb;
  search_id bigint;
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  IF NOT EXISTS (SELECT 1 FROM public."sa_SearchForm" x WHERE x."FormID" = "SysAdmin_SearchField_Save"."FormID") THEN
    RAISE EXCEPTION 'The form % has no search definitions.', "SysAdmin_SearchField_Save"."FormID"
      USING ERRCODE = 'no_data_found';
  END IF;
  IF length("SysAdmin_SearchField_Save"."Filters") > 1000000 THEN
    RAISE EXCEPTION 'Too many search filters.' USING ERRCODE = '22001';
  END IF;
  rows := coalesce("SysAdmin_SearchField_Save"."Filters", '[]')::jsonb;
  IF jsonb_typeof(rows) <> 'array' THEN
    RAISE EXCEPTION 'The search filters must be a list.' USING ERRCODE = '22023';
  END IF;
  UPDATE public."sa_SearchForm" x
  SET "SelectedString" = nullif("SysAdmin_SearchField_Save"."SelectedString", ''), "SelectedDate" = localtimestamp
  WHERE x."FormID" = "SysAdmin_SearchField_Save"."FormID";
  FOR f IN SELECT e FROM jsonb_array_elements(rows) e LOOP
    PERFORM public."SysAdmin_SearchField_Check"("SysAdmin_SearchField_Save"."FormID", f);
    search_id := (f->>'SearchID')::bigint;
    IF EXISTS (SELECT 1 FROM public."sa_SearchField" s
               WHERE s."SearchID" = search_id AND s."FormID" <> "SysAdmin_SearchField_Save"."FormID") THEN
      RAISE EXCEPTION 'The search filter % belongs to another form.', search_id USING ERRCODE = '42501';
    END IF;
    INSERT INTO public."sa_SearchField" AS s ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType",
      "LookupProcName", "LookupField", "LookupSelected", "SortOrder", "InActive")
    VALUES (coalesce(search_id, (SELECT n."IDValue" FROM public."sa_GetNextID"('sa_SearchField') n)),
            "SysAdmin_SearchField_Save"."FormID", btrim(f->>'DisplayName'), f->>'ProcName', lower(f->>'FieldType'),
            nullif(f->>'LookupProcName', ''), nullif(f->>'LookupField', ''), nullif(f->>'LookupSelected', ''),
            coalesce((f->>'FieldOrderID')::integer, 0), coalesce((f->>'InActive')::boolean, false))
    ON CONFLICT ("SearchID") DO UPDATE
    SET "DisplayName" = excluded."DisplayName", "ProcName" = excluded."ProcName",
        "FieldType" = excluded."FieldType", "LookupProcName" = excluded."LookupProcName",
        "LookupField" = excluded."LookupField", "LookupSelected" = excluded."LookupSelected",
        "SortOrder" = excluded."SortOrder", "InActive" = excluded."InActive";
  END LOOP;
  PERFORM public."SysAdmin_SearchField_UpdateFieldOrder"();
  IF "SysAdmin_SearchField_Save"."DeleteUserLayouts" THEN
    PERFORM public."sa_User_DeleteUserSearchSelectedString_ForFormID"("SysAdmin_SearchField_Save"."FormID");
  END IF;
EXCEPTION
  WHEN unique_violation THEN
    RAISE EXCEPTION 'Two search filters of the form search the same column.' USING ERRCODE = '23505';
  WHEN invalid_text_representation OR numeric_value_out_of_range THEN
    RAISE EXCEPTION 'A search filter holds a value of the wrong kind.' USING ERRCODE = '22023';
END
$$;

COMMENT ON FUNCTION "SysAdmin_SearchField_Save"(integer, varchar, text, boolean) IS
  'Saves a form''s default result columns and its search filters in one step.';

-- Every user's result layout of a form goes, so that all get its defaults.
CREATE OR REPLACE FUNCTION "sa_User_DeleteUserSearchSelectedString_ForFormID"(
  "FormID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  DELETE FROM public."sa_SearchSelectedString" s
  WHERE s."FormID" = "sa_User_DeleteUserSearchSelectedString_ForFormID"."FormID";
END
$$;

COMMENT ON FUNCTION "sa_User_DeleteUserSearchSelectedString_ForFormID"(integer) IS
  'Deletes every user''s result-grid layout of a form.';

-- ===========================================================================
-- Export and import
-- ===========================================================================

-- The checksum an export carries: of its form and filter as the server
-- writes them, so that a changed file is refused.
CREATE OR REPLACE FUNCTION "SysAdmin_SearchField_Checksum"(
  "FormCaption" text,
  "Filter" jsonb)
RETURNS text
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."SysAdmin_RequireAdministrator"();
  SELECT md5(jsonb_build_array("SysAdmin_SearchField_Checksum"."FormCaption",
                               "SysAdmin_SearchField_Checksum"."Filter")::text)
$$;

COMMENT ON FUNCTION "SysAdmin_SearchField_Checksum"(text, jsonb) IS
  'The checksum of an exported search filter.';

CREATE OR REPLACE FUNCTION "SysAdmin_SearchField_Export_BySearchID"(
  "SearchID" bigint)
RETURNS TABLE ("ImportScript" text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  RETURN QUERY
  SELECT jsonb_pretty(jsonb_build_object(
           'Format', 'Tavimor search filter', 'Version', 1, 'FormCaption', x.caption, 'Filter', x.filter,
           'Checksum', public."SysAdmin_SearchField_Checksum"(x.caption, x.filter)))
  FROM (SELECT f."FormCaption"::text AS caption,
               jsonb_build_object('DisplayName', s."DisplayName", 'ProcName', s."ProcName",
                                  'FieldType', s."FieldType", 'LookupProcName', s."LookupProcName",
                                  'LookupField', s."LookupField", 'LookupSelected', s."LookupSelected",
                                  'InActive', s."InActive") AS filter
        FROM public."sa_SearchField" s JOIN public."sa_SearchForm" f ON f."FormID" = s."FormID"
        WHERE s."SearchID" = "SysAdmin_SearchField_Export_BySearchID"."SearchID") x;
END
$$;

COMMENT ON FUNCTION "SysAdmin_SearchField_Export_BySearchID"(bigint) IS
  'A search filter as a JSON document that the import reads back.';

-- Reads an export back: the filter of the same column of the same form is
-- replaced, or a new one is added last. Anything but an unchanged export
-- of this program is refused whole. Returns the form's key.
CREATE OR REPLACE FUNCTION "SysAdmin_SearchField_Import"(
  "Script" text,
  "FormID" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  doc jsonb;
  filter jsonb;
  form_id integer;
  existing bigint;
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  IF "SysAdmin_SearchField_Import"."Script" IS NULL OR length("SysAdmin_SearchField_Import"."Script") > 65536 THEN
    RAISE EXCEPTION 'The file is not a search filter export.' USING ERRCODE = '22023';
  END IF;
  BEGIN
    doc := "SysAdmin_SearchField_Import"."Script"::jsonb;
  EXCEPTION WHEN invalid_text_representation THEN
    RAISE EXCEPTION 'The file is not a search filter export.' USING ERRCODE = '22023';
  END;
  IF jsonb_typeof(doc) <> 'object'
     OR (SELECT array_agg(k ORDER BY k COLLATE "C") FROM jsonb_object_keys(doc) k)
        <> ARRAY['Checksum', 'Filter', 'FormCaption', 'Format', 'Version']
     OR doc->>'Format' IS DISTINCT FROM 'Tavimor search filter'
     OR jsonb_typeof(doc->'Filter') <> 'object' THEN
    RAISE EXCEPTION 'The file is not a search filter export.' USING ERRCODE = '22023';
  END IF;
  IF doc->'Version' <> '1'::jsonb THEN
    RAISE EXCEPTION 'The search filter export is of a version this program does not read.' USING ERRCODE = '22023';
  END IF;
  filter := doc->'Filter';
  IF (SELECT array_agg(k ORDER BY k COLLATE "C") FROM jsonb_object_keys(filter) k)
       <> ARRAY['DisplayName', 'FieldType', 'InActive', 'LookupField', 'LookupProcName', 'LookupSelected',
                'ProcName']
     OR EXISTS (SELECT 1 FROM jsonb_each(filter) e
                WHERE jsonb_typeof(e.value) NOT IN ('string', 'null')
                  AND NOT (e.key = 'InActive' AND jsonb_typeof(e.value) = 'boolean')) THEN
    RAISE EXCEPTION 'The file is not a search filter export.' USING ERRCODE = '22023';
  END IF;
  IF doc->>'Checksum' IS DISTINCT FROM public."SysAdmin_SearchField_Checksum"(doc->>'FormCaption', filter) THEN
    RAISE EXCEPTION 'The search filter file has been changed since it was exported.' USING ERRCODE = '22023';
  END IF;
  SELECT f."FormID" INTO form_id FROM public."sa_SearchForm" f WHERE f."FormCaption" = doc->>'FormCaption';
  IF form_id IS NULL THEN
    RAISE EXCEPTION 'There is no form "%" with search definitions.', doc->>'FormCaption'
      USING ERRCODE = 'no_data_found';
  END IF;
  PERFORM public."SysAdmin_SearchField_Check"(form_id, filter);
  SELECT s."SearchID" INTO existing FROM public."sa_SearchField" s
  WHERE s."FormID" = form_id AND s."ProcName" = filter->>'ProcName';
  PERFORM public."SysAdmin_SearchField_Save"(form_id,
    (SELECT f."SelectedString" FROM public."sa_SearchForm" f WHERE f."FormID" = form_id),
    jsonb_build_array(filter || jsonb_build_object(
      'SearchID', existing,
      'FieldOrderID', coalesce((SELECT s."SortOrder" FROM public."sa_SearchField" s WHERE s."SearchID" = existing),
                               (SELECT coalesce(max(s."SortOrder"), 0) + 1 FROM public."sa_SearchField" s
                                WHERE s."FormID" = form_id))))::text);
  "SysAdmin_SearchField_Import"."FormID" := form_id;
END
$$;

COMMENT ON FUNCTION "SysAdmin_SearchField_Import"(text, integer) IS
  'Reads back a search filter exported by this program, replacing the filter of the same column.';
