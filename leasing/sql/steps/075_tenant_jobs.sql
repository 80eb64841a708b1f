-- The command that opens a job of an assisted-living tenant's or property's
-- job history, whose rights are kept per security level, for databases made
-- before it (a new database has it from the jobs' links file).
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       a.form, 'OpenJobAction', a.description
FROM (VALUES
  (1, 'TALTenantFrm', 'Open a job of an assisted-living tenant''s job history'),
  (2, 'TALSitePropertyFrm', 'Open a job of an assisted-living property''s job history')
) AS a (ord, form, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
