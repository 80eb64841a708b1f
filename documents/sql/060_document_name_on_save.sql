-- ---------------------------------------------------------------------------
-- A new document's row is written as soon as New is pressed, before its
-- name is typed: the name is required when the document is saved instead.
-- ---------------------------------------------------------------------------

ALTER TABLE "Document" ALTER COLUMN "DocumentName" DROP NOT NULL;

INSERT INTO "sa_DataTable_MandatoryField" ("FieldID", "DataTableID", "FieldName", "DisplayName", "RequiredToSave")
SELECT coalesce((SELECT max(f."FieldID") FROM "sa_DataTable_MandatoryField" f), 0) + 1, t."DataTableID",
       'DocumentName', 'Document Name', true
FROM "sa_DataTable" t
WHERE t."TableName" = 'Document'
ON CONFLICT ("DataTableID", "FieldName") DO NOTHING;
