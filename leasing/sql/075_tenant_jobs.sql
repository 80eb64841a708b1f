-- ---------------------------------------------------------------------------
-- Jobs raised for a tenant or a dwelling of assisted living: the job table
-- comes earlier in the schema, so the keys to these tables are added here.
-- A tenant or dwelling removed leaves its jobs, no longer tied to it.
-- ---------------------------------------------------------------------------

ALTER TABLE "Job" ADD CONSTRAINT "Job_TenantID_fkey"
  FOREIGN KEY ("TenantID") REFERENCES "Tenant" ("TenantID") ON DELETE SET NULL;
ALTER TABLE "Job" ADD CONSTRAINT "Job_SitePropertyID_fkey"
  FOREIGN KEY ("SitePropertyID") REFERENCES "SiteProperty" ("SitePropertyID") ON DELETE SET NULL;

-- A tenant's and a dwelling's job history.
CREATE INDEX "Job_TenantID" ON "Job" ("TenantID") WHERE "TenantID" IS NOT NULL;
CREATE INDEX "Job_SitePropertyID" ON "Job" ("SitePropertyID") WHERE "SitePropertyID" IS NOT NULL;

-- The forms' commands that open a job of the history or of a lease, whose
-- rights are kept per security level.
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
