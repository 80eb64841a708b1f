-- ---------------------------------------------------------------------------
-- Identity of a Tavimor database and the catalogue the data-access layer reads
-- ---------------------------------------------------------------------------

-- crypt() and gen_salt() for password hashes.
CREATE EXTENSION IF NOT EXISTS pgcrypto;

-- One row: which version of the schema this database has. Its presence is
-- what tells the database tool that a database is ours.
CREATE TABLE "Tavimor" (
  "TavimorID" integer PRIMARY KEY CHECK ("TavimorID" = 1),
  "DatabaseVersion" varchar(10),
  "CreatedOn" timestamp
);

COMMENT ON TABLE "Tavimor" IS 'The one row naming the schema version of this database.';

-- The table whose rows a procedure returns for editing, when the procedure
-- does not return SETOF that table (it joins or computes columns). The
-- posting code writes edited rows back to "BaseTable" by its primary key.
CREATE TABLE "sa_DataSetBaseTable" (
  "ProcedureName" text PRIMARY KEY,
  "BaseTable" text NOT NULL
);

COMMENT ON TABLE "sa_DataSetBaseTable" IS
  'Base table (a plain table name) of the editable rows a procedure returns.';
