-- ---------------------------------------------------------------------------
-- Demonstration companies: four clients with their sites and buildings,
-- four service providers with technicians, and the facility team's
-- controllers.
-- ---------------------------------------------------------------------------

INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES
  (1, 'Harbourside Council'), (2, 'Northgate Hospital'), (3, 'Riverview Schools'), (4, 'Summit Retail Group'),
  (11, 'Brightline Electrical'), (12, 'Clearflow Plumbing'), (13, 'Coolair HVAC'), (14, 'Safeguard Fire Services'),
  (20, 'Facility Services Team')
ON CONFLICT ("CompanyID") DO NOTHING;

INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (1, 20, 'Maria', 'Walsh'), (2, 20, 'James', 'Okafor'), (3, 20, 'Linnea', 'Bergstrom'),
  (11, 11, 'Dev', 'Patel'), (12, 11, 'Sam', 'Hughes'), (13, 12, 'Tariq', 'Hassan'),
  (14, 13, 'Grace', 'Nolan'), (15, 14, 'Owen', 'Price'),
  (21, 1, 'Helen', 'Marsh'), (22, 2, 'Peter', 'Lang'), (23, 3, 'Amira', 'Said'), (24, 4, 'Chris', 'Doyle')
ON CONFLICT ("CompanyContactID") DO NOTHING;

-- The facility team controls the jobs and schedules.
UPDATE "CompanyContact" SET "Controller" = true
WHERE "CompanyID" = 20 AND "CompanyContactID" IN (1, 2, 3) AND "Controller" IS NOT TRUE;

INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES
  (1, 'Civic Centre', 1), (2, 'Harbour Library', 1), (3, 'Depot Road Works Yard', 1),
  (4, 'Northgate Main Campus', 2), (5, 'Northgate Day Clinic', 2),
  (6, 'Riverview Primary', 3), (7, 'Riverview College', 3),
  (8, 'Summit Mall', 4), (9, 'Summit Distribution Centre', 4)
ON CONFLICT ("SiteID") DO NOTHING;

INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES
  (1, 1, 'Council Chambers'), (2, 1, 'Administration Block'), (3, 2, 'Main Library'),
  (4, 4, 'Ward Block A'), (5, 4, 'Ward Block B'), (6, 4, 'Energy Centre'), (7, 5, 'Clinic'),
  (8, 6, 'Junior Block'), (9, 7, 'Science Wing'), (10, 7, 'Sports Hall'),
  (11, 8, 'North Mall'), (12, 8, 'South Mall'), (13, 9, 'Warehouse')
ON CONFLICT ("SiteBuildingID") DO NOTHING;

-- The demonstration staff users are the contacts of their names, so that
-- what names a contact (a resource's approvers, a job's controller) knows
-- the user who logs in.
UPDATE "sa_User" u SET "CompanyContactID" = c."CompanyContactID"
FROM (VALUES ('mwalsh', 'Maria', 'Walsh'), ('jokafor', 'James', 'Okafor'),
             ('lbergstrom', 'Linnea', 'Bergstrom')) AS v(name, first_name, last_name)
JOIN "CompanyContact" c ON c."FirstName" = v.first_name AND c."LastName" = v.last_name
WHERE u."UserName" = v.name AND u."CompanyContactID" IS NULL;
