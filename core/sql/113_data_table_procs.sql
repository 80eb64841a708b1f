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
  SELECT v."FieldName", v."Value", v."FieldDisplayName", v."TableDisplayName"
  FROM (
    SELECT 0 AS source, d."DefaultFieldID" AS ord, d."FieldName", d."Value",
           coalesce(d."FieldDisplayName", d."FieldName")::varchar(100) AS "FieldDisplayName",
           coalesce(d."TableDisplayName", d."TableName")::varchar(100) AS "TableDisplayName"
    FROM "sa_DefaultField" d
    WHERE d."TableName" = "sa_DefaultFields_ByTableName"."TableName"
    UNION ALL
    -- The typed defaults of the data table, as the text the field reads.
    SELECT 1, n."NewRecordFieldDefaultID", n."FieldName"::varchar(100),
           (CASE n."FieldTypeID"
              WHEN 0 THEN n."IntegerValue"::text
              WHEN 1 THEN n."StringValue"
              WHEN 2 THEN CASE WHEN n."BitValue" THEN 'True' WHEN NOT n."BitValue" THEN 'False' END
              WHEN 3 THEN CASE WHEN n."BitValue" THEN to_char(current_date, 'YYYY-MM-DD')
                               WHEN n."DateValue" = n."DateValue"::date THEN to_char(n."DateValue", 'YYYY-MM-DD')
                               ELSE to_char(n."DateValue", 'YYYY-MM-DD"T"HH24:MI:SS') END
              WHEN 4 THEN n."StringValue"
              WHEN 5 THEN n."StringValue"
              WHEN 6 THEN n."IntegerValue"::text
            END)::varchar(255),
           coalesce(n."Description", n."FieldName")::varchar(100),
           coalesce(t."DisplayName", t."TableName")::varchar(100)
    FROM "sa_DataTable" t
    JOIN "sa_DataTable_NewRecordFieldDefault" n ON n."DataTableID" = t."DataTableID"
    WHERE t."TableName" = "sa_DefaultFields_ByTableName"."TableName"
      AND n."FieldName" IS NOT NULL AND n."FieldTypeID" BETWEEN 0 AND 6
      AND (n."FieldTypeID" <> 3 OR n."BitValue" OR n."DateValue" IS NOT NULL)
  ) v
  WHERE v.source = 0 OR v."Value" IS NOT NULL
  ORDER BY v.source, v.ord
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
