-- ---------------------------------------------------------------------------
-- Validation rules of the checked fields of a table
-- ---------------------------------------------------------------------------

-- "RuleTypeID" is the client's TValidationRuleType (1 to 21), "ApplyStateID"
-- its TRuleApplyState (1 always, 2 inserting, 3 editing). "RuleValue" is
-- text whatever the type: a value, another field's name, a list of whole
-- numbers, or the suffix of a rule procedure "sa_ValidityRule...".
CREATE TABLE "sa_DataTable_MandatoryField_Rule" (
  "RuleID" integer PRIMARY KEY,
  "FieldID" integer NOT NULL REFERENCES "sa_DataTable_MandatoryField" ON DELETE CASCADE,
  "DataTableID" integer REFERENCES "sa_DataTable" ON DELETE CASCADE,
  "RuleTypeID" integer NOT NULL DEFAULT 1,
  "RuleValue" varchar(50),
  "ApplyStateID" integer NOT NULL DEFAULT 1,
  "RequiredToSave" boolean DEFAULT true,
  "RequiredToValidate" boolean DEFAULT true,
  "Message" varchar(500),
  "RuleFieldName" varchar(100),
  "RuleValueDescriptionList" varchar(255),
  "LookupTableName" varchar(50),
  "TestingOnly" boolean DEFAULT false,
  "HasCriteria" boolean DEFAULT false
);

CREATE INDEX "sa_DataTable_MandatoryField_Rule_FieldID" ON "sa_DataTable_MandatoryField_Rule" ("FieldID");

COMMENT ON TABLE "sa_DataTable_MandatoryField_Rule" IS
  'The rules a checked field must meet before its record is saved.';
