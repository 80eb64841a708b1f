-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the job sheet's job
-- ---------------------------------------------------------------------------

-- Jobs' keys go past the integer range; the job sheet's procedures take the
-- job's key whole and list it so. A parameter's or result's type cannot be
-- replaced in place, so they come again with the report data functions.
DROP FUNCTION IF EXISTS "Report_JobSheet"(integer);
DROP FUNCTION IF EXISTS "Report_JobSheet_Orders"(integer);
DROP FUNCTION IF EXISTS "Report_Lookup_Job"();

-- A report filed as a document of a job is linked to the job's key whole.
DROP FUNCTION IF EXISTS "sa_Report_GetReportFileName_ByReportIDPrimaryID"(bigint, integer, varchar);
DROP FUNCTION IF EXISTS "sa_Report_AttachDocument_ByReportPrimaryCategory"(bigint, bytea, integer, integer, integer, integer);
