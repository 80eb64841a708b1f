-- The project and training course forms' searches, their commands for
-- Security Maintenance, their tables for validation and the base tables of
-- their lists, for databases made before the forms (a new database has
-- them from the tables' files).

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Project', 'Project'), (2, 'ProjectComment', 'Project Comment'),
             (3, 'ProjectVariation', 'Project Variation'), (4, 'ProjectBudget', 'Project Budget'),
             (5, 'ProjectItem', 'Project Item'), (6, 'ProjectItemComment', 'Project Item Comment'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TProjectDetailFrm', a.name, a.description
FROM (VALUES
  (1, 'NewProjectAction', 'New project'),
  (2, 'EditProjectAction', 'Edit project'),
  (3, 'SaveProjectAction', 'Save project'),
  (4, 'CancelProjectAction', 'Cancel project'),
  (5, 'NewCommentAction', 'Add comments on projects'),
  (6, 'DeleteCommentAction', 'Delete own comments on projects'),
  (7, 'OpenDocumentDetailAction', 'Open a document of a project'),
  (8, 'NewProjectItemBudgetAction', 'Add budget rows of projects'),
  (9, 'DeleteProjectItemBudgetAction', 'Delete budget rows of projects'),
  (10, 'NewProjectItemAction', 'Add items of projects'),
  (11, 'ViewProjectItemAction', 'View items of projects'),
  (12, 'DeleteProjectItemAction', 'Delete items of projects'),
  (13, 'NewProjectVariationAction', 'Add variations of projects'),
  (14, 'DeleteProjectVariationAction', 'Delete variations of projects'),
  (15, 'NewProjectVariationBudgetAction', 'Add budget rows of variations'),
  (16, 'DeleteProjectVariationBudgetAction', 'Delete budget rows of variations'),
  (17, 'NewProjectVariationItemAction', 'Add items of variations'),
  (18, 'ViewProjectVariationItemAction', 'View items of variations'),
  (19, 'DeleteProjectVariationItemAction', 'Delete items of variations'),
  (20, 'AddSubProjectAction', 'Attach sub-projects'),
  (21, 'RemoveSubProjectAction', 'Detach sub-projects'),
  (22, 'OpenProjectAction', 'Open a sub-project'),
  (23, 'CreateJobForProjectItemAction', 'Raise jobs from project items'),
  (24, 'CreateJobForProjectVariationItemAction', 'Raise jobs from variation items'),
  (25, 'OpenJobAction', 'Open the job of a project item'),
  (26, 'OpenVariationJobAction', 'Open the job of a variation item'),
  (27, 'OpenIssuedToCompanyAction', 'Open the supplier of a project item'),
  (28, 'OpenVariationIssuedToCompanyAction', 'Open the supplier of a variation item')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Project Details', 'Project_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Project Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Project Name', 'ProjectName', 'string'),
             (2, 'Project ID', 'ProjectID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('ProjectItem_Details', 'ProjectItem'), ('ProjectItem_Details_ProjectItemID', 'ProjectItem')
ON CONFLICT ("ProcedureName") DO UPDATE SET "BaseTable" = EXCLUDED."BaseTable";

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('ProjectBudget_Details_ByProjectID', 'ProjectBudget'),
       ('ProjectBudget_VariationDetails_ByProjectVariationID', 'ProjectBudget')
ON CONFLICT ("ProcedureName") DO UPDATE SET "BaseTable" = EXCLUDED."BaseTable";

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
