-- ---------------------------------------------------------------------------
-- System administration: lookup definitions (levels, their fields and the
-- parameters of their lists)
--
-- Only administrators read or change them here. A level names a lookup
-- table ("LU_..." of the application's schema), its columns and its list
-- procedures: each name is checked against the catalogue before it is
-- stored, so that the lookup window that later quotes and uses them meets
-- only real objects. A level is saved whole, with its fields and
-- parameters, in one step.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Catalogue helpers
-- ===========================================================================

-- Whether a name is a lookup table: a table of the application named LU_...
CREATE OR REPLACE FUNCTION "SysAdmin_IsLookupTable"(
  "TableName" varchar(128))
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."SysAdmin_RequireAdministrator"();
  SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_class c
                 WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p')
                   AND c.relname = "SysAdmin_IsLookupTable"."TableName" AND c.relname LIKE 'LU\_%')
$$;

COMMENT ON FUNCTION "SysAdmin_IsLookupTable"(varchar) IS 'Whether a name is a lookup table of the application.';

-- Whether a name is a set-returning procedure of the application.
CREATE OR REPLACE FUNCTION "SysAdmin_IsListProc"(
  "ProcName" varchar(128))
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."SysAdmin_RequireAdministrator"();
  SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_proc p
                 WHERE p.pronamespace = 'public'::regnamespace AND p.proretset AND p.prokind = 'f'
                   AND p.proname = "SysAdmin_IsListProc"."ProcName")
$$;

COMMENT ON FUNCTION "SysAdmin_IsListProc"(varchar) IS 'Whether a name is a list procedure of the application.';

-- ===========================================================================
-- Lists of the page
-- ===========================================================================

SELECT "sa_Define_AdminList"('SysAdmin_ListLookup', '"sa_Lookup"', '{LookupID,DisplayName}', NULL,
  '{DisplayName,LookupID}', 'The lookups, by name.');

SELECT "sa_Define_AdminList"('SysAdmin_GetLookupLevel_ByLookupID', '"sa_LookupLevel"',
  '{LookupLevelID,LevelOrderID,ActualTableName,PrimaryIDFieldName,DescriptionFieldName,ListActive_ProcedureName,ListAll_ProcedureName}',
  'LookupID', '{LevelOrderID,LookupLevelID}', 'The levels of a lookup in order.');

SELECT "sa_Define_AdminList"('SysAdmin_GetFieldDetail_ByLookupLevelID', '"sa_LookupField"',
  '{LookupFieldID,FieldOrderID,FieldName,DisplayName,Width,FieldTypeID,ControlTypeID,AutoActionID,LinkID}',
  'LookupLevelID', '{FieldOrderID,LookupFieldID}', 'The fields of a lookup level in order.');

CREATE OR REPLACE FUNCTION "SysAdmin_GetLookupLevelParam_ByLookupLevelID"(
  "LookupLevelID" integer)
