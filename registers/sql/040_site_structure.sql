-- ---------------------------------------------------------------------------
-- The shape of a site: its buildings' levels and the levels' rooms, and the
-- room types rooms are classified by. The site form and the room type form
-- add their own columns to these tables in later files.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_RoomType" (
  "RoomTypeID" integer PRIMARY KEY,
  "RoomTypeDesc" varchar(100) NOT NULL,
  "RecordLockedBy" varchar(30),
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_RoomType" IS 'Kinds of room; each carries its own attribute definitions.';

CREATE TABLE "SiteBuildingLevel" (
  "SiteBuildingLevelID" integer PRIMARY KEY,
  "SiteBuildingID" integer NOT NULL REFERENCES "SiteBuilding" ("SiteBuildingID"),
  "LevelNo" varchar(20),
  "LevelDesc" varchar(100),
  "InActive" boolean NOT NULL DEFAULT false
);
CREATE INDEX "SiteBuildingLevel_SiteBuildingID" ON "SiteBuildingLevel" ("SiteBuildingID");
COMMENT ON TABLE "SiteBuildingLevel" IS 'A level (floor) of a building.';

CREATE TABLE "SiteBuildingLevelRoom" (
  "SiteBuildingLevelRoomID" integer PRIMARY KEY,
  "SiteBuildingLevelID" integer NOT NULL REFERENCES "SiteBuildingLevel" ("SiteBuildingLevelID"),
  "RoomNo" varchar(20),
  "RoomDesc" varchar(100),
  "RoomTypeID" integer REFERENCES "LU_RoomType" ("RoomTypeID"),
  "InActive" boolean NOT NULL DEFAULT false
);
CREATE INDEX "SiteBuildingLevelRoom_SiteBuildingLevelID" ON "SiteBuildingLevelRoom" ("SiteBuildingLevelID");
CREATE INDEX "SiteBuildingLevelRoom_RoomTypeID" ON "SiteBuildingLevelRoom" ("RoomTypeID");
COMMENT ON TABLE "SiteBuildingLevelRoom" IS 'A room of a building level.';
