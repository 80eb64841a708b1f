-- The survey form's answer kinds, its tables for validation and history, its
-- commands for Security Maintenance and its search, and the survey defects'
-- tables, for databases made before the survey form (a new database has them
-- from the tables' files).

INSERT INTO "LU_SurveyAnswerType" ("SurveyAnswerTypeID", "SurveyAnswerTypeDesc", "ControlType") VALUES
  (1, 'Yes / No', 'LIST'), (2, 'Condition', 'LIST'), (3, 'Rating', 'RATING'), (4, 'Dynamic', 'DYNAMIC'),
  (5, 'Text', 'TEXT')
ON CONFLICT DO NOTHING;

INSERT INTO "LU_SurveyAnswerTypeAnswer" ("SurveyAnswerTypeID", "OrderIndex", "SurveyAnswerDesc", "DefectRequired")
VALUES (1, 1, 'Yes', false), (1, 2, 'No', true), (1, 3, 'N/A', false),
       (2, 1, 'Good', false), (2, 2, 'Fair', false), (2, 3, 'Poor', true)
ON CONFLICT DO NOTHING;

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

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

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
