-- ---------------------------------------------------------------------------
-- The main window's tool bar of database-defined actions, and the e-mail
-- switch's memory of the server while sending is stopped
-- ---------------------------------------------------------------------------

-- One button of the tool bar: it opens the record form registered under
-- "Form", either in insert state or with the action's search rows filled
-- (and, with "ExecuteSearch", run).
CREATE TABLE "sa_ToolbarAction" (
  "ToolbarActionID" integer PRIMARY KEY,
  "Caption" varchar(50) NOT NULL,
  "Hint" varchar(255),
  "Form" varchar(100) NOT NULL,
  "ExecuteSearch" boolean NOT NULL DEFAULT false,
  "NewAfterOpen" boolean NOT NULL DEFAULT false,
  "Visible" boolean NOT NULL DEFAULT true,
  "SortOrder" integer NOT NULL DEFAULT 0
);

COMMENT ON TABLE "sa_ToolbarAction" IS 'Buttons of the main window''s tool bar, each opening a record form.';

-- The filter rows a tool-bar action puts into the form's search, in order.
-- "ProcName" is a search field of the form, "ConditionID" the condition.
CREATE TABLE "sa_ToolbarActionSearch" (
  "ToolbarActionSearchID" integer PRIMARY KEY,
  "ToolbarActionID" integer NOT NULL REFERENCES "sa_ToolbarAction" ON DELETE CASCADE,
  "SortOrder" integer NOT NULL DEFAULT 0,
  "ProcName" varchar(100) NOT NULL,
  "ConditionID" integer NOT NULL DEFAULT 0,
  "Value1" varchar(255),
  "Value2" varchar(255)
);

CREATE INDEX "sa_ToolbarActionSearch_ToolbarActionID" ON "sa_ToolbarActionSearch" ("ToolbarActionID", "SortOrder");

COMMENT ON TABLE "sa_ToolbarActionSearch" IS 'Search filter rows a tool-bar action fills in on its form.';
