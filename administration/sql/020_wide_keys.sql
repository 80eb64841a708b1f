-- ---------------------------------------------------------------------------
-- Keys as wide as bigint
-- ---------------------------------------------------------------------------

-- Identities are bigint, and so are the report schedules' keys the server
-- jobs hold.
ALTER TABLE "ServerJob" ALTER COLUMN "ServerJobID" TYPE bigint, ALTER COLUMN "ReportScheduleID" TYPE bigint;
ALTER TABLE "sa_ReportScheduleRun" ALTER COLUMN "ReportScheduleID" TYPE bigint;

-- Functions whose keys widen with them; a parameter's or result's type
-- cannot be replaced in place, so they come again with the server-job
-- functions.
DROP FUNCTION IF EXISTS "ServerJob_RecurrenceNext"(integer, date);
DROP FUNCTION IF EXISTS "sa_ReportSchedule_PlanJob"(integer);
DROP FUNCTION IF EXISTS "ServerJob_Claim"(varchar, integer, varchar[]);
DROP FUNCTION IF EXISTS "ServerJob_Renew"(integer, varchar, integer);
DROP FUNCTION IF EXISTS "ServerJob_Finish"(integer, varchar, boolean, text);
