-- ---------------------------------------------------------------------------
-- The rights that guard each table
--
-- Every table says once who may change it: the users who hold one of the
-- named actions of the forms that edit it, administrators only
-- (configuration), or every logged-in user. The function files declare
-- them ("sa_Declare_TableRights" and its siblings, beside each subsystem's
-- functions) and make them again on every upgrade; a statement trigger that
-- "sa_ClientAccess_Apply" puts on every table enforces them for the session's
-- user. Security tables and those open before login are declared in
-- "sa_ClientAccess" instead: clients never write them directly.
-- ---------------------------------------------------------------------------

-- "Guard": 'rights' (one of the table's rows below), 'administrators',
-- 'logged in', or 'functions only' (changed only by the server's functions).
CREATE TABLE "sa_TableGuard" (
  "TableName" varchar(128) PRIMARY KEY,
  "Guard" varchar(20) NOT NULL
    CHECK ("Guard" IN ('rights', 'administrators', 'logged in', 'functions only'))
);

COMMENT ON TABLE "sa_TableGuard" IS 'Who may change each table: a right, administrators, any user, or functions.';

-- The form actions, any one of which lets a user change a 'rights' table.
CREATE TABLE "sa_TableGuardRight" (
  "TableName" varchar(128) NOT NULL REFERENCES "sa_TableGuard" ON DELETE CASCADE,
  "FormName" varchar(200) NOT NULL,
  "ActionName" varchar(50) NOT NULL,
  PRIMARY KEY ("TableName", "FormName", "ActionName")
);

COMMENT ON TABLE "sa_TableGuardRight" IS 'Form actions that each allow changing a table.';

-- Further form actions whose holders may read a table read by its rights:
-- forms that show the table's rows without changing them (the job form
-- opened to look, the invoice that lists a job's costs).
CREATE TABLE "sa_TableReadRight" (
  "TableName" varchar(128) NOT NULL REFERENCES "sa_TableGuard" ON DELETE CASCADE,
  "FormName" varchar(200) NOT NULL,
  "ActionName" varchar(50) NOT NULL,
  PRIMARY KEY ("TableName", "FormName", "ActionName")
);

COMMENT ON TABLE "sa_TableReadRight" IS 'Form actions that each allow reading a table read by its rights.';

-- A form whose rights change only its own rows of a table that other forms
-- edit too (an order's lines among every job's costs, the comments of its
-- own records): a user whose rights on the table come only from such forms
-- changes a row only when it is one of theirs. A row is the form's when
-- "ColumnName" holds a value ("Value", when one is given) and
-- "EmptyColumnName", when named, holds none; "Message" tells the user who
-- tries another.
CREATE TABLE "sa_TableGuardRoute" (
  "TableName" varchar(128) NOT NULL REFERENCES "sa_TableGuard" ON DELETE CASCADE,
  "FormName" varchar(200) NOT NULL,
  "ColumnName" varchar(128) NOT NULL,
  "Value" bigint,
  "EmptyColumnName" varchar(128),
  "Message" varchar(500) NOT NULL CHECK ("Message" <> ''),
  PRIMARY KEY ("TableName", "FormName")
);

COMMENT ON TABLE "sa_TableGuardRoute" IS 'The rows of a shared table that a form''s rights alone may change.';
