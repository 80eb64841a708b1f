-- The safety data sheet form's tables for validation and history, its
-- commands for Security Maintenance and its search, for databases made
-- before the form (a new database has them from the tables' file).

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'SafetyDataSheet', 'Safety Data Sheet'),
             (2, 'SafetyDataSheetDocument', 'Safety Data Sheet Document'),
             (3, 'SafetyDataSheetAssessment', 'Safety Data Sheet Assessment'),
             (4, 'SafetyDataSheetSite', 'Safety Data Sheet Site')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TSafetyDataSheetFrm', a.name, a.description
FROM (VALUES
  (1, 'NewAction', 'New safety data sheet'),
  (2, 'EditAction', 'Edit safety data sheet'),
  (3, 'SaveAction', 'Save safety data sheet'),
  (4, 'CancelAction', 'Cancel safety data sheet'),
  (5, 'AddSDSAction', 'Add files of safety data sheets'),
  (6, 'DeleteSDSAction', 'Delete files of safety data sheets'),
  (7, 'AddAssessmentAction', 'Add risk assessments of safety data sheets'),
  (8, 'DeleteAssessmentAction', 'Delete risk assessments of safety data sheets'),
  (9, 'AddSiteAction', 'Add sites of safety data sheets'),
  (10, 'DeleteSiteAction', 'Remove sites of safety data sheets'),
  (11, 'AddCommentAction', 'Add comments on safety data sheets'),
  (12, 'DeleteCommentAction', 'Delete own comments on safety data sheets'),
  (13, 'ViewSDSAction', 'View a file of a safety data sheet'),
  (14, 'ViewAssessmentAction', 'View a risk assessment of a safety data sheet')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Safety Data Sheets', 'SafetyDataSheet_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Safety Data Sheets'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Description', 'Description', 'string'),
             (2, 'Safety Data Sheet ID', 'SafetyDataSheetID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
