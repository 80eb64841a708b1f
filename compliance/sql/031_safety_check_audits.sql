-- ---------------------------------------------------------------------------
-- Safety check audits: an auditor's review of chosen runs of safety
-- checklists on jobs, with a note on each.
-- ---------------------------------------------------------------------------

CREATE TABLE "SafetyCheckAudit" (
  "SafetyCheckAuditID" bigint PRIMARY KEY,
  "AuditDate" timestamp,
  "AuditorID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "Description" varchar(4000),
  "RecordLockedBy" varchar(30)
);
CREATE INDEX "SafetyCheckAudit_AuditorID" ON "SafetyCheckAudit" ("AuditorID");
-- The search: by date, in its order, and by any words of the description.
CREATE INDEX "SafetyCheckAudit_AuditDate" ON "SafetyCheckAudit" ("AuditDate", "SafetyCheckAuditID");
CREATE INDEX "SafetyCheckAudit_Description_Contains" ON "SafetyCheckAudit" USING gin (lower("Description") gin_trgm_ops);
COMMENT ON TABLE "SafetyCheckAudit" IS 'An audit of runs of safety checklists on jobs.';

-- A run is audited once per audit.
CREATE TABLE "SafetyCheckAuditJob" (
  "SafetyCheckAuditJobID" bigint PRIMARY KEY,
  "SafetyCheckAuditID" bigint NOT NULL REFERENCES "SafetyCheckAudit" ("SafetyCheckAuditID") ON DELETE CASCADE,
  "JobSafetyCheckID" bigint NOT NULL REFERENCES "JobSafetyCheck" ("JobSafetyCheckID") ON DELETE CASCADE,
  "Description" varchar(4000),
  CONSTRAINT "SafetyCheckAuditJob_Once" UNIQUE ("SafetyCheckAuditID", "JobSafetyCheckID")
);
CREATE INDEX "SafetyCheckAuditJob_JobSafetyCheckID" ON "SafetyCheckAuditJob" ("JobSafetyCheckID");
COMMENT ON TABLE "SafetyCheckAuditJob" IS 'A run of a safety checklist in an audit, with the auditor''s note.';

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

CREATE VIEW "SafetyCheckAuditSearch" AS
  SELECT a."SafetyCheckAuditID", a."AuditDate",
         nullif(trim(concat_ws(' ', c."FirstName", c."LastName")), '')::varchar(101) AS "Auditor",
         a."Description"
  FROM "SafetyCheckAudit" a
  LEFT JOIN "CompanyContact" c ON c."CompanyContactID" = a."AuditorID";
COMMENT ON VIEW "SafetyCheckAuditSearch" IS 'Safety check audits as the audit form''s search lists them.';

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
