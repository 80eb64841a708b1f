-- ---------------------------------------------------------------------------
-- The company form's debtor history and job notifications: their commands,
-- for Security Maintenance
-- ---------------------------------------------------------------------------

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TCompanyDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'TenantHistoryAction', 'View a debtor''s history'),
  (2, 'SendNotificationAction', 'Send a job notification again')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
