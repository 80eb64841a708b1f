-- ---------------------------------------------------------------------------
-- The values a job gives the attributes its type defines: one row per job
-- and attribute, written by the job form inside the job's transaction.
-- ---------------------------------------------------------------------------

CREATE TABLE "JobField" (
  "JobID" bigint NOT NULL REFERENCES "Job" ("JobID") ON DELETE CASCADE,
  "JobTypeFieldID" integer NOT NULL REFERENCES "LU_JobTypeField" ("JobTypeFieldID") ON DELETE CASCADE,
  "Value" text,
  PRIMARY KEY ("JobID", "JobTypeFieldID")
);

CREATE INDEX "JobField_JobTypeFieldID" ON "JobField" ("JobTypeFieldID");
COMMENT ON TABLE "JobField" IS 'The value a job gives one attribute of its job type.';
