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

-- ===========================================================================
-- The form's tables, commands and search
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Training', 'Training'), (2, 'TrainingPrereq', 'Training Prerequisite')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TTrainingDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'NewTrainingAction', 'New training course'),
  (2, 'EditTrainingAction', 'Edit training course'),
  (3, 'SaveTrainingAction', 'Save training course'),
  (4, 'CancelTrainingAction', 'Cancel training course'),
  (5, 'AddTrainingPrereqAction', 'Add prerequisites of training courses'),
  (6, 'RemoveTrainingPrereqAction', 'Remove prerequisites of training courses'),
  (7, 'AddCommentAction', 'Add comments on training courses'),
  (8, 'DeleteCommentAction', 'Delete own comments on training courses'),
  (9, 'OpenDocumentDetailAction', 'Open a document of a training course'),
  (10, 'OpenPrerequisiteAction', 'Open a prerequisite course')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Training Details', 'Training_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Training Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Description', 'TrainingDesc', 'string'),
             (2, 'Training ID', 'TrainingID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
