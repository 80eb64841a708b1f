-- ---------------------------------------------------------------------------
-- Building permits: the permit and its contacts, the names of its place,
-- the lists its combos pick from, and the search
-- ---------------------------------------------------------------------------

SELECT "sa_Define_Search"('BuildingPermit_Search', '"BuildingPermitSearch"', 'Building Permit Details',
  ARRAY['BuildingPermitID'], 'Building permits matching the permit form''s search, by key.');

SELECT "sa_Define_List"('LU_BuildingClassification_List_All', '"LU_BuildingClassification"',
                        ARRAY['BuildingClassificationDesc', 'BuildingClassificationID']);
SELECT "sa_Define_List"('LU_DivisionType_All', '"LU_DivisionType"', ARRAY['DivisionTypeDesc', 'DivisionTypeID']);
SELECT "sa_Define_List"('LU_CertificateType_All', '"LU_CertificateType"', ARRAY['CertificateTypeID']);
SELECT "sa_Define_List"('LU_ESMNote_All', '"LU_ESMNote"', ARRAY['ESMNoteID']);

SELECT "sa_Define_RowsByKey"('BuildingPermit_Details_ByBuildingPermitID', '"BuildingPermit"', 'BuildingPermitID');
SELECT "sa_Define_RowsByKey"('BuildingPermit_Contact_ByBuildingPermitID', '"BuildingPermitContact"',
                             'BuildingPermitID', ARRAY['BuildingPermitContactID']);

-- Builders and building surveyors are service providers (type 2); inactive
-- ones come too, so that a permit shows who built it.
CREATE OR REPLACE FUNCTION "Company_List_Builder"()
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT * FROM public."Company_List_OfTypes"(ARRAY[2], true)
$$;

COMMENT ON FUNCTION "Company_List_Builder"() IS 'Builders by name, inactive ones too.';

CREATE OR REPLACE FUNCTION "Company_List_BuildingSurveyor"()
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT * FROM public."Company_List_OfTypes"(ARRAY[2], true)
$$;

COMMENT ON FUNCTION "Company_List_BuildingSurveyor"() IS 'Building surveyors by name, inactive ones too.';

-- The names of a place as the permit shows it: site, building, level (its
-- number and description) and room; null where the key is.
CREATE OR REPLACE FUNCTION "BuildingPermit_PlaceNames"(
  "SiteID" integer,
  "SiteBuildingID" integer,
  "SiteBuildingLevelID" integer,
  "SiteBuildingLevelRoomID" integer)
