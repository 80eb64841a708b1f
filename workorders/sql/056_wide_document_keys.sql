-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the documents and categories of the job workflow
-- ---------------------------------------------------------------------------

-- A document's and a category's keys go past the integer range; the reports
-- a status files, and the document each run filed, refer to the whole key.
ALTER TABLE "LU_JobStatusReport" ALTER COLUMN "DocumentCategoryID" TYPE bigint;
ALTER TABLE "JobStatusReportRun"
  ALTER COLUMN "DocumentCategoryID" TYPE bigint,
  ALTER COLUMN "DocumentID" TYPE bigint;

-- A result's type cannot be replaced in place, so the function comes again
-- with the job functions.
DROP FUNCTION IF EXISTS "JobAttachments_JobDocuments"(integer);
