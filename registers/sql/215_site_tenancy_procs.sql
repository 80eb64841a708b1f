-- ---------------------------------------------------------------------------
-- The site form's tenancies: the tenancies with their occupying lease, the
-- occupied car parks, and the locations that make up a tenancy's services
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Leases and car parks
--
-- Leases belong to a later subsystem: until its table exists no tenancy is
-- occupied. PL/pgSQL resolves the table when this runs.
-- ===========================================================================

DROP FUNCTION IF EXISTS "Site_ListOccupiedCarPark_BySiteID"(integer);
CREATE OR REPLACE FUNCTION "Site_ListOccupiedCarPark_BySiteID"(
  "SiteID" integer)
RETURNS TABLE ("SiteTenancyID" integer, "NoOfCarPark" integer, "LeaseID" bigint)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT public."sa_HasTables"('Lease') THEN
    RETURN;
  END IF;
  RETURN QUERY EXECUTE
    'SELECT t."SiteTenancyID", t."NoOfCarPark", max(l."LeaseID")
     FROM public."SiteTenancy" t
     JOIN public."Lease" l ON l."SiteTenancyID" = t."SiteTenancyID" AND NOT coalesce(l."InActive", false)
     WHERE t."SiteID" = $1
     GROUP BY t."SiteTenancyID", t."NoOfCarPark"'
    USING "Site_ListOccupiedCarPark_BySiteID"."SiteID";
END
$$;

COMMENT ON FUNCTION "Site_ListOccupiedCarPark_BySiteID"(integer) IS
  'The tenancies of a site an active lease holds, with their car parks and the lease; none before leases exist.';

-- ===========================================================================
-- Tenancies
-- ===========================================================================

DROP FUNCTION IF EXISTS "Site_Tenancy_BySiteID"(integer);
CREATE OR REPLACE FUNCTION "Site_Tenancy_BySiteID"(
  "SiteID" integer)
