-- ---------------------------------------------------------------------------
-- Demonstration sites: addresses, owners and managers, buildings with
-- their details, levels and rooms, and building tenants
-- ---------------------------------------------------------------------------

INSERT INTO "LU_State" ("StateID", "StateCode", "StateDesc") VALUES
  (1, 'NSW', 'New South Wales'), (2, 'VIC', 'Victoria'), (3, 'QLD', 'Queensland'), (4, 'WA', 'Western Australia')
ON CONFLICT ("StateID") DO NOTHING;

INSERT INTO "LU_BuildingClass" ("BuildingClassID", "BuildingClassDesc") VALUES
  (1, 'Office'), (2, 'Health'), (3, 'Education'), (4, 'Retail'), (5, 'Industrial')
ON CONFLICT ("BuildingClassID") DO NOTHING;

INSERT INTO "LU_RoomUse" ("RoomUseID", "RoomUseDesc") VALUES
  (1, 'Office'), (2, 'Meeting'), (3, 'Clinical'), (4, 'Teaching'), (5, 'Storage'), (6, 'Plant'), (7, 'Amenities')
ON CONFLICT ("RoomUseID") DO NOTHING;

INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES
  (31, 'Metro Power'), (32, 'City Water'), (33, 'Harbourside Property Management'), (34, 'Bay Gas')
ON CONFLICT ("CompanyID") DO NOTHING;

-- Clients own their sites; the council is also the local government.
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES
  (9001, 1, 6), (9002, 2, 6), (9003, 3, 6), (9004, 4, 6), (9005, 4, 5), (9006, 33, 21),
  (9007, 31, 22), (9008, 32, 22), (9009, 34, 22), (9010, 1, 23)
ON CONFLICT ("CompanyCompTypeID") DO NOTHING;

UPDATE "Site" s SET
  "Address" = v.address, "Suburb" = v.suburb, "PostCode" = v.postcode, "State" = 'NSW', "StateID" = 1,
  "Country" = 'Australia', "SiteSQM" = v.sqm, "OwnerCompanyID" = s."CompanyID", "PMCompanyID" = 33,
  "ElectricityCompanyID" = 31, "WaterCompanyID" = 32, "GasCompanyID" = 34, "LocalGovernmentAuthorityID" = 1,
  "PropertyNumber" = s."CompanyID" || '-' || lpad(s."SiteID"::text, 4, '0'), "CIM" = 'S' || lpad(s."SiteID"::text, 3, '0')
FROM (VALUES (1, '1 Civic Plaza', 'Harbourside', '2000', 6000),
             (2, '20 Library Lane', 'Harbourside', '2000', 2500),
             (3, '88 Depot Road', 'Westfield Park', '2150', 12000),
             (4, '1 Northgate Drive', 'Northgate', '2060', 40000),
             (5, '14 Clinic Street', 'Northgate', '2060', 3000),
             (6, '5 River Road', 'Riverview', '2066', 15000),
             (7, '40 College Parade', 'Riverview', '2066', 22000),
             (8, '300 Summit Boulevard', 'Summit Hill', '2170', 30000),
             (9, '7 Freight Way', 'Summit Hill', '2170', 50000)) AS v(id, address, suburb, postcode, sqm)
WHERE s."SiteID" = v.id AND s."Address" IS NULL;

UPDATE "SiteBuilding" b SET "FootprintSQM" = v.footprint, "BuildingClassID" = v.class, "BuildingCode" = v.code,
  "ConstructionDate" = make_date(v.built, 1, 1), "NettLettableArea" = v.footprint * 0.8,
  "GrossLettableArea" = v.footprint, "CommercialArea" = v.footprint * 0.7, "PublicArea" = v.footprint * 0.3,
  "NoOfCarPark" = v.parks, "AlarmPresent" = v.parks > 10
FROM (VALUES (1, 1200, 1, 'CC-A', 1978, 40), (2, 800, 1, 'CC-B', 1995, 25), (3, 1500, 3, 'HL-M', 2004, 30),
             (4, 6000, 2, 'NG-A', 1988, 120), (5, 5200, 2, 'NG-B', 2010, 90), (6, 900, 5, 'NG-E', 1988, 0),
             (7, 1100, 2, 'DC-1', 2015, 20), (8, 2000, 3, 'RP-J', 1969, 10), (9, 2600, 3, 'RC-S', 2001, 30),
             (10, 1800, 3, 'RC-H', 2012, 15), (11, 9000, 4, 'SM-N', 1999, 600), (12, 8500, 4, 'SM-S', 2007, 550),
             (13, 20000, 5, 'SD-W', 2018, 80)) AS v(id, footprint, class, code, built, parks)
WHERE b."SiteBuildingID" = v.id AND b."FootprintSQM" IS NULL;

-- Three levels a building, four rooms a level; the ground floor holds the
-- foyer and the plant room.
INSERT INTO "SiteBuildingLevel" ("SiteBuildingLevelID", "SiteBuildingID", "LevelNo", "LevelDesc")
SELECT b."SiteBuildingID" * 10 + l.n, b."SiteBuildingID", CASE l.n WHEN 0 THEN 'G' ELSE 'L' || l.n END,
       CASE l.n WHEN 0 THEN 'Ground Floor' ELSE 'Level ' || l.n END
FROM "SiteBuilding" b CROSS JOIN generate_series(0, 2) AS l(n)
WHERE b."SiteBuildingID" BETWEEN 1 AND 13
ON CONFLICT ("SiteBuildingLevelID") DO NOTHING;

INSERT INTO "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID", "SiteBuildingLevelID", "RoomNo", "RoomDesc",
                                     "RoomUseID", "RoomSize", "RoomHeight")
SELECT l."SiteBuildingLevelID" * 10 + r.n, l."SiteBuildingLevelID",
       CASE l."LevelNo" WHEN 'G' THEN 'G' ELSE substring(l."LevelNo" FROM 2) END || lpad(r.n::text, 2, '0'),
       CASE WHEN l."LevelNo" = 'G' AND r.n = 1 THEN 'Foyer'
            WHEN l."LevelNo" = 'G' AND r.n = 4 THEN 'Plant Room'
            WHEN r.n = 2 THEN 'Meeting Room'
            WHEN r.n = 3 THEN 'Store'
            ELSE 'Office ' || l."LevelNo" || '.' || r.n END,
       CASE WHEN l."LevelNo" = 'G' AND r.n = 4 THEN 6 WHEN r.n = 2 THEN 2 WHEN r.n = 3 THEN 5 ELSE 1 END,
       20 + r.n * 5, 2.7
FROM "SiteBuildingLevel" l CROSS JOIN generate_series(1, 4) AS r(n)
WHERE l."SiteBuildingID" BETWEEN 1 AND 13
ON CONFLICT ("SiteBuildingLevelRoomID") DO NOTHING;

INSERT INTO "SiteBuildingCompany" ("SiteBuildingCompanyID", "SiteBuildingID", "CompanyID", "CompanyContactID") VALUES
  (1, 11, 4, 24), (2, 12, 4, 24)
ON CONFLICT ("SiteBuildingCompanyID") DO NOTHING;
