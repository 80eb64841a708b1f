-- ---------------------------------------------------------------------------
-- Run-time lookups: the definitions as the lookup window reads them
--
-- The window lists a level's rows by calling the level's list procedure by
-- name. A name stored as data is trusted only once the catalogue knows it:
-- a level whose procedure is not a set-returning function of the schema is
-- not built at all.
-- ---------------------------------------------------------------------------

-- The lookups, by name.
CREATE OR REPLACE FUNCTION "Lookup_ListLookup"()
RETURNS TABLE ("LookupID" integer, "DisplayName" varchar(100))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT l."LookupID", l."DisplayName" FROM public."sa_Lookup" l ORDER BY l."DisplayName", l."LookupID";
END
$$;
COMMENT ON FUNCTION "Lookup_ListLookup"() IS 'The lookup definitions by name.';

-- The levels of a lookup in their order (children before the top level).
CREATE OR REPLACE FUNCTION "Lookup_GetLevel_ByLookupID"("LookupID" integer)
RETURNS TABLE ("LookupLevelID" integer, "ActualTableName" varchar(100), "ListAll_ProcedureName" varchar(100),
               "PrimaryIDFieldName" varchar(50), "DescriptionFieldName" varchar(50))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT v."LookupLevelID", v."ActualTableName", v."ListAll_ProcedureName", v."PrimaryIDFieldName",
         v."DescriptionFieldName"
  FROM public."sa_LookupLevel" v
  WHERE v."LookupID" = "Lookup_GetLevel_ByLookupID"."LookupID"
  ORDER BY v."LevelOrderID", v."LookupLevelID";
END
$$;
COMMENT ON FUNCTION "Lookup_GetLevel_ByLookupID"(integer) IS 'The levels of a lookup in their order.';

CREATE OR REPLACE FUNCTION "Lookup_GetLevel_ByLookupLevelID"("LookupLevelID" integer)
RETURNS TABLE ("ActualTableName" varchar(100), "ListAll_ProcedureName" varchar(100),
               "PrimaryIDFieldName" varchar(50), "DescriptionFieldName" varchar(50))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT v."ActualTableName", v."ListAll_ProcedureName", v."PrimaryIDFieldName", v."DescriptionFieldName"
  FROM public."sa_LookupLevel" v
  WHERE v."LookupLevelID" = "Lookup_GetLevel_ByLookupLevelID"."LookupLevelID";
END
$$;
COMMENT ON FUNCTION "Lookup_GetLevel_ByLookupLevelID"(integer) IS 'One lookup level.';

-- The fields of a level in their order.
CREATE OR REPLACE FUNCTION "Lookup_GetField_ByLookupLevelID"("LookupLevelID" integer)
RETURNS TABLE ("FieldName" varchar(128), "DisplayName" varchar(100), "Width" integer, "FieldTypeID" integer,
               "ControlTypeID" integer, "AutoActionID" integer, "LinkID" integer)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT f."FieldName", f."DisplayName", f."Width", f."FieldTypeID", f."ControlTypeID", f."AutoActionID", f."LinkID"
  FROM public."sa_LookupField" f
  WHERE f."LookupLevelID" = "Lookup_GetField_ByLookupLevelID"."LookupLevelID"
  ORDER BY f."FieldOrderID", f."LookupFieldID";
END
$$;
COMMENT ON FUNCTION "Lookup_GetField_ByLookupLevelID"(integer) IS 'The fields of a lookup level in their order.';

-- The parameters of a level's list and the level table and field feeding each.
CREATE OR REPLACE FUNCTION "Lookup_GetLookupParam_ByLookupLevelID"("LookupLevelID" integer)
RETURNS TABLE ("ParamName" varchar(100), "ActualTableName" varchar(100), "FieldName" varchar(128))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT p."ParamName", v."ActualTableName", f."FieldName"
  FROM public."sa_LookupLevelParam" p
  JOIN public."sa_LookupField" f ON f."LookupFieldID" = p."LookupFieldID"
  JOIN public."sa_LookupLevel" v ON v."LookupLevelID" = f."LookupLevelID"
  WHERE p."LookupLevelID" = "Lookup_GetLookupParam_ByLookupLevelID"."LookupLevelID"
  ORDER BY p."LookupLevelParamID";
END
$$;
COMMENT ON FUNCTION "Lookup_GetLookupParam_ByLookupLevelID"(integer) IS
  'The parameters of a lookup level''s list with the level field feeding each.';

-- Whether a list procedure named as data is a set-returning function of the
-- schema that a client may call.
CREATE OR REPLACE FUNCTION "Lookup_CheckProcExist"(
  "ProcName" varchar(100),
  INOUT "ProcExist" boolean DEFAULT false)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "ProcExist" := EXISTS (
    SELECT 1 FROM pg_catalog.pg_proc p
    WHERE p.pronamespace = 'public'::regnamespace AND p.proname = "Lookup_CheckProcExist"."ProcName"
      AND p.proretset AND pg_catalog.has_function_privilege(p.oid, 'EXECUTE'));
END
$$;
COMMENT ON FUNCTION "Lookup_CheckProcExist"(varchar, boolean) IS
  'Whether a lookup level''s list procedure exists and may be called.';

-- The character length of a column of a table of the schema; null when the
-- table or column is unknown.
CREATE OR REPLACE FUNCTION "Lookup_GetFieldSize_ByFieldName"(
  "FieldName" varchar(100),
  "TableName" varchar(100),
  INOUT "Size" integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT c.character_maximum_length INTO "Size"
  FROM information_schema.columns c
  WHERE c.table_schema = 'public' AND c.table_name = "Lookup_GetFieldSize_ByFieldName"."TableName"
    AND c.column_name = "Lookup_GetFieldSize_ByFieldName"."FieldName";
END
$$;
COMMENT ON FUNCTION "Lookup_GetFieldSize_ByFieldName"(varchar, varchar, integer) IS
  'The character length of a column of a table.';

-- The sub-items of one item classification (none for no item): the child
-- level of the inventory item lookup.
CREATE OR REPLACE FUNCTION "LU_InventorySubItem_ByInventoryItemID"("InventoryItemID" integer)
RETURNS SETOF "LU_InventorySubItem"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT s.* FROM public."LU_InventorySubItem" s
  WHERE s."InventoryItemID" = "LU_InventorySubItem_ByInventoryItemID"."InventoryItemID"
  ORDER BY s."InventorySubItemDesc", s."InventorySubItemID";
END
$$;
COMMENT ON FUNCTION "LU_InventorySubItem_ByInventoryItemID"(integer) IS
  'The sub-items of an item classification.';
