-- ---------------------------------------------------------------------------
-- Safety checklists: named lists of yes/no questions a technician answers on
-- a job, each answer saying whether a comment is needed, which question
-- follows and whether the work must stop; and the runs of a checklist on
-- jobs with their answers. The runs and answers come from the devices the
-- technicians carry; the program reads them.
-- ---------------------------------------------------------------------------

CREATE TABLE "SafetyCheck" (
  "SafetyCheckID" bigint PRIMARY KEY,
  "SafetyCheckName" varchar(100),
  "Description" varchar(4000),
  -- Shown when an answer stops the check.
  "StopMessage" varchar(4000),
  "InActive" boolean NOT NULL DEFAULT false,
  "RecordLockedBy" varchar(30)
);
COMMENT ON TABLE "SafetyCheck" IS 'A safety checklist: yes/no questions answered in order on a job.';
-- The search by name: starting with, and anywhere in it.
CREATE INDEX "SafetyCheck_SafetyCheckName_Prefix" ON "SafetyCheck" (lower("SafetyCheckName") text_pattern_ops);
CREATE INDEX "SafetyCheck_SafetyCheckName_Contains" ON "SafetyCheck" USING gin (lower("SafetyCheckName") gin_trgm_ops);
-- The search's order, so that a search matching many stops at its limit.
CREATE INDEX "SafetyCheck_SafetyCheckName_Order" ON "SafetyCheck" ("SafetyCheckName", "SafetyCheckID");

-- A question leads only to a question of its own checklist; one that other
-- questions lead to, or that was answered, is not deleted.
CREATE TABLE "SafetyCheckQuestion" (
  "SafetyCheckQuestionID" bigint PRIMARY KEY,
  "SafetyCheckID" bigint NOT NULL REFERENCES "SafetyCheck" ("SafetyCheckID") ON DELETE CASCADE,
  "Question" varchar(4000),
  "OrderIndex" integer NOT NULL DEFAULT 0,
  "YesRequireComment" boolean NOT NULL DEFAULT false,
  "YesNextQuestionID" bigint,
  "YesMustStop" boolean NOT NULL DEFAULT false,
  "NoRequireComment" boolean NOT NULL DEFAULT false,
  "NoNextQuestionID" bigint,
  "NoMustStop" boolean NOT NULL DEFAULT false,
  CONSTRAINT "SafetyCheckQuestion_Check" UNIQUE ("SafetyCheckID", "SafetyCheckQuestionID"),
  CONSTRAINT "SafetyCheckQuestion_YesNext" FOREIGN KEY ("SafetyCheckID", "YesNextQuestionID")
    REFERENCES "SafetyCheckQuestion" ("SafetyCheckID", "SafetyCheckQuestionID"),
  CONSTRAINT "SafetyCheckQuestion_NoNext" FOREIGN KEY ("SafetyCheckID", "NoNextQuestionID")
    REFERENCES "SafetyCheckQuestion" ("SafetyCheckID", "SafetyCheckQuestionID"),
  CONSTRAINT "SafetyCheckQuestion_NotItsOwnNext"
    CHECK ("YesNextQuestionID" <> "SafetyCheckQuestionID" AND "NoNextQuestionID" <> "SafetyCheckQuestionID")
);
CREATE INDEX "SafetyCheckQuestion_Order" ON "SafetyCheckQuestion" ("SafetyCheckID", "OrderIndex");
CREATE INDEX "SafetyCheckQuestion_YesNextQuestionID" ON "SafetyCheckQuestion" ("YesNextQuestionID");
CREATE INDEX "SafetyCheckQuestion_NoNextQuestionID" ON "SafetyCheckQuestion" ("NoNextQuestionID");
COMMENT ON TABLE "SafetyCheckQuestion" IS 'A yes/no question of a safety checklist and what each answer leads to.';

