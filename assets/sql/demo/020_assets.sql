-- ---------------------------------------------------------------------------
-- Demonstration assets: component types, certificates and tags, and assets
-- on the demonstration sites with their places, parties, depreciation
-- inputs, a small tree of parent and child assets, components and
-- certificates
-- ---------------------------------------------------------------------------

INSERT INTO "LU_ComponentType" ("ComponentTypeID", "ComponentTypeDesc") VALUES
  (1, 'Motor'), (2, 'Controller'), (3, 'Battery'), (4, 'Compressor'), (5, 'Filter')
ON CONFLICT ("ComponentTypeID") DO NOTHING;
INSERT INTO "LU_Certificate" ("CertificateID", "CertificateDesc") VALUES
  (1, 'Certificate of Compliance'), (2, 'Annual Fire Safety Statement'), (3, 'Lift Registration'),
  (4, 'Electrical Safety Certificate')
ON CONFLICT ("CertificateID") DO NOTHING;
INSERT INTO "LU_VBISTag" ("VBISTagID", "VBISTagCode", "VBISTagDesc") VALUES
  (1, 'FP-01', 'Fire protection: detection'), (2, 'FP-02', 'Fire protection: suppression'),
  (3, 'ME-01', 'Mechanical: air handling'), (4, 'VT-01', 'Vertical transport: lifts'),
  (5, 'EL-01', 'Electrical: emergency lighting')
ON CONFLICT ("VBISTagID") DO NOTHING;

-- Installers among the demonstration companies: those that service things.
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID")
SELECT coalesce((SELECT max(t."CompanyCompTypeID") FROM "CompanyCompType" t), 0) + row_number() OVER (ORDER BY c."CompanyID"),
       c."CompanyID", 25
FROM "Company" c
WHERE EXISTS (SELECT 1 FROM "CompanyCompType" t WHERE t."CompanyID" = c."CompanyID" AND t."CompTypeID" = 2)
  AND NOT EXISTS (SELECT 1 FROM "CompanyCompType" t WHERE t."CompanyID" = c."CompanyID" AND t."CompTypeID" = 25);

-- The first assets get the rest of their row.
UPDATE "Asset" a SET
  "AssetConditionID" = v.cond, "AssetStatusID" = 1, "RiskID" = v.risk, "ModelNumber" = v.model,
  "SerialNumber" = v.serial, "DeprPercent" = v.pct, "DeprDV" = v.dv, "ExpectedLifeYears" = v.life,
  "ElecTestTag" = v.month, "VBISTagID" = v.tag
FROM (VALUES (1, 2, 2, 'PE-300', 'SN-100231', 10.00, false, 10, 3, 1),
             (2, 2, 2, 'PE-300', 'SN-100232', 10.00, false, 10, 3, 1),
             (3, 1, 3, 'ABE-4.5', 'EX-77812', 20.00, true, 5, 7, 2),
             (4, 3, 2, 'EXIT-LED', 'EL-5531', 12.50, false, 8, NULL, 5),
             (5, 2, 4, 'MRL-1600', 'LFT-0091', 4.00, false, 25, NULL, 4),
             (6, 1, 1, 'SPL-7.1', 'AC-66120', 15.00, true, 10, NULL, 3)) AS v(id, cond, risk, model, serial, pct, dv,
                                                                             life, month, tag)
WHERE a."AssetID" = v.id AND a."AssetConditionID" IS NULL;

INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "Barcode", "AssetTypeID", "AssetSystemID", "SiteID",
                     "SiteBuildingID", "Location", "Quantity", "InstallationDate", "PurchasePrice", "ModelNumber",
                     "SerialNumber", "AssetConditionID", "AssetStatusID", "RiskID", "DeprPercent", "DeprDV",
                     "ExpectedLifeYears", "ParentID") VALUES
  (7, 'A-0007', 'Fire indicator panel', '100007', NULL, 1, 1, 2, 'Administration foyer', 1, '2019-03-01', 14500,
   'FIP-8', 'FIP-22019', 2, 1, 3, 10.00, false, 15, NULL),
  (8, 'A-0008', 'Detector loop 1', '100008', 1, 1, 1, 2, 'Level 1', 1, '2019-03-01', 2200, 'LOOP-1', NULL, 2, 1, 2,
   10.00, false, 15, 7),
  (9, 'A-0009', 'Detector loop 2', '100009', 1, 1, 1, 2, 'Level 2', 1, '2019-03-01', 2200, 'LOOP-1', NULL, 2, 1, 2,
   10.00, false, 15, 7),
  (10, 'A-0010', 'Smoke detector L1 north', '100010', 1, 1, 1, 2, 'Level 1 north corridor', 1, '2019-03-01', 85,
   'PE-300', 'SN-100240', 2, 1, 2, 10.00, false, 10, 8),
  (11, 'A-0011', 'Chiller 1', '100011', 5, 3, 4, 6, 'Plant room', 1, '2016-02-10', 96000, 'CH-450', 'CH-16-001', 3, 1, 4,
   7.50, true, 20, NULL),
  (12, 'A-0012', 'Chilled water pump 1', '100012', NULL, 3, 4, 6, 'Plant room', 1, '2016-02-10', 8400, 'CWP-30',
   'P-16-221', 3, 1, 3, 10.00, false, 15, 11),
  (13, 'A-0013', 'Passenger lift 2', '100013', 4, 4, 8, 11, 'North atrium', 1, '2014-09-01', 172000, 'MRL-1600',
   'LFT-0114', 2, 1, 4, 4.00, false, 25, NULL),
  (14, 'A-0014', 'Exit light science wing', '100014', 3, 5, 7, 9, 'Science wing stair', 1, '2020-06-15', 240,
   'EXIT-LED', 'EL-6621', 1, 1, 1, 12.50, false, 8, NULL),
  (15, 'A-0015', 'Extinguisher warehouse dock', '100015', 2, 2, 9, 13, 'Loading dock', 1, '2022-11-01', 160, 'ABE-9',
   'EX-90112', 1, 1, 2, 20.00, true, 5, NULL),
  (16, 'A-0016', 'Main switchboard', '100016', NULL, 6, 6, 8, 'Switch room', 1, '2012-04-20', 38000, 'MSB-1200',
   'MSB-12-004', 3, 1, 4, 5.00, false, 30, NULL)
