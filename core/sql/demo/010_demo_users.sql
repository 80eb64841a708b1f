-- ---------------------------------------------------------------------------
-- Demonstration users: a second security group and three users in it. They
-- have no password; an administrator sets one from the user form. Keys come
-- from sa_GetNextID, so other demonstration data can sit beside these.
-- ---------------------------------------------------------------------------

INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription")
SELECT "sa_GetNextID"('sa_SecurityLevel'), 'Facility Staff'
WHERE NOT EXISTS (SELECT 1 FROM "sa_SecurityLevel" l WHERE l."SecurityLevelDescription" = 'Facility Staff');

INSERT INTO "sa_User" ("UserID", "UserName", "SecurityLevel", "LockedOut", "Disabled", "AutoLogin", "SearchStatus")
SELECT "sa_GetNextID"('sa_User'), v.name,
       (SELECT l."SecurityLevel" FROM "sa_SecurityLevel" l WHERE l."SecurityLevelDescription" = 'Facility Staff'),
       false, v.disabled, false, 0
FROM (VALUES ('mwalsh', false), ('jokafor', false), ('lbergstrom', true)) AS v(name, disabled)
ON CONFLICT ("UserName") DO NOTHING;

-- The staff group may not administer users and rights.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT "sa_GetNextID"('sa_SecurityAction'), 'TMainFrm', v.name, v.description
FROM (VALUES ('OpenSecurityAdminAction', 'Security Maintenance'),
             ('OpenUserDetailsAction', 'User Maintenance')) AS v(name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

INSERT INTO "sa_SecurityRight" ("SecurityLevel", "ActionID", "Allow")
SELECT l."SecurityLevel", a."ActionID", 2
FROM "sa_SecurityLevel" l
JOIN "sa_SecurityAction" a ON a."FormName" = 'TMainFrm'
  AND a."ActionName" IN ('OpenSecurityAdminAction', 'OpenUserDetailsAction')
WHERE l."SecurityLevelDescription" = 'Facility Staff'
ON CONFLICT ("SecurityLevel", "ActionID") DO NOTHING;
