-- ---------------------------------------------------------------------------
-- The rest of the company form's actions, so that Security Maintenance
-- administers every command the form offers
-- ---------------------------------------------------------------------------

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TCompanyDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'SaveCompanyAction', 'Save company'),
  (2, 'CancelCompanyAction', 'Cancel company'),
  (3, 'ChangeCompanyLogoAction', 'Change a company''s logo'),
  (4, 'ClearCompanyLogoAction', 'Clear a company''s logo'),
  (5, 'NewContactAction', 'Add contacts'),
  (6, 'DeleteContactAction', 'Delete contacts'),
  (7, 'SetMainContactAction', 'Set the main contact'),
  (8, 'MergeContactAction', 'Merge contacts'),
  (9, 'IssueLoginAction', 'Create and send a contact''s login'),
  (10, 'ResetPasswordAction', 'Reset a contact''s password and send it'),
  (11, 'NewAddressAction', 'Add addresses'),
  (12, 'DeleteAddressAction', 'Delete addresses'),
  (13, 'SetMainAddressAction', 'Set the main address'),
  (14, 'NewDepartmentAction', 'Add departments'),
  (15, 'DeleteDepartmentAction', 'Delete departments'),
  (16, 'OpenDocumentDetailAction', 'Open a company''s document')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

-- Keys handed out later start above these.
UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
