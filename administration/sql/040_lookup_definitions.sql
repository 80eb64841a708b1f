-- ---------------------------------------------------------------------------
-- Lookup definitions: the fields of a lookup level and the parameters that
-- tie a level's list to the current rows of other levels. (The lookups and
-- their levels are the registers' tables "sa_Lookup" and "sa_LookupLevel".)
-- ---------------------------------------------------------------------------

CREATE TABLE "sa_LookupField" (
  "LookupFieldID" integer PRIMARY KEY,
  "LookupLevelID" integer NOT NULL REFERENCES "sa_LookupLevel" ("LookupLevelID") ON DELETE CASCADE,
  "FieldOrderID" integer NOT NULL DEFAULT 1 CHECK ("FieldOrderID" BETWEEN 0 AND 10000),
  -- A column of the level's table.
  "FieldName" varchar(128) NOT NULL,
  "DisplayName" varchar(100),
  "Width" integer CHECK ("Width" BETWEEN 0 AND 2000),
  -- 1 tinyint, 2 smallint, 3 int, 4 string, 5 bit, 6 datetime, 7 money,
  -- 8 decimal, 10 text; others give no field.
  "FieldTypeID" integer CHECK ("FieldTypeID" BETWEEN 0 AND 100),
  -- 1 hidden, 2 plain, 3 check box, 4 expand, 5 drop-down, 6 memo.
  "ControlTypeID" integer CHECK ("ControlTypeID" BETWEEN 0 AND 100),
  -- 1 a new key, 2 the parent row's value; others nothing.
  "AutoActionID" integer CHECK ("AutoActionID" BETWEEN 0 AND 100),
  -- The linked level; 0 none. Expand and drop-down columns and copied
  -- values need one.
  "LinkID" integer NOT NULL DEFAULT 0 CHECK ("LinkID" >= 0),
  CONSTRAINT "sa_LookupField_Link" CHECK (
    "LinkID" >= 1 OR NOT (coalesce("ControlTypeID", 0) IN (4, 5) OR coalesce("AutoActionID", 0) = 2))
);
CREATE INDEX "sa_LookupField_LookupLevelID" ON "sa_LookupField" ("LookupLevelID", "FieldOrderID");
COMMENT ON TABLE "sa_LookupField" IS 'A column of a lookup level: how it is shown, edited and filled on a new row.';

CREATE TABLE "sa_LookupLevelParam" (
  "LookupLevelParamID" integer PRIMARY KEY,
  "LookupLevelID" integer NOT NULL REFERENCES "sa_LookupLevel" ("LookupLevelID") ON DELETE CASCADE,
  -- A parameter of the level's list-all procedure.
  "ParamName" varchar(100) NOT NULL CHECK ("ParamName" <> ''),
  -- The field whose current value is passed to it.
  "LookupFieldID" integer NOT NULL REFERENCES "sa_LookupField" ("LookupFieldID")
);
CREATE INDEX "sa_LookupLevelParam_LookupLevelID" ON "sa_LookupLevelParam" ("LookupLevelID");
CREATE INDEX "sa_LookupLevelParam_LookupFieldID" ON "sa_LookupLevelParam" ("LookupFieldID");
COMMENT ON TABLE "sa_LookupLevelParam" IS
  'A parameter of a lookup level''s list, fed by the current value of a field of another level.';
