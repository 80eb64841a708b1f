-- ---------------------------------------------------------------------------
-- A new document's row is written as soon as New is pressed, before its
-- name is typed: the name is required when the document is saved instead.
-- ---------------------------------------------------------------------------

-- A fixed key well away from the small ones that test fixtures use.
INSERT INTO "sa_DataTable_MandatoryField" ("FieldID", "DataTableID", "FieldName", "DisplayName", "RequiredToSave")
SELECT 1300, t."DataTableID", 'DocumentName', 'Document Name', true
FROM "sa_DataTable" t
WHERE t."TableName" = 'Document'
ON CONFLICT ("DataTableID", "FieldName") DO NOTHING;
