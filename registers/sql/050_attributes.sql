-- ---------------------------------------------------------------------------
-- User-defined attributes of sites, buildings and rooms: their definitions,
-- the possible values of a definition and the values stored per record, and
-- the registry of lookup tables an attribute may take its values from
--
-- Every value is text; only the inspector knows a definition's type
-- ("FieldTypeID": 0 Integer, 1 String, 2 Boolean, 3 Datetime, 4 Currency,
-- 5 Float, 6 Lookup Value). A record holds at most one value per definition,
-- so the record's key and the definition's key are the value row's key.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- The lookup registry: the tables a lookup attribute may name, each with the
-- list procedure that gives its active rows. The levels' columns are those
-- the lookup editors of the administration keep.
-- ===========================================================================

CREATE TABLE "sa_Lookup" (
  "LookupID" integer PRIMARY KEY,
  "DisplayName" varchar(100) NOT NULL
);
COMMENT ON TABLE "sa_Lookup" IS 'Named lookups: the lists users may pick attribute values from.';

CREATE TABLE "sa_LookupLevel" (
  "LookupLevelID" integer PRIMARY KEY,
  "LookupID" integer NOT NULL REFERENCES "sa_Lookup" ON DELETE CASCADE,
  "LevelOrderID" integer NOT NULL DEFAULT 1,
  "ActualTableName" varchar(100) NOT NULL UNIQUE,
  "PrimaryIDFieldName" varchar(50) NOT NULL,
  "DescriptionFieldName" varchar(50) NOT NULL,
  "ListActive_ProcedureName" varchar(100) NOT NULL,
  "ListAll_ProcedureName" varchar(100)
);
CREATE INDEX "sa_LookupLevel_LookupID" ON "sa_LookupLevel" ("LookupID");
COMMENT ON TABLE "sa_LookupLevel" IS
  'A table of a lookup, with its key and description columns and the procedures that list its rows.';

INSERT INTO "sa_Lookup" ("LookupID", "DisplayName") VALUES
  (1, 'Company Status'), (2, 'Region'), (3, 'Work Type'), (4, 'Business Type')
ON CONFLICT ("LookupID") DO NOTHING;

INSERT INTO "sa_LookupLevel" ("LookupLevelID", "LookupID", "ActualTableName", "PrimaryIDFieldName",
                              "DescriptionFieldName", "ListActive_ProcedureName", "ListAll_ProcedureName") VALUES
  (1, 1, 'LU_CompanyStatus', 'CompanyStatusID', 'CompanyStatusDesc', 'LU_CompanyStatus_All', 'LU_CompanyStatus_All'),
  (2, 2, 'LU_Region', 'RegionID', 'RegionDesc', 'LU_Region_All', 'LU_Region_All'),
  (3, 3, 'LU_WorkType', 'WorkTypeID', 'WorkTypeDesc', 'LU_WorkType_All', 'LU_WorkType_All'),
  (4, 4, 'LU_BusinessType', 'BusinessTypeID', 'BusinessTypeDesc', 'LU_BusinessType_All', 'LU_BusinessType_All')
ON CONFLICT ("LookupLevelID") DO NOTHING;

-- ===========================================================================
-- Sites: one list of definitions for every site
-- ===========================================================================

