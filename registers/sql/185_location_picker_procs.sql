-- ---------------------------------------------------------------------------
-- The location picker: sites, buildings, levels and rooms one level at a
-- time, and the search that finds places at any level on the server
-- ---------------------------------------------------------------------------

-- The sites the picker offers under its company filter: the client's or
-- owner's sites, and the sites where a company is a building's tenant. Null
-- without a filter.
CREATE OR REPLACE FUNCTION "Site_TreeList_OfferedSites"(
  "CompanyID" integer,
  "CompanyTenantID" integer)
RETURNS integer[]
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT CASE WHEN "Site_TreeList_OfferedSites"."CompanyID" IS NULL
                   AND "Site_TreeList_OfferedSites"."CompanyTenantID" IS NULL THEN NULL
         ELSE ARRAY(SELECT s."SiteID" FROM "Site" s
                    WHERE ("Site_TreeList_OfferedSites"."CompanyID" IS NULL
                           OR "Site_TreeList_OfferedSites"."CompanyID" IN (s."CompanyID", s."OwnerCompanyID"))
                      AND ("Site_TreeList_OfferedSites"."CompanyTenantID" IS NULL
                           OR EXISTS (SELECT 1 FROM "SiteBuilding" b
                                      JOIN "SiteBuildingCompany" t ON t."SiteBuildingID" = b."SiteBuildingID"
                                      WHERE b."SiteID" = s."SiteID"
                                        AND t."CompanyID" = "Site_TreeList_OfferedSites"."CompanyTenantID")))
         END
$$;

COMMENT ON FUNCTION "Site_TreeList_OfferedSites"(integer, integer) IS
  'The sites the location picker offers for a client and a tenant (null: every site).';