RETURNS TABLE ("SiteTenancyID" integer, "SiteID" integer, "SiteBuildingID" integer, "TenancyName" varchar(50),
               "GrossAreaSqm" numeric(18,2), "NettAreaSqm" numeric(18,2), "Storage" numeric(18,2),
               "OtherSpace" numeric(18,2), "NoOfCarPark" integer, "PercentOfTotalNettArea" numeric(18,2),
               "VacantSpace" boolean, "InActive" boolean, "Description" text,
               "xOccupiedCarPark" integer, "xLeaseID" bigint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT t."SiteTenancyID", t."SiteID", t."SiteBuildingID", t."TenancyName", t."GrossAreaSqm", t."NettAreaSqm",
         t."Storage", t."OtherSpace", t."NoOfCarPark", t."PercentOfTotalNettArea", t."VacantSpace", t."InActive",
         t."Description", o."NoOfCarPark", o."LeaseID"
  FROM "SiteTenancy" t
  LEFT JOIN "Site_ListOccupiedCarPark_BySiteID"("Site_Tenancy_BySiteID"."SiteID") o
    ON o."SiteTenancyID" = t."SiteTenancyID"
  WHERE t."SiteID" = "Site_Tenancy_BySiteID"."SiteID"
  ORDER BY t."TenancyName", t."SiteTenancyID"
$$;

COMMENT ON FUNCTION "Site_Tenancy_BySiteID"(integer) IS
  'A site''s tenancies with the car parks and lease of the lease that occupies them.';

-- ===========================================================================
-- A tenancy's services
-- ===========================================================================

CREATE OR REPLACE FUNCTION "SiteTenancy_ListServices_BySiteTenancyID"(
  "SiteTenancyID" integer)
RETURNS TABLE ("SiteTenancyServiceID" bigint, "SiteTenancyID" integer, "SiteBuildingID" integer,
               "BuildingName" varchar, "SiteBuildingLevelID" integer, "LevelDesc" varchar,
               "SiteBuildingLevelRoomID" integer, "RoomDesc" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."SiteTenancyServiceID", s."SiteTenancyID", s."SiteBuildingID", b."BuildingName",
         s."SiteBuildingLevelID", coalesce(l."LevelDesc", l."LevelNo"),
         s."SiteBuildingLevelRoomID", coalesce(r."RoomDesc", r."RoomNo")
  FROM "SiteTenancyService" s
  LEFT JOIN "SiteBuilding" b ON b."SiteBuildingID" = s."SiteBuildingID"
  LEFT JOIN "SiteBuildingLevel" l ON l."SiteBuildingLevelID" = s."SiteBuildingLevelID"
  LEFT JOIN "SiteBuildingLevelRoom" r ON r."SiteBuildingLevelRoomID" = s."SiteBuildingLevelRoomID"
  WHERE s."SiteTenancyID" = "SiteTenancy_ListServices_BySiteTenancyID"."SiteTenancyID"
  ORDER BY b."BuildingName", l."LevelNo", r."RoomNo", s."SiteTenancyServiceID"
$$;

COMMENT ON FUNCTION "SiteTenancy_ListServices_BySiteTenancyID"(integer) IS
  'The buildings, levels and rooms that serve a tenancy, with their names.';

CREATE OR REPLACE FUNCTION "SiteTenancy_Service_Insert"(
  "SiteTenancyID" integer,
  "SiteID" integer,
  "SiteBuildingID" integer,
  "SiteBuildingLevelID" integer,
  "SiteBuildingLevelRoomID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  INSERT INTO "SiteTenancyService" ("SiteTenancyServiceID", "SiteTenancyID", "SiteID", "SiteBuildingID",
                                    "SiteBuildingLevelID", "SiteBuildingLevelRoomID")
  VALUES ("sa_GetNextID"('SiteTenancyService'), "SiteTenancy_Service_Insert"."SiteTenancyID",
          "SiteTenancy_Service_Insert"."SiteID", "SiteTenancy_Service_Insert"."SiteBuildingID",
          "SiteTenancy_Service_Insert"."SiteBuildingLevelID", "SiteTenancy_Service_Insert"."SiteBuildingLevelRoomID");
END
$$;

COMMENT ON FUNCTION "SiteTenancy_Service_Insert"(integer, integer, integer, integer, integer) IS
  'Adds a location of the tenancy''s site to the tenancy''s services.';

CREATE OR REPLACE FUNCTION "SiteTenancy_Service_Delete"(
  "SiteTenancyServiceID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  DELETE FROM "SiteTenancyService" s
  WHERE s."SiteTenancyServiceID" = "SiteTenancy_Service_Delete"."SiteTenancyServiceID";
END
$$;

COMMENT ON FUNCTION "SiteTenancy_Service_Delete"(bigint) IS 'Removes a location from a tenancy''s services.';

-- A service is a place of the tenancy's own site, each level of it inside
-- the one above: checked for every writer, not only the insert function,
-- after the table's rights have refused a client that may not write it.
CREATE OR REPLACE FUNCTION "SiteTenancyService_CheckLocation"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM "SiteTenancy" t
                 WHERE t."SiteTenancyID" = NEW."SiteTenancyID" AND t."SiteID" = NEW."SiteID")
     OR (NEW."SiteBuildingID" IS NOT NULL
         AND NOT EXISTS (SELECT 1 FROM "SiteBuilding" b
                         WHERE b."SiteBuildingID" = NEW."SiteBuildingID" AND b."SiteID" = NEW."SiteID"))
     OR (NEW."SiteBuildingLevelID" IS NOT NULL
         AND NOT EXISTS (SELECT 1 FROM "SiteBuildingLevel" l
                         WHERE l."SiteBuildingLevelID" = NEW."SiteBuildingLevelID"
                           AND l."SiteBuildingID" = NEW."SiteBuildingID"))
     OR (NEW."SiteBuildingLevelRoomID" IS NOT NULL
         AND NOT EXISTS (SELECT 1 FROM "SiteBuildingLevelRoom" r
                         WHERE r."SiteBuildingLevelRoomID" = NEW."SiteBuildingLevelRoomID"
                           AND r."SiteBuildingLevelID" = NEW."SiteBuildingLevelID")) THEN
    RAISE EXCEPTION 'A tenancy''s service must be a location of the tenancy''s own site.' USING ERRCODE = '23514';
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "SiteTenancyService_CheckLocation"() IS
  'Refuses a tenancy service outside the tenancy''s site or with levels that do not nest.';

DROP TRIGGER IF EXISTS "SiteTenancyService_CheckLocation" ON "SiteTenancyService";
CREATE TRIGGER "SiteTenancyService_CheckLocation"
  AFTER INSERT OR UPDATE ON "SiteTenancyService"
  FOR EACH ROW EXECUTE FUNCTION "SiteTenancyService_CheckLocation"();
