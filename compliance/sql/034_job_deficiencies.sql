-- ---------------------------------------------------------------------------
-- Deficiencies recorded on jobs: where each was found and what it asks of
-- the work. The rows come from the inspectors' devices; the job form reads
-- them with the job and changes their texts inside the job's edit.
-- ---------------------------------------------------------------------------

CREATE TABLE "JobDeficiency" (
  "JobDeficiencyID" bigint PRIMARY KEY,
  "JobID" bigint NOT NULL REFERENCES "Job" ("JobID") ON DELETE CASCADE,
  "Level" varchar(50),
  "Location" varchar(200),
  "PhotoID" varchar(50),
  "JobDesc" varchar(8000),
  "DeficiencyDesc" varchar(8000)
);
CREATE INDEX "JobDeficiency_JobID" ON "JobDeficiency" ("JobID", "JobDeficiencyID");
COMMENT ON TABLE "JobDeficiency" IS 'A deficiency found on a job: its place, photo reference and texts.';

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + 1, 'JobDeficiency', 'Job Deficiency'
ON CONFLICT ("TableName") DO NOTHING;