-- The children of one node of the picker's tree: the sites (no parent
-- keys), a site's buildings (the site's key), a building's levels (the
-- building's key) or a level's rooms (the level's key); each with whether it
-- has children of its own.
CREATE OR REPLACE FUNCTION "Site_TreeList_Children"(
  "CompanyID" integer,
  "CompanyTenantID" integer,
  "ParentSiteID" integer,
  "ParentBuildingID" integer,
  "ParentLevelID" integer)
RETURNS TABLE ("SiteID" integer, "SiteBuildingID" integer, "SiteBuildingLevelID" integer,
               "SiteBuildingLevelRoomID" integer, "Caption" varchar, "HasChildren" boolean)
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  offered integer[];
BEGIN
  PERFORM "sa_RequireLogin"();
  offered := "Site_TreeList_OfferedSites"("Site_TreeList_Children"."CompanyID",
                                          "Site_TreeList_Children"."CompanyTenantID");
  IF "Site_TreeList_Children"."ParentLevelID" IS NOT NULL THEN
    RETURN QUERY
    SELECT b."SiteID", l."SiteBuildingID", r."SiteBuildingLevelID", r."SiteBuildingLevelRoomID",
           coalesce(r."RoomDesc", r."RoomNo"), false
    FROM "SiteBuildingLevelRoom" r
    JOIN "SiteBuildingLevel" l ON l."SiteBuildingLevelID" = r."SiteBuildingLevelID"
    JOIN "SiteBuilding" b ON b."SiteBuildingID" = l."SiteBuildingID"
    WHERE r."SiteBuildingLevelID" = "Site_TreeList_Children"."ParentLevelID"
    ORDER BY r."RoomNo", r."SiteBuildingLevelRoomID";
  ELSIF "Site_TreeList_Children"."ParentBuildingID" IS NOT NULL THEN
    RETURN QUERY
    SELECT b."SiteID", l."SiteBuildingID", l."SiteBuildingLevelID", NULL::integer,
           coalesce(l."LevelDesc", l."LevelNo"),
           EXISTS (SELECT 1 FROM "SiteBuildingLevelRoom" r WHERE r."SiteBuildingLevelID" = l."SiteBuildingLevelID")
    FROM "SiteBuildingLevel" l
    JOIN "SiteBuilding" b ON b."SiteBuildingID" = l."SiteBuildingID"
    WHERE l."SiteBuildingID" = "Site_TreeList_Children"."ParentBuildingID"
    ORDER BY l."LevelNo", l."SiteBuildingLevelID";
  ELSIF "Site_TreeList_Children"."ParentSiteID" IS NOT NULL THEN
    RETURN QUERY
    SELECT b."SiteID", b."SiteBuildingID", NULL::integer, NULL::integer, b."BuildingName",
           EXISTS (SELECT 1 FROM "SiteBuildingLevel" l WHERE l."SiteBuildingID" = b."SiteBuildingID")
    FROM "SiteBuilding" b
    WHERE b."SiteID" = "Site_TreeList_Children"."ParentSiteID"
    ORDER BY b."BuildingName", b."SiteBuildingID";
  ELSE
    RETURN QUERY
    SELECT s."SiteID", NULL::integer, NULL::integer, NULL::integer, s."SiteName",
           EXISTS (SELECT 1 FROM "SiteBuilding" b WHERE b."SiteID" = s."SiteID")
    FROM "Site" s
    WHERE offered IS NULL OR s."SiteID" = ANY (offered)
    ORDER BY s."SiteName", s."SiteID";
  END IF;
END
$$;

COMMENT ON FUNCTION "Site_TreeList_Children"(integer, integer, integer, integer, integer) IS
  'The child nodes of one node of the location picker (no keys: the sites under the filter).';

-- The places whose text holds the search text, at most MaxRows of each
-- level: SearchField 0 looks in the names of sites, buildings, levels and
-- rooms, 1 in the suburb, 2 in the state, 3 in the address of sites. A
-- place is returned only when none of its ancestors matches, since a
-- matching ancestor shows everything below it. Each row names the place's
-- ancestors, its kind (0 site, 1 building, 2 level, 3 room) and whether it
-- has children.
CREATE OR REPLACE FUNCTION "Site_TreeList_Search"(
  "CompanyID" integer,
  "CompanyTenantID" integer,
  "SearchField" integer,
  "SearchText" varchar,
  "MaxRows" integer)
RETURNS TABLE ("SiteID" integer, "SiteName" varchar, "SiteBuildingID" integer, "BuildingName" varchar,
               "SiteBuildingLevelID" integer, "LevelDescription" varchar, "SiteBuildingLevelRoomID" integer,
               "RoomDescription" varchar, "NodeKind" integer, "HasChildren" boolean)
LANGUAGE plpgsql STABLE
-- Planned for each search text: a generic plan cannot tell a rare text from
-- one every row holds, and the indexes pay only for the rare ones.
SET plan_cache_mode = force_custom_plan
AS $$
DECLARE
  pattern text := '%' || replace(replace(replace(upper(coalesce("Site_TreeList_Search"."SearchText", '')),
                                                  '\', '\\'), '%', '\%'), '_', '\_') || '%';
  offered integer[] := "Site_TreeList_OfferedSites"("Site_TreeList_Search"."CompanyID",
                                                     "Site_TreeList_Search"."CompanyTenantID");
  most integer := greatest(coalesce("Site_TreeList_Search"."MaxRows", 500), 1);
BEGIN
  PERFORM "sa_RequireLogin"();
  IF "Site_TreeList_Search"."SearchField" IN (1, 2, 3) THEN
    RETURN QUERY
    SELECT m."SiteID", m."SiteName", NULL::integer, NULL::varchar, NULL::integer, NULL::varchar, NULL::integer,
           NULL::varchar, 0, EXISTS (SELECT 1 FROM "SiteBuilding" b WHERE b."SiteID" = m."SiteID")
    FROM (SELECT s."SiteID", s."SiteName" FROM "Site" s
          WHERE CASE "Site_TreeList_Search"."SearchField"
                  WHEN 1 THEN upper(s."Suburb") LIKE pattern
                  WHEN 2 THEN upper(s."State") LIKE pattern
                  ELSE upper(s."Address") LIKE pattern END
            AND (offered IS NULL OR s."SiteID" = ANY (offered))
          LIMIT most) m
    ORDER BY m."SiteName", m."SiteID";
    RETURN;
  END IF;
  IF "Site_TreeList_Search"."SearchField" <> 0 THEN
    RETURN;
  END IF;
  RETURN QUERY
  WITH sites AS (
    SELECT s."SiteID", s."SiteName" FROM "Site" s
    WHERE upper(s."SiteName") LIKE pattern AND (offered IS NULL OR s."SiteID" = ANY (offered))
    LIMIT most),
  buildings AS (
    SELECT b."SiteBuildingID", b."BuildingName", s."SiteID", s."SiteName"
    FROM "SiteBuilding" b JOIN "Site" s ON s."SiteID" = b."SiteID"
    WHERE upper(b."BuildingName") LIKE pattern AND NOT upper(coalesce(s."SiteName", '')) LIKE pattern
      AND (offered IS NULL OR s."SiteID" = ANY (offered))
    LIMIT most),
  levels AS (
    SELECT l."SiteBuildingLevelID", coalesce(l."LevelDesc", l."LevelNo") AS "LevelDescription",
           b."SiteBuildingID", b."BuildingName", s."SiteID", s."SiteName", l."LevelNo"
    FROM "SiteBuildingLevel" l
    JOIN "SiteBuilding" b ON b."SiteBuildingID" = l."SiteBuildingID"
    JOIN "Site" s ON s."SiteID" = b."SiteID"
    WHERE upper(coalesce(l."LevelDesc", l."LevelNo")) LIKE pattern
      AND NOT upper(coalesce(b."BuildingName", '')) LIKE pattern AND NOT upper(coalesce(s."SiteName", '')) LIKE pattern
      AND (offered IS NULL OR s."SiteID" = ANY (offered))
    LIMIT most),
  rooms AS (
    SELECT r."SiteBuildingLevelRoomID", coalesce(r."RoomDesc", r."RoomNo") AS "RoomDescription", r."RoomNo",
           l."SiteBuildingLevelID", coalesce(l."LevelDesc", l."LevelNo") AS "LevelDescription", l."LevelNo",
           b."SiteBuildingID", b."BuildingName", s."SiteID", s."SiteName"
    FROM "SiteBuildingLevelRoom" r
    JOIN "SiteBuildingLevel" l ON l."SiteBuildingLevelID" = r."SiteBuildingLevelID"
    JOIN "SiteBuilding" b ON b."SiteBuildingID" = l."SiteBuildingID"
    JOIN "Site" s ON s."SiteID" = b."SiteID"
    WHERE upper(coalesce(r."RoomDesc", r."RoomNo")) LIKE pattern
      AND NOT upper(coalesce(l."LevelDesc", l."LevelNo", '')) LIKE pattern
      AND NOT upper(coalesce(b."BuildingName", '')) LIKE pattern AND NOT upper(coalesce(s."SiteName", '')) LIKE pattern
      AND (offered IS NULL OR s."SiteID" = ANY (offered))
    LIMIT most),
  found AS (
    SELECT x."SiteID", x."SiteName", NULL::integer AS "SiteBuildingID", NULL::varchar AS "BuildingName",
           NULL::integer AS "SiteBuildingLevelID", NULL::varchar AS "LevelDescription", NULL::varchar AS "LevelNo",
           NULL::integer AS "SiteBuildingLevelRoomID", NULL::varchar AS "RoomDescription", NULL::varchar AS "RoomNo",
           0 AS "NodeKind", EXISTS (SELECT 1 FROM "SiteBuilding" b WHERE b."SiteID" = x."SiteID") AS "HasChildren"
    FROM sites x
    UNION ALL
    SELECT x."SiteID", x."SiteName", x."SiteBuildingID", x."BuildingName", NULL, NULL, NULL, NULL, NULL, NULL, 1,
           EXISTS (SELECT 1 FROM "SiteBuildingLevel" l WHERE l."SiteBuildingID" = x."SiteBuildingID")
    FROM buildings x
    UNION ALL
    SELECT x."SiteID", x."SiteName", x."SiteBuildingID", x."BuildingName", x."SiteBuildingLevelID",
           x."LevelDescription", x."LevelNo", NULL, NULL, NULL, 2,
           EXISTS (SELECT 1 FROM "SiteBuildingLevelRoom" r WHERE r."SiteBuildingLevelID" = x."SiteBuildingLevelID")
    FROM levels x
    UNION ALL
    SELECT x."SiteID", x."SiteName", x."SiteBuildingID", x."BuildingName", x."SiteBuildingLevelID",
           x."LevelDescription", x."LevelNo", x."SiteBuildingLevelRoomID", x."RoomDescription", x."RoomNo", 3, false
    FROM rooms x)
  SELECT f."SiteID", f."SiteName", f."SiteBuildingID", f."BuildingName", f."SiteBuildingLevelID",
         f."LevelDescription", f."SiteBuildingLevelRoomID", f."RoomDescription", f."NodeKind", f."HasChildren"
  FROM found f
  ORDER BY f."SiteName", f."SiteID", f."BuildingName" NULLS FIRST, f."SiteBuildingID" NULLS FIRST,
           f."LevelNo" NULLS FIRST, f."SiteBuildingLevelID" NULLS FIRST, f."RoomNo" NULLS FIRST,
           f."SiteBuildingLevelRoomID" NULLS FIRST;
END
$$;

COMMENT ON FUNCTION "Site_TreeList_Search"(integer, integer, integer, varchar, integer) IS
  'Places of the location picker whose text holds the search text, with their ancestors.';
