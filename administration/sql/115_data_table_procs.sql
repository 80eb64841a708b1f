-- ---------------------------------------------------------------------------
-- The data-table form: a data table, its validated fields and their rules,
-- its new-record defaults, the lists its drop-downs offer, and the checks
-- of the names an administrator stores
--
-- Only administrators read them here. Table, column and lookup names are
-- compared with the catalogue before they are stored or used, and are
-- quoted when a statement must name them; values travel as parameters.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- The record and its lists
-- ===========================================================================

SELECT "sa_Define_AdminList"('sa_DataTable_Details_ByDataTableID', '"sa_DataTable"', NULL, 'DataTableID', NULL,
  'A data table by its key; administrators only.');

SELECT "sa_Define_AdminList"('sa_DataTable_MandatoryField_Detail_ByDataTableID',
  '"sa_DataTable_MandatoryField"', NULL, 'DataTableID', '{FieldID}',
  'The validated fields of a data table; administrators only.');

SELECT "sa_Define_AdminList"('sa_DataTable_MandatoryField_Rule_Details_ByFieldID',
  '"sa_DataTable_MandatoryField_Rule"', NULL, 'FieldID', '{RuleID}', 'The rules of a validated field; administrators only.');

SELECT "sa_Define_AdminList"('sa_DataTable_NewRecordFieldDefaults_ForDataTableID',
  '"sa_DataTable_NewRecordFieldDefault"', NULL, 'DataTableID', '{NewRecordFieldDefaultID}',
  'The new-record defaults of a data table; administrators only.');

SELECT "sa_Define_Search"('sa_DataTable_Search', '"sa_DataTableSearch"', 'System - Data Tables',
  ARRAY['TableName', 'DataTableID'],
  'The data-table form''s search: data tables matching up to three filters, by table name.');

-- ===========================================================================
-- The lists of the drop-downs
-- ===========================================================================

-- The table of the application's schema a data table names; null when the
-- name is no such table, or one that only the server's functions change.
CREATE OR REPLACE FUNCTION "sa_DataTable_EditableTable"(
  "TableName" varchar)
RETURNS regclass
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT c.oid::regclass
  FROM pg_catalog.pg_class c
  WHERE c.relname = "sa_DataTable_EditableTable"."TableName"
    AND c.relnamespace = 'public'::regnamespace
    AND c.relkind IN ('r', 'p')
    AND NOT EXISTS (SELECT 1 FROM public."sa_TableGuard" g
                    WHERE g."TableName" = "sa_DataTable_EditableTable"."TableName"
                      AND g."Guard" = 'functions only')
$$;

COMMENT ON FUNCTION "sa_DataTable_EditableTable"(varchar) IS
  'The table a data-table name stands for, when it is a table of the application that forms edit.';

CREATE OR REPLACE FUNCTION "sa_DataTable_Fields_ByTableName"(
  "TableName" varchar(100))
