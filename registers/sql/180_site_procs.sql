-- ---------------------------------------------------------------------------
-- The site form: lists, the site and its buildings, levels, rooms and
-- tenants, the building tree, deleting a building, the inactive cascade,
-- property numbers, alarm codes, search, and the rule of the committed site
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lists
-- ===========================================================================

SELECT "sa_Define_List"('LU_BuildingClass_All', '"LU_BuildingClass"', '{BuildingClassDesc}');
SELECT "sa_Define_List"('LU_RoomUse_All', '"LU_RoomUse"', '{RoomUseDesc}');
SELECT "sa_Define_List"('LU_RoomType_All', '"LU_RoomType"', '{RoomTypeDesc}');
SELECT "sa_Define_List"('LU_State_All', '"LU_State"', '{StateDesc}');

-- Companies of one company type, inactive ones too, by name.
CREATE OR REPLACE FUNCTION "Site_CompaniesOfType"(
  "CompTypeID" integer)
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "PhoneNo" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyID", c."CompanyName", m."PhoneNo", c."InActive"
  FROM "Company" c
  LEFT JOIN "CompanyContact" m ON m."CompanyID" = c."CompanyID" AND m."MainContact"
  WHERE EXISTS (SELECT 1 FROM "CompanyCompType" t
                WHERE t."CompanyID" = c."CompanyID" AND t."CompTypeID" = "Site_CompaniesOfType"."CompTypeID")
  ORDER BY c."CompanyName", c."CompanyID"
$$;

COMMENT ON FUNCTION "Site_CompaniesOfType"(integer) IS 'The companies of one company type, by name.';

-- The company lists of the site form, one per company type.
DO $$
DECLARE
  list record;
BEGIN
  FOR list IN SELECT * FROM (VALUES
      ('Company_List_Owners', 6, 'Owner entities, the site owners.'),
      ('Company_List_Tenant', 5, 'Tenant companies.'),
      ('Company_List_PropertyManager', 21, 'Property managers.'),
      ('Company_List_Utility', 22, 'Electricity, gas and water companies.'),
      ('Company_List_LocalGovernment', 23, 'Local government authorities.')) AS v(name, comp_type, description)
  LOOP
    EXECUTE format(
      'CREATE OR REPLACE FUNCTION %I() RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, '
      '"PhoneNo" varchar, "InActive" boolean) LANGUAGE sql STABLE AS %L',
      list.name, format(E'\n  SELECT "sa_RequireLogin"();\n  SELECT * FROM "Site_CompaniesOfType"(%s)\n',
                        list.comp_type));
    EXECUTE format('COMMENT ON FUNCTION %I() IS %L', list.name, list.description);
  END LOOP;
END
$$;