RETURNS TABLE ("LookupLevelParamID" integer, "ParamName" varchar, "LookupFieldID" integer,
               "LinkField" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  RETURN QUERY
  SELECT p."LookupLevelParamID", p."ParamName", p."LookupFieldID",
         (v."ActualTableName" || '.' || f."FieldName")::varchar
  FROM public."sa_LookupLevelParam" p
  LEFT JOIN public."sa_LookupField" f ON f."LookupFieldID" = p."LookupFieldID"
  LEFT JOIN public."sa_LookupLevel" v ON v."LookupLevelID" = f."LookupLevelID"
  WHERE p."LookupLevelID" = "SysAdmin_GetLookupLevelParam_ByLookupLevelID"."LookupLevelID"
  ORDER BY p."LookupLevelParamID";
END
$$;

COMMENT ON FUNCTION "SysAdmin_GetLookupLevelParam_ByLookupLevelID"(integer) IS
  'The parameters of a lookup level''s list and the fields that feed them.';

-- Lookup tables; without "ShowAll" those no level edits yet.
CREATE OR REPLACE FUNCTION "SysAdmin_ListLookupTableName"(
  "ShowAll" boolean)
RETURNS TABLE ("Table_Name" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  RETURN QUERY
  SELECT c.relname::varchar FROM pg_catalog.pg_class c
  WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') AND c.relname LIKE 'LU\_%'
    AND (coalesce("SysAdmin_ListLookupTableName"."ShowAll", false)
         OR NOT EXISTS (SELECT 1 FROM public."sa_LookupLevel" v WHERE v."ActualTableName" = c.relname))
  ORDER BY 1;
END
$$;

COMMENT ON FUNCTION "SysAdmin_ListLookupTableName"(boolean) IS 'The tables a lookup level may edit.';

-- List procedures; without "ShowAll" only the code lists ("LU_...").
CREATE OR REPLACE FUNCTION "SysAdmin_ListAllLookupProc"(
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
    AND (coalesce("SysAdmin_ListAllLookupProc"."ShowAll", false) OR p.proname LIKE 'LU\_%')
  ORDER BY 1;
END
$$;

COMMENT ON FUNCTION "SysAdmin_ListAllLookupProc"(boolean) IS 'Procedures a lookup level may list all its rows with.';

CREATE OR REPLACE FUNCTION "SysAdmin_ListActiveLookupProc"(
  "ShowAll" boolean)
RETURNS TABLE ("Name" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."SysAdmin_RequireAdministrator"();
  SELECT a."Name" FROM public."SysAdmin_ListAllLookupProc"("SysAdmin_ListActiveLookupProc"."ShowAll") a
$$;

COMMENT ON FUNCTION "SysAdmin_ListActiveLookupProc"(boolean) IS
  'Procedures a lookup level may list its active rows with.';

CREATE OR REPLACE FUNCTION "SysAdmin_GetFieldName_ByTableName"(
  "TableName" varchar(128))
RETURNS TABLE ("Column_Name" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  RETURN QUERY
  SELECT a.attname::varchar FROM pg_catalog.pg_class c
  JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
  WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p')
    AND c.relname = "SysAdmin_GetFieldName_ByTableName"."TableName" AND c.relname LIKE 'LU\_%'
  ORDER BY a.attnum;
END
$$;

COMMENT ON FUNCTION "SysAdmin_GetFieldName_ByTableName"(varchar) IS 'The columns of a lookup table in order.';

CREATE OR REPLACE FUNCTION "SysAdmin_GetParameter_ByProcName"(
  "ProcName" varchar(255))
RETURNS TABLE ("Parameter_Name" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  RETURN QUERY
  SELECT DISTINCT u.n::varchar FROM pg_catalog.pg_proc p
  CROSS JOIN LATERAL unnest(p.proargnames, coalesce(p.proargmodes, array_fill('i'::"char", ARRAY[p.pronargs])))
    AS u(n, m)
  WHERE p.pronamespace = 'public'::regnamespace AND p.proretset
    AND p.proname = "SysAdmin_GetParameter_ByProcName"."ProcName" AND u.m IN ('i', 'b') AND u.n <> ''
  ORDER BY 1;
END
$$;

COMMENT ON FUNCTION "SysAdmin_GetParameter_ByProcName"(varchar) IS 'The parameters of a list procedure.';

-- Levels a field may link to ("LinkID" the level's key): with "ShowAll" false the other levels of its
-- lookup (expanding and copying stay inside one lookup), else every level.
CREATE OR REPLACE FUNCTION "SysAdmin_ListLevelLink"(
  "LookupLevelID" integer,
  "LookupID" integer,
  "ShowAll" boolean)
RETURNS TABLE ("LinkID" integer, "ActualTableName" varchar, "PrimaryIDFieldName" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  RETURN QUERY
  SELECT v."LookupLevelID", v."ActualTableName", v."PrimaryIDFieldName" FROM public."sa_LookupLevel" v
  WHERE coalesce("SysAdmin_ListLevelLink"."ShowAll", false)
     OR (v."LookupID" = "SysAdmin_ListLevelLink"."LookupID"
         AND v."LookupLevelID" IS DISTINCT FROM "SysAdmin_ListLevelLink"."LookupLevelID")
  ORDER BY v."ActualTableName";
END
$$;

COMMENT ON FUNCTION "SysAdmin_ListLevelLink"(integer, integer, boolean) IS 'The levels a lookup field may link to.';

-- Fields of the lookup's other levels, whose values a level's list may take.
CREATE OR REPLACE FUNCTION "SysAdmin_ListFieldLink"(
  "LookupID" integer,
  "LookupLevelID" integer)
RETURNS TABLE ("LookupFieldID" integer, "ActualTableName" varchar, "FieldName" varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  RETURN QUERY
  SELECT f."LookupFieldID", v."ActualTableName", f."FieldName"
  FROM public."sa_LookupField" f JOIN public."sa_LookupLevel" v ON v."LookupLevelID" = f."LookupLevelID"
  WHERE v."LookupID" = "SysAdmin_ListFieldLink"."LookupID"
    AND v."LookupLevelID" IS DISTINCT FROM "SysAdmin_ListFieldLink"."LookupLevelID"
  ORDER BY v."LevelOrderID", f."FieldOrderID";
END
$$;

COMMENT ON FUNCTION "SysAdmin_ListFieldLink"(integer, integer) IS 'Fields a lookup level''s list parameters may take.';

-- The codes of a lookup field, as the lookup window reads them.
CREATE OR REPLACE FUNCTION "LU_FieldType_All"()
RETURNS TABLE ("FieldTypeID" integer, "FieldType" varchar, "SQLFieldType" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  VALUES (1, 'Tiny Integer'::varchar, 'tinyint'::varchar), (2, 'Small Integer', 'smallint'), (3, 'Integer', 'int'),
         (4, 'String', 'varchar'), (5, 'Boolean', 'bit'), (6, 'Date Time', 'datetime'), (7, 'Money', 'money'),
         (8, 'Decimal', 'decimal'), (10, 'Text', 'text')
$$;

COMMENT ON FUNCTION "LU_FieldType_All"() IS 'The data types of a lookup field.';

CREATE OR REPLACE FUNCTION "LU_ControlType_All"()
RETURNS TABLE ("ControlTypeID" integer, "ControlType" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  VALUES (1, 'Hidden'::varchar), (2, 'Edit'), (3, 'Check Box'), (4, 'Expand'), (5, 'Drop Down List'), (6, 'Memo')
$$;

COMMENT ON FUNCTION "LU_ControlType_All"() IS 'How a lookup field is edited.';

CREATE OR REPLACE FUNCTION "LU_AutoAction_All"()
RETURNS TABLE ("AutoActionID" integer, "AutoAction" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  VALUES (0, 'None'::varchar), (1, 'Next ID'), (2, 'Linked Level Value')
$$;

COMMENT ON FUNCTION "LU_AutoAction_All"() IS 'How a new lookup row''s field is filled.';

-- Field rows for the columns of a lookup table, as "Populate Field" adds
-- them: the key gets the next key, text a plain cell as wide as it is.
CREATE OR REPLACE FUNCTION "SysAdmin_PopulateFeild_ByTableName"(
  "TableName" varchar(128))
RETURNS TABLE ("FieldName" varchar, "DisplayName" varchar, "Width" integer, "FieldTypeID" integer,
               "ControlTypeID" integer, "AutoActionID" integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  IF NOT public."SysAdmin_IsLookupTable"("SysAdmin_PopulateFeild_ByTableName"."TableName") THEN
    RAISE EXCEPTION 'The table "%" is not a lookup table.', "SysAdmin_PopulateFeild_ByTableName"."TableName"
      USING ERRCODE = '42P01';
  END IF;
  RETURN QUERY
  SELECT a.attname::varchar, a.attname::varchar,
         least(greatest(CASE WHEN a.atttypmod > 4 AND a.atttypid IN ('varchar'::regtype, 'bpchar'::regtype)
                             THEN a.atttypmod - 4 ELSE 10 END, 4), 60),
         CASE a.atttypid WHEN 'smallint'::regtype THEN 2 WHEN 'integer'::regtype THEN 3 WHEN 'bigint'::regtype THEN 3
                         WHEN 'boolean'::regtype THEN 5 WHEN 'timestamp'::regtype THEN 6 WHEN 'date'::regtype THEN 6
                         WHEN 'text'::regtype THEN 10 WHEN 'numeric'::regtype THEN 8 ELSE 4 END,
         CASE WHEN a.atttypid = 'boolean'::regtype THEN 3 ELSE 2 END,
         CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_index i WHERE i.indrelid = c.oid AND i.indisprimary
                             AND i.indnatts = 1 AND i.indkey[0] = a.attnum) THEN 1 ELSE 0 END
  FROM pg_catalog.pg_class c
  JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
  WHERE c.relnamespace = 'public'::regnamespace AND c.relname = "SysAdmin_PopulateFeild_ByTableName"."TableName"
  ORDER BY a.attnum;
END
$$;

COMMENT ON FUNCTION "SysAdmin_PopulateFeild_ByTableName"(varchar) IS
  'Lookup field rows proposed for the columns of a lookup table.';

-- Whether a field feeds a parameter of a level's list (and may not go).
CREATE OR REPLACE FUNCTION "SysAdmin_CheckLookupFieldIsReferenced"(
  "LookupID" integer,
  "LookupFieldID" integer,
  "Referenced" INOUT boolean DEFAULT false)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  "SysAdmin_CheckLookupFieldIsReferenced"."Referenced" := EXISTS (
    SELECT 1 FROM public."sa_LookupLevelParam" p
    WHERE p."LookupFieldID" = "SysAdmin_CheckLookupFieldIsReferenced"."LookupFieldID");
END
$$;

COMMENT ON FUNCTION "SysAdmin_CheckLookupFieldIsReferenced"(integer, integer, boolean) IS
  'Whether a lookup field feeds a parameter of a level''s list.';

-- ===========================================================================
-- Saving
-- ===========================================================================

-- A level with all its fields and parameters (JSON objects and arrays as
-- the page holds them), all or nothing: fields and parameters the page no
-- longer lists go. Every name is checked against the catalogue; a field
-- that feeds another level's parameter cannot go.
CREATE OR REPLACE FUNCTION "SysAdmin_LookupLevel_Save"(
  "Level" text,
  "Fields" text,
  "Params" text)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  v jsonb;
  fields jsonb;
  params jsonb;
  f jsonb;
  level_id integer;
  lookup_id integer;
  link integer;
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  IF length("SysAdmin_LookupLevel_Save"."Level") > 10000 OR length("SysAdmin_LookupLevel_Save"."Fields") > 1000000
     OR length("SysAdmin_LookupLevel_Save"."Params") > 1000000 THEN
    RAISE EXCEPTION 'The lookup level is too large.' USING ERRCODE = '22001';
  END IF;
  v := "SysAdmin_LookupLevel_Save"."Level"::jsonb;
  fields := coalesce("SysAdmin_LookupLevel_Save"."Fields", '[]')::jsonb;
  params := coalesce("SysAdmin_LookupLevel_Save"."Params", '[]')::jsonb;
  IF jsonb_typeof(v) <> 'object' OR jsonb_typeof(fields) <> 'array' OR jsonb_typeof(params) <> 'array' THEN
    RAISE EXCEPTION 'A lookup level is saved as a row with lists of fields and parameters.' USING ERRCODE = '22023';
  END IF;
  level_id := (v->>'LookupLevelID')::integer;
  lookup_id := (v->>'LookupID')::integer;
  IF NOT EXISTS (SELECT 1 FROM public."sa_Lookup" l WHERE l."LookupID" = lookup_id) THEN
    RAISE EXCEPTION 'There is no lookup %.', lookup_id USING ERRCODE = 'no_data_found';
  END IF;
  IF EXISTS (SELECT 1 FROM public."sa_LookupLevel" x WHERE x."LookupLevelID" = level_id AND x."LookupID" <> lookup_id) THEN
    RAISE EXCEPTION 'The lookup level % belongs to another lookup.', level_id USING ERRCODE = '42501';
  END IF;
  IF NOT public."SysAdmin_IsLookupTable"(v->>'ActualTableName') THEN
    RAISE EXCEPTION 'The Table Name "%" is not a lookup table.', v->>'ActualTableName' USING ERRCODE = '42P01';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public."SysAdmin_GetFieldName_ByTableName"(v->>'ActualTableName') c
                 WHERE c."Column_Name" = v->>'PrimaryIDFieldName')
     OR NOT EXISTS (SELECT 1 FROM public."SysAdmin_GetFieldName_ByTableName"(v->>'ActualTableName') c
                    WHERE c."Column_Name" = v->>'DescriptionFieldName') THEN
    RAISE EXCEPTION 'The Primary Field and the Description Field Name must be columns of %.', v->>'ActualTableName'
      USING ERRCODE = '42703';
  END IF;
  IF NOT public."SysAdmin_IsListProc"(v->>'ListActive_ProcedureName')
     OR (coalesce(v->>'ListAll_ProcedureName', '') <> '' AND NOT public."SysAdmin_IsListProc"(v->>'ListAll_ProcedureName')) THEN
    RAISE EXCEPTION 'The list procedures of a lookup level must be list procedures of this database.'
      USING ERRCODE = '42883';
  END IF;

  INSERT INTO public."sa_LookupLevel" AS x ("LookupLevelID", "LookupID", "LevelOrderID", "ActualTableName",
    "PrimaryIDFieldName", "DescriptionFieldName", "ListActive_ProcedureName", "ListAll_ProcedureName")
  VALUES (level_id, lookup_id, coalesce((v->>'LevelOrderID')::integer, 1), v->>'ActualTableName',
          v->>'PrimaryIDFieldName', v->>'DescriptionFieldName', v->>'ListActive_ProcedureName',
          nullif(v->>'ListAll_ProcedureName', ''))
  ON CONFLICT ("LookupLevelID") DO UPDATE
  SET "LevelOrderID" = excluded."LevelOrderID", "ActualTableName" = excluded."ActualTableName",
      "PrimaryIDFieldName" = excluded."PrimaryIDFieldName", "DescriptionFieldName" = excluded."DescriptionFieldName",
      "ListActive_ProcedureName" = excluded."ListActive_ProcedureName",
      "ListAll_ProcedureName" = excluded."ListAll_ProcedureName";

  -- Parameters first: one that goes may free a field that goes too.
  DELETE FROM public."sa_LookupLevelParam" p
  WHERE p."LookupLevelID" = level_id
    AND p."LookupLevelParamID" NOT IN (SELECT (e->>'LookupLevelParamID')::integer FROM jsonb_array_elements(params) e
                                       WHERE e->>'LookupLevelParamID' IS NOT NULL);
  BEGIN
    DELETE FROM public."sa_LookupField" x
    WHERE x."LookupLevelID" = level_id
      AND x."LookupFieldID" NOT IN (SELECT (e->>'LookupFieldID')::integer FROM jsonb_array_elements(fields) e
                                    WHERE e->>'LookupFieldID' IS NOT NULL);
  EXCEPTION WHEN foreign_key_violation THEN
    RAISE EXCEPTION 'Unable to delete, selected field has being referenced.' USING ERRCODE = '23503';
  END;
  FOR f IN SELECT e FROM jsonb_array_elements(fields) e LOOP
    IF NOT EXISTS (SELECT 1 FROM public."SysAdmin_GetFieldName_ByTableName"(v->>'ActualTableName') c
                   WHERE c."Column_Name" = f->>'FieldName') THEN
      RAISE EXCEPTION 'The Field Name "%" is not a column of %.', f->>'FieldName', v->>'ActualTableName'
        USING ERRCODE = '42703';
    END IF;
    IF f->>'FieldTypeID' IS NULL OR f->>'ControlTypeID' IS NULL OR f->>'AutoActionID' IS NULL THEN
      RAISE EXCEPTION 'The field "%" needs a Field Type, a Control Type and an Auto Action.', f->>'FieldName'
        USING ERRCODE = '23502';
    END IF;
    link := coalesce((f->>'LinkID')::integer, 0);
    IF link <> 0 AND NOT EXISTS (SELECT 1 FROM public."sa_LookupLevel" x WHERE x."LookupLevelID" = link) THEN
      RAISE EXCEPTION 'The field "%" links to no lookup level.', f->>'FieldName' USING ERRCODE = '23503';
    END IF;
    IF EXISTS (SELECT 1 FROM public."sa_LookupField" x
               WHERE x."LookupFieldID" = (f->>'LookupFieldID')::integer AND x."LookupLevelID" <> level_id) THEN
      RAISE EXCEPTION 'The lookup field % belongs to another level.', f->>'LookupFieldID' USING ERRCODE = '42501';
    END IF;
    INSERT INTO public."sa_LookupField" AS x ("LookupFieldID", "LookupLevelID", "FieldOrderID", "FieldName",
      "DisplayName", "Width", "FieldTypeID", "ControlTypeID", "AutoActionID", "LinkID")
    VALUES ((f->>'LookupFieldID')::integer, level_id, coalesce((f->>'FieldOrderID')::integer, 1), f->>'FieldName',
            left(f->>'DisplayName', 100), (f->>'Width')::integer, (f->>'FieldTypeID')::integer,
            (f->>'ControlTypeID')::integer, (f->>'AutoActionID')::integer, link)
    ON CONFLICT ("LookupFieldID") DO UPDATE
    SET "FieldOrderID" = excluded."FieldOrderID", "FieldName" = excluded."FieldName",
        "DisplayName" = excluded."DisplayName", "Width" = excluded."Width", "FieldTypeID" = excluded."FieldTypeID",
        "ControlTypeID" = excluded."ControlTypeID", "AutoActionID" = excluded."AutoActionID",
        "LinkID" = excluded."LinkID";
  END LOOP;
  FOR f IN SELECT e FROM jsonb_array_elements(params) e LOOP
    IF coalesce(f->>'ParamName', '') = ''
       OR NOT EXISTS (SELECT 1 FROM public."SysAdmin_GetParameter_ByProcName"(v->>'ListAll_ProcedureName') x
                      WHERE x."Parameter_Name" = f->>'ParamName') THEN
      RAISE EXCEPTION 'The parameter "%" is not a parameter of %.', f->>'ParamName', v->>'ListAll_ProcedureName'
        USING ERRCODE = '42703';
    END IF;
    IF EXISTS (SELECT 1 FROM public."sa_LookupLevelParam" x
               WHERE x."LookupLevelParamID" = (f->>'LookupLevelParamID')::integer AND x."LookupLevelID" <> level_id) THEN
      RAISE EXCEPTION 'The parameter % belongs to another level.', f->>'LookupLevelParamID' USING ERRCODE = '42501';
    END IF;
    INSERT INTO public."sa_LookupLevelParam" AS x ("LookupLevelParamID", "LookupLevelID", "ParamName", "LookupFieldID")
    VALUES ((f->>'LookupLevelParamID')::integer, level_id, f->>'ParamName', (f->>'LookupFieldID')::integer)
    ON CONFLICT ("LookupLevelParamID") DO UPDATE
    SET "ParamName" = excluded."ParamName", "LookupFieldID" = excluded."LookupFieldID";
  END LOOP;
EXCEPTION
  WHEN invalid_text_representation OR numeric_value_out_of_range THEN
    RAISE EXCEPTION 'The lookup level holds a value of the wrong kind.' USING ERRCODE = '22023';
  WHEN unique_violation THEN
    RAISE EXCEPTION 'Another lookup level already edits the table %.', v->>'ActualTableName' USING ERRCODE = '23505';
  WHEN check_violation THEN
    RAISE EXCEPTION 'Can not save. The following error(s) need to be fixed.%- Link can not be blank.',
      E'\r\n\r\n' USING ERRCODE = '23514';
END
$$;

COMMENT ON FUNCTION "SysAdmin_LookupLevel_Save"(text, text, text) IS
  'Saves a lookup level with its fields and list parameters in one step.';

-- Swaps the places of two levels of one lookup ("Move Up", "Move Down").
CREATE OR REPLACE FUNCTION "SysAdmin_LookupLevel_Swap"(
  "LookupLevelID" integer,
  "OtherLookupLevelID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  a record;
  b record;
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  SELECT * INTO a FROM public."sa_LookupLevel" x WHERE x."LookupLevelID" = "SysAdmin_LookupLevel_Swap"."LookupLevelID";
  SELECT * INTO b FROM public."sa_LookupLevel" x
  WHERE x."LookupLevelID" = "SysAdmin_LookupLevel_Swap"."OtherLookupLevelID";
  IF a IS NULL OR b IS NULL OR a."LookupID" <> b."LookupID" THEN
    RAISE EXCEPTION 'Only two levels of one lookup change places.' USING ERRCODE = '22023';
  END IF;
  UPDATE public."sa_LookupLevel" x SET "LevelOrderID" = b."LevelOrderID" WHERE x."LookupLevelID" = a."LookupLevelID";
  UPDATE public."sa_LookupLevel" x SET "LevelOrderID" = a."LevelOrderID" WHERE x."LookupLevelID" = b."LookupLevelID";
END
$$;

COMMENT ON FUNCTION "SysAdmin_LookupLevel_Swap"(integer, integer) IS 'Swaps the order of two levels of a lookup.';

-- A new lookup under a name no other lookup has (in any case); its levels
-- are added on the page. Returns the new key.
CREATE OR REPLACE FUNCTION "SysAdmin_Lookup_Insert"(
  "DisplayName" varchar(100),
  "LookupID" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  name constant text := btrim("SysAdmin_Lookup_Insert"."DisplayName");
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  IF coalesce(name, '') = '' OR length(name) > 100 THEN
    RAISE EXCEPTION 'A lookup needs a name of at most 100 characters.' USING ERRCODE = '22023';
  END IF;
  -- One new lookup at a time, so that two of one name cannot pass the check.
  LOCK TABLE public."sa_Lookup" IN SHARE ROW EXCLUSIVE MODE;
  IF EXISTS (SELECT 1 FROM public."sa_Lookup" l WHERE lower(l."DisplayName") = lower(name)) THEN
    RAISE EXCEPTION 'A lookup with this name already exists.' USING ERRCODE = '23505';
  END IF;
  -- The lock makes the next number this call's alone; lookups are few, and
  -- their integer keys are what the attribute definitions hold.
  INSERT INTO public."sa_Lookup" ("LookupID", "DisplayName")
  VALUES ((SELECT coalesce(max(l."LookupID"), 0) + 1 FROM public."sa_Lookup" l), name)
  RETURNING "sa_Lookup"."LookupID" INTO "SysAdmin_Lookup_Insert"."LookupID";
END
$$;

COMMENT ON FUNCTION "SysAdmin_Lookup_Insert"(varchar, integer) IS
  'Adds a lookup under a new name; returns its key.';
