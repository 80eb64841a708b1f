-- ---------------------------------------------------------------------------
-- Columns that only the server's functions write
--
-- Statuses, approvals, amounts paid, numbers, who made a row and whom the
-- server acts for are set by the program's actions, which are the server's
-- functions acting for the session's user. A client's own insert or update
-- may not set them: the function files declare them
-- ("sa_Declare_ServerOwnedColumns") and the declaration puts a row trigger
-- on the table that refuses a change made by anyone but the table's owner.
-- ---------------------------------------------------------------------------

-- "OnInsert" says what a client's insert may put in the column:
--   'value'           nothing but "InsertValue" (or null)
--   'session user'    the session's user (the server fills it when null)
--   'session contact' the session user's company contact (filled likewise)
--   'any'             whatever it likes (a number the program gives a new
--                     row); only later changes are the server's
CREATE TABLE "sa_ServerOwnedColumn" (
  "TableName" varchar(128) NOT NULL,
  "ColumnName" varchar(128) NOT NULL,
  "OnInsert" varchar(20) NOT NULL
    CHECK ("OnInsert" IN ('value', 'session user', 'session contact', 'any')),
  "InsertValue" jsonb,
  PRIMARY KEY ("TableName", "ColumnName")
);

COMMENT ON TABLE "sa_ServerOwnedColumn" IS 'Columns written only by the server''s functions, and what an insert may hold.';
