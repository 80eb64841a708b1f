-- ---------------------------------------------------------------------------
-- Verified import: the outside system's entry, the unmatched rows, the
-- schedule jobs one of them may belong to, and matching (which completes
-- the job's check) or deleting a row
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- The importing system's entry
-- ===========================================================================

-- Adds one test record. Granted to the importing system's role alone: the
-- program never fills the table. Keys that name nothing are refused.
-- The importing system's session never logs in to the program, and the
-- table takes inserts from logged-in sessions only; so this function marks
-- the session as the server's for its own insert and takes the mark away
-- again before it returns (a failure rolls the mark back with the insert).
-- The session is left as it came: a login that is also a client's gains
-- nothing from having imported.
CREATE OR REPLACE FUNCTION "Verified_AddImport"(
  "BuildingID" integer,
  "ServiceProviderCompanyID" integer,
  "TestDate" timestamp,
  "AssetCode" varchar(50),
  "LogSheetCode" varchar(50),
  "DocumentID" bigint,
  "DefectFound" boolean,
  "ImportID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  marked boolean := false;
BEGIN
  IF NOT pg_catalog.pg_has_role(session_user, 'tavimor_verified_import', 'MEMBER') THEN
    RAISE EXCEPTION 'Only the importing system may add verified import rows.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF NOT public."sa_LoggedIn"() THEN
    PERFORM public."sa_LoginMark_Set"();
    marked := true;
  END IF;
  INSERT INTO public."VerifiedImport" ("BuildingID", "ServiceProviderCompanyID", "TestDate", "AssetCode",
                                       "LogSheetCode", "DocumentID", "DefectFound")
  VALUES ("Verified_AddImport"."BuildingID", "Verified_AddImport"."ServiceProviderCompanyID",
          "Verified_AddImport"."TestDate", "Verified_AddImport"."AssetCode", "Verified_AddImport"."LogSheetCode",
          "Verified_AddImport"."DocumentID", coalesce("Verified_AddImport"."DefectFound", false))
  RETURNING "VerifiedImport"."ImportID" INTO "Verified_AddImport"."ImportID";
  IF marked THEN
    DROP TABLE pg_temp."sa_LoginMark";
  END IF;
END
$$;

COMMENT ON FUNCTION "Verified_AddImport"(integer, integer, timestamp, varchar, varchar, bigint, boolean, bigint) IS
  'Adds an imported test record; for the importing system''s role only.';

REVOKE ALL ON FUNCTION "Verified_AddImport"(integer, integer, timestamp, varchar, varchar, bigint, boolean, bigint)
  FROM PUBLIC;
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'tavimor_verified_import') THEN
    GRANT EXECUTE ON FUNCTION "Verified_AddImport"(integer, integer, timestamp, varchar, varchar, bigint, boolean,
                                                   bigint) TO tavimor_verified_import;
  END IF;
END
$$;

-- ===========================================================================
-- The form's lists
-- ===========================================================================

-- The unmatched rows with the names of what they refer to.
CREATE OR REPLACE FUNCTION "Verified_ListImport"()
RETURNS TABLE ("ImportID" bigint, "BuildingID" integer, "SiteName" varchar, "BuildingName" varchar,
               "SeviceProviderName" varchar, "ServiceProviderCompanyID" integer, "TestDate" timestamp,
               "AssetCode" varchar, "LogSheetCode" varchar, "DocumentName" varchar, "DocumentID" bigint,
               "DefectFound" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT i."ImportID", i."BuildingID", s."SiteName"::varchar, b."BuildingName"::varchar, c."CompanyName"::varchar,
         i."ServiceProviderCompanyID", i."TestDate", i."AssetCode", i."LogSheetCode", d."DocumentName"::varchar,
         i."DocumentID", i."DefectFound"
  FROM "VerifiedImport" i
  LEFT JOIN "SiteBuilding" b ON b."SiteBuildingID" = i."BuildingID"
  LEFT JOIN "Site" s ON s."SiteID" = b."SiteID"
  LEFT JOIN "Company" c ON c."CompanyID" = i."ServiceProviderCompanyID"
  LEFT JOIN "Document" d ON d."DocumentID" = i."DocumentID"
  ORDER BY i."ImportID"
$$;

COMMENT ON FUNCTION "Verified_ListImport"() IS 'The imported test records not matched yet, oldest first.';

-- Every building as "site - building", for the building picker.
CREATE OR REPLACE FUNCTION "SiteBuilding_List_All"()
RETURNS TABLE ("SiteBuildingID" integer, "ListName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT b."SiteBuildingID", concat_ws(' - ', s."SiteName", b."BuildingName")::varchar,
         b."InActive" OR coalesce(s."InActive", false)
  FROM "SiteBuilding" b
  JOIN "Site" s ON s."SiteID" = b."SiteID"
  ORDER BY 2, b."SiteBuildingID"
$$;

COMMENT ON FUNCTION "SiteBuilding_List_All"() IS 'Every building as site and building name, by that name.';

-- The schedule jobs' assets an imported record may be the check of: of
-- the building and service provider when given, of the month of the date
-- when given (schedule jobs are monthly), of the asset whose number or bar
-- code is the code when given; completed jobs and assets already maintained
-- only when asked for.
CREATE OR REPLACE FUNCTION "Verified_ListJobByBuildingID"(
  "BuildingID" integer,
  "Date" timestamp,
  "AssetCode" varchar(50),
  "ShowCompleted" boolean,
  "ShowMaintained" boolean,
  "ServiceProviderID" integer)
RETURNS TABLE ("JobID" bigint, "RequiredDate" timestamp, "AssetName" varchar, "AssetTypeDesc" varchar,
               "Note" varchar, "ScheduleDesc" varchar, "JobAssetID" bigint, "AssetID" bigint, "AssetTypeID" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT j."JobID", j."RequiredDate", a."AssetName"::varchar, t."AssetTypeDesc"::varchar, t."Note"::varchar,
         s."ScheduleDesc"::varchar, ja."JobAssetID", a."AssetID", a."AssetTypeID"
  FROM "Job" j
  JOIN "JobAsset" ja ON ja."JobID" = j."JobID"
  JOIN "Asset" a ON a."AssetID" = ja."AssetID"
  LEFT JOIN "LU_AssetType" t ON t."AssetTypeID" = a."AssetTypeID"
  LEFT JOIN "Schedule" s ON s."ScheduleID" = j."ScheduleID"
  WHERE j."ScheduleID" IS NOT NULL
    AND ("Verified_ListJobByBuildingID"."BuildingID" IS NULL
         OR j."BuildingSiteID" = "Verified_ListJobByBuildingID"."BuildingID")
    AND ("Verified_ListJobByBuildingID"."ServiceProviderID" IS NULL
         OR j."IssuedToCompanyID" = "Verified_ListJobByBuildingID"."ServiceProviderID")
    AND ("Verified_ListJobByBuildingID"."Date" IS NULL
         OR (j."ScheduleYear" = extract(year FROM "Verified_ListJobByBuildingID"."Date")
             AND j."ScheduleMonth" = extract(month FROM "Verified_ListJobByBuildingID"."Date")))
    AND ("Verified_ListJobByBuildingID"."AssetCode" IS NULL
         OR a."AssetNo" = "Verified_ListJobByBuildingID"."AssetCode"
         OR a."Barcode" = "Verified_ListJobByBuildingID"."AssetCode")
    AND (coalesce("Verified_ListJobByBuildingID"."ShowCompleted", false) OR j."CompletedDate" IS NULL)
    AND (coalesce("Verified_ListJobByBuildingID"."ShowMaintained", false) OR NOT ja."Maintained")
  ORDER BY j."RequiredDate", j."JobID", a."AssetName", ja."JobAssetID"
$$;

COMMENT ON FUNCTION "Verified_ListJobByBuildingID"(integer, timestamp, varchar, boolean, boolean, integer) IS
  'The schedule jobs'' assets an imported test record may belong to.';

-- ===========================================================================
-- Matching and deleting
-- ===========================================================================

-- Matches an imported record to a job's asset, for a user who may save
-- jobs: the asset is marked maintained with the test's defect, the job is
-- completed on the test's date once all its assets are maintained, and the
-- record goes; all or nothing.
CREATE OR REPLACE FUNCTION "Verified_MatchJob"(
  "ImportID" bigint,
  "JobAssetID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  imported public."VerifiedImport"%ROWTYPE;
  job bigint;
BEGIN
  PERFORM public."sa_RequireRight"('TJobDetailsFrm', 'SaveJobAction', 'You have no right to complete jobs.');
  SELECT * INTO imported FROM public."VerifiedImport" i
  WHERE i."ImportID" = "Verified_MatchJob"."ImportID" FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The import record is no longer there.';
  END IF;
  UPDATE public."JobAsset" ja
  SET "Maintained" = true, "Defect" = imported."DefectFound",
      "EnteredDate" = coalesce(ja."EnteredDate", localtimestamp)
  WHERE ja."JobAssetID" = "Verified_MatchJob"."JobAssetID"
  RETURNING ja."JobID" INTO job;
  IF job IS NULL THEN
    RAISE EXCEPTION 'The job asset is no longer there.';
  END IF;
  UPDATE public."Job" j SET "CompletedDate" = coalesce(imported."TestDate", localtimestamp)
  WHERE j."JobID" = job AND j."CompletedDate" IS NULL
    AND NOT EXISTS (SELECT 1 FROM public."JobAsset" o WHERE o."JobID" = job AND NOT o."Maintained");
  DELETE FROM public."VerifiedImport" i WHERE i."ImportID" = imported."ImportID";
END
$$;

COMMENT ON FUNCTION "Verified_MatchJob"(bigint, bigint) IS
  'Matches an imported test record to a job''s asset and completes it; the record goes.';

-- Deletes an unwanted imported record, for a user who may open the window.
CREATE OR REPLACE FUNCTION "Verified_DeleteImport"(
  "ImportID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireRight"('TMainFrm', 'OpenVerifiedImportAction',
                                   'You have no right to delete import records.');
  DELETE FROM public."VerifiedImport" i WHERE i."ImportID" = "Verified_DeleteImport"."ImportID";
END
$$;

COMMENT ON FUNCTION "Verified_DeleteImport"(bigint) IS 'Deletes an imported test record.';
