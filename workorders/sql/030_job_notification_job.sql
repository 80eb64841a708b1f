-- ---------------------------------------------------------------------------
-- A job notification is about a job of this table: the notifications table
-- comes earlier in the schema than the jobs, so its key is added here.
-- ---------------------------------------------------------------------------

ALTER TABLE "JobNotification" ADD CONSTRAINT "JobNotification_JobID_fkey"
  FOREIGN KEY ("JobID") REFERENCES "Job" ("JobID") ON DELETE CASCADE;

CREATE INDEX "JobNotification_JobID" ON "JobNotification" ("JobID") WHERE "JobID" IS NOT NULL;
