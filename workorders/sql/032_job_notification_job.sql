-- ---------------------------------------------------------------------------
-- A job notification is about a job of this table: the notifications table
-- comes earlier in the schema than the jobs, so its key is added here.
-- ---------------------------------------------------------------------------

ALTER TABLE "JobNotification" ADD CONSTRAINT "JobNotification_JobID_fkey"
  FOREIGN KEY ("JobID") REFERENCES "Job" ("JobID") ON DELETE CASCADE;

-- The charts count jobs by their function.
CREATE INDEX IF NOT EXISTS "Job_FunctionID" ON "Job" ("FunctionID") WHERE "FunctionID" IS NOT NULL;
