-- ---------------------------------------------------------------------------
-- The job's assets: the list the job form edits, the assets at the job's
-- place to add from, the outstanding defects of a job asset, the marks set
-- on every asset at once, and the schedule job's fixed asset list
-- ---------------------------------------------------------------------------

-- The assets of a job with what their inspection found, the asset's name,
-- number and place, and whether its warranty still runs. The job asset's
-- own columns are written back by the job form inside the job's edit.
CREATE OR REPLACE FUNCTION "Job_Asset_ByJobID"(
  "JobID" bigint)
RETURNS SETOF "JobAssetRow"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT ja."JobAssetID", ja."JobID", ja."AssetID", ja."Maintained", ja."RequiresMoreWork", ja."Defect",
         ja."NoAccess", ja."JobAssetDesc", ja."EnteredDate", ja."GPSLatitude", ja."GPSLongitude",
         ja."InspectionResult", ja."GPSLatitude"::varchar(50), ja."GPSLongitude"::varchar(50),
         a."AssetName", left(a."AssetName", 40)::varchar(40), a."AssetNo", a."Barcode",
         b."BuildingName", coalesce(l."LevelDesc", l."LevelNo")::varchar(100),
         coalesce(r."RoomDesc", r."RoomNo")::varchar(100), a."Location",
         coalesce(a."WarrantyEndDate" >= current_date, false)
  FROM public."JobAsset" ja
  JOIN public."Asset" a ON a."AssetID" = ja."AssetID"
  LEFT JOIN public."SiteBuilding" b ON b."SiteBuildingID" = a."SiteBuildingID"
  LEFT JOIN public."SiteBuildingLevel" l ON l."SiteBuildingLevelID" = a."SiteBuildingLevelID"
  LEFT JOIN public."SiteBuildingLevelRoom" r ON r."SiteBuildingLevelRoomID" = a."SiteBuildingLevelRoomID"
  WHERE ja."JobID" = "Job_Asset_ByJobID"."JobID"
  ORDER BY ja."JobAssetID";
END
$$;

COMMENT ON FUNCTION "Job_Asset_ByJobID"(bigint) IS
  'The assets of a job, their inspection, name, place and whether each is under warranty.';

-- The active assets at a job's place that the job does not hold yet: the
-- site's, narrowed to the building, level and room where the job names
-- them. Assets are not let to tenants, so the tenant narrows nothing.
CREATE OR REPLACE FUNCTION "Asset_List_BySiteBuildingLevelRoom"(
  "SiteID" integer,
  "SiteBuildingID" integer,
  "SiteBuildingLevelID" integer,
  "SiteBuildingLevelRoomID" integer,
  "CompanyTenantID" integer,
  "JobID" bigint)
