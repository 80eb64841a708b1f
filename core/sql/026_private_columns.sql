-- ---------------------------------------------------------------------------
-- Columns that only some users may read
--
-- A table's private columns (a contact's date of birth, pay and home
-- address) are not readable by the client role at all; the function files
-- declare them ("sa_Declare_PrivateColumns") and "sa_ClientAccess_Apply"
-- grants the client role SELECT on the table's other columns only. The
-- users who may see them read them through the owner's functions, which
-- check the session's user and give the others nulls.
-- ---------------------------------------------------------------------------

CREATE TABLE "sa_PrivateColumn" (
  "TableName" varchar(128) NOT NULL,
  "ColumnName" varchar(128) NOT NULL,
  PRIMARY KEY ("TableName", "ColumnName")
);

COMMENT ON TABLE "sa_PrivateColumn" IS 'Columns the client role may not read; checked functions read them.';
