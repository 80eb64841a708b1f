-- ---------------------------------------------------------------------------
-- Change history of records saved through record forms
-- ---------------------------------------------------------------------------

CREATE TABLE "sa_Application" (
  "ApplicationID" integer PRIMARY KEY,
  "ApplicationName" varchar(100) NOT NULL
);

COMMENT ON TABLE "sa_Application" IS 'Programs that write change history; 1 is this one.';

INSERT INTO "sa_Application" ("ApplicationID", "ApplicationName") VALUES (1, 'Tavimor');

-- One row per save or form action: which form class and record, who, from
-- which program, since when the record was being edited, and what happened.
CREATE TABLE "sa_History" (
  "HistoryID" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  "FormName" varchar(255) NOT NULL,
  "PrimaryID" bigint NOT NULL,
  "CompanyContactID" integer,
  "UserID" bigint NOT NULL REFERENCES "sa_User" ON DELETE CASCADE,
  "ApplicationID" integer NOT NULL REFERENCES "sa_Application",
  "BeginEditDate" timestamp,
  "ChangeDate" timestamp NOT NULL DEFAULT localtimestamp,
  "Change" varchar(2000)
);

CREATE INDEX "sa_History_Record" ON "sa_History" ("FormName", "PrimaryID", "ChangeDate");

COMMENT ON TABLE "sa_History" IS 'Who saved which record of which form, when and from where.';
