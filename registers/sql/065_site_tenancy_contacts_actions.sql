-- ---------------------------------------------------------------------------
-- The commands of the site form's tenancy, contacts, costs and comments
-- pages, so that Security Maintenance administers them
-- ---------------------------------------------------------------------------

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT coalesce((SELECT max(a."ActionID") FROM "sa_SecurityAction" a), 0) + v.n, 'TSiteDetailsFrm', v.name, v.description
FROM (VALUES (1, 'NewTenancyAction', 'Add site tenancies'),
             (2, 'DeleteTenancyAction', 'Delete site tenancies'),
             (3, 'NewServiceAction', 'Add a tenancy''s services'),
             (4, 'DeleteServiceAction', 'Remove a tenancy''s services'),
             (5, 'OpenLeaseAction', 'Open the lease of a tenancy'),
             (6, 'NewCompanyContactAction', 'Add site contacts'),
             (7, 'DeleteCompanyContactAction', 'Delete site contacts'),
             (8, 'OpenCompanyAction', 'Open a site contact''s company'),
             (9, 'OpenCompanyContactAction', 'Open a site contact'),
             (10, 'NewSiteCostAction', 'Add site costs'),
             (11, 'DeleteSiteCostAction', 'Delete site costs'),
             (12, 'NewCommentAction', 'Add site comments'),
             (13, 'DeleteCommentAction', 'Delete site comments')) AS v(n, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