CREATE TABLE "LU_SiteField" (
  "SiteFieldID" integer PRIMARY KEY,
  "CategoryName" varchar(255),
  "FieldName" varchar(255) NOT NULL,
  "FieldTypeID" smallint NOT NULL DEFAULT 1 CHECK ("FieldTypeID" BETWEEN 0 AND 6),
  "LookupTableName" varchar(255),
  "OrderNo" integer,
  "Inactive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_SiteField" IS 'Attributes every site may be given.';

CREATE TABLE "LU_SiteFieldValue" (
  "SiteFieldValueID" integer PRIMARY KEY,
  "SiteFieldID" integer NOT NULL REFERENCES "LU_SiteField" ON DELETE CASCADE,
  "Value" varchar(255),
  "ValueDescription" varchar(255)
);
CREATE INDEX "LU_SiteFieldValue_SiteFieldID" ON "LU_SiteFieldValue" ("SiteFieldID");
COMMENT ON TABLE "LU_SiteFieldValue" IS 'The possible values of a site attribute.';

CREATE TABLE "SiteFieldDetail" (
  "SiteID" integer NOT NULL REFERENCES "Site" ON DELETE CASCADE,
  "SiteFieldID" integer NOT NULL REFERENCES "LU_SiteField" ON DELETE CASCADE,
  "Value" varchar(4000),
  PRIMARY KEY ("SiteID", "SiteFieldID")
);
CREATE INDEX "SiteFieldDetail_SiteFieldID" ON "SiteFieldDetail" ("SiteFieldID");
COMMENT ON TABLE "SiteFieldDetail" IS 'The attribute values of a site, as text.';

-- ===========================================================================
-- Buildings: one list of definitions for every building
-- ===========================================================================

CREATE TABLE "LU_BuildingField" (
  "BuildingFieldID" integer PRIMARY KEY,
  "CategoryName" varchar(255),
  "FieldName" varchar(255) NOT NULL,
  "FieldTypeID" smallint NOT NULL DEFAULT 1 CHECK ("FieldTypeID" BETWEEN 0 AND 6),
  "LookupTableName" varchar(255),
  "OrderNo" integer,
  "Inactive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_BuildingField" IS 'Attributes every building may be given.';

CREATE TABLE "LU_BuildingFieldValue" (
  "BuildingFieldValueID" integer PRIMARY KEY,
  "BuildingFieldID" integer NOT NULL REFERENCES "LU_BuildingField" ON DELETE CASCADE,
  "Value" varchar(255),
  "ValueDescription" varchar(255)
);
CREATE INDEX "LU_BuildingFieldValue_BuildingFieldID" ON "LU_BuildingFieldValue" ("BuildingFieldID");
COMMENT ON TABLE "LU_BuildingFieldValue" IS 'The possible values of a building attribute.';

CREATE TABLE "SiteBuildingFieldDetail" (
  "SiteBuildingID" integer NOT NULL REFERENCES "SiteBuilding" ON DELETE CASCADE,
  "BuildingFieldID" integer NOT NULL REFERENCES "LU_BuildingField" ON DELETE CASCADE,
  "Value" varchar(4000),
  PRIMARY KEY ("SiteBuildingID", "BuildingFieldID")
);
CREATE INDEX "SiteBuildingFieldDetail_BuildingFieldID" ON "SiteBuildingFieldDetail" ("BuildingFieldID");
COMMENT ON TABLE "SiteBuildingFieldDetail" IS 'The attribute values of a building, as text.';

-- ===========================================================================
-- Rooms: definitions per room type
-- ===========================================================================

CREATE TABLE "LU_RoomTypeField" (
  "RoomTypeFieldID" integer PRIMARY KEY,
  "RoomTypeID" integer NOT NULL REFERENCES "LU_RoomType" ON DELETE CASCADE,
  "CategoryName" varchar(255),
  "FieldName" varchar(255),
  "FieldTypeID" smallint NOT NULL DEFAULT 1 CHECK ("FieldTypeID" BETWEEN 0 AND 6),
  "LookupTableName" varchar(255),
  "OrderNo" integer,
  "Inactive" boolean NOT NULL DEFAULT false
);
CREATE INDEX "LU_RoomTypeField_RoomTypeID" ON "LU_RoomTypeField" ("RoomTypeID", "OrderNo");
COMMENT ON TABLE "LU_RoomTypeField" IS 'Attributes the rooms of a room type may be given.';

CREATE TABLE "LU_RoomTypeFieldValue" (
  "RoomTypeFieldValueID" integer PRIMARY KEY,
  "RoomTypeFieldID" integer NOT NULL REFERENCES "LU_RoomTypeField" ON DELETE CASCADE,
  "Value" varchar(255),
  "ValueDescription" varchar(255)
);
CREATE INDEX "LU_RoomTypeFieldValue_RoomTypeFieldID" ON "LU_RoomTypeFieldValue" ("RoomTypeFieldID");
COMMENT ON TABLE "LU_RoomTypeFieldValue" IS 'The possible values of a room type''s attribute.';

CREATE TABLE "SiteBuildingLevelRoomField" (
  "SiteBuildingLevelRoomID" integer NOT NULL REFERENCES "SiteBuildingLevelRoom" ON DELETE CASCADE,
  "RoomTypeFieldID" integer NOT NULL REFERENCES "LU_RoomTypeField" ON DELETE CASCADE,
  "Value" varchar(4000),
  PRIMARY KEY ("SiteBuildingLevelRoomID", "RoomTypeFieldID")
);
CREATE INDEX "SiteBuildingLevelRoomField_RoomTypeFieldID" ON "SiteBuildingLevelRoomField" ("RoomTypeFieldID");
COMMENT ON TABLE "SiteBuildingLevelRoomField" IS
  'The attribute values of a room, as text; values of another type''s definitions stay but are not shown.';
