-- ---------------------------------------------------------------------------
-- The functions a report may draw its data from. A report definition names
-- its data procedures as text, typed by an administrator; the server agent
-- runs only those registered here, and only as functions of this schema, so
-- a name never reaches a function of the system catalogue or of an
-- extension. The schema registers its own report functions.
-- ---------------------------------------------------------------------------

CREATE TABLE "sa_ReportSource" (
  "ProcName" varchar(255) PRIMARY KEY
);

COMMENT ON TABLE "sa_ReportSource" IS 'Functions of the schema registered as data sources of reports.';
