-- A frequency row of an asset type names its frequency: without one the
-- row schedules nothing and cannot be told from another empty row, which
-- the one-frequency-per-type rule lets through. The row's post checks it
-- as it checks every mandatory field.
INSERT INTO "sa_DataTable_MandatoryField" ("FieldID", "DataTableID", "FieldName", "DisplayName", "RequiredToSave")
SELECT coalesce((SELECT max(f."FieldID") FROM "sa_DataTable_MandatoryField" f), 0) + 1, t."DataTableID",
       'FrequencyID', 'Frequency', true
FROM "sa_DataTable" t WHERE t."TableName" = 'AssetTypeFrequency'
ON CONFLICT ("DataTableID", "FieldName") DO NOTHING;

INSERT INTO "sa_DataTable_MandatoryField_Rule" ("RuleID", "FieldID", "DataTableID", "RuleTypeID", "ApplyStateID",
                                                "RequiredToSave", "RequiredToValidate")
SELECT coalesce((SELECT max(r."RuleID") FROM "sa_DataTable_MandatoryField_Rule" r), 0) + 1, f."FieldID",
       f."DataTableID", 1, 1, true, true
FROM "sa_DataTable_MandatoryField" f JOIN "sa_DataTable" t ON t."DataTableID" = f."DataTableID"
WHERE t."TableName" = 'AssetTypeFrequency' AND f."FieldName" = 'FrequencyID'
  AND NOT EXISTS (SELECT 1 FROM "sa_DataTable_MandatoryField_Rule" r WHERE r."FieldID" = f."FieldID");
