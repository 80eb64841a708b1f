-- ---------------------------------------------------------------------------
-- The document library: the columns the task pane's documents list and the
-- document services read; the document register adds the rest.
-- ---------------------------------------------------------------------------

CREATE TABLE "Document" (
  "DocumentID" bigint PRIMARY KEY,
  "DocumentCategoryID" bigint,
  "DocumentName" varchar(200) NOT NULL,
  "Document" bytea,
  "ControlledBy" integer,
  "Notes" text,
  "Location" varchar(255),
  "DateEntered" timestamp DEFAULT localtimestamp,
  "EnteredBy" bigint,
  "RecordLockedBy" varchar(30),
  -- Listed on the task pane's documents page.
  "IncludeInTaskPane" boolean DEFAULT false
);

CREATE INDEX "Document_DocumentName" ON "Document" ("DocumentName");

COMMENT ON TABLE "Document" IS 'A file kept in the database and attached to records.';
