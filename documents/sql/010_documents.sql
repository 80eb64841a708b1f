-- ---------------------------------------------------------------------------
-- The document library: documents with their file, and their categories
-- ---------------------------------------------------------------------------

-- A tree: top-level categories have no parent.
CREATE TABLE "LU_DocumentCategory" (
  "DocumentCategoryID" bigint PRIMARY KEY,
  "DocumentCategoryDesc" varchar(80) NOT NULL,
  "ParentDocumentCategoryID" bigint REFERENCES "LU_DocumentCategory" ON DELETE CASCADE,
  "InActive" boolean NOT NULL DEFAULT false
);

CREATE INDEX "LU_DocumentCategory_Parent" ON "LU_DocumentCategory" ("ParentDocumentCategoryID");

COMMENT ON TABLE "LU_DocumentCategory" IS 'Document categories and sub-categories.';

CREATE TABLE "Document" (
  "DocumentID" bigint PRIMARY KEY,
  "DocumentCategoryID" bigint REFERENCES "LU_DocumentCategory" ON DELETE SET NULL,
  -- A new document's row is written as soon as New is pressed, before its
  -- name is typed: the name is required when the document is saved instead.
  "DocumentName" varchar(200),
  "Document" bytea,
  "ControlledBy" integer,
  "Notes" text,
  "Location" varchar(255),
  "DateEntered" timestamp DEFAULT localtimestamp,
  "EnteredBy" bigint,
  "RecordLockedBy" varchar(30),
  -- Listed on the task pane's documents page.
  "IncludeInTaskPane" boolean DEFAULT false,
  "DateCreated" timestamp,
  "AuthorName" varchar(50),
  "URL" varchar(2000)
);

-- Files are mostly compressed already (PDF, JPEG, Office): storing them
-- uncompressed lets the program read a large file in slices without the
-- server inflating the whole value for each slice.
ALTER TABLE "Document" ALTER COLUMN "Document" SET STORAGE EXTERNAL;

CREATE INDEX "Document_DocumentName" ON "Document" ("DocumentName");
CREATE INDEX "Document_Category" ON "Document" ("DocumentCategoryID");
CREATE INDEX "Document_EnteredBy" ON "Document" ("EnteredBy");

COMMENT ON TABLE "Document" IS 'Stored documents: the file (or a URL) and what describes it.';
