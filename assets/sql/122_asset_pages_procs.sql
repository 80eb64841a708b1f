-- ---------------------------------------------------------------------------
-- The asset form's readings, service places and information pages: job
-- history, checks, condition history, efficiency, cost and room history
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Readings
-- ===========================================================================

SELECT "sa_Define_List"('LU_ReadingType_List_All', '"LU_ReadingType"', '{ReadingTypeDesc,ReadingTypeID}');
SELECT "sa_Define_RowsByKey"('AssetReading_Details_ByAssetID', '"AssetReading"', 'AssetID', '{AssetReadingID}',
                             'The reading types kept for an asset.');
SELECT "sa_Define_RowsByKey"('AssetReadingValue_Details_ByAssetReadingID', '"AssetReadingValue"', 'AssetReadingID',
                             '{ReadingDate,AssetReadingValueID}', 'The values of one reading type of an asset.');

-- ===========================================================================
-- Places an asset serves
-- ===========================================================================

CREATE OR REPLACE FUNCTION "Asset_ListServices_ByAssetID"(
  "AssetID" bigint)
RETURNS TABLE ("AssetServiceID" bigint, "SiteName" varchar, "BuildingName" varchar, "LevelDesc" varchar,
               "RoomDesc" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT v."AssetServiceID", s."SiteName", b."BuildingName",
         concat_ws(' - ', nullif(l."LevelNo", ''), nullif(l."LevelDesc", ''))::varchar,
         concat_ws(' - ', nullif(r."RoomNo", ''), nullif(r."RoomDesc", ''))::varchar
  FROM "AssetService" v
  JOIN "Site" s ON s."SiteID" = v."SiteID"
  LEFT JOIN "SiteBuilding" b ON b."SiteBuildingID" = v."SiteBuildingID"
  LEFT JOIN "SiteBuildingLevel" l ON l."SiteBuildingLevelID" = v."SiteBuildingLevelID"
  LEFT JOIN "SiteBuildingLevelRoom" r ON r."SiteBuildingLevelRoomID" = v."SiteBuildingLevelRoomID"
  WHERE v."AssetID" = "Asset_ListServices_ByAssetID"."AssetID"
  ORDER BY s."SiteName", b."BuildingName" NULLS FIRST, l."LevelNo" NULLS FIRST, r."RoomNo" NULLS FIRST,
           v."AssetServiceID"
$$;

COMMENT ON FUNCTION "Asset_ListServices_ByAssetID"(bigint) IS
  'The places an asset serves, by site, building, level and room.';

-- Adds a place the asset serves. The keys must name one place: each lower
-- key inside the one above it, none below an empty one.
CREATE OR REPLACE FUNCTION "Asset_Service_Insert"(
  "AssetID" bigint,
  "SiteID" integer,
  "SiteBuildingID" integer DEFAULT NULL,
  "SiteBuildingLevelID" integer DEFAULT NULL,
  "SiteBuildingLevelRoomID" integer DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  site integer := "Asset_Service_Insert"."SiteID";
  building integer := "Asset_Service_Insert"."SiteBuildingID";
  level integer := "Asset_Service_Insert"."SiteBuildingLevelID";
  room integer := "Asset_Service_Insert"."SiteBuildingLevelRoomID";
BEGIN
  PERFORM "sa_RequireLogin"();
  IF site IS NULL THEN
    RAISE EXCEPTION 'Please choose the site the asset serves.' USING ERRCODE = '23502';
  END IF;
  IF (building IS NULL AND level IS NOT NULL) OR (level IS NULL AND room IS NOT NULL)
     OR (building IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "SiteBuilding" b
                                              WHERE b."SiteBuildingID" = building AND b."SiteID" = site))
     OR (level IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "SiteBuildingLevel" l
                                           WHERE l."SiteBuildingLevelID" = level AND l."SiteBuildingID" = building))
     OR (room IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "SiteBuildingLevelRoom" r
                                          WHERE r."SiteBuildingLevelRoomID" = room
                                            AND r."SiteBuildingLevelID" = level)) THEN
    RAISE EXCEPTION 'The building, level and room do not lie on one another.' USING ERRCODE = '23514';
  END IF;
  INSERT INTO "AssetService" ("AssetID", "SiteID", "SiteBuildingID", "SiteBuildingLevelID", "SiteBuildingLevelRoomID")
  VALUES ("Asset_Service_Insert"."AssetID", site, building, level, room);
END
$$;

COMMENT ON FUNCTION "Asset_Service_Insert"(bigint, integer, integer, integer, integer) IS
  'Adds a place (site, and building, level and room below it when given) that an asset serves.';

