-- ---------------------------------------------------------------------------
-- Defaults of new records and mandatory fields, by table name
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "sa_DefaultFields_ByTableName"(
  "TableName" varchar(50))
RETURNS TABLE (
  "FieldName" varchar(100),
  "Value" varchar(255),
  "FieldDisplayName" varchar(100),
  "TableDisplayName" varchar(100))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT d."FieldName", d."Value",
         coalesce(d."FieldDisplayName", d."FieldName")::varchar(100),
         coalesce(d."TableDisplayName", d."TableName")::varchar(100)
  FROM "sa_DefaultField" d
  WHERE d."TableName" = "sa_DefaultFields_ByTableName"."TableName"
  ORDER BY d."DefaultFieldID"
$$;

COMMENT ON FUNCTION "sa_DefaultFields_ByTableName"(varchar) IS
  'The default values of a new record of a table, with the names to show in messages.';

CREATE OR REPLACE FUNCTION "MandatoryFields_FieldList_ForTableName"(
  "TableName" varchar(100))
RETURNS TABLE (
  "FieldID" integer,
  "FieldName" varchar(100),
  "DisplayName" varchar(100),
  "RequiredToSave" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT f."FieldID", f."FieldName", coalesce(f."DisplayName", f."FieldName")::varchar(100),
         coalesce(f."RequiredToSave", false)
  FROM "sa_DataTable" t
  JOIN "sa_DataTable_MandatoryField" f ON f."DataTableID" = t."DataTableID"
  WHERE t."TableName" = "MandatoryFields_FieldList_ForTableName"."TableName"
  ORDER BY f."FieldID"
$$;

COMMENT ON FUNCTION "MandatoryFields_FieldList_ForTableName"(varchar) IS
  'The checked fields of a table and whether each must hold a value before saving.';