RETURNS TABLE ("AssetID" bigint, "AssetNo" varchar, "AssetName" varchar, "Barcode" varchar, "GroupDesc" varchar,
               "AssetSystemDesc" varchar, "AssetTypeDesc" varchar, "InstallationDate" date,
               "BuildingName" varchar, "LevelName" varchar, "RoomName" varchar, "ManufacturerCompany" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT a."AssetID", a."AssetNo", a."AssetName", a."Barcode", s."GroupDesc"::varchar,
         s."AssetSystemDesc"::varchar, t."AssetTypeDesc"::varchar, a."InstallationDate",
         b."BuildingName"::varchar, coalesce(l."LevelDesc", l."LevelNo")::varchar,
         coalesce(r."RoomDesc", r."RoomNo")::varchar, m."CompanyName"::varchar
  FROM public."Asset" a
  LEFT JOIN public."LU_AssetSystem" s ON s."AssetSystemID" = a."AssetSystemID"
  LEFT JOIN public."LU_AssetType" t ON t."AssetTypeID" = a."AssetTypeID"
  LEFT JOIN public."SiteBuilding" b ON b."SiteBuildingID" = a."SiteBuildingID"
  LEFT JOIN public."SiteBuildingLevel" l ON l."SiteBuildingLevelID" = a."SiteBuildingLevelID"
  LEFT JOIN public."SiteBuildingLevelRoom" r ON r."SiteBuildingLevelRoomID" = a."SiteBuildingLevelRoomID"
  LEFT JOIN public."Company" m ON m."CompanyID" = a."ManufacturerCompanyID"
  WHERE a."SiteID" = "Asset_List_BySiteBuildingLevelRoom"."SiteID"
    AND ("Asset_List_BySiteBuildingLevelRoom"."SiteBuildingID" IS NULL
         OR a."SiteBuildingID" = "Asset_List_BySiteBuildingLevelRoom"."SiteBuildingID")
    AND ("Asset_List_BySiteBuildingLevelRoom"."SiteBuildingLevelID" IS NULL
         OR a."SiteBuildingLevelID" = "Asset_List_BySiteBuildingLevelRoom"."SiteBuildingLevelID")
    AND ("Asset_List_BySiteBuildingLevelRoom"."SiteBuildingLevelRoomID" IS NULL
         OR a."SiteBuildingLevelRoomID" = "Asset_List_BySiteBuildingLevelRoom"."SiteBuildingLevelRoomID")
    AND NOT a."InActive"
    AND (a."DisposalDate" IS NULL OR a."DisposalDate" > current_date)
    AND NOT EXISTS (SELECT 1 FROM public."JobAsset" ja
                    WHERE ja."JobID" = "Asset_List_BySiteBuildingLevelRoom"."JobID" AND ja."AssetID" = a."AssetID")
  ORDER BY a."AssetNo", a."AssetID";
END
$$;

COMMENT ON FUNCTION "Asset_List_BySiteBuildingLevelRoom"(integer, integer, integer, integer, integer, bigint) IS
  'The active assets at a site, building, level and room that a job does not hold yet.';

-- The defects found on a job asset's asset, by this job or an earlier one,
-- that are not repaired yet.
CREATE OR REPLACE FUNCTION "JobAsset_GetOutstandingDefect_ByJobAssetID"(
  "JobAssetID" bigint,
  "Total" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT count(*)::integer INTO "JobAsset_GetOutstandingDefect_ByJobAssetID"."Total"
  FROM public."JobAsset" ja
  JOIN public."JobAssetDefect" d ON d."AssetID" = ja."AssetID"
  WHERE ja."JobAssetID" = "JobAsset_GetOutstandingDefect_ByJobAssetID"."JobAssetID"
    AND d."CompletedDate" IS NULL;
END
$$;

COMMENT ON FUNCTION "JobAsset_GetOutstandingDefect_ByJobAssetID"(bigint, integer) IS
  'How many defects of a job asset''s asset are not repaired yet.';

-- "Maintained - Check All" and "Uncheck All": every asset of the job that
-- needs no more work is marked inspected (its defect mark then says whether
-- defects are outstanding on it) or unmarked (its defect mark kept). Runs
-- as the caller inside the job's edit, so the job asset's declared rights
-- decide and the job's Cancel takes it back.
CREATE OR REPLACE FUNCTION "JobAsset_SetMaintained_ByJobID"(
  "JobID" bigint,
  "Maintained" boolean)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "JobAsset_SetMaintained_ByJobID"."Maintained" IS NULL THEN
    RAISE EXCEPTION 'Say whether the assets were maintained.' USING ERRCODE = '22004';
  END IF;
  UPDATE public."JobAsset" ja
  SET "Maintained" = "JobAsset_SetMaintained_ByJobID"."Maintained",
      -- Outstanding as "JobAsset_GetOutstandingDefect_ByJobAssetID" counts
      -- them, asked of the whole job at once.
      "Defect" = CASE WHEN "JobAsset_SetMaintained_ByJobID"."Maintained"
                      THEN EXISTS (SELECT 1 FROM public."JobAssetDefect" d
                                   WHERE d."AssetID" = ja."AssetID" AND d."CompletedDate" IS NULL)
                      ELSE ja."Defect" END
  WHERE ja."JobID" = "JobAsset_SetMaintained_ByJobID"."JobID" AND NOT ja."RequiresMoreWork";
END
$$;

COMMENT ON FUNCTION "JobAsset_SetMaintained_ByJobID"(bigint, boolean) IS
  'Marks every asset of a job that needs no more work inspected (with its outstanding defects) or not.';

-- "More Work - Check All" and "Uncheck All": every asset of the job.
CREATE OR REPLACE FUNCTION "JobAsset_SetMoreWork_ByJobID"(
  "JobID" bigint,
  "RequiresMoreWork" boolean)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "JobAsset_SetMoreWork_ByJobID"."RequiresMoreWork" IS NULL THEN
    RAISE EXCEPTION 'Say whether the assets need more work.' USING ERRCODE = '22004';
  END IF;
  UPDATE public."JobAsset" ja
  SET "RequiresMoreWork" = "JobAsset_SetMoreWork_ByJobID"."RequiresMoreWork"
  WHERE ja."JobID" = "JobAsset_SetMoreWork_ByJobID"."JobID"
    AND ja."RequiresMoreWork" IS DISTINCT FROM "JobAsset_SetMoreWork_ByJobID"."RequiresMoreWork";
END
$$;

COMMENT ON FUNCTION "JobAsset_SetMoreWork_ByJobID"(bigint, boolean) IS
  'Marks every asset of a job as needing more work, or not.';

-- A job raised by a maintenance schedule works on the schedule's assets:
-- a client cannot add them to it or take them from it. The server's own
-- functions, which raise such jobs with their assets, run as the owner.
CREATE OR REPLACE FUNCTION "JobAsset_RefuseScheduleJob"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF (pg_catalog.pg_has_role(current_user,
         (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE')
       -- the server's writer in one of the owner's own sessions
       OR (current_user = 'tavimor_writer'
           AND pg_catalog.pg_has_role(session_user,
                 (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE'))) THEN
    RETURN NULL;
  END IF;
  IF (TG_OP <> 'DELETE' AND EXISTS (SELECT 1 FROM public."Job" j
                                    WHERE j."JobID" = NEW."JobID" AND j."ScheduleID" IS NOT NULL))
     OR (TG_OP <> 'INSERT' AND EXISTS (SELECT 1 FROM public."Job" j
                                       WHERE j."JobID" = OLD."JobID" AND j."ScheduleID" IS NOT NULL)) THEN
    RAISE EXCEPTION 'The assets of a job raised by a maintenance schedule cannot be added or removed in the job.'
      USING ERRCODE = '42501';
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "JobAsset_RefuseScheduleJob"() IS
  'Refuses a client''s adding or removing an asset of a job raised by a maintenance schedule.';

DROP TRIGGER IF EXISTS "JobAsset_RefuseScheduleJob" ON "JobAsset";
CREATE TRIGGER "JobAsset_RefuseScheduleJob"
  AFTER INSERT OR DELETE OR UPDATE OF "JobID", "AssetID" ON "JobAsset"
  FOR EACH ROW EXECUTE FUNCTION "JobAsset_RefuseScheduleJob"();
