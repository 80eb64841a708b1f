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

-- Typed values a new record of a data table starts with. "FieldTypeID" says
-- which value column holds the default: 0 integer, 1 string, 2 boolean,
-- 3 date ("BitValue" set: the current date), 4 currency and 5 float (as
-- text), 6 a row of a lookup table (its key in "IntegerValue"), 7 a parent's
-- key (kept, not applied).
CREATE TABLE "sa_DataTable_NewRecordFieldDefault" (
  "NewRecordFieldDefaultID" integer PRIMARY KEY,
  "DataTableID" integer NOT NULL REFERENCES "sa_DataTable" ON DELETE CASCADE,
  "FieldName" varchar(50),
  "Description" varchar(255),
  "FieldTypeID" smallint NOT NULL DEFAULT 0 CHECK ("FieldTypeID" BETWEEN 0 AND 7),
  "IntegerValue" integer,
  "StringValue" varchar(50),
  "BitValue" boolean,
  "DateValue" timestamp CHECK ("DateValue" IS NULL OR isfinite("DateValue")),
  "LookupTableName" varchar(50),
  "LookupSystemDescription" varchar(50)
);

CREATE INDEX "sa_DataTable_NewRecordFieldDefault_DataTableID" ON "sa_DataTable_NewRecordFieldDefault" ("DataTableID");

COMMENT ON TABLE "sa_DataTable_NewRecordFieldDefault" IS 'Typed values a new record of a data table starts with.';
