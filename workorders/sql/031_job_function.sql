-- ---------------------------------------------------------------------------
-- The function a job is for (what kind of work, as users have functions):
-- the charts count jobs by it; the job form edits it.
-- ---------------------------------------------------------------------------

ALTER TABLE "Job" ADD COLUMN IF NOT EXISTS "FunctionID" smallint REFERENCES "LU_Function" ("FunctionID");

CREATE INDEX IF NOT EXISTS "Job_FunctionID" ON "Job" ("FunctionID") WHERE "FunctionID" IS NOT NULL;
