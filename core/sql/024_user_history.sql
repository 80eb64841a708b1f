-- ---------------------------------------------------------------------------
-- Logins of the users, and the search forms known by caption
-- ---------------------------------------------------------------------------

CREATE TABLE "sa_UserLoginHistory" (
  "LoginHistoryID" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  "UserID" bigint NOT NULL REFERENCES "sa_User" ON DELETE CASCADE,
  "LoginDateTime" timestamp NOT NULL DEFAULT localtimestamp,
  "Area" varchar(50)
);

CREATE INDEX "sa_UserLoginHistory_UserID" ON "sa_UserLoginHistory" ("UserID", "LoginDateTime");

COMMENT ON TABLE "sa_UserLoginHistory" IS 'One row per login: who, when and through which front end.';

-- The record forms' search definitions are keyed by the form's caption.
CREATE TABLE "sa_SearchForm" (
  "FormID" integer PRIMARY KEY,
  "FormCaption" varchar(255) NOT NULL UNIQUE,
  -- The search procedure of the form, and whether the form searches as soon
  -- as the main window opens it.
  "ProcName" varchar(128),
  "SearchOnOpen" boolean NOT NULL DEFAULT false,
  -- The result columns a user without a layout of their own gets (lines of
  -- field, width in characters, title and "F"), and when they were set.
  "SelectedString" varchar(6000),
  "SelectedDate" timestamp
);

COMMENT ON TABLE "sa_SearchForm" IS 'Forms with search definitions, by caption.';
