-- ---------------------------------------------------------------------------
-- Form actions: commands of a record form defined as rows, each naming a
-- stored procedure to run for the current record or for every result row
-- ---------------------------------------------------------------------------

-- "StoredProc" is a name kept as data: the client resolves it against the
-- catalogue before each run and calls it quoted, never spliced.
CREATE TABLE "sa_FormAction" (
  "FormActionID" integer PRIMARY KEY,
  "FormName" varchar(50) NOT NULL,
  "Caption" varchar(100) NOT NULL,
  "OwnButton" boolean NOT NULL DEFAULT false,
  "Disabled" boolean NOT NULL DEFAULT false,
  "Confirm" boolean NOT NULL DEFAULT false,
  "InputPrompt" boolean NOT NULL DEFAULT false,
  "PromptLabel" varchar(255),
  "StoredProc" varchar(128),
  "Loop" boolean NOT NULL DEFAULT false,
  "PrimaryField" varchar(100),
  "EditAfterExecute" boolean NOT NULL DEFAULT false,
  "RefreshAfterExecute" boolean NOT NULL DEFAULT false,
  "SortOrder" integer NOT NULL DEFAULT 0,
  "Visible" boolean NOT NULL DEFAULT true
);

CREATE INDEX "sa_FormAction_FormName" ON "sa_FormAction" ("FormName", "SortOrder");

COMMENT ON TABLE "sa_FormAction" IS
  'Commands of record forms (by class name) that run a stored procedure for a record.';
