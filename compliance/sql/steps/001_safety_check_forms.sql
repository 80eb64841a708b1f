-- The safety check and audit forms' tables for validation and history, their
-- commands for Security Maintenance and their searches, for databases made
-- before these forms (a new database has them from the tables' files).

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

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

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

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'SafetyCheckAudit', 'Safety Check Audit'), (2, 'SafetyCheckAuditJob', 'Safety Check Audit Job'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TSafetyCheckAuditFrm', a.name, a.description
FROM (VALUES
  (1, 'NewAction', 'New safety check audit'),
  (2, 'EditAction', 'Edit safety check audit'),
  (3, 'SaveAction', 'Save safety check audit'),
  (4, 'CancelAction', 'Cancel safety check audit'),
  (5, 'AddJobSafetyCheckAction', 'Add job safety checks to an audit'),
  (6, 'RemoveJobSafetyCheckAction', 'Remove job safety checks from an audit'),
  (7, 'OpenJobAction', 'Open the job of an audited safety check')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Safety Check Audit', 'SafetyCheckAudit_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Safety Check Audit'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Description', 'Description', 'string'),
             (2, 'Audit ID', 'SafetyCheckAuditID', 'number'),
             (3, 'Audit Date', 'AuditDate', 'date')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
