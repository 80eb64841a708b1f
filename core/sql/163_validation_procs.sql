-- ---------------------------------------------------------------------------
-- Validation rules: the rules of a field and the data-table identities
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "MandatoryFields_FieldRuleList_ForFieldID"(
  "FieldID" integer)
RETURNS TABLE (
  "RuleID" integer,
  "FieldID" integer,
  "DataTableID" integer,
  "RuleTypeID" integer,
  "RuleValue" varchar(50),
  "ApplyStateID" integer,
  "RequiredToSave" boolean,
  "RequiredToValidate" boolean,
  "Message" varchar(500),
  "RuleFieldName" varchar(100),
  "RuleValueDescriptionList" varchar(255))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT r."RuleID", r."FieldID", r."DataTableID", r."RuleTypeID", r."RuleValue",
         r."ApplyStateID", coalesce(r."RequiredToSave", false), coalesce(r."RequiredToValidate", false),
         r."Message", r."RuleFieldName", r."RuleValueDescriptionList"
  FROM "sa_DataTable_MandatoryField_Rule" r
  WHERE r."FieldID" = "MandatoryFields_FieldRuleList_ForFieldID"."FieldID"
  ORDER BY r."RuleID"
$$;

COMMENT ON FUNCTION "MandatoryFields_FieldRuleList_ForFieldID"(integer) IS
  'The validation rules of one checked field, in the order they are applied.';

CREATE OR REPLACE FUNCTION "sa_DataTable_Lookup_DataTableID_From_TableName"(
  "TableName" varchar(50),
  "DataTableID" INOUT integer DEFAULT NULL)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT (SELECT t."DataTableID" FROM "sa_DataTable" t
          WHERE t."TableName" = "sa_DataTable_Lookup_DataTableID_From_TableName"."TableName")
$$;

COMMENT ON FUNCTION "sa_DataTable_Lookup_DataTableID_From_TableName"(varchar, integer) IS
  'The key of a data table by its table name; null when the table is not listed.';

CREATE OR REPLACE FUNCTION "LU_DataTable_List_All"()
RETURNS TABLE (
  "DataTableID" integer,
  "TableName" varchar(50),
  "DisplayName" varchar(60))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT t."DataTableID", t."TableName", coalesce(t."DisplayName", t."TableName")::varchar(60)
  FROM "sa_DataTable" t
  ORDER BY t."DisplayName", t."TableName"
$$;

COMMENT ON FUNCTION "LU_DataTable_List_All"() IS
  'Every data table with the name shown for it in validation messages.';
