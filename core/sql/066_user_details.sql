-- ---------------------------------------------------------------------------
-- The users form's row: a user without the password hash and the count of
-- failed logins, which only the login functions write
-- ---------------------------------------------------------------------------

-- Clients may read and write these columns of "sa_User" and no others, so
-- the row the form edits and posts back carries exactly them.
CREATE TYPE "sa_User_DetailsRow" AS (
  "UserID" bigint,
  "SecurityLevel" integer,
  "LockedOut" boolean,
  "Disabled" boolean,
  "CompanyContactID" integer,
  "RecordLockedBy" varchar(30),
  "SearchStatus" smallint,
  "AutoLogin" boolean,
  "FunctionID" smallint,
  "UserName" varchar(200),
  "MustChangePassword" boolean
);

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('sa_User_Details_ByUserID', 'sa_User');
