-- ---------------------------------------------------------------------------
-- Security levels, the actions of the forms, and the rights between them
-- ---------------------------------------------------------------------------

-- A group many users share ("UserID" null) or the personal level of one user.
CREATE TABLE "sa_SecurityLevel" (
  "SecurityLevel" integer PRIMARY KEY,
  "SecurityLevelDescription" varchar(30) NOT NULL,
  "UserID" bigint REFERENCES "sa_User" ON DELETE CASCADE
);

COMMENT ON TABLE "sa_SecurityLevel" IS 'Security groups and users'' personal levels.';

-- The actions rights are kept for, by form class name and action name.
CREATE TABLE "sa_SecurityAction" (
  "ActionID" integer PRIMARY KEY,
  "FormName" varchar(200) NOT NULL,
  "ActionName" varchar(50) NOT NULL,
  "ActionDescription" varchar(100),
  UNIQUE ("FormName", "ActionName")
);

COMMENT ON TABLE "sa_SecurityAction" IS 'Actions of the forms that rights are kept for.';

-- "Allow" 1 allowed, 2 denied; an action without a row is unassigned.
CREATE TABLE "sa_SecurityRight" (
  "SecurityLevel" integer NOT NULL REFERENCES "sa_SecurityLevel" ON DELETE CASCADE,
  "ActionID" integer NOT NULL REFERENCES "sa_SecurityAction" ON DELETE CASCADE,
  "Allow" smallint NOT NULL CHECK ("Allow" IN (1, 2)),
  PRIMARY KEY ("SecurityLevel", "ActionID")
);

CREATE INDEX "sa_SecurityRight_ActionID" ON "sa_SecurityRight" ("ActionID");

COMMENT ON TABLE "sa_SecurityRight" IS 'Allowed (1) or denied (2) actions per security level.';

-- The administrators' group denies nothing.
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (1, 'Administrator');
