-- ---------------------------------------------------------------------------
-- The job form's smaller tabs: the job's comments, the training and the
-- certificates the work asks for, and the commands of these tabs, of its
-- sub jobs and of its survey. All are written by the job form inside the
-- job's edit.
-- ---------------------------------------------------------------------------

-- A comment on a job, signed by its author's contact; only its author
-- changes or deletes it.
CREATE TABLE "JobComment" (
  "JobCommentID" bigint PRIMARY KEY,
  "JobID" bigint NOT NULL REFERENCES "Job" ("JobID") ON DELETE CASCADE,
  "CommentDate" timestamp,
  "CompanyContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "Comment" varchar(2000)
);
CREATE INDEX "JobComment_JobID" ON "JobComment" ("JobID", "CommentDate");
CREATE INDEX "JobComment_CompanyContactID" ON "JobComment" ("CompanyContactID");
COMMENT ON TABLE "JobComment" IS 'A free-text comment on a job, signed by its author.';

-- The training courses the people doing a job must hold.
CREATE TABLE "JobTraining" (
  "JobTrainingID" bigint PRIMARY KEY,
  "JobID" bigint NOT NULL REFERENCES "Job" ("JobID") ON DELETE CASCADE,
  "TrainingID" bigint REFERENCES "Training" ("TrainingID")
);
CREATE INDEX "JobTraining_JobID" ON "JobTraining" ("JobID");
CREATE INDEX "JobTraining_TrainingID" ON "JobTraining" ("TrainingID");
COMMENT ON TABLE "JobTraining" IS 'A training course a job requires of those who do it.';

-- The certificates a job requires.
CREATE TABLE "JobCertificate" (
  "JobCertificateID" bigint PRIMARY KEY,
  "JobID" bigint NOT NULL REFERENCES "Job" ("JobID") ON DELETE CASCADE,
  "CertificateID" integer REFERENCES "LU_Certificate" ("CertificateID")
);
CREATE INDEX "JobCertificate_JobID" ON "JobCertificate" ("JobID");
CREATE INDEX "JobCertificate_CertificateID" ON "JobCertificate" ("CertificateID");
COMMENT ON TABLE "JobCertificate" IS 'A certificate a job requires.';

-- ===========================================================================
-- What the framework needs of these tables; the tabs' commands
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'JobComment', 'Job Comment'), (2, 'JobTraining', 'Job Training'),
             (3, 'JobCertificate', 'Job Certificate')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

-- The comments' rows are edited in place; their author's name is joined in.
INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable") VALUES ('Job_GetComment_ByJobID', 'JobComment')
ON CONFLICT ("ProcedureName") DO NOTHING;

-- A right that has no row in a level's list is granted.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TJobDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'NewCommentAction', 'Add comments on jobs'),
  (2, 'DeleteCommentAction', 'Delete own comments on jobs'),
  (3, 'OpenSubJobAction', 'Open a sub job'),
  (4, 'UnlinkSubJobAction', 'Unlink a sub job from its parent job'),
  (5, 'NewTrainingAction', 'Add the training a job requires'),
  (6, 'DeleteTrainingAction', 'Remove the training a job requires'),
  (7, 'NewCertificateAction', 'Add the certificates a job requires'),
  (8, 'DeleteCertificateAction', 'Remove the certificates a job requires'),
  (9, 'OpenTrainingAction', 'Open the training a job requires'),
  (10, 'AddSurveyDefectAction', 'Add a defect to a survey answer'),
  (11, 'DeleteSurveyDefectAction', 'Delete a defect of a survey answer'),
  (12, 'ViewSurveyDefectAction', 'View a defect of a survey answer'),
  (13, 'CreateSurveyDefectJobAction', 'Create jobs repairing survey defects'),
  (14, 'OpenSurveyDefectJobAction', 'Open the job repairing a survey defect'),
  (15, 'OpenSurveyMapAction', 'Show a survey answer''s place on a map')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
