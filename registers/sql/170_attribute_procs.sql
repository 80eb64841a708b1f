-- ---------------------------------------------------------------------------
-- User-defined attributes: the lookup registry, the definitions, possible
-- values and stored values of sites, buildings and rooms, and the check of a
-- stored value against its definition's type
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- The lookup registry
-- ===========================================================================

-- The lookup tables an attribute definition may name.
CREATE OR REPLACE FUNCTION "sa_Lookup_List"()
RETURNS TABLE ("LookupID" integer, "DisplayName" varchar, "ActualTableName" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT l."LookupID", l."DisplayName", v."ActualTableName"
  FROM "sa_Lookup" l
  JOIN "sa_LookupLevel" v ON v."LookupID" = l."LookupID"
  ORDER BY l."DisplayName", v."LevelOrderID", v."LookupLevelID"
$$;

COMMENT ON FUNCTION "sa_Lookup_List"() IS 'The registered lookup tables by their shown names.';

-- The procedure that lists a registered table's active rows, with its key
-- and description columns. Only a registered table has one, and only a
-- read-only set-returning function that needs no argument is accepted as a
-- list: the client calls the name it gets here.
CREATE OR REPLACE FUNCTION "sa_Lookup_Retrieve_ListProcedureNames_For_ActualTableName"(
  "ActualTableName" varchar(100),
  "ListActive_ProcedureName" INOUT varchar(100) DEFAULT NULL,
  "ListAll_ProcedureName" INOUT varchar(100) DEFAULT NULL,
  "PrimaryIDFieldName" INOUT varchar(50) DEFAULT NULL,
  "DescriptionFieldName" INOUT varchar(50) DEFAULT NULL)
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  lookup record;
  name_checked text;
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT v.* INTO lookup FROM "sa_LookupLevel" v
  WHERE v."ActualTableName" = "sa_Lookup_Retrieve_ListProcedureNames_For_ActualTableName"."ActualTableName";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The lookup table "%" is not registered.',
      coalesce("sa_Lookup_Retrieve_ListProcedureNames_For_ActualTableName"."ActualTableName", '')
      USING ERRCODE = '22023', HINT = 'Choose one of the lookup tables the administrator has registered.';
  END IF;
  FOREACH name_checked IN ARRAY ARRAY[lookup."ListActive_ProcedureName", lookup."ListAll_ProcedureName"] LOOP
    CONTINUE WHEN name_checked IS NULL;
    IF NOT EXISTS (SELECT 1 FROM pg_proc p
                   WHERE p.oid = to_regproc(quote_ident(name_checked))
                     AND p.proretset AND p.provolatile IN ('s', 'i') AND p.pronargs = p.pronargdefaults) THEN
      RAISE EXCEPTION 'The list procedure "%" of lookup table "%" is no list.', name_checked, lookup."ActualTableName"
        USING ERRCODE = '42883';
    END IF;
  END LOOP;
  "sa_Lookup_Retrieve_ListProcedureNames_For_ActualTableName"."ListActive_ProcedureName" :=
    lookup."ListActive_ProcedureName";
  "sa_Lookup_Retrieve_ListProcedureNames_For_ActualTableName"."ListAll_ProcedureName" :=
    lookup."ListAll_ProcedureName";
  "sa_Lookup_Retrieve_ListProcedureNames_For_ActualTableName"."PrimaryIDFieldName" := lookup."PrimaryIDFieldName";
  "sa_Lookup_Retrieve_ListProcedureNames_For_ActualTableName"."DescriptionFieldName" :=
    lookup."DescriptionFieldName";
END
$$;

COMMENT ON FUNCTION "sa_Lookup_Retrieve_ListProcedureNames_For_ActualTableName"(varchar, varchar, varchar, varchar,
                                                                               varchar) IS
  'The list procedures, key and description columns of a registered lookup table; refuses any other name.';

-- ===========================================================================
-- Definitions, possible values and stored values of the three owners
-- ===========================================================================

SELECT "sa_Define_List"('LU_SiteField_Detail', '"LU_SiteField"', '{OrderNo,SiteFieldID}',
                        'Every site attribute, withdrawn ones too, by order index.');
SELECT "sa_Define_RowsByKey"('LU_SiteFieldValue_Detail_BySiteFieldID', '"LU_SiteFieldValue"', 'SiteFieldID',
                             '{SiteFieldValueID}');
SELECT "sa_Define_RowsByKey"('Site_SiteFieldDetail_BySiteID', '"SiteFieldDetail"', 'SiteID');

SELECT "sa_Define_List"('LU_BuildingField_Detail', '"LU_BuildingField"', '{OrderNo,BuildingFieldID}',
                        'Every building attribute, withdrawn ones too, by order index.');
SELECT "sa_Define_RowsByKey"('LU_BuildingFieldValue_Detail_ByBuildingFieldID', '"LU_BuildingFieldValue"',
                             'BuildingFieldID', '{BuildingFieldValueID}');
SELECT "sa_Define_RowsByKey"('SiteBuilding_BuildingFieldDetail_ByBuildingID', '"SiteBuildingFieldDetail"',
                             'SiteBuildingID');

SELECT "sa_Define_RowsByKey"('RoomType_GetFieldDetail_ByRoomTypeID', '"LU_RoomTypeField"', 'RoomTypeID',
                             '{OrderNo,RoomTypeFieldID}');
SELECT "sa_Define_RowsByKey"('RoomType_GetFieldValueDetail_ByRoomTypeFieldID', '"LU_RoomTypeFieldValue"',
                             'RoomTypeFieldID', '{RoomTypeFieldValueID}');
SELECT "sa_Define_RowsByKey"('SiteBuildingLevelRoom_RoomField_BySiteBuildingLevelRoomID',
                             '"SiteBuildingLevelRoomField"', 'SiteBuildingLevelRoomID');

-- ===========================================================================
-- A stored value fits its definition
-- ===========================================================================

-- Why a text is no value of an attribute type, or null when it is one. An
-- empty text is no value at all and always fits. With possible values, the
-- value must be one of them.
CREATE OR REPLACE FUNCTION "sa_Attribute_ValueError"(
  "FieldName" varchar,
  "FieldTypeID" smallint,
  "Value" varchar,
  "ListValues" varchar[])
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  v text := "sa_Attribute_ValueError"."Value";
  kind text;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF coalesce(v, '') = '' THEN
    RETURN NULL;
  END IF;
  IF "sa_Attribute_ValueError"."FieldTypeID" <> 6 AND cardinality("sa_Attribute_ValueError"."ListValues") > 0 THEN
    IF v = ANY ("sa_Attribute_ValueError"."ListValues") THEN
      RETURN NULL;
    END IF;
    RETURN format('"%s" is not one of the possible values of %s.', v, "sa_Attribute_ValueError"."FieldName");
  END IF;
  CASE "sa_Attribute_ValueError"."FieldTypeID"
    WHEN 0 THEN kind := 'a whole number';
      IF v ~ '^[0-9]+$' THEN RETURN NULL; END IF;
    WHEN 1 THEN RETURN NULL;
    WHEN 2 THEN kind := 'True or False';
      IF v IN ('True', 'False') THEN RETURN NULL; END IF;
    WHEN 3 THEN kind := 'a date (yyyy-mm-dd)';
      IF v ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' THEN
        BEGIN
          PERFORM to_date(v, 'YYYY-MM-DD');
          IF to_char(to_date(v, 'YYYY-MM-DD'), 'YYYY-MM-DD') = v THEN RETURN NULL; END IF;
        EXCEPTION WHEN datetime_field_overflow OR invalid_datetime_format THEN
          NULL;
        END;
      END IF;
    WHEN 4 THEN kind := 'an amount';
      IF v ~ '^\$?[0-9]+(\.[0-9]{0,2})?$' THEN RETURN NULL; END IF;
    WHEN 5 THEN kind := 'a number';
      IF v ~ '[0-9]' AND v ~ '^(-?|\()([0-9]{1,3}(,[0-9]{3})+|[0-9]*)(\.[0-9]*)?([Ee][+-]?[0-9]{1,3})?\)?$' THEN
        RETURN NULL;
      END IF;
    WHEN 6 THEN kind := 'the key of a lookup row';
      IF v ~ '^-?[0-9]+$' THEN RETURN NULL; END IF;
    ELSE RETURN NULL;
  END CASE;
  RETURN format('"%s" is not %s: %s can not take it.', v, kind, "sa_Attribute_ValueError"."FieldName");
END
$$;

COMMENT ON FUNCTION "sa_Attribute_ValueError"(varchar, smallint, varchar, varchar[]) IS
  'Why a text does not fit an attribute of a type (and its possible values); null when it fits.';

-- Refuses a stored value that does not fit its definition. The trigger's
-- arguments name the definitions table, its key column and the possible
-- values table; they are fixed in the triggers below, never data.
CREATE OR REPLACE FUNCTION "sa_Attribute_CheckValue"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  definition_key integer := (to_jsonb(NEW) ->> TG_ARGV[1])::integer;
  field_name varchar;
  field_type smallint;
  list_values varchar[];
  problem text;
BEGIN
  EXECUTE format('SELECT d."FieldName", d."FieldTypeID" FROM public.%I d WHERE d.%I = $1', TG_ARGV[0], TG_ARGV[1])
    INTO field_name, field_type USING definition_key;
  EXECUTE format('SELECT array_agg(v."Value") FROM public.%I v WHERE v.%I = $1 AND v."Value" IS NOT NULL',
                 TG_ARGV[2], TG_ARGV[1])
    INTO list_values USING definition_key;
  problem := "sa_Attribute_ValueError"(field_name, field_type, NEW."Value", list_values);
  IF problem IS NOT NULL THEN
    RAISE EXCEPTION '%', problem USING ERRCODE = '22023';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "sa_Attribute_CheckValue"() IS 'Refuses an attribute value of the wrong type.';

-- An empty value fits every attribute, so the check runs only for a value:
-- the empty rows a new attribute gives every record of its type cost no
-- check each.
DROP TRIGGER IF EXISTS "SiteFieldDetail_CheckValue" ON "SiteFieldDetail";
CREATE TRIGGER "SiteFieldDetail_CheckValue" BEFORE INSERT OR UPDATE OF "Value", "SiteFieldID" ON "SiteFieldDetail"
  FOR EACH ROW WHEN (coalesce(NEW."Value", '') <> '')
  EXECUTE FUNCTION "sa_Attribute_CheckValue"('LU_SiteField', 'SiteFieldID', 'LU_SiteFieldValue');

DROP TRIGGER IF EXISTS "SiteBuildingFieldDetail_CheckValue" ON "SiteBuildingFieldDetail";
CREATE TRIGGER "SiteBuildingFieldDetail_CheckValue"
  BEFORE INSERT OR UPDATE OF "Value", "BuildingFieldID" ON "SiteBuildingFieldDetail"
  FOR EACH ROW WHEN (coalesce(NEW."Value", '') <> '')
  EXECUTE FUNCTION "sa_Attribute_CheckValue"('LU_BuildingField', 'BuildingFieldID', 'LU_BuildingFieldValue');

DROP TRIGGER IF EXISTS "SiteBuildingLevelRoomField_CheckValue" ON "SiteBuildingLevelRoomField";
CREATE TRIGGER "SiteBuildingLevelRoomField_CheckValue"
  BEFORE INSERT OR UPDATE OF "Value", "RoomTypeFieldID" ON "SiteBuildingLevelRoomField"
  FOR EACH ROW WHEN (coalesce(NEW."Value", '') <> '')
  EXECUTE FUNCTION "sa_Attribute_CheckValue"('LU_RoomTypeField', 'RoomTypeFieldID', 'LU_RoomTypeFieldValue');
