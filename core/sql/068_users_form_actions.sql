-- ---------------------------------------------------------------------------
-- The Users form's actions, so that Security Maintenance administers the
-- rights the form checks
-- ---------------------------------------------------------------------------

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TUserDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'NewUserAction', 'New User'),
  (2, 'EditUserAction', 'Edit User'),
  (3, 'SaveUserAction', 'Save User'),
  (4, 'CancelUserAction', 'Cancel User'),
  (5, 'ResetPasswordAction', 'Reset Password'),
  (6, 'ResetSearchSettingsAction', 'Reset Search Settings'),
  (7, 'ResetProgramSettingsAction', 'Reset Program Settings')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

-- Keys handed out later start above these.
UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
