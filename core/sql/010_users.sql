-- ---------------------------------------------------------------------------
-- Users of the program
-- ---------------------------------------------------------------------------

CREATE TABLE "sa_User" (
  "UserID" bigint PRIMARY KEY,
  -- A bcrypt hash made by crypt(password, gen_salt('bf')); NULL: no password.
  "Password" text,
  "SecurityLevel" integer,
  "LockedOut" boolean NOT NULL DEFAULT false,
  "Disabled" boolean NOT NULL DEFAULT false,
  "CompanyContactID" integer,
  "RecordLockedBy" varchar(30),
  "SearchStatus" smallint,
  -- Logs in as the operating-system user of the same name, without a password.
  "AutoLogin" boolean NOT NULL DEFAULT false,
  "FunctionID" smallint,
  -- The users form writes a new user's row at once, inside its transaction,
  -- before the name is typed. The name is still required of every committed
  -- row: the check waits for the commit (its trigger is with the form's
  -- functions).
  "UserName" varchar(200) UNIQUE,
  -- The next login is accepted only once the user has chosen a new password.
  "MustChangePassword" boolean NOT NULL DEFAULT false,
  -- Wrong passwords in a row; the third locks the account ("LockedOut").
  "FailedLoginCount" integer NOT NULL DEFAULT 0,
  -- A clear password must never land here by mistake.
  CONSTRAINT "sa_User_Password_IsHash" CHECK ("Password" IS NULL OR "Password" LIKE '$2_$%')
);

COMMENT ON TABLE "sa_User" IS 'A person who may log in, with the security level that bounds their rights.';