RETURNS TABLE ("SiteName" varchar, "BuildingName" varchar, "LevelDescription" varchar, "RoomDescription" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT (SELECT s."SiteName" FROM public."Site" s WHERE s."SiteID" = "BuildingPermit_PlaceNames"."SiteID")::varchar,
         (SELECT b."BuildingName" FROM public."SiteBuilding" b
          WHERE b."SiteBuildingID" = "BuildingPermit_PlaceNames"."SiteBuildingID")::varchar,
         (SELECT nullif(concat_ws(' ', l."LevelNo", l."LevelDesc"), '') FROM public."SiteBuildingLevel" l
          WHERE l."SiteBuildingLevelID" = "BuildingPermit_PlaceNames"."SiteBuildingLevelID")::varchar,
         (SELECT nullif(concat_ws(' ', r."RoomNo", r."RoomDesc"), '') FROM public."SiteBuildingLevelRoom" r
          WHERE r."SiteBuildingLevelRoomID" = "BuildingPermit_PlaceNames"."SiteBuildingLevelRoomID")::varchar
$$;

COMMENT ON FUNCTION "BuildingPermit_PlaceNames"(integer, integer, integer, integer) IS
  'The names of a permit''s site, building, level and room.';

-- ===========================================================================
-- Essential safety measures: systems, their notes and assets, and the plan
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('BuildingPermitSystem_Details_ByBuildingPermitID', '"BuildingPermitSystem"',
                             'BuildingPermitID', ARRAY['BuildingPermitSystemID']);
SELECT "sa_Define_RowsByKey"('BuildingPermitSystemNote_Details_ByBuildingPermitSystemID',
                             '"BuildingPermitSystemNote"', 'BuildingPermitSystemID', ARRAY['ESMNoteID']);

-- The asset types that are essential safety measures, of one system or of
-- all.
CREATE OR REPLACE FUNCTION "LU_AssetTypeESMOnly_ByAssetSystemID"(
  "AssetSystemID" integer DEFAULT NULL)
RETURNS TABLE ("AssetTypeID" integer, "AssetTypeDesc" varchar, "AssetSystemID" integer, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT t."AssetTypeID", t."AssetTypeDesc", t."AssetSystemID", t."InActive"
  FROM public."LU_AssetType" t
  WHERE t."ESM"
    AND ("LU_AssetTypeESMOnly_ByAssetSystemID"."AssetSystemID" IS NULL
         OR t."AssetSystemID" = "LU_AssetTypeESMOnly_ByAssetSystemID"."AssetSystemID")
  ORDER BY t."AssetTypeDesc", t."AssetTypeID"
$$;

COMMENT ON FUNCTION "LU_AssetTypeESMOnly_ByAssetSystemID"(integer) IS
  'Asset types that are essential safety measures, of a system or of all.';

-- The most often an asset type is serviced: its frequency of fewest days,
-- or null when it has none.
CREATE OR REPLACE FUNCTION "BuildingPermit_GetLowestFrequency_ByAssetTypeID"(
  "AssetTypeID" integer,
  "FrequencyID" INOUT integer DEFAULT NULL)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT (SELECT f."FrequencyID"
          FROM public."AssetTypeFrequency" f
          LEFT JOIN public."LU_Frequency" q ON q."FrequencyID" = f."FrequencyID"
          WHERE f."AssetTypeID" = "BuildingPermit_GetLowestFrequency_ByAssetTypeID"."AssetTypeID"
            AND f."FrequencyID" IS NOT NULL
          ORDER BY q."FrequencyDays" NULLS LAST, f."FrequencyID"
          LIMIT 1)
$$;

COMMENT ON FUNCTION "BuildingPermit_GetLowestFrequency_ByAssetTypeID"(integer, integer) IS
  'The asset type''s service frequency of fewest days, or null.';

-- The assets a system may take: those of the permit's site (and building,
-- when given) of the system, their own or their type's (and of the
-- system's type, when given).
CREATE OR REPLACE FUNCTION "Asset_List_BySiteBuildingAssetSystemType"(
  "SiteID" integer,
  "SiteBuildingID" integer,
  "AssetSystemID" integer,
  "AssetTypeID" integer)
RETURNS TABLE ("AssetID" bigint, "AssetNo" varchar, "AssetName" varchar, "RoomDetail" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT a."AssetID", a."AssetNo", a."AssetName",
         nullif(concat_ws(' - ', b."BuildingName", nullif(concat_ws(' ', l."LevelNo", l."LevelDesc"), ''),
                          nullif(concat_ws(' ', r."RoomNo", r."RoomDesc"), '')), '')::varchar
  FROM public."Asset" a
  LEFT JOIN public."LU_AssetType" t ON t."AssetTypeID" = a."AssetTypeID"
  LEFT JOIN public."SiteBuilding" b ON b."SiteBuildingID" = a."SiteBuildingID"
  LEFT JOIN public."SiteBuildingLevel" l ON l."SiteBuildingLevelID" = a."SiteBuildingLevelID"
  LEFT JOIN public."SiteBuildingLevelRoom" r ON r."SiteBuildingLevelRoomID" = a."SiteBuildingLevelRoomID"
  WHERE a."SiteID" = "Asset_List_BySiteBuildingAssetSystemType"."SiteID"
    AND ("Asset_List_BySiteBuildingAssetSystemType"."SiteBuildingID" IS NULL
         OR a."SiteBuildingID" = "Asset_List_BySiteBuildingAssetSystemType"."SiteBuildingID")
    AND coalesce(a."AssetSystemID", t."AssetSystemID") = "Asset_List_BySiteBuildingAssetSystemType"."AssetSystemID"
    AND ("Asset_List_BySiteBuildingAssetSystemType"."AssetTypeID" IS NULL
         OR a."AssetTypeID" = "Asset_List_BySiteBuildingAssetSystemType"."AssetTypeID")
  ORDER BY a."AssetNo", a."AssetID"
$$;

COMMENT ON FUNCTION "Asset_List_BySiteBuildingAssetSystemType"(integer, integer, integer, integer) IS
  'Assets of a site (and building) whose type belongs to a system (and is a type).';

-- Links an asset to a system; linking it again changes nothing.
CREATE OR REPLACE FUNCTION "BuildingPermitSystem_AddAsset"(
  "BuildingPermitSystemID" bigint,
  "AssetID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT EXISTS (SELECT 1 FROM public."BuildingPermitSystemAsset" x
                 WHERE x."BuildingPermitSystemID" = "BuildingPermitSystem_AddAsset"."BuildingPermitSystemID"
                   AND x."AssetID" = "BuildingPermitSystem_AddAsset"."AssetID") THEN
    INSERT INTO public."BuildingPermitSystemAsset" ("BuildingPermitSystemAssetID", "BuildingPermitSystemID", "AssetID")
    VALUES ((SELECT n."IDValue" FROM public."sa_GetNextID"('BuildingPermitSystemAsset') n),
            "BuildingPermitSystem_AddAsset"."BuildingPermitSystemID", "BuildingPermitSystem_AddAsset"."AssetID");
  END IF;
END
$$;

COMMENT ON FUNCTION "BuildingPermitSystem_AddAsset"(bigint, bigint) IS
  'Links an asset to an essential safety measure of a permit.';

CREATE OR REPLACE FUNCTION "BuildingPermitSystemAsset_Remove"(
  "BuildingPermitSystemAssetID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  DELETE FROM public."BuildingPermitSystemAsset" x
  WHERE x."BuildingPermitSystemAssetID" = "BuildingPermitSystemAsset_Remove"."BuildingPermitSystemAssetID";
END
$$;

COMMENT ON FUNCTION "BuildingPermitSystemAsset_Remove"(bigint) IS 'Unlinks one asset from its safety measure.';

CREATE OR REPLACE FUNCTION "BuildingPermitSystemAsset_RemoveAll"(
  "BuildingPermitSystemID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  DELETE FROM public."BuildingPermitSystemAsset" x
  WHERE x."BuildingPermitSystemID" = "BuildingPermitSystemAsset_RemoveAll"."BuildingPermitSystemID";
END
$$;

COMMENT ON FUNCTION "BuildingPermitSystemAsset_RemoveAll"(bigint) IS 'Unlinks every asset of a safety measure.';

CREATE OR REPLACE FUNCTION "BuildingPermit_AssetCount_ByBuildingPermitID"(
  "BuildingPermitID" bigint)
RETURNS TABLE ("AssetCount" integer)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT count(*)::integer
  FROM public."BuildingPermitSystemAsset" x
  JOIN public."BuildingPermitSystem" s ON s."BuildingPermitSystemID" = x."BuildingPermitSystemID"
  WHERE s."BuildingPermitID" = "BuildingPermit_AssetCount_ByBuildingPermitID"."BuildingPermitID"
$$;

COMMENT ON FUNCTION "BuildingPermit_AssetCount_ByBuildingPermitID"(bigint) IS
  'How many assets are linked to the safety measures of a permit.';

-- The plan of a safety measure over the twelve months from StartDate: one
-- row per asset of the measure and schedule that maintains it (the asset
-- alone, without a schedule), with MonthIndex null; and one row per such
-- pair and month (0 to 11) in which a check falls due or a job of the
-- schedule holds the asset. A month's text is the job's number and status,
-- else "Due"; its colour, as colour text ($00BBGGRR), the job status's
-- background, else light red for a check gone by without a job and light
-- yellow for one to come. The client pivots the months into columns.
CREATE OR REPLACE FUNCTION "BuildingPermitSystem_SchedulePlan"(
  "BuildingPermitSystemID" bigint,
  "StartDate" date)
RETURNS TABLE ("ID" bigint, "AssetID" bigint, "BuildingPermitSystemAssetID" bigint, "ScheduleID" bigint,
               "ServiceProviderCompanyID" integer, "AssetName" varchar, "ScheduleDesc" varchar,
               "CompanyName" varchar, "MonthIndex" integer, "MonthText" varchar, "MonthJobID" bigint,
               "MonthColour" varchar)
LANGUAGE plpgsql STABLE
-- A plan of a thousand assets is read in milliseconds; compiling its
-- query to machine code would cost seconds.
SET jit = off
SET search_path = public, pg_temp
AS $$
DECLARE
  first_month date := date_trunc('month', coalesce("BuildingPermitSystem_SchedulePlan"."StartDate", current_date))::date;
  last_month date;
BEGIN
  PERFORM public."sa_RequireLogin"();
  last_month := (first_month + interval '11 months')::date;
  RETURN QUERY
  WITH links AS MATERIALIZED (
    -- The measure's assets with their schedules, numbered once in the
    -- plan's order (asset name, asset, schedule) for the rows to follow.
    SELECT x."BuildingPermitSystemAssetID" AS link, a."AssetID" AS asset, a."AssetName" AS name,
           sc."ScheduleID" AS schedule, sc."ScheduleDesc" AS schedule_desc,
           sc."ServiceProviderCompanyID" AS provider, c."CompanyName" AS provider_name,
           row_number() OVER (ORDER BY a."AssetName", a."AssetID", sc."ScheduleID" NULLS FIRST) AS place
    FROM public."BuildingPermitSystemAsset" x
    JOIN public."Asset" a ON a."AssetID" = x."AssetID"
    LEFT JOIN public."ScheduleAsset" sa ON sa."AssetID" = a."AssetID"
    LEFT JOIN public."Schedule" sc ON sc."ScheduleID" = sa."ScheduleID"
    LEFT JOIN public."Company" c ON c."CompanyID" = sc."ServiceProviderCompanyID"
    WHERE x."BuildingPermitSystemID" = "BuildingPermitSystem_SchedulePlan"."BuildingPermitSystemID"
  ), schedules AS MATERIALIZED (
    SELECT array_agg(DISTINCT l.schedule) AS ids FROM links l WHERE l.schedule IS NOT NULL
  ), marks AS (
    -- The schedules' checks due, planned at once, and their jobs of the
    -- months, found through schedule and month and then their assets; the
    -- join with the measure's assets below keeps those of its assets.
    SELECT p."AssetID" AS asset, p."ScheduleID" AS schedule, p."PlanMonth" AS month, NULL::bigint AS job,
           NULL::varchar AS status, NULL::integer AS colour
    FROM public."Schedule_PlannedChecks_ForSchedules"((SELECT s.ids FROM schedules s), first_month, last_month) p
    UNION ALL
    SELECT ja."AssetID", j."ScheduleID", make_date(j."ScheduleYear", j."ScheduleMonth", 1), j."JobID",
           st."JobStatusDescription", st."BackgroundColor"
    FROM public."Job" j
    JOIN public."JobAsset" ja ON ja."JobID" = j."JobID"
    LEFT JOIN public."LU_JobStatus" st ON st."JobStatusID" = j."JobStatusID"
    WHERE j."ScheduleID" = ANY ((SELECT s.ids FROM schedules s)::bigint[])
      AND (j."ScheduleYear", j."ScheduleMonth")
          >= (extract(year FROM first_month)::integer, extract(month FROM first_month)::integer)
      AND (j."ScheduleYear", j."ScheduleMonth")
          <= (extract(year FROM last_month)::integer, extract(month FROM last_month)::integer)
      AND j."ScheduleMonth" BETWEEN 1 AND 12 AND j."JobDeletedDate" IS NULL
  ), months AS (
    -- A month's cell: its latest job, else the check due.
    SELECT DISTINCT ON (m.asset, m.schedule, m.month) m.asset, m.schedule, m.month, m.job, m.status, m.colour
    FROM marks m
    ORDER BY m.asset, m.schedule, m.month, m.job DESC NULLS LAST
  ), cells AS (
    SELECT l.place, l.asset, l.link, l.schedule, l.provider, l.name, l.schedule_desc, l.provider_name,
           NULL::integer AS month_index, NULL::varchar AS month_text, NULL::bigint AS month_job,
           NULL::varchar AS month_colour
    FROM links l
    UNION ALL
    SELECT l.place, l.asset, l.link, l.schedule, l.provider, l.name, l.schedule_desc, l.provider_name,
           ((extract(year FROM m.month) - extract(year FROM first_month)) * 12
            + extract(month FROM m.month) - extract(month FROM first_month))::integer,
           CASE WHEN m.job IS NULL THEN 'Due' ELSE left(concat_ws(' ', 'Job ' || m.job, m.status), 100) END::varchar,
           m.job,
           ('$' || lpad(to_hex(CASE WHEN m.job IS NOT NULL THEN coalesce(m.colour, 16777215)
                                    WHEN m.month < date_trunc('month', current_date)::date THEN 12632319
                                    ELSE 12648447 END), 8, '0'))::varchar
    FROM links l
    JOIN months m ON m.asset = l.asset AND m.schedule = l.schedule
  )
  SELECT c.asset, c.asset, c.link, c.schedule, c.provider, c.name::varchar, c.schedule_desc::varchar,
         c.provider_name::varchar, c.month_index, c.month_text, c.month_job, c.month_colour
  FROM cells c
  ORDER BY c.place, c.month_index NULLS FIRST;
END
$$;

COMMENT ON FUNCTION "BuildingPermitSystem_SchedulePlan"(bigint, date) IS
  'A safety measure''s assets and schedules over twelve months: the checks due and jobs, with their colours.';

-- Once an asset is linked to a permit's measures, a stored measure keeps
-- its system and type, whoever writes it: the assets were chosen for them.
CREATE OR REPLACE FUNCTION "BuildingPermitSystem_KeepsAssetType"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF (NEW."AssetSystemID" IS DISTINCT FROM OLD."AssetSystemID" OR NEW."AssetTypeID" IS DISTINCT FROM OLD."AssetTypeID")
     AND EXISTS (SELECT 1 FROM public."BuildingPermitSystemAsset" x
                 JOIN public."BuildingPermitSystem" s ON s."BuildingPermitSystemID" = x."BuildingPermitSystemID"
                 WHERE s."BuildingPermitID" = OLD."BuildingPermitID") THEN
    RAISE EXCEPTION 'The asset system and type can not change once assets are linked to the permit.'
      USING ERRCODE = 'check_violation';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "BuildingPermitSystem_KeepsAssetType"() IS
  'Refuses a change of a measure''s asset system or type once the permit has assets linked.';

CREATE OR REPLACE TRIGGER "BuildingPermitSystem_KeepsAssetType"
BEFORE UPDATE ON "BuildingPermitSystem"
FOR EACH ROW EXECUTE FUNCTION "BuildingPermitSystem_KeepsAssetType"();