CREATE OR REPLACE FUNCTION "Asset_Service_Delete"(
  "AssetServiceID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  DELETE FROM "AssetService" v WHERE v."AssetServiceID" = "Asset_Service_Delete"."AssetServiceID";
END
$$;

COMMENT ON FUNCTION "Asset_Service_Delete"(bigint) IS 'Removes a place an asset serves.';

-- ===========================================================================
-- Job history, efficiency and cost
--
-- The jobs of an asset are those that name it among their assets
-- ("JobAsset"). Jobs are kept by the work orders, whose tables come after
-- this subsystem's, so these bodies are PL/pgSQL, resolved when they run.
-- ===========================================================================

-- The cost lines of a job of the history are listed with the jobs'
-- functions ("Asset_JobCostList_ByJobID").

-- What an asset's defects cost per month is listed with its test and tag
-- ("Asset_DefectCost_ByAssetID").

-- ===========================================================================
-- Checks of the asset's type
-- ===========================================================================

-- The service frequencies of the asset's type with their budgets; the tax
-- code's name and rate where purchasing keeps tax codes.
CREATE OR REPLACE FUNCTION "AssetTypeFrequency_List_ByAssetID"(
  "AssetID" bigint)
RETURNS TABLE ("AssetTypeFrequencyID" integer, "FrequencyName" varchar(50), "Description" varchar(50),
               "BudgetTimePerItem" numeric(18,2), "BudgetCostPerItem" numeric(19,4), "TaxCodeID" integer,
               "TaxCodeDescription" varchar(50), "TaxRate" numeric(18,2))
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT public."sa_HasTables"('LU_TaxCode') THEN
    RETURN QUERY
    SELECT f."AssetTypeFrequencyID", q."FrequencyName", f."Description", f."BudgetTimePerItem",
           f."BudgetCostPerItem"::numeric(19,4), f."TaxCodeID", NULL::varchar(50), NULL::numeric(18,2)
    FROM public."Asset" a
    JOIN public."AssetTypeFrequency" f ON f."AssetTypeID" = a."AssetTypeID"
    LEFT JOIN public."LU_Frequency" q ON q."FrequencyID" = f."FrequencyID"
    WHERE a."AssetID" = "AssetTypeFrequency_List_ByAssetID"."AssetID"
    ORDER BY q."FrequencyDays" NULLS LAST, q."FrequencyName", f."AssetTypeFrequencyID";
  ELSE
    RETURN QUERY
    SELECT f."AssetTypeFrequencyID", q."FrequencyName", f."Description", f."BudgetTimePerItem",
           f."BudgetCostPerItem"::numeric(19,4), f."TaxCodeID", t."Description", t."Rate"
    FROM public."Asset" a
    JOIN public."AssetTypeFrequency" f ON f."AssetTypeID" = a."AssetTypeID"
    LEFT JOIN public."LU_Frequency" q ON q."FrequencyID" = f."FrequencyID"
    LEFT JOIN public."LU_TaxCode" t ON t."TaxCodeID" = f."TaxCodeID"
    WHERE a."AssetID" = "AssetTypeFrequency_List_ByAssetID"."AssetID"
    ORDER BY q."FrequencyDays" NULLS LAST, q."FrequencyName", f."AssetTypeFrequencyID";
  END IF;
END
$$;

COMMENT ON FUNCTION "AssetTypeFrequency_List_ByAssetID"(bigint) IS
  'The service frequencies of an asset''s type, with budgets and tax code, shortest first.';

CREATE OR REPLACE FUNCTION "AssetTypeFrequencyCheck_List_ByAssetTypeFrequencyID"(
  "AssetTypeFrequencyID" integer)
RETURNS TABLE ("AssetTypeFrequencyCheckID" integer, "AssetTypeFrequencyID" integer, "Item" varchar(50),
               "Description" varchar(500), "StandardID" integer, "L_Standard" varchar(500))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."AssetTypeFrequencyCheckID", c."AssetTypeFrequencyID", c."Item", c."Description", c."StandardID",
         s."StandardDesc"
  FROM "AssetTypeFrequencyCheck" c
  LEFT JOIN "LU_Standard" s ON s."StandardID" = c."StandardID"
  WHERE c."AssetTypeFrequencyID" = "AssetTypeFrequencyCheck_List_ByAssetTypeFrequencyID"."AssetTypeFrequencyID"
  ORDER BY c."AssetTypeFrequencyCheckID"
$$;

COMMENT ON FUNCTION "AssetTypeFrequencyCheck_List_ByAssetTypeFrequencyID"(integer) IS
  'The checks of one service frequency of an asset type, with their standards.';

-- ===========================================================================
-- Condition and room history
-- ===========================================================================

-- Records a change of an asset's condition. The posts of one edit (the new
-- row, then each save of it) make one change: a row already written in this
-- transaction takes the new condition, and goes when the condition is back
-- where it started.
CREATE OR REPLACE FUNCTION "Asset_RecordConditionChange"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  earlier integer;
  started integer;
