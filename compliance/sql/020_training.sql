-- ---------------------------------------------------------------------------
-- Training courses: the units their repeat intervals are counted in, and
-- the courses each requires to be done first (the course itself is kept
-- with the companies' registers, where contacts' training refers to it)
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_Interval" (
  "IntervalID" integer PRIMARY KEY,
  "IntervalDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_Interval" IS 'Units of a repeat interval (days, weeks, months, years).';

CREATE TABLE "TrainingPrereq" (
  "TrainingPrereqID" bigint PRIMARY KEY,
  "TrainingID" bigint NOT NULL REFERENCES "Training" ("TrainingID") ON DELETE CASCADE,
  "PrereqTrainingID" bigint NOT NULL REFERENCES "Training" ("TrainingID"),
  CONSTRAINT "TrainingPrereq_Once" UNIQUE ("TrainingID", "PrereqTrainingID"),
  CONSTRAINT "TrainingPrereq_NotItself" CHECK ("PrereqTrainingID" <> "TrainingID")
);
CREATE INDEX "TrainingPrereq_PrereqTrainingID" ON "TrainingPrereq" ("PrereqTrainingID");
COMMENT ON TABLE "TrainingPrereq" IS 'A course that must be done before another.';

-- The training form's search: the description from its start and anywhere
-- in it.
CREATE INDEX "Training_TrainingDesc_Prefix" ON "Training" (lower("TrainingDesc") text_pattern_ops);
CREATE INDEX "Training_TrainingDesc_Contains" ON "Training" USING gin (lower("TrainingDesc") gin_trgm_ops);

CREATE VIEW "TrainingSearch" AS
  SELECT t."TrainingID", t."TrainingDesc", c."CompanyName" AS "ProviderName", t."InActive"
  FROM "Training" t
  LEFT JOIN "Company" c ON c."CompanyID" = t."ProviderCompanyID";
COMMENT ON VIEW "TrainingSearch" IS 'Training courses as the training form''s search lists them.';
