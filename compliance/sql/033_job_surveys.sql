-- ---------------------------------------------------------------------------
-- Surveys carried out on jobs: the answers given to a survey's questions on
-- a job (from the surveyors' devices, read here), the defects recorded
-- against an answer with their cost lines, and the job that repairs them.
-- ---------------------------------------------------------------------------

-- One question asked on a job and the answer given.
CREATE TABLE "JobSurvey" (
  "JobSurveyID" bigint PRIMARY KEY,
  "JobID" bigint NOT NULL REFERENCES "Job" ("JobID") ON DELETE CASCADE,
  "SurveyQuestionID" bigint NOT NULL REFERENCES "SurveyQuestion" ("SurveyQuestionID"),
  "Answer" varchar(8000),
  "EnteredDate" timestamp,
  "GPSLatitude" varchar(50),
  "GPSLongitude" varchar(50)
);
CREATE INDEX "JobSurvey_JobID" ON "JobSurvey" ("JobID", "JobSurveyID");
CREATE INDEX "JobSurvey_SurveyQuestionID" ON "JobSurvey" ("SurveyQuestionID");
COMMENT ON TABLE "JobSurvey" IS 'A survey question asked on a job, with the answer given.';

-- A defect found while surveying, against one answer; "JobID" is the job
-- that repairs it, set only when that job is made.
CREATE TABLE "JobSurveyDefect" (
  "JobSurveyDefectID" bigint PRIMARY KEY,
  "JobSurveyID" bigint NOT NULL REFERENCES "JobSurvey" ("JobSurveyID") ON DELETE CASCADE,
  "SurveyQuestionID" bigint REFERENCES "SurveyQuestion" ("SurveyQuestionID"),
  "DefectDate" timestamp,
  "DefectDesc" varchar(8000),
  "Location" varchar(200),
  "DefectRiskID" integer REFERENCES "LU_Risk" ("RiskID"),
  "Comment" varchar(8000),
  "CompletedDate" timestamp,
  "EstimatedHours" numeric(18,2) CHECK ("EstimatedHours" >= 0 AND "EstimatedHours" < 1000000),
  "ChargeRequired" boolean NOT NULL DEFAULT false,
  "JobID" bigint REFERENCES "Job" ("JobID"),
  "LevelID" integer REFERENCES "SiteBuildingLevel" ("SiteBuildingLevelID"),
  "RoomID" integer REFERENCES "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID"),
  "AssetID" bigint REFERENCES "Asset" ("AssetID"),
  "EstimatedCost" numeric(19,4) CHECK ("EstimatedCost" >= 0 AND "EstimatedCost" < 100000000000),
  "RepairRequiredYear" integer CHECK ("RepairRequiredYear" BETWEEN 1900 AND 2999),
  "DefectCause" varchar(8000),
  "ProbabilityID" integer REFERENCES "LU_Probability" ("ProbabilityID"),
  "ConsequenceID" integer REFERENCES "LU_Consequence" ("ConsequenceID"),
  "ResidualProbabilityID" integer REFERENCES "LU_Probability" ("ProbabilityID"),
  "ResidualConsequenceID" integer REFERENCES "LU_Consequence" ("ConsequenceID"),
  "Size" numeric(18,2) CHECK ("Size" >= 0 AND "Size" < 10000000000),
  "SizeUnitOfMeasureID" integer REFERENCES "LU_UnitOfMeasure" ("UnitOfMeasureID"),
  "DefectCategoryID" integer REFERENCES "SurveyDefectCategory" ("SurveyDefectCategoryID"),
  "SurveyDefectCostItemID" integer REFERENCES "SurveyDefectCostItem" ("SurveyDefectCostItemID"),
  "PermitRequired" boolean NOT NULL DEFAULT false,
  "Priced" boolean NOT NULL DEFAULT false
);
CREATE INDEX "JobSurveyDefect_JobSurveyID" ON "JobSurveyDefect" ("JobSurveyID", "JobSurveyDefectID");
CREATE INDEX "JobSurveyDefect_JobID" ON "JobSurveyDefect" ("JobID");
CREATE INDEX "JobSurveyDefect_SurveyQuestionID" ON "JobSurveyDefect" ("SurveyQuestionID");
CREATE INDEX "JobSurveyDefect_LevelID" ON "JobSurveyDefect" ("LevelID");
CREATE INDEX "JobSurveyDefect_RoomID" ON "JobSurveyDefect" ("RoomID");
CREATE INDEX "JobSurveyDefect_AssetID" ON "JobSurveyDefect" ("AssetID");
CREATE INDEX "JobSurveyDefect_DefectCategoryID" ON "JobSurveyDefect" ("DefectCategoryID");
CREATE INDEX "JobSurveyDefect_SurveyDefectCostItemID" ON "JobSurveyDefect" ("SurveyDefectCostItemID");
COMMENT ON TABLE "JobSurveyDefect" IS 'A defect found surveying a job, and the job that repairs it.';

-- A priced line of a defect: a cost item of the survey's schedule times a
-- size, at the item's price when it was picked.
CREATE TABLE "JobSurveyDefectCost" (
  "JobSurveyDefectCostID" bigint PRIMARY KEY,
  "JobSurveyDefectID" bigint NOT NULL REFERENCES "JobSurveyDefect" ("JobSurveyDefectID") ON DELETE CASCADE,
  "Size" numeric(18,2) CHECK ("Size" >= 0 AND "Size" < 10000000000),
  "SizeUnitOfMeasureID" integer REFERENCES "LU_UnitOfMeasure" ("UnitOfMeasureID"),
  "SurveyDefectCostItemID" integer REFERENCES "SurveyDefectCostItem" ("SurveyDefectCostItemID"),
  "UnitCost" numeric(19,4) CHECK ("UnitCost" >= 0 AND "UnitCost" < 100000000000),
  "EstimatedCost" numeric(19,4) CHECK ("EstimatedCost" >= 0 AND "EstimatedCost" < 1000000000000000)
);
CREATE INDEX "JobSurveyDefectCost_JobSurveyDefectID" ON "JobSurveyDefectCost" ("JobSurveyDefectID");
CREATE INDEX "JobSurveyDefectCost_SurveyDefectCostItemID" ON "JobSurveyDefectCost" ("SurveyDefectCostItemID");
COMMENT ON TABLE "JobSurveyDefectCost" IS 'A cost line of a survey defect, priced from the survey''s cost schedule.';

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'JobSurveyDefect', 'Job Survey Defect'), (2, 'JobSurveyDefectCost', 'Job Survey Defect Cost'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

-- The job form's command that opens a survey answer's document.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + 1, 'TJobDetailsFrm',
       'OpenSurveyDocumentDetailAction', 'Open a document of a survey answer'
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