BEGIN
  IF TG_OP = 'UPDATE' AND NEW."AssetConditionID" IS NOT DISTINCT FROM OLD."AssetConditionID" THEN
    RETURN NULL;
  END IF;
  SELECT h."AssetConditionHistoryID", h."FromAssetConditionID" INTO earlier, started
  FROM public."AssetConditionHistory" h
  WHERE h."AssetID" = NEW."AssetID" AND h."TransactionID" = txid_current()
  ORDER BY h."AssetConditionHistoryID" DESC LIMIT 1;
  IF earlier IS NOT NULL THEN
    IF started IS NOT DISTINCT FROM NEW."AssetConditionID" THEN
      DELETE FROM public."AssetConditionHistory" h WHERE h."AssetConditionHistoryID" = earlier;
    ELSE
      UPDATE public."AssetConditionHistory" h
      SET "ToAssetConditionID" = NEW."AssetConditionID", "HistoryDate" = localtimestamp
      WHERE h."AssetConditionHistoryID" = earlier;
    END IF;
  ELSIF NEW."AssetConditionID" IS NOT NULL OR TG_OP = 'UPDATE' THEN
    INSERT INTO public."AssetConditionHistory" ("AssetID", "FromAssetConditionID", "ToAssetConditionID", "ChangedBy")
    VALUES (NEW."AssetID", CASE WHEN TG_OP = 'UPDATE' THEN OLD."AssetConditionID" END, NEW."AssetConditionID",
            public."sa_SessionUserName"());
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "Asset_RecordConditionChange"() IS
  'Writes the condition history of an asset: one row per transaction that changes its condition.';

DROP TRIGGER IF EXISTS "Asset_RecordConditionChange" ON "Asset";
CREATE TRIGGER "Asset_RecordConditionChange" AFTER INSERT OR UPDATE OF "AssetConditionID" ON "Asset"
  FOR EACH ROW EXECUTE FUNCTION "Asset_RecordConditionChange"();

CREATE OR REPLACE FUNCTION "AssetConditionHistory_List_ByAssetID"(
  "AssetID" bigint)
RETURNS TABLE ("AssetConditionHistoryID" bigint, "HistoryDate" timestamp, "FromAssetCondition" varchar(50),
               "ToAssetCondition" varchar(50), "ChangedBy" varchar(50))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT h."AssetConditionHistoryID", h."HistoryDate", f."AssetConditionDesc", t."AssetConditionDesc", h."ChangedBy"
  FROM "AssetConditionHistory" h
  LEFT JOIN "LU_AssetCondition" f ON f."AssetConditionID" = h."FromAssetConditionID"
  LEFT JOIN "LU_AssetCondition" t ON t."AssetConditionID" = h."ToAssetConditionID"
  WHERE h."AssetID" = "AssetConditionHistory_List_ByAssetID"."AssetID"
  ORDER BY h."HistoryDate" DESC, h."AssetConditionHistoryID" DESC
$$;

COMMENT ON FUNCTION "AssetConditionHistory_List_ByAssetID"(bigint) IS
  'The changes of an asset''s condition, newest first.';

CREATE OR REPLACE FUNCTION "Asset_GetRoomHistory_ByAssetID"(
  "AssetID" bigint)
RETURNS TABLE ("AssetRoomHistoryID" bigint, "SiteName" varchar, "BuildingName" varchar, "LevelNo" varchar,
               "RoomNo" varchar, "ChangeDate" timestamp, "MovedBy" varchar(50))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT h."AssetRoomHistoryID", s."SiteName", b."BuildingName", l."LevelNo", r."RoomNo", h."DateMoved", h."MovedBy"
  FROM "AssetRoomHistory" h
  LEFT JOIN "Site" s ON s."SiteID" = h."SiteID"
  LEFT JOIN "SiteBuilding" b ON b."SiteBuildingID" = h."SiteBuildingID"
  LEFT JOIN "SiteBuildingLevel" l ON l."SiteBuildingLevelID" = h."SiteBuildingLevelID"
  LEFT JOIN "SiteBuildingLevelRoom" r ON r."SiteBuildingLevelRoomID" = h."SiteBuildingLevelRoomID"
  WHERE h."AssetID" = "Asset_GetRoomHistory_ByAssetID"."AssetID"
  ORDER BY h."DateMoved" DESC, h."AssetRoomHistoryID" DESC
$$;

COMMENT ON FUNCTION "Asset_GetRoomHistory_ByAssetID"(bigint) IS
  'The places an asset has stood in, the latest move first.';
