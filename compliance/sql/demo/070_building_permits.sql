-- ---------------------------------------------------------------------------
-- Demonstration building permit: the Civic Centre's administration block
-- with its fire detection measure, a note and two detectors' assets
-- ---------------------------------------------------------------------------

INSERT INTO "LU_BuildingClassification" ("BuildingClassificationID", "BuildingClassificationDesc") VALUES
  (1, 'Class 5 - Office'), (2, 'Class 9b - Assembly')
ON CONFLICT ("BuildingClassificationID") DO NOTHING;
INSERT INTO "LU_DivisionType" ("DivisionTypeID", "DivisionTypeDesc") VALUES (1, 'Division A'), (2, 'Division B')
ON CONFLICT ("DivisionTypeID") DO NOTHING;
INSERT INTO "LU_ESMNote" ("ESMNoteID", "Caption", "InActive") VALUES
  (1, 'Maintain to the installation standard', false), (2, 'Keep paths of travel clear', false),
  (3, 'Logbook kept on site', false), (4, 'Superseded note', true)
ON CONFLICT ("ESMNoteID") DO NOTHING;

INSERT INTO "BuildingPermit" ("BuildingPermitID", "PermitNo", "PermitDate", "SiteID", "SiteBuildingID",
  "PlanningPermitNo", "AreaCoveredByPermit", "NatureOfWorks", "BuildingClassificationID", "DivisionTypeID",
  "CertificateTypeID", "CertificateNo", "CertificateDate", "FloorLoading", "PeopleAccomodated", "AESMRDueDate")
VALUES (1, 'BP-2019-014', '2019-02-11', 1, 2, 'PP-2018-203', 'Whole building', 'Refurbishment of levels 1 and 2',
        1, 1, 1, 'OP-2019-88', '2019-06-30', 3, 250, '2020-07-01')
ON CONFLICT ("BuildingPermitID") DO NOTHING;

INSERT INTO "BuildingPermitSystem" ("BuildingPermitSystemID", "BuildingPermitID", "AssetSystemID", "AssetTypeID")
SELECT 1, 1, 1, 1 WHERE EXISTS (SELECT 1 FROM "LU_AssetType" t WHERE t."AssetTypeID" = 1)
ON CONFLICT ("BuildingPermitSystemID") DO NOTHING;
INSERT INTO "BuildingPermitSystemNote" ("BuildingPermitSystemNoteID", "BuildingPermitSystemID", "ESMNoteID")
SELECT 1, 1, 1 WHERE EXISTS (SELECT 1 FROM "BuildingPermitSystem" s WHERE s."BuildingPermitSystemID" = 1)
ON CONFLICT ("BuildingPermitSystemNoteID") DO NOTHING;
INSERT INTO "BuildingPermitSystemAsset" ("BuildingPermitSystemAssetID", "BuildingPermitSystemID", "AssetID")
SELECT row_number() OVER (ORDER BY a."AssetID"), 1, a."AssetID"
FROM "Asset" a
WHERE a."SiteID" = 1 AND a."AssetTypeID" = 1
  AND EXISTS (SELECT 1 FROM "BuildingPermitSystem" s WHERE s."BuildingPermitSystemID" = 1)
ON CONFLICT DO NOTHING;
