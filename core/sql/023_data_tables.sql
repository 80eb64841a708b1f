-- ---------------------------------------------------------------------------
-- Per-table defaults of new records and the fields they need before saving
-- ---------------------------------------------------------------------------

-- "Value" is text, converted by the receiving field's type in the client.
CREATE TABLE "sa_DefaultField" (
  "DefaultFieldID" integer PRIMARY KEY,
  "TableName" varchar(50) NOT NULL,
  "TableDisplayName" varchar(100),
  "FieldName" varchar(100) NOT NULL,
  "FieldDisplayName" varchar(100),
  "Value" varchar(255),
  UNIQUE ("TableName", "FieldName")
);

COMMENT ON TABLE "sa_DefaultField" IS 'Values a new record of a table starts with.';

-- The tables whose records forms validate.
CREATE TABLE "sa_DataTable" (
  "DataTableID" integer PRIMARY KEY,
  "TableName" varchar(50) NOT NULL UNIQUE,
  "DisplayName" varchar(60),
  "RecordValidated" boolean DEFAULT false,
  "FormID" smallint,
  "IsMissing" boolean DEFAULT false,
  "RecordLockedBy" varchar(50),
  "RecordLockedAt" timestamp
);

COMMENT ON TABLE "sa_DataTable" IS 'Tables whose records are validated before saving.';

CREATE TABLE "sa_DataTable_MandatoryField" (
  "FieldID" integer PRIMARY KEY,
  "DataTableID" integer NOT NULL REFERENCES "sa_DataTable" ON DELETE CASCADE,
  "FieldName" varchar(100) NOT NULL,
  "DisplayName" varchar(100),
  "RequiredToSave" boolean DEFAULT true,
  "RequiredToValidate" boolean DEFAULT true,
  "RecordValidated" boolean DEFAULT false,
  "IsMissing" boolean DEFAULT false,
  UNIQUE ("DataTableID", "FieldName")
);

COMMENT ON TABLE "sa_DataTable_MandatoryField" IS 'Fields of a table that are checked before saving.';
