-- ---------------------------------------------------------------------------
-- The shape of a site: its buildings' levels and the levels' rooms, and the
-- room types rooms are classified by.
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
  "InActive" boolean NOT NULL DEFAULT false,
  "Brano" boolean NOT NULL DEFAULT false,
  "VQNID" integer
);
CREATE INDEX "SiteBuildingLevel_SiteBuildingID" ON "SiteBuildingLevel" ("SiteBuildingID");
COMMENT ON TABLE "SiteBuildingLevel" IS 'A level (floor) of a building.';

CREATE TABLE "SiteBuildingLevelRoom" (
  "SiteBuildingLevelRoomID" integer PRIMARY KEY,
  "SiteBuildingLevelID" integer NOT NULL REFERENCES "SiteBuildingLevel" ("SiteBuildingLevelID"),
  "RoomNo" varchar(20),
  "RoomDesc" varchar(100),
  "RoomTypeID" integer REFERENCES "LU_RoomType" ("RoomTypeID"),
  "InActive" boolean NOT NULL DEFAULT false,
  "KeyCode" varchar(50),
  "RoomUseID" integer REFERENCES "LU_RoomUse",
  "RoomSize" numeric(18,2),
  "RoomHeight" numeric(18,2),
  "SiteBuildingLevelRoomID_QJ" varchar(20),
  "Brano" boolean NOT NULL DEFAULT false,
  "VQNID" integer,
  "CIM" integer
);
CREATE INDEX "SiteBuildingLevelRoom_SiteBuildingLevelID" ON "SiteBuildingLevelRoom" ("SiteBuildingLevelID");
CREATE INDEX "SiteBuildingLevelRoom_RoomTypeID" ON "SiteBuildingLevelRoom" ("RoomTypeID");
COMMENT ON TABLE "SiteBuildingLevelRoom" IS 'A room of a building level.';