CREATE TABLE "LU_SafetyCheckStatus" (
  "SafetyCheckStatusID" integer PRIMARY KEY,
  "SafetyCheckStatusDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_SafetyCheckStatus" IS 'Where a run of a safety checklist on a job stands.';

CREATE TABLE "JobSafetyCheck" (
  "JobSafetyCheckID" bigint PRIMARY KEY,
  "JobID" bigint NOT NULL REFERENCES "Job" ("JobID") ON DELETE CASCADE,
  "SafetyCheckID" bigint NOT NULL REFERENCES "SafetyCheck" ("SafetyCheckID"),
  "StartedDate" timestamp,
  "CompletedDate" timestamp,
  "TechnicianID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "StatusID" integer REFERENCES "LU_SafetyCheckStatus" ("SafetyCheckStatusID"),
  "Signature" bytea CHECK (octet_length("Signature") <= 1048576)
);
CREATE INDEX "JobSafetyCheck_JobID" ON "JobSafetyCheck" ("JobID");
CREATE INDEX "JobSafetyCheck_StartedDate" ON "JobSafetyCheck" ("StartedDate");
CREATE INDEX "JobSafetyCheck_SafetyCheckID" ON "JobSafetyCheck" ("SafetyCheckID");
CREATE INDEX "JobSafetyCheck_TechnicianID" ON "JobSafetyCheck" ("TechnicianID");
COMMENT ON TABLE "JobSafetyCheck" IS 'One run of a safety checklist on a job, signed off by its technician.';

CREATE TABLE "JobSafetyCheckAnswer" (
  "JobSafetyCheckAnswerID" integer PRIMARY KEY,
  "JobSafetyCheckID" bigint NOT NULL REFERENCES "JobSafetyCheck" ("JobSafetyCheckID") ON DELETE CASCADE,
  "SafetyCheckQuestionID" bigint NOT NULL REFERENCES "SafetyCheckQuestion" ("SafetyCheckQuestionID"),
  "Answer" varchar(10),
  "Comment" varchar(2000),
  "EnteredDate" timestamp,
  "GPSLatitude" varchar(50),
  "GPSLongitude" varchar(50)
);
CREATE INDEX "JobSafetyCheckAnswer_JobSafetyCheckID" ON "JobSafetyCheckAnswer" ("JobSafetyCheckID", "EnteredDate");
CREATE INDEX "JobSafetyCheckAnswer_SafetyCheckQuestionID" ON "JobSafetyCheckAnswer" ("SafetyCheckQuestionID");
COMMENT ON TABLE "JobSafetyCheckAnswer" IS 'An answer given to a question of a safety checklist on a job.';

-- ===========================================================================
-- What the framework needs of these tables: validation and history, the
-- form's commands, its search
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'SafetyCheck', 'Safety Check'), (2, 'SafetyCheckQuestion', 'Safety Check Question'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TSafetyCheckFrm', a.name, a.description
FROM (VALUES
  (1, 'NewAction', 'New safety checklist'),
  (2, 'EditAction', 'Edit safety checklist'),
  (3, 'SaveAction', 'Save safety checklist'),
  (4, 'CancelAction', 'Cancel safety checklist'),
  (5, 'AddQuestionAction', 'Add questions to a safety checklist'),
  (6, 'RemoveQuestionAction', 'Remove questions of a safety checklist'),
  (7, 'MoveQuestionUpAction', 'Move a safety checklist question up'),
  (8, 'MoveQuestionDownAction', 'Move a safety checklist question down')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

-- Keys handed out later start above these.
UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

CREATE VIEW "SafetyCheckSearch" AS
  SELECT c."SafetyCheckID", c."SafetyCheckName",
         (SELECT count(*) FROM "SafetyCheckQuestion" q WHERE q."SafetyCheckID" = c."SafetyCheckID")::integer
           AS "Questions",
         c."InActive"
  FROM "SafetyCheck" c;
COMMENT ON VIEW "SafetyCheckSearch" IS 'Safety checklists as the safety check form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Safety Check', 'SafetyCheck_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Safety Check'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Check Name', 'SafetyCheckName', 'string'),
             (2, 'Safety Check ID', 'SafetyCheckID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
