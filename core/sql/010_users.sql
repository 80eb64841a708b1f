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
  "UserName" varchar(200) NOT NULL UNIQUE,
  -- A clear password must never land here by mistake.
  CONSTRAINT "sa_User_Password_IsHash" CHECK ("Password" IS NULL OR "Password" LIKE '$2_$%')
);

COMMENT ON TABLE "sa_User" IS 'A person who may log in, with the security level that bounds their rights.';