ON CONFLICT ("AssetID") DO NOTHING;

-- A place in the first level and room of its building where it has one.
UPDATE "Asset" a SET "SiteBuildingLevelID" = l."SiteBuildingLevelID", "SiteBuildingLevelRoomID" = r."SiteBuildingLevelRoomID"
FROM "SiteBuildingLevel" l
LEFT JOIN LATERAL (SELECT x."SiteBuildingLevelRoomID" FROM "SiteBuildingLevelRoom" x
                   WHERE x."SiteBuildingLevelID" = l."SiteBuildingLevelID"
                   ORDER BY x."RoomNo", x."SiteBuildingLevelRoomID" LIMIT 1) r ON true
WHERE a."AssetID" BETWEEN 1 AND 16 AND a."SiteBuildingLevelID" IS NULL AND l."SiteBuildingID" = a."SiteBuildingID"
  AND l."SiteBuildingLevelID" = (SELECT min(m."SiteBuildingLevelID") FROM "SiteBuildingLevel" m
                                 WHERE m."SiteBuildingID" = a."SiteBuildingID");

-- Parties: the owner of the site's company, a service provider and its
-- first contact where the demonstration companies have them.
UPDATE "Asset" a SET "OwnerCompanyID" = s."CompanyID"
FROM "Site" s WHERE s."SiteID" = a."SiteID" AND a."OwnerCompanyID" IS NULL AND a."AssetID" BETWEEN 1 AND 16;
UPDATE "Asset" a SET "ServiceProviderCompanyID" = p."CompanyID",
  "ServiceProviderContactID" = (SELECT min(c."CompanyContactID") FROM "CompanyContact" c WHERE c."CompanyID" = p."CompanyID")
FROM (SELECT min(t."CompanyID") AS "CompanyID" FROM "CompanyCompType" t WHERE t."CompTypeID" = 2) p
WHERE p."CompanyID" IS NOT NULL AND a."ServiceProviderCompanyID" IS NULL AND a."AssetID" BETWEEN 1 AND 16;

INSERT INTO "AssetComponent" ("AssetComponentID", "AssetID", "AssetComponentDesc", "SerialNumber", "ModelNumber",
                              "Rating", "ComponentTypeID") VALUES
  (1, 5, 'Traction motor', 'M-55120', 'GT-16', '11 kW', 1), (2, 5, 'Lift controller', 'C-7781', 'LC-900', NULL, 2),
  (3, 7, 'Standby battery set', 'B-2019-3', '2x12V 17Ah', '24 V', 3), (4, 11, 'Compressor A', 'CMP-1', 'SCR-220', '220 kW', 4),
  (5, 11, 'Compressor B', 'CMP-2', 'SCR-220', '220 kW', 4), (6, 6, 'Return air filter', NULL, 'F-G4', NULL, 5)
ON CONFLICT ("AssetComponentID") DO NOTHING;

INSERT INTO "AssetCertificate" ("AssetCertificateID", "AssetID", "CertificateID") VALUES
  (1, 5, 3), (2, 13, 3), (3, 7, 2), (4, 16, 4)
ON CONFLICT ("AssetCertificateID") DO NOTHING;

INSERT INTO "Comment" ("CommentID", "TypeID", "PrimaryID", "CommentDate", "Comment")
SELECT coalesce((SELECT max(c."CommentID") FROM "Comment" c), 0) + 1,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Asset Details'), 5,
       localtimestamp - interval '20 days', 'Door operator adjusted after the last service.'
WHERE NOT EXISTS (SELECT 1 FROM "Comment" c JOIN "sa_SearchForm" f ON f."FormID" = c."TypeID"
                  WHERE f."FormCaption" = 'Asset Details' AND c."PrimaryID" = 5);
