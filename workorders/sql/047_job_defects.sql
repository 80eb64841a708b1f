-- ---------------------------------------------------------------------------
-- What a defect is rated and described with: the risk matrices (which
-- probabilities and consequences a matrix type offers; the rating of a pair
-- is the asset register's risk matrix), the defect categories and the units
-- a defect's size is measured in, and the rights that defect jobs ask for
-- by name.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_MatrixType" (
  "MatrixTypeID" integer PRIMARY KEY,
  "MatrixTypeDesc" varchar(50) NOT NULL,
  -- The matrix of a job that names none.
  "Default" boolean NOT NULL DEFAULT false,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_MatrixType" IS 'Kinds of risk matrix a job rates its defects with.';

CREATE TABLE "LU_MatrixProbability" (
  "MatrixTypeID" integer NOT NULL REFERENCES "LU_MatrixType" ON DELETE CASCADE,
  "ProbabilityID" integer NOT NULL REFERENCES "LU_Probability" ON DELETE CASCADE,
  PRIMARY KEY ("MatrixTypeID", "ProbabilityID")
);
COMMENT ON TABLE "LU_MatrixProbability" IS 'The probabilities a matrix type offers.';

CREATE TABLE "LU_MatrixConsequence" (
  "MatrixTypeID" integer NOT NULL REFERENCES "LU_MatrixType" ON DELETE CASCADE,
  "ConsequenceID" integer NOT NULL REFERENCES "LU_Consequence" ON DELETE CASCADE,
  PRIMARY KEY ("MatrixTypeID", "ConsequenceID")
);
COMMENT ON TABLE "LU_MatrixConsequence" IS 'The consequences a matrix type offers.';

CREATE TABLE "LU_DefectCategory" (
  "DefectCategoryID" integer PRIMARY KEY,
  "DefectCategoryDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_DefectCategory" IS 'Categories of defects.';

CREATE TABLE "LU_UnitOfMeasure" (
  "UnitOfMeasureID" integer PRIMARY KEY,
  "UnitOfMeasureDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_UnitOfMeasure" IS 'Units a size is measured in.';

-- A right that has no row in a level's list is granted.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       a.form, a.name, a.description
FROM (VALUES
  (1, 'TJobDetailsFrm', 'CreateDefectJobAction', 'Create a repair job from a job''s defects'),
  (2, 'TJobDetailsFrm', 'AttachDefectAction', 'Add a defect to another job'),
  (3, 'TJobDetailsFrm', 'RemoveDefectFromJobAction', 'Remove a defect from the job that repairs it'),
  (4, 'TJobDetailsFrm', 'MoreWorkAction', 'Create more-work and safety jobs for a job''s asset'),
  (5, 'TJobDetailsFrm', 'AddDefectAction', 'Record a defect on a job''s asset'),
  (6, 'TJobDetailsFrm', 'DeleteDefectAction', 'Delete a defect recorded on a job''s asset'),
  (7, 'TJobDetailsFrm', 'OpenDefectJobAction', 'Open the job that repairs a defect')
) AS a (ord, form, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
