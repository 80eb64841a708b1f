-- The commands that open a job of an assisted-living tenant's or property's
-- job history or of a tenant's lease, whose rights are kept per security level, for databases made
-- before it (a new database has it from the jobs' links file).
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       a.form, a.name, a.description
FROM (VALUES
  (1, 'TALTenantFrm', 'OpenJobAction', 'Open a job of an assisted-living tenant''s job history'),
  (2, 'TALSitePropertyFrm', 'OpenJobAction', 'Open a job of an assisted-living property''s job history'),
  (3, 'TALTenantFrm', 'OpenInspectionJobAction', 'Open the inspection job of an assisted-living tenant''s lease')
) AS a (ord, form, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
