-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the users who raise and move jobs
-- ---------------------------------------------------------------------------

-- Users' keys are bigint; the users who entered a job, approved it and
-- moved it to a status are held whole.
ALTER TABLE "Job" ALTER COLUMN "EnteredBy" TYPE bigint, ALTER COLUMN "ApprovedByEnteredBy" TYPE bigint;
ALTER TABLE "JobStatusHistory" ALTER COLUMN "UserID" TYPE bigint;
