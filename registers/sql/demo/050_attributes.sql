-- ---------------------------------------------------------------------------
-- Demonstration attributes: what sites and buildings record beyond their own
-- columns, with values for some of the demonstration sites and buildings,
-- and room types with the attributes of their rooms
-- ---------------------------------------------------------------------------

INSERT INTO "LU_Region" ("RegionID", "RegionDesc") VALUES
  (1, 'North'), (2, 'South'), (3, 'East'), (4, 'West')
ON CONFLICT ("RegionID") DO NOTHING;

INSERT INTO "LU_SiteField" ("SiteFieldID", "CategoryName", "FieldName", "FieldTypeID", "LookupTableName", "OrderNo")
VALUES
  (1, 'Planning', 'Zoning', 1, NULL, 1),
  (2, 'Planning', 'Heritage Listed', 2, NULL, 2),
  (3, 'Planning', 'Year Acquired', 0, NULL, 3),
  (4, 'Compliance', 'Last Fire Inspection', 3, NULL, 4),
  (5, 'Compliance', 'Annual Insurance Premium', 4, NULL, 5),
  (6, NULL, 'Service Region', 6, 'LU_Region', 6),
  (7, NULL, 'Access Hours', 1, NULL, 7)
ON CONFLICT ("SiteFieldID") DO NOTHING;

INSERT INTO "LU_SiteFieldValue" ("SiteFieldValueID", "SiteFieldID", "Value", "ValueDescription") VALUES
  (1, 7, 'BH', 'Business hours'), (2, 7, '24', 'Around the clock'), (3, 7, 'AP', 'By appointment')
ON CONFLICT ("SiteFieldValueID") DO NOTHING;

INSERT INTO "SiteFieldDetail" ("SiteID", "SiteFieldID", "Value")
SELECT v.site, v.field, v.value
FROM (VALUES (1, 1, 'Civic'), (1, 2, 'True'), (1, 3, '1968'), (1, 4, '2024-07-05'), (1, 5, '$18500.00'),
             (1, 6, '1'), (1, 7, 'BH'),
             (4, 1, 'Health precinct'), (4, 2, 'False'), (4, 4, '2025-02-14'), (4, 6, '2'), (4, 7, '24'),
             (8, 1, 'Commercial'), (8, 5, '$42000.00'), (8, 6, '3')) AS v(site, field, value)
WHERE EXISTS (SELECT 1 FROM "Site" s WHERE s."SiteID" = v.site)
ON CONFLICT ("SiteID", "SiteFieldID") DO NOTHING;

INSERT INTO "LU_BuildingField" ("BuildingFieldID", "CategoryName", "FieldName", "FieldTypeID", "OrderNo") VALUES
  (1, 'Structure', 'Construction', 1, 1),
  (2, 'Structure', 'Gross Floor Area (m2)', 5, 2),
  (3, 'Structure', 'Storeys', 0, 3),
  (4, 'Certificates', 'Occupancy Certificate Issued', 3, 4),
  (5, 'Certificates', 'Asbestos Register Held', 2, 5)
ON CONFLICT ("BuildingFieldID") DO NOTHING;

INSERT INTO "LU_BuildingFieldValue" ("BuildingFieldValueID", "BuildingFieldID", "Value", "ValueDescription") VALUES
  (1, 1, 'B', 'Brick'), (2, 1, 'C', 'Concrete'), (3, 1, 'T', 'Timber frame'), (4, 1, 'S', 'Steel frame')
ON CONFLICT ("BuildingFieldValueID") DO NOTHING;

INSERT INTO "SiteBuildingFieldDetail" ("SiteBuildingID", "BuildingFieldID", "Value")
SELECT v.building, v.field, v.value
FROM (VALUES (1, 1, 'B'), (1, 2, '2,450.5'), (1, 3, '3'), (1, 4, '1969-03-01'), (1, 5, 'True'),
             (2, 1, 'C'), (2, 2, '1,180'), (2, 3, '2'),
             (4, 1, 'C'), (4, 2, '6,200'), (4, 3, '5'), (4, 5, 'True'),
             (11, 1, 'S'), (11, 2, '18,000'), (11, 3, '2')) AS v(building, field, value)
WHERE EXISTS (SELECT 1 FROM "SiteBuilding" b WHERE b."SiteBuildingID" = v.building)
ON CONFLICT ("SiteBuildingID", "BuildingFieldID") DO NOTHING;

INSERT INTO "LU_RoomType" ("RoomTypeID", "RoomTypeDesc") VALUES
  (1, 'Office'), (2, 'Meeting Room'), (3, 'Plant Room'), (4, 'Classroom'), (5, 'Ward')
ON CONFLICT ("RoomTypeID") DO NOTHING;

INSERT INTO "LU_RoomTypeField" ("RoomTypeFieldID", "RoomTypeID", "CategoryName", "FieldName", "FieldTypeID",
                                "LookupTableName", "OrderNo") VALUES
  (1, 1, 'Fit-out', 'Workstations', 0, NULL, 1),
  (2, 1, 'Fit-out', 'Floor Covering', 1, NULL, 2),
  (3, 2, 'Equipment', 'Seats', 0, NULL, 1),
  (4, 2, 'Equipment', 'Video Conferencing', 2, NULL, 2),
  (5, 3, 'Safety', 'Confined Space', 2, NULL, 1),
  (6, 3, 'Safety', 'Last Safety Audit', 3, NULL, 2),
  (7, 3, NULL, 'Maintained By', 6, 'LU_WorkType', 3),
  (8, 4, NULL, 'Capacity', 0, NULL, 1),
  (9, 5, 'Clinical', 'Beds', 0, NULL, 1),
  (10, 5, 'Clinical', 'Isolation', 2, NULL, 2)
ON CONFLICT ("RoomTypeFieldID") DO NOTHING;

INSERT INTO "LU_RoomTypeFieldValue" ("RoomTypeFieldValueID", "RoomTypeFieldID", "Value", "ValueDescription") VALUES
  (1, 2, 'CP', 'Carpet'), (2, 2, 'VL', 'Vinyl'), (3, 2, 'TM', 'Timber'),
  (4, 10, 'Y', 'Yes'), (5, 10, 'N', 'No')
ON CONFLICT ("RoomTypeFieldValueID") DO NOTHING;
