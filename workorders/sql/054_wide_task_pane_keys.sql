-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the task pane's jobs
-- ---------------------------------------------------------------------------

-- The task pane reads a status's jobs a page at a time and hands the last
-- job shown on as the next page's start; that key and the jobs' keys it
-- reads are bigint, as the program holds them.
DROP FUNCTION IF EXISTS "StatusBar_Jobs_ForJobStatusID"(integer, integer, integer, integer);
DROP FUNCTION IF EXISTS "StatusBar_Job_InProgress"(integer, integer, integer, integer, integer, integer, integer,
                                                   integer, integer, integer);
DROP FUNCTION IF EXISTS "StatusBar_JobDetails_ForJobID"(integer, integer);