-- Sites as the merge dialog lists them: key, name and "key - name".
CREATE OR REPLACE FUNCTION "Site_List_All"()
RETURNS TABLE ("SiteID" integer, "SiteName" varchar, "C_SiteName" varchar(250), "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."SiteID", s."SiteName", left(s."SiteID" || ' - ' || coalesce(s."SiteName", ''), 250)::varchar(250),
         s."InActive"
  FROM "Site" s
  ORDER BY s."SiteName", s."SiteID"
$$;

COMMENT ON FUNCTION "Site_List_All"() IS 'Every site, inactive ones too, by name.';

-- ===========================================================================
-- The site, its buildings, levels, rooms and tenants
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('Site_Details_BySiteID', '"Site"', 'SiteID');
SELECT "sa_Define_RowsByKey"('Site_ListBuilding_BySiteID', '"SiteBuilding"', 'SiteID',
                             '{BuildingName,SiteBuildingID}');
SELECT "sa_Define_RowsByKey"('Site_SiteBuilding_BySiteID', '"SiteBuilding"', 'SiteID',
                             '{BuildingName,SiteBuildingID}');
SELECT "sa_Define_RowsByKey"('SiteBuilding_Details_BySiteBuildingID', '"SiteBuilding"', 'SiteBuildingID');
SELECT "sa_Define_RowsByKey"('SiteBuildingLevel_BySiteBuildingID', '"SiteBuildingLevel"', 'SiteBuildingID',
                             '{LevelNo,SiteBuildingLevelID}');
SELECT "sa_Define_RowsByKey"('SiteBuildingLevel_Details_BySiteBuildingLevelID', '"SiteBuildingLevel"',
                             'SiteBuildingLevelID');
SELECT "sa_Define_RowsByKey"('SiteBuildingLevelRoom_BySiteBuildingLevelID', '"SiteBuildingLevelRoom"',
                             'SiteBuildingLevelID', '{RoomNo,SiteBuildingLevelRoomID}');
SELECT "sa_Define_RowsByKey"('SiteBuildingLevelRoom_Details_BySiteBuildingLevelRoomID', '"SiteBuildingLevelRoom"',
                             'SiteBuildingLevelRoomID');
SELECT "sa_Define_RowsByKey"('SiteBuildingCompany_Details_BySiteBuildingID', '"SiteBuildingCompany"',
                             'SiteBuildingID');

-- The site's buildings, their levels and the levels' rooms, one row per
-- room (or per level, building without anything below), consecutive by
-- building and then level.
CREATE OR REPLACE FUNCTION "Site_BuildingTreeList_BySiteID"(
  "SiteID" integer)
RETURNS TABLE ("SiteBuildingID" integer, "BuildingName" varchar, "SiteBuildingLevelID" integer,
               "LevelDescription" varchar, "SiteBuildingLevelRoomID" integer, "RoomDescription" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT b."SiteBuildingID", b."BuildingName", l."SiteBuildingLevelID", coalesce(l."LevelDesc", l."LevelNo"),
         r."SiteBuildingLevelRoomID", coalesce(r."RoomDesc", r."RoomNo")
  FROM "SiteBuilding" b
  LEFT JOIN "SiteBuildingLevel" l ON l."SiteBuildingID" = b."SiteBuildingID"
  LEFT JOIN "SiteBuildingLevelRoom" r ON r."SiteBuildingLevelID" = l."SiteBuildingLevelID"
  WHERE b."SiteID" = "Site_BuildingTreeList_BySiteID"."SiteID"
  ORDER BY b."BuildingName", b."SiteBuildingID", l."LevelNo", l."SiteBuildingLevelID", r."RoomNo",
           r."SiteBuildingLevelRoomID"
$$;

COMMENT ON FUNCTION "Site_BuildingTreeList_BySiteID"(integer) IS
  'The building, level and room tree of a site as rows grouped by building and level.';

-- A building with everything that hangs off it.
CREATE OR REPLACE FUNCTION "SiteBuilding_Delete_BySiteBuildingID"(
  "SiteBuildingID" integer)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  DELETE FROM "SiteBuildingLevelRoom" r
  USING "SiteBuildingLevel" l
  WHERE r."SiteBuildingLevelID" = l."SiteBuildingLevelID"
    AND l."SiteBuildingID" = "SiteBuilding_Delete_BySiteBuildingID"."SiteBuildingID";
  DELETE FROM "SiteBuildingLevel" l WHERE l."SiteBuildingID" = "SiteBuilding_Delete_BySiteBuildingID"."SiteBuildingID";
  DELETE FROM "SiteBuilding" b WHERE b."SiteBuildingID" = "SiteBuilding_Delete_BySiteBuildingID"."SiteBuildingID";
$$;

COMMENT ON FUNCTION "SiteBuilding_Delete_BySiteBuildingID"(integer) IS
  'Deletes a building with its levels, rooms, tenants and alarm code.';

-- A site made inactive takes what is attached to it along: its buildings,
-- their levels and rooms.
CREATE OR REPLACE FUNCTION "Site_MarkAttachedRecordInactive"(
  "SiteID" integer)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  UPDATE "SiteBuildingLevelRoom" r SET "InActive" = true
  FROM "SiteBuildingLevel" l JOIN "SiteBuilding" b ON b."SiteBuildingID" = l."SiteBuildingID"
  WHERE r."SiteBuildingLevelID" = l."SiteBuildingLevelID" AND b."SiteID" = "Site_MarkAttachedRecordInactive"."SiteID"
    AND NOT r."InActive";
  UPDATE "SiteBuildingLevel" l SET "InActive" = true
  FROM "SiteBuilding" b
  WHERE b."SiteBuildingID" = l."SiteBuildingID" AND b."SiteID" = "Site_MarkAttachedRecordInactive"."SiteID"
    AND NOT l."InActive";
  UPDATE "SiteBuilding" b SET "InActive" = true
  WHERE b."SiteID" = "Site_MarkAttachedRecordInactive"."SiteID" AND NOT b."InActive";
$$;

COMMENT ON FUNCTION "Site_MarkAttachedRecordInactive"(integer) IS
  'Marks the buildings, levels and rooms of a site inactive.';

-- The next property number of an owner: its sites' highest number plus
-- one, after the owner's key.
CREATE OR REPLACE FUNCTION "Site_GetPropertyNumber_ByOwnerCompanyID"(
  "CompanyID" integer,
  INOUT "PropertyNumber" varchar(50))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT CASE WHEN "Site_GetPropertyNumber_ByOwnerCompanyID"."CompanyID" IS NULL THEN NULL
              ELSE ("Site_GetPropertyNumber_ByOwnerCompanyID"."CompanyID" || '-' ||
                    lpad((coalesce(max(substring(s."PropertyNumber" FROM '-(\d{1,9})$')::integer), 0) + 1)::text,
                         4, '0'))::varchar(50) END
  FROM "Site" s
  WHERE s."OwnerCompanyID" = "Site_GetPropertyNumber_ByOwnerCompanyID"."CompanyID"
$$;

COMMENT ON FUNCTION "Site_GetPropertyNumber_ByOwnerCompanyID"(integer, varchar) IS
  'Proposes the property number of the owner''s next site.';

-- ===========================================================================
-- Alarm codes
-- ===========================================================================

-- The alarm code of a building for a user with the right to see it; null
-- when none is stored.
CREATE OR REPLACE FUNCTION "SiteBuilding_AlarmCode_Get"(
  "SiteBuildingID" integer)
RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  code text;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT "sa_SessionHasRight"('TSiteDetailsFrm', 'ViewAlarmCodeAction') THEN
    RAISE EXCEPTION 'You do not have permission to see alarm codes.' USING ERRCODE = '42501';
  END IF;
  SELECT pgp_sym_decrypt(a."AlarmCodeCipher", k."KeyText") INTO code
  FROM "SiteBuildingAlarmCode" a CROSS JOIN "SiteAlarmKey" k
  WHERE a."SiteBuildingID" = "SiteBuilding_AlarmCode_Get"."SiteBuildingID";
  RETURN code;
END
$$;

COMMENT ON FUNCTION "SiteBuilding_AlarmCode_Get"(integer) IS
  'The alarm code of a building, decrypted, for users with the right to see it.';

-- Stores (empty text: removes) the alarm code of a building, encrypted.
CREATE OR REPLACE FUNCTION "SiteBuilding_AlarmCode_Set"(
  "SiteBuildingID" integer,
  "AlarmCode" text)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT "sa_SessionHasRight"('TSiteDetailsFrm', 'ViewAlarmCodeAction')
     OR NOT "sa_SessionHasRight"('TSiteDetailsFrm', 'EditSiteAction') THEN
    RAISE EXCEPTION 'You do not have permission to change alarm codes.' USING ERRCODE = '42501';
  END IF;
  IF coalesce("SiteBuilding_AlarmCode_Set"."AlarmCode", '') = '' THEN
    DELETE FROM "SiteBuildingAlarmCode" a WHERE a."SiteBuildingID" = "SiteBuilding_AlarmCode_Set"."SiteBuildingID";
    RETURN;
  END IF;
  INSERT INTO "SiteBuildingAlarmCode" ("SiteBuildingID", "AlarmCodeCipher")
  SELECT "SiteBuilding_AlarmCode_Set"."SiteBuildingID",
         pgp_sym_encrypt("SiteBuilding_AlarmCode_Set"."AlarmCode", k."KeyText")
  FROM "SiteAlarmKey" k
  ON CONFLICT ON CONSTRAINT "SiteBuildingAlarmCode_pkey" DO UPDATE SET "AlarmCodeCipher" = EXCLUDED."AlarmCodeCipher";
END
$$;

COMMENT ON FUNCTION "SiteBuilding_AlarmCode_Set"(integer, text) IS
  'Stores the alarm code of a building encrypted; empty text removes it.';

-- ===========================================================================
-- Search
-- ===========================================================================

SELECT "sa_Define_Search"('Site_Search', '"SiteSearch"', 'Site Details', ARRAY['SiteName', 'SiteID'],
  'The site form''s search: sites matching up to three filters, by name.');

-- ===========================================================================
-- Rules of the committed site
-- ===========================================================================

CREATE OR REPLACE FUNCTION "Site_CheckSiteName"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM "Site" s WHERE s."SiteID" = NEW."SiteID" AND s."SiteName" IS NULL) THEN
    RAISE EXCEPTION 'Site Name can not be blank.' USING ERRCODE = '23502';
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "Site_CheckSiteName"() IS 'Refuses a committed site without a name.';

DROP TRIGGER IF EXISTS "Site_CheckSiteName" ON "Site";
CREATE CONSTRAINT TRIGGER "Site_CheckSiteName"
  AFTER INSERT OR UPDATE ON "Site" DEFERRABLE INITIALLY DEFERRED
  FOR EACH ROW EXECUTE FUNCTION "Site_CheckSiteName"();

-- Lists of sites, keys and possible values follow committed changes of
-- what they show.
SELECT "sa_Watch_List"('"Site"', '{CompanyID,InActive,RegionID,SiteID,SiteName,StateID}');
SELECT "sa_Watch_List"('"Key"', '{InActive,KeyDescription,KeyID,KeyNo}');
SELECT "sa_Watch_List"(t)
FROM unnest(ARRAY['"sa_Lookup"', '"sa_LookupLevel"']::regclass[]) t;
