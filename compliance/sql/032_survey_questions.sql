-- ---------------------------------------------------------------------------
-- Survey templates: the kinds of answer a question takes, the defect cost
-- schedules and categories a survey prices and sorts its defects with, and
-- the tree of a survey's questions with each question's answers and
-- standard defects. The survey row itself is the maintenance subsystem's
-- "Survey", which its schedules pick surveys from.
-- ---------------------------------------------------------------------------

-- How a question is answered: the form follows "ControlType" ("LIST",
-- "RATING", "DYNAMIC" or another), compared without regard to case.
CREATE TABLE "LU_SurveyAnswerType" (
  "SurveyAnswerTypeID" integer PRIMARY KEY,
  "SurveyAnswerTypeDesc" varchar(50) NOT NULL,
  "ControlType" varchar(20),
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_SurveyAnswerType" IS 'Kinds of answer a survey question takes.';

INSERT INTO "LU_SurveyAnswerType" ("SurveyAnswerTypeID", "SurveyAnswerTypeDesc", "ControlType") VALUES
  (1, 'Yes / No', 'LIST'), (2, 'Condition', 'LIST'), (3, 'Rating', 'RATING'), (4, 'Dynamic', 'DYNAMIC'),
  (5, 'Text', 'TEXT')
ON CONFLICT DO NOTHING;

-- The answers a question of a list kind is given when the kind is chosen.
CREATE TABLE "LU_SurveyAnswerTypeAnswer" (
  "SurveyAnswerTypeID" integer NOT NULL REFERENCES "LU_SurveyAnswerType" ON DELETE CASCADE,
  "OrderIndex" integer NOT NULL,
  "SurveyAnswerDesc" varchar(100) NOT NULL,
  "DefectRequired" boolean NOT NULL DEFAULT false,
  PRIMARY KEY ("SurveyAnswerTypeID", "OrderIndex")
);
COMMENT ON TABLE "LU_SurveyAnswerTypeAnswer" IS 'The standard answers of a list kind of survey answer.';

INSERT INTO "LU_SurveyAnswerTypeAnswer" ("SurveyAnswerTypeID", "OrderIndex", "SurveyAnswerDesc", "DefectRequired")
VALUES (1, 1, 'Yes', false), (1, 2, 'No', true), (1, 3, 'N/A', false),
       (2, 1, 'Good', false), (2, 2, 'Fair', false), (2, 3, 'Poor', true)
ON CONFLICT DO NOTHING;

-- A defect cost schedule: the priced items a survey's defects are costed
-- from, sorted in categories.
CREATE TABLE "SurveyDefectCost" (
  "SurveyDefectCostID" integer PRIMARY KEY,
  "SurveyDefectCostDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "SurveyDefectCost" IS 'A schedule of priced items survey defects are costed from.';

CREATE TABLE "SurveyDefectCostCategory" (
  "SurveyDefectCostCategoryID" integer PRIMARY KEY,
  "SurveyDefectCostCategoryDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "SurveyDefectCostCategory" IS 'Categories of the items of defect cost schedules.';

CREATE TABLE "SurveyDefectCostItem" (
  "SurveyDefectCostItemID" integer PRIMARY KEY,
  "SurveyDefectCostID" integer NOT NULL REFERENCES "SurveyDefectCost" ON DELETE CASCADE,
  "SurveyDefectCostCategoryID" integer REFERENCES "SurveyDefectCostCategory",
  "RefCode" varchar(20),
  "CostItemDesc" varchar(4000) NOT NULL,
  -- The price of one unit of the item's size.
  "Cost" numeric(19,4) NOT NULL DEFAULT 0 CHECK ("Cost" >= 0 AND "Cost" < 100000000000),
  "InActive" boolean NOT NULL DEFAULT false
);
CREATE INDEX "SurveyDefectCostItem_SurveyDefectCostID" ON "SurveyDefectCostItem" ("SurveyDefectCostID");
CREATE INDEX "SurveyDefectCostItem_Category" ON "SurveyDefectCostItem" ("SurveyDefectCostCategoryID");
COMMENT ON TABLE "SurveyDefectCostItem" IS 'A priced item of a defect cost schedule.';

-- The categories a survey sorts its defects in.
CREATE TABLE "SurveyDefectCategory" (
  "SurveyDefectCategoryID" integer PRIMARY KEY,
  "SurveyID" integer NOT NULL REFERENCES "Survey" ON DELETE CASCADE,
  "SurveyDefectCategoryDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
CREATE INDEX "SurveyDefectCategory_SurveyID" ON "SurveyDefectCategory" ("SurveyID");
COMMENT ON TABLE "SurveyDefectCategory" IS 'A category of defects of one survey.';

-- The questions of a survey, a tree: a sub-question's parent is a question
-- of its own survey and never one of its own descendants (a trigger walks
-- up). "OrderIndex" is the place among the siblings.
CREATE TABLE "SurveyQuestion" (
  "SurveyQuestionID" bigint PRIMARY KEY,
  "SurveyID" integer NOT NULL REFERENCES "Survey" ON DELETE CASCADE,
  "Question" varchar(8000),
  "AnswerTypeID" integer REFERENCES "LU_SurveyAnswerType" ("SurveyAnswerTypeID"),
  "MaxValue" integer CHECK ("MaxValue" >= 0),
  "ReferenceNo" varchar(20),
  "OrderIndex" integer NOT NULL DEFAULT 0,
  "InActive" boolean NOT NULL DEFAULT false,
  "Threshold" numeric(18,2) CHECK ("Threshold" BETWEEN 0 AND 100),
  "ParentID" bigint,
  "Explanation" varchar(8000),
  CONSTRAINT "SurveyQuestion_Survey" UNIQUE ("SurveyID", "SurveyQuestionID"),
  CONSTRAINT "SurveyQuestion_Parent" FOREIGN KEY ("SurveyID", "ParentID")
    REFERENCES "SurveyQuestion" ("SurveyID", "SurveyQuestionID"),
  CONSTRAINT "SurveyQuestion_NotItsOwnParent" CHECK ("ParentID" <> "SurveyQuestionID")
);
-- The top level and each question's sub-questions, in order.
CREATE INDEX "SurveyQuestion_Top" ON "SurveyQuestion" ("SurveyID", "OrderIndex", "SurveyQuestionID")
  WHERE "ParentID" IS NULL;
CREATE INDEX "SurveyQuestion_ParentID" ON "SurveyQuestion" ("ParentID", "OrderIndex", "SurveyQuestionID");
CREATE INDEX "SurveyQuestion_AnswerTypeID" ON "SurveyQuestion" ("AnswerTypeID");
COMMENT ON TABLE "SurveyQuestion" IS 'A question of a survey template, at the top level or below another.';

-- An answer of a list question: it may lead to another question of the
-- survey (never its own), ask for a defect and name who repairs.
CREATE TABLE "SurveyQuestionAnswer" (
  "SurveyQuestionAnswerID" bigint PRIMARY KEY,
  "SurveyQuestionID" bigint NOT NULL REFERENCES "SurveyQuestion" ON DELETE CASCADE,
  "SurveyAnswerDesc" varchar(100),
  "DefectRequired" boolean NOT NULL DEFAULT false,
  "NextQuestionID" bigint REFERENCES "SurveyQuestion" ("SurveyQuestionID"),
  "OrderIndex" integer NOT NULL DEFAULT 0,
  "ServiceTypeID" integer REFERENCES "LU_ServiceType" ("ServiceTypeID"),
  "SupplierID" integer REFERENCES "Company" ("CompanyID"),
  CONSTRAINT "SurveyQuestionAnswer_NotItsOwnNext" CHECK ("NextQuestionID" <> "SurveyQuestionID")
);
CREATE INDEX "SurveyQuestionAnswer_SurveyQuestionID" ON "SurveyQuestionAnswer" ("SurveyQuestionID", "OrderIndex");
CREATE INDEX "SurveyQuestionAnswer_NextQuestionID" ON "SurveyQuestionAnswer" ("NextQuestionID");
CREATE INDEX "SurveyQuestionAnswer_ServiceTypeID" ON "SurveyQuestionAnswer" ("ServiceTypeID");
CREATE INDEX "SurveyQuestionAnswer_SupplierID" ON "SurveyQuestionAnswer" ("SupplierID");
COMMENT ON TABLE "SurveyQuestionAnswer" IS 'An answer a survey question offers, and what it leads to.';

CREATE TABLE "SurveyQuestionDefect" (
  "SurveyQuestionDefectID" bigint PRIMARY KEY,
  "SurveyQuestionID" bigint NOT NULL REFERENCES "SurveyQuestion" ON DELETE CASCADE,
  "DefectDesc" varchar(4000)
);
CREATE INDEX "SurveyQuestionDefect_SurveyQuestionID" ON "SurveyQuestionDefect" ("SurveyQuestionID");
COMMENT ON TABLE "SurveyQuestionDefect" IS 'A standard defect offered for a survey question.';

-- ===========================================================================
-- What the framework needs of these tables: validation and history, the
-- form's commands, its search
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Survey', 'Survey'), (2, 'SurveyQuestion', 'Survey Question'),
             (3, 'SurveyQuestionAnswer', 'Survey Question Answer'),
             (4, 'SurveyQuestionDefect', 'Survey Question Defect')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TSurveyDetailFrm', a.name, a.description
FROM (VALUES
  (1, 'NewAction', 'New survey'),
  (2, 'EditAction', 'Edit survey'),
  (3, 'SaveAction', 'Save survey'),
  (4, 'CancelAction', 'Cancel survey'),
  (5, 'AddQuestionAction', 'Add questions to a survey'),
  (6, 'AddSubQuestionAction', 'Add sub-questions to a survey'),
  (7, 'RemoveQuestionAction', 'Remove questions of a survey'),
  (8, 'AddAnswerAction', 'Add answers to a survey question'),
  (9, 'RemoveAnswerAction', 'Remove answers of a survey question'),
  (10, 'MoveAnswerUpAction', 'Move a survey answer up'),
  (11, 'MoveAnswerDownAction', 'Move a survey answer down'),
  (12, 'AddDefectAction', 'Add standard defects to a survey question'),
  (13, 'RemoveDefectAction', 'Remove standard defects of a survey question'),
  (14, 'ExpandAllAction', 'Open every question of a survey'),
  (15, 'CollapseAllAction', 'Close every question of a survey')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

-- Keys handed out later start above these.
UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

CREATE VIEW "SurveySearch" AS
  SELECT s."SurveyID", s."Name", s."ReferenceNo",
         (SELECT count(*) FROM "SurveyQuestion" q WHERE q."SurveyID" = s."SurveyID")::integer AS "Questions",
         s."InActive"
  FROM "Survey" s;
COMMENT ON VIEW "SurveySearch" IS 'Survey templates as the survey form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Survey Details', 'Survey_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Survey Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Survey', 'Name', 'string'),
             (2, 'Reference No', 'ReferenceNo', 'string'),
             (3, 'Survey ID', 'SurveyID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
