-- ---------------------------------------------------------------------------
-- The data-table form: its search, and its commands for Security
-- Maintenance
-- ---------------------------------------------------------------------------

CREATE VIEW "sa_DataTableSearch" AS
  SELECT t."DataTableID", t."TableName", t."DisplayName",
         (SELECT count(*) FROM "sa_DataTable_MandatoryField" f WHERE f."DataTableID" = t."DataTableID")::integer
           AS "ValidatedFields",
         (SELECT count(*) FROM "sa_DataTable_NewRecordFieldDefault" d WHERE d."DataTableID" = t."DataTableID")::integer
           AS "FieldDefaults",
         t."RecordLockedBy"
  FROM "sa_DataTable" t;
COMMENT ON VIEW "sa_DataTableSearch" IS 'Data tables as the data-table form''s search lists them.';

-- The search's fields and its order.
CREATE INDEX "sa_DataTable_TableName_Prefix" ON "sa_DataTable" (lower("TableName"::text) text_pattern_ops);
CREATE INDEX "sa_DataTable_TableName_Contains" ON "sa_DataTable" USING gin (lower("TableName"::text) gin_trgm_ops);
CREATE INDEX "sa_DataTable_DisplayName_Prefix" ON "sa_DataTable" (lower("DisplayName"::text) text_pattern_ops);
CREATE INDEX "sa_DataTable_DisplayName_Contains" ON "sa_DataTable" USING gin (lower("DisplayName"::text) gin_trgm_ops);
CREATE INDEX "sa_DataTable_Order" ON "sa_DataTable" ("TableName", "DataTableID");

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TDataTableMaintenanceFrm', a.name, a.description
FROM (VALUES
  (1, 'NewDataTableAction', 'New data table'),
  (2, 'EditDataTableAction', 'Edit data table'),
  (3, 'SaveDataTableAction', 'Save data table'),
  (4, 'CancelDataTableAction', 'Cancel data table'),
  (5, 'NewFieldValidationAction', 'Add validated fields of a data table'),
  (6, 'RemoveFieldValidationAction', 'Remove validated fields of a data table'),
  (7, 'AddFieldValidationRuleAction', 'Add rules of a validated field'),
  (8, 'RemoveFieldValidationRuleAction', 'Remove rules of a validated field'),
  (9, 'NewFieldDefaultAction', 'Add new-record defaults of a data table'),
  (10, 'RemoveFieldDefaultAction', 'Remove new-record defaults of a data table')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

-- Keys handed out later start above these.
UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'System - Data Tables', 'sa_DataTable_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'System - Data Tables'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Table', 'TableName', 'string'),
             (2, 'Display Name', 'DisplayName', 'string'),
             (3, 'Data Table ID', 'DataTableID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;

-- The form validates its record against the rules of its own table.
INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce(max(t."DataTableID"), 0) + 1, 'sa_DataTable', 'Data Table'
FROM "sa_DataTable" t
ON CONFLICT ("TableName") DO NOTHING;
