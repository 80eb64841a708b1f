-- ---------------------------------------------------------------------------
-- What the job type form and the job-status dialog need of the database:
-- the tables they validate and lock, the form's commands and its search.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Tables for validation, history and locks; the form's commands; search
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'LU_JobType', 'Job Type'), (2, 'LU_JobTypeField', 'Job Type Attribute'),
             (3, 'LU_JobTypeFieldValue', 'Job Type Attribute Value'),
             (4, 'LU_JobTypeContact', 'Job Type Contact')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TJobTypeFrm', a.name, a.description
FROM (VALUES
  (1, 'NewJobTypeAction', 'New job type'),
  (2, 'EditJobTypeAction', 'Edit job type'),
  (3, 'SaveJobTypeAction', 'Save job type'),
  (4, 'CancelJobTypeAction', 'Cancel job type'),
  (5, 'AddTemplateFieldAction', 'Insert fields into a job type''s template'),
  (6, 'AddJobTypeFieldAction', 'Add attributes to a job type'),
  (7, 'RemoveJobTypeFieldAction', 'Remove attributes of a job type'),
  (8, 'AddJobTypeFieldValueAction', 'Add possible values of an attribute'),
  (9, 'RemoveJobTypeFieldValueAction', 'Remove possible values of an attribute'),
  (10, 'AddContactAction', 'Add site contacts to a job type'),
  (11, 'RemoveContactAction', 'Remove site contacts of a job type')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

CREATE VIEW "JobTypeSearch" AS
  SELECT t."JobTypeID", t."JobTypeDesc", f."FunctionDesc", b."BudgetCategoryDesc", t."InActive"
  FROM "LU_JobType" t
  LEFT JOIN "LU_Function" f ON f."FunctionID" = t."FunctionID"
  LEFT JOIN "LU_BudgetCategory" b ON b."BudgetCategoryID" = t."BudgetCategoryID";
COMMENT ON VIEW "JobTypeSearch" IS 'Job types as the job type form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Job Type', 'JobType_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Job Type'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Job Type', 'JobTypeDesc', 'string'),
             (2, 'Function', 'FunctionDesc', 'string'),
             (3, 'Budget Category', 'BudgetCategoryDesc', 'string'),
             (4, 'Job Type ID', 'JobTypeID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