RETURNS TABLE ("name" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."SysAdmin_RequireAdministrator"();
  SELECT a.attname::varchar
  FROM pg_catalog.pg_attribute a
  WHERE a.attrelid = public."sa_DataTable_EditableTable"("sa_DataTable_Fields_ByTableName"."TableName")
    AND a.attnum > 0 AND NOT a.attisdropped
  ORDER BY a.attname
$$;

COMMENT ON FUNCTION "sa_DataTable_Fields_ByTableName"(varchar) IS
  'The columns of a data table''s table, for the field-name drop-downs; administrators only.';

CREATE OR REPLACE FUNCTION "LU_ValidityRuleType_All"()
RETURNS TABLE ("RuleTypeID" integer, "RuleType" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT v.id, v.name::varchar
  FROM (VALUES (1, 'Required'), (2, 'Greater Than Value'), (3, 'Less Than Value'), (4, 'Equal To Value'),
               (5, 'Greater Than Field'), (6, 'Less Than Field'), (7, 'Equal To Field'),
               (8, 'Greater Than Today'), (9, 'Less Than Today'), (10, 'Equal To Today'),
               (11, 'Greater Than Or Equal To Value'), (12, 'Less Than Or Equal To Value'),
               (13, 'Greater Than Or Equal To Field'), (14, 'Less Than Or Equal To Field'),
               (15, 'Greater Than Or Equal To Today'), (16, 'Less Than Or Equal To Today'),
               (17, 'Not Equal To Value'), (18, 'Not Equal To Field'), (19, 'In List'), (20, 'Not In List'),
               (21, 'Rule Procedure')) AS v(id, name)
  ORDER BY v.id
$$;

COMMENT ON FUNCTION "LU_ValidityRuleType_All"() IS 'The kinds of validation rule, by their names.';

CREATE OR REPLACE FUNCTION "LU_ValidityRuleApplyState_All"()
RETURNS TABLE ("ApplyStateID" integer, "ApplyState" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT v.id, v.name::varchar
  FROM (VALUES (1, 'Always'), (2, 'Insert'), (3, 'Edit')) AS v(id, name)
  ORDER BY v.id
$$;

COMMENT ON FUNCTION "LU_ValidityRuleApplyState_All"() IS 'When a validation rule applies, by name.';

-- The rows a lookup default may choose: the key and description of the
-- lookup definition's table whose actual table is LookupTableName exactly.
-- No rows when no definition names it, or when its table or columns are
-- not in the catalogue.
CREATE OR REPLACE FUNCTION "sa_DataTable_LookupValues_ByLookupTableName"(
  "LookupTableName" varchar(50))
RETURNS TABLE ("LookupID" integer, "LookupDescription" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  level record;
  relation regclass;
BEGIN
  PERFORM public."SysAdmin_RequireAdministrator"();
  SELECT v."ActualTableName", v."PrimaryIDFieldName", v."DescriptionFieldName" INTO level
  FROM public."sa_LookupLevel" v
  WHERE v."ActualTableName" = "sa_DataTable_LookupValues_ByLookupTableName"."LookupTableName"
  ORDER BY v."LookupLevelID"
  LIMIT 1;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  SELECT c.oid INTO relation FROM pg_catalog.pg_class c
  WHERE c.relname = level."ActualTableName" AND c.relnamespace = 'public'::regnamespace
    AND c.relkind IN ('r', 'p', 'v');
  IF relation IS NULL
     OR NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a
                    WHERE a.attrelid = relation AND a.attnum > 0 AND NOT a.attisdropped
                      AND a.attname = level."PrimaryIDFieldName")
     OR NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a
                    WHERE a.attrelid = relation AND a.attnum > 0 AND NOT a.attisdropped
                      AND a.attname = level."DescriptionFieldName") THEN
    RETURN;
  END IF;
  RETURN QUERY EXECUTE format('SELECT t.%I::integer, t.%I::varchar FROM public.%I t ORDER BY 2',
                              level."PrimaryIDFieldName", level."DescriptionFieldName", level."ActualTableName");
END
$$;

COMMENT ON FUNCTION "sa_DataTable_LookupValues_ByLookupTableName"(varchar) IS
  'The keys and descriptions a lookup default may choose from; administrators only.';

-- ===========================================================================
-- The names stored are names of the catalogue
-- ===========================================================================

-- Client sessions store only a data table that names a table forms edit,
-- fields that are its columns, a rule procedure that exists and a lookup
-- table that a lookup definition names. (The database tool's own sessions
-- seed rows as the tables are made.)
CREATE OR REPLACE FUNCTION "sa_DataTable_CheckNames"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  table_name varchar;
  relation regclass;
  named boolean;
BEGIN
  IF pg_catalog.pg_has_role(session_user,
       (SELECT s.relowner FROM pg_catalog.pg_class s WHERE s.oid = 'public."sa_DataTable"'::regclass), 'USAGE') THEN
    RETURN NEW;
  END IF;
  IF TG_TABLE_NAME = 'sa_DataTable' THEN
    -- A new row starts with an empty name, which no save keeps.
    IF TG_OP = 'INSERT' THEN
      named := NEW."TableName" <> '';
    ELSE
      named := NEW."TableName" = '' OR NEW."TableName" IS DISTINCT FROM OLD."TableName";
    END IF;
    IF named THEN
      IF public."sa_DataTable_EditableTable"(NEW."TableName") IS NULL THEN
        RAISE EXCEPTION 'Table "%" is not a table of the application that forms edit.', NEW."TableName"
          USING ERRCODE = 'invalid_parameter_value';
      END IF;
    END IF;
    RETURN NEW;
  END IF;

  SELECT t."TableName" INTO table_name FROM public."sa_DataTable" t WHERE t."DataTableID" = NEW."DataTableID";
  relation := public."sa_DataTable_EditableTable"(table_name);

  IF TG_TABLE_NAME = 'sa_DataTable_MandatoryField' THEN
    IF TG_OP = 'INSERT' OR NEW."FieldName" IS DISTINCT FROM OLD."FieldName"
       OR NEW."DataTableID" IS DISTINCT FROM OLD."DataTableID" THEN
      IF relation IS NULL OR NOT EXISTS (
           SELECT 1 FROM pg_catalog.pg_attribute a
           WHERE a.attrelid = relation AND a.attname = NEW."FieldName" AND a.attnum > 0 AND NOT a.attisdropped) THEN
        RAISE EXCEPTION 'Field "%" is not a column of table "%".', NEW."FieldName", table_name
          USING ERRCODE = 'invalid_parameter_value';
      END IF;
    END IF;
  ELSIF TG_TABLE_NAME = 'sa_DataTable_MandatoryField_Rule' THEN
    IF NEW."RuleTypeID" NOT BETWEEN 1 AND 21 OR NEW."ApplyStateID" NOT BETWEEN 1 AND 3 THEN
      RAISE EXCEPTION 'A rule''s type must be 1 to 21 and its apply state 1 to 3.'
        USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF NEW."RuleTypeID" = 21 AND (NEW."RuleValue" IS NULL OR NOT EXISTS (
         SELECT 1 FROM pg_catalog.pg_proc p
         WHERE p.proname = 'sa_ValidityRule' || NEW."RuleValue" AND p.pronamespace = 'public'::regnamespace)) THEN
      RAISE EXCEPTION 'There is no rule procedure "sa_ValidityRule%".', coalesce(NEW."RuleValue", '')
        USING ERRCODE = 'invalid_parameter_value';
    END IF;
  ELSIF TG_TABLE_NAME = 'sa_DataTable_NewRecordFieldDefault' THEN
    IF NEW."FieldName" IS NOT NULL AND (TG_OP = 'INSERT' OR NEW."FieldName" IS DISTINCT FROM OLD."FieldName"
                                        OR NEW."DataTableID" IS DISTINCT FROM OLD."DataTableID") THEN
      IF relation IS NULL OR NOT EXISTS (
           SELECT 1 FROM pg_catalog.pg_attribute a
           WHERE a.attrelid = relation AND a.attname = NEW."FieldName" AND a.attnum > 0 AND NOT a.attisdropped) THEN
        RAISE EXCEPTION 'Field "%" is not a column of table "%".', NEW."FieldName", table_name
          USING ERRCODE = 'invalid_parameter_value';
      END IF;
    END IF;
    IF NEW."LookupTableName" IS NOT NULL
       AND (TG_OP = 'INSERT' OR NEW."LookupTableName" IS DISTINCT FROM OLD."LookupTableName")
       AND NOT EXISTS (SELECT 1 FROM public."sa_LookupLevel" v WHERE v."ActualTableName" = NEW."LookupTableName") THEN
      RAISE EXCEPTION 'Table "%" is not a lookup table.', NEW."LookupTableName"
        USING ERRCODE = 'invalid_parameter_value';
    END IF;
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "sa_DataTable_CheckNames"() IS
  'Refuses a data table, field, rule procedure or lookup table name that the catalogue does not hold.';

CREATE OR REPLACE TRIGGER "sa_DataTable_CheckNames"
  BEFORE INSERT OR UPDATE ON "sa_DataTable"
  FOR EACH ROW EXECUTE FUNCTION "sa_DataTable_CheckNames"();
CREATE OR REPLACE TRIGGER "sa_DataTable_MandatoryField_CheckNames"
  BEFORE INSERT OR UPDATE ON "sa_DataTable_MandatoryField"
  FOR EACH ROW EXECUTE FUNCTION "sa_DataTable_CheckNames"();
CREATE OR REPLACE TRIGGER "sa_DataTable_MandatoryField_Rule_CheckNames"
  BEFORE INSERT OR UPDATE ON "sa_DataTable_MandatoryField_Rule"
  FOR EACH ROW EXECUTE FUNCTION "sa_DataTable_CheckNames"();
CREATE OR REPLACE TRIGGER "sa_DataTable_NewRecordFieldDefault_CheckNames"
  BEFORE INSERT OR UPDATE ON "sa_DataTable_NewRecordFieldDefault"
  FOR EACH ROW EXECUTE FUNCTION "sa_DataTable_CheckNames"();
