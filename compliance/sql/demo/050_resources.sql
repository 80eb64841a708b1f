-- ---------------------------------------------------------------------------
-- Demonstration resources: meeting rooms and a hall in the council's
-- buildings with their setups, and a pool car; an approval group for the
-- hall.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_ResourceType" ("ResourceTypeID", "ResourceTypeDesc") VALUES
  (1, 'Meeting Room'), (2, 'Hall'), (3, 'Vehicle')
ON CONFLICT ("ResourceTypeID") DO NOTHING;

INSERT INTO "LU_ResourceSetup" ("LUResourceSetupID", "LUResourceSetupDesc") VALUES
  (1, 'Boardroom'), (2, 'Theatre'), (3, 'Banquet'), (4, 'Classroom')
ON CONFLICT ("LUResourceSetupID") DO NOTHING;

INSERT INTO "LU_ApprovalGroup" ("ApprovalGroupID", "ApprovalGroupDesc") VALUES
  (1, 'Facilities'), (2, 'Executive')
ON CONFLICT ("ApprovalGroupID") DO NOTHING;

INSERT INTO "Resource" ("ResourceID", "ResourceName", "ResourceTypeID", "SiteID", "SiteBuildingID",
                        "IsAsset", "BookingFee", "BookingRate", "NoticeDays", "EmailAddress")
SELECT v.id, v.name, v.kind, b."SiteID", b."SiteBuildingID", false, v.fee, v.rate, v.notice, v.mail
FROM (VALUES (1, 'Council Chambers Meeting Room 1', 1, 1, 0.0, 25.0, 1, 'rooms@example.org'),
             (2, 'Council Chambers Meeting Room 2', 1, 1, 0.0, 25.0, 1, 'rooms@example.org'),
             (3, 'Library Function Hall', 2, 3, 150.0, 80.0, 7, 'hall@example.org'))
  AS v(id, name, kind, building, fee, rate, notice, mail)
JOIN "SiteBuilding" b ON b."SiteBuildingID" = v.building
ON CONFLICT ("ResourceID") DO NOTHING;

INSERT INTO "Resource" ("ResourceID", "ResourceName", "ResourceTypeID", "IsAsset", "IsVehicle", "BookingRate",
                        "NoticeDays")
VALUES (4, 'Pool Car', 3, true, true, 15.0, 0)
ON CONFLICT ("ResourceID") DO NOTHING;

INSERT INTO "ResourceSetup" ("ResourceSetupID", "ResourceID", "LUResourceSetupID", "Cost", "Description",
                             "NumberOfUser", "SetupTime", "TakeDownTime", "Default")
SELECT v.* FROM (VALUES
  (1, 1, 1, 0.0, 'Table for twelve', 12, 0, 0, true),
  (2, 2, 1, 0.0, 'Table for eight', 8, 0, 0, true),
  (3, 3, 2, 100.0, 'Rows of chairs facing the stage', 200, 60, 45, true),
  (4, 3, 3, 250.0, 'Round tables of ten', 120, 90, 60, false)) AS v
WHERE EXISTS (SELECT 1 FROM "Resource" r WHERE r."ResourceID" = v.column2)
ON CONFLICT ("ResourceSetupID") DO NOTHING;

INSERT INTO "ResourceDepend" ("ResourceID", "DependID")
SELECT 1, 2 WHERE EXISTS (SELECT 1 FROM "Resource" r WHERE r."ResourceID" = 2)
ON CONFLICT DO NOTHING;

INSERT INTO "ResourceApprovalGroup" ("ResourceApprovalGroupID", "ResourceID", "ApprovalGroupID")
SELECT 1, 3, 1 WHERE EXISTS (SELECT 1 FROM "Resource" r WHERE r."ResourceID" = 3)
ON CONFLICT ("ResourceApprovalGroupID") DO NOTHING;

INSERT INTO "ResourceApproval" ("ResourceApprovalID", "ResourceApprovalGroupID", "ApproverID")
SELECT 1, 1, min(c."CompanyContactID") FROM "CompanyContact" c
WHERE EXISTS (SELECT 1 FROM "ResourceApprovalGroup" g WHERE g."ResourceApprovalGroupID" = 1)
HAVING min(c."CompanyContactID") IS NOT NULL
ON CONFLICT ("ResourceApprovalID") DO NOTHING;
