-- ---------------------------------------------------------------------------
-- The schedule form: the schedule with its assets, checks and certificates,
-- the lists it picks from, the checks of its save, its job history and the
-- invoices of those jobs. Everything the form edits runs as the caller, so
-- the tables' declared rights decide who may change a schedule.
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('Schedule_Details_ByScheduleID', '"Schedule"', 'ScheduleID');
SELECT "sa_Define_RowsByKey"('ScheduleAssetTypeFrequency_Details_ByScheduleID', '"ScheduleAssetTypeFrequency"',
                             'ScheduleID', ARRAY['FrequencyID', 'ScheduleAssetTypeFrequencyID']);
SELECT "sa_Define_RowsByKey"('Schedule_Certificate_ByScheduleID', '"ScheduleCertificate"', 'ScheduleID',
                             ARRAY['ScheduleCertificateID']);

SELECT "sa_Define_Search"('Schedule_Search', '"ScheduleSearch"', 'Schedule Details', ARRAY['ScheduleID'],
  'The schedule form''s search: schedules matching up to three filters, by key.');

-- The assets of a schedule in their order, with what the Assets tab shows
-- of each.
CREATE OR REPLACE FUNCTION "ScheduleAsset_Details_ByScheduleID"(
  "ScheduleID" bigint)
RETURNS SETOF "ScheduleAssetRow"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT sa."ScheduleAssetID", sa."ScheduleID", sa."AssetID", sa."OrderIndex", sa."YearlyScheduleDay",
         sa."YearlyScheduleMonth", a."SiteID", a."SiteBuildingID", a."AssetTypeID", a."AssetNo"::varchar(50),
         a."AssetName"::varchar(200), a."Barcode"::varchar(50), s."GroupDesc"::varchar(100),
         s."AssetSystemDesc"::varchar(100), t."AssetTypeDesc"::varchar(100), a."Quantity", a."InstallationDate",
         b."BuildingName"::varchar(200), coalesce(l."LevelDesc", l."LevelNo")::varchar(100),
         coalesce(r."RoomDesc", r."RoomNo")::varchar(100)
  FROM public."ScheduleAsset" sa
  JOIN public."Asset" a ON a."AssetID" = sa."AssetID"
  LEFT JOIN public."LU_AssetSystem" s ON s."AssetSystemID" = a."AssetSystemID"
  LEFT JOIN public."LU_AssetType" t ON t."AssetTypeID" = a."AssetTypeID"
  LEFT JOIN public."SiteBuilding" b ON b."SiteBuildingID" = a."SiteBuildingID"
  LEFT JOIN public."SiteBuildingLevel" l ON l."SiteBuildingLevelID" = a."SiteBuildingLevelID"
  LEFT JOIN public."SiteBuildingLevelRoom" r ON r."SiteBuildingLevelRoomID" = a."SiteBuildingLevelRoomID"
  WHERE sa."ScheduleID" = "ScheduleAsset_Details_ByScheduleID"."ScheduleID"
  ORDER BY sa."OrderIndex", sa."ScheduleAssetID";
END
$$;

COMMENT ON FUNCTION "ScheduleAsset_Details_ByScheduleID"(bigint) IS
  'The assets of a schedule in their order, with their names, types and places.';

-- ---------------------------------------------------------------------------
-- Lists the form picks from
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "Company_List_ServiceProvider"()
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT o."CompanyID", o."CompanyName", o."InActive" FROM public."Company_List_OfTypes"('{2}', true) o
$$;

COMMENT ON FUNCTION "Company_List_ServiceProvider"() IS 'Service provider companies by name.';

-- The active assets of a site (of one building when one is given) that a
-- schedule may take: those a job at the place is offered, less the
-- schedule's own.
CREATE OR REPLACE FUNCTION "Asset_List_BySiteIDAssetSystemID"(
  "SiteID" integer,
  "SiteBuildingID" integer DEFAULT NULL,
  "ScheduleID" bigint DEFAULT NULL)
RETURNS TABLE ("AssetID" bigint, "AssetNo" varchar, "AssetName" varchar, "Barcode" varchar, "GroupDesc" varchar,
               "AssetSystemDesc" varchar, "AssetTypeDesc" varchar, "InstallationDate" date,
               "BuildingName" varchar, "LevelName" varchar, "RoomName" varchar, "ManufacturerCompany" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT l.*
  FROM public."Asset_List_BySiteBuildingLevelRoom"("Asset_List_BySiteIDAssetSystemID"."SiteID",
                                                   "Asset_List_BySiteIDAssetSystemID"."SiteBuildingID",
                                                   NULL, NULL, NULL, NULL) l
  WHERE NOT EXISTS (SELECT 1 FROM public."ScheduleAsset" sa
                    WHERE sa."ScheduleID" = "Asset_List_BySiteIDAssetSystemID"."ScheduleID"
                      AND sa."AssetID" = l."AssetID");
END
$$;

COMMENT ON FUNCTION "Asset_List_BySiteIDAssetSystemID"(integer, integer, bigint) IS
  'The active assets of a site or building that a schedule does not hold yet.';

CREATE OR REPLACE FUNCTION "AssetTypeFrequency_List_All"()
RETURNS TABLE ("AssetTypeFrequencyID" integer, "AssetTypeID" integer, "FrequencyID" integer,
               "AssetTypeFrequencyDesc" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT f."AssetTypeFrequencyID", f."AssetTypeID", f."FrequencyID",
         concat_ws(' - ', t."AssetTypeDesc", coalesce(f."Description", q."FrequencyName"))::varchar, false
  FROM public."AssetTypeFrequency" f
  JOIN public."LU_AssetType" t ON t."AssetTypeID" = f."AssetTypeID"
  LEFT JOIN public."LU_Frequency" q ON q."FrequencyID" = f."FrequencyID"
  ORDER BY 4, f."AssetTypeFrequencyID";
END
$$;

COMMENT ON FUNCTION "AssetTypeFrequency_List_All"() IS
  'The service frequencies of every asset type, described by type and frequency.';

-- The other schedules of a site, which an asset may be transferred to.
CREATE OR REPLACE FUNCTION "Schedule_List_BySiteID"(
  "SiteID" integer,
  "ScheduleID" bigint)
RETURNS SETOF "ScheduleChoiceRow"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT s."ScheduleID", s."ScheduleDesc", c."CompanyName"::varchar(200)
  FROM public."Schedule" s
  LEFT JOIN public."Company" c ON c."CompanyID" = s."ServiceProviderCompanyID"
  WHERE s."SiteID" = "Schedule_List_BySiteID"."SiteID"
    AND s."ScheduleID" IS DISTINCT FROM "Schedule_List_BySiteID"."ScheduleID"
    AND NOT s."InActive"
  ORDER BY s."ScheduleDesc", s."ScheduleID";
END
$$;

COMMENT ON FUNCTION "Schedule_List_BySiteID"(integer, bigint) IS
  'The active schedules of a site but one, for transferring assets to.';

-- ---------------------------------------------------------------------------
-- Assets on and off a schedule, inside the schedule form's edit
-- ---------------------------------------------------------------------------

-- The checks the asset types of a schedule's assets bring, that the
-- schedule does not have yet, done by provider (and by the schedule's
-- technician when the provider is the schedule's).
CREATE OR REPLACE FUNCTION "Schedule_AddMissingChecks"(
  "ScheduleID" bigint,
  "ServiceProviderID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  sc public."Schedule";
  f record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT * INTO sc FROM public."Schedule" s WHERE s."ScheduleID" = "Schedule_AddMissingChecks"."ScheduleID";
  FOR f IN
    SELECT DISTINCT atf."AssetTypeFrequencyID", atf."FrequencyID", atf."BudgetTimePerItem", atf."BudgetCostPerItem",
           atf."TaxCodeID"
    FROM public."ScheduleAsset" sa
    JOIN public."Asset" a ON a."AssetID" = sa."AssetID"
    JOIN public."AssetTypeFrequency" atf ON atf."AssetTypeID" = a."AssetTypeID"
    WHERE sa."ScheduleID" = "Schedule_AddMissingChecks"."ScheduleID"
      AND NOT EXISTS (SELECT 1 FROM public."ScheduleAssetTypeFrequency" x
                      WHERE x."ScheduleID" = "Schedule_AddMissingChecks"."ScheduleID"
                        AND x."AssetTypeFrequencyID" = atf."AssetTypeFrequencyID")
    ORDER BY atf."AssetTypeFrequencyID"
  LOOP
    INSERT INTO public."ScheduleAssetTypeFrequency"
      ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID", "FrequencyID", "BudgetTimePerItem",
       "BudgetCostPerItem", "TaxCodeID", "ServiceProviderCompanyID", "IssuedToContactID")
    VALUES ((SELECT n."IDValue" FROM public."sa_GetNextID"('ScheduleAssetTypeFrequency') n),
            "Schedule_AddMissingChecks"."ScheduleID", f."AssetTypeFrequencyID", f."FrequencyID",
            f."BudgetTimePerItem", f."BudgetCostPerItem", f."TaxCodeID",
            "Schedule_AddMissingChecks"."ServiceProviderID",
            CASE WHEN "Schedule_AddMissingChecks"."ServiceProviderID" = sc."ServiceProviderCompanyID"
                 THEN sc."ServiceProviderContactID" END);
  END LOOP;
END
$$;

COMMENT ON FUNCTION "Schedule_AddMissingChecks"(bigint, integer) IS
  'Adds the checks the asset types of a schedule''s assets bring and the schedule lacks.';

-- The checks no asset of the schedule needs any more.
CREATE OR REPLACE FUNCTION "Schedule_RemoveUnusedChecks"(
  "ScheduleID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  DELETE FROM public."ScheduleAssetTypeFrequency" x
  USING public."AssetTypeFrequency" atf
  WHERE x."ScheduleID" = "Schedule_RemoveUnusedChecks"."ScheduleID"
    AND atf."AssetTypeFrequencyID" = x."AssetTypeFrequencyID"
    AND NOT EXISTS (SELECT 1 FROM public."ScheduleAsset" sa
                    JOIN public."Asset" a ON a."AssetID" = sa."AssetID"
                    WHERE sa."ScheduleID" = "Schedule_RemoveUnusedChecks"."ScheduleID"
                      AND a."AssetTypeID" = atf."AssetTypeID");
END
$$;

COMMENT ON FUNCTION "Schedule_RemoveUnusedChecks"(bigint) IS
  'Removes the checks of a schedule that none of its assets'' types has.';

-- An asset of the schedule's site put last on the schedule, with the checks
-- its type brings.
CREATE OR REPLACE FUNCTION "ScheduleAsset_Add_ByScheduleIDAssetID"(
  "ScheduleID" bigint,
  "AssetID" bigint,
  "ServiceProviderID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  sc public."Schedule";
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT * INTO sc FROM public."Schedule" s WHERE s."ScheduleID" = "ScheduleAsset_Add_ByScheduleIDAssetID"."ScheduleID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Schedule % does not exist.', "ScheduleAsset_Add_ByScheduleIDAssetID"."ScheduleID"
      USING ERRCODE = 'no_data_found';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public."Asset" a
                 WHERE a."AssetID" = "ScheduleAsset_Add_ByScheduleIDAssetID"."AssetID"
                   AND a."SiteID" IS NOT DISTINCT FROM sc."SiteID") THEN
    RAISE EXCEPTION 'The asset is not at the schedule''s site.' USING ERRCODE = 'check_violation';
  END IF;
  IF EXISTS (SELECT 1 FROM public."ScheduleAsset" sa
             WHERE sa."ScheduleID" = sc."ScheduleID" AND sa."AssetID" = "ScheduleAsset_Add_ByScheduleIDAssetID"."AssetID") THEN
    RETURN;
  END IF;
  INSERT INTO public."ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID", "OrderIndex", "YearlyScheduleDay",
                                      "YearlyScheduleMonth")
  VALUES ((SELECT n."IDValue" FROM public."sa_GetNextID"('ScheduleAsset') n), sc."ScheduleID",
          "ScheduleAsset_Add_ByScheduleIDAssetID"."AssetID",
          coalesce((SELECT max(sa."OrderIndex") FROM public."ScheduleAsset" sa WHERE sa."ScheduleID" = sc."ScheduleID"), 0) + 1,
          1, extract(month FROM coalesce(sc."ScheduleStartDate", current_date))::smallint);
  PERFORM public."Schedule_AddMissingChecks"(sc."ScheduleID", "ScheduleAsset_Add_ByScheduleIDAssetID"."ServiceProviderID");
END
$$;

COMMENT ON FUNCTION "ScheduleAsset_Add_ByScheduleIDAssetID"(bigint, bigint, integer) IS
  'Puts an asset of the schedule''s site last on the schedule, with the checks of its type.';

CREATE OR REPLACE FUNCTION "ScheduleAsset_Remove_ByScheduleIDAssetID"(
  "ScheduleAssetID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  schedule_id bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  DELETE FROM public."ScheduleAsset" sa WHERE sa."ScheduleAssetID" = "ScheduleAsset_Remove_ByScheduleIDAssetID"."ScheduleAssetID"
  RETURNING sa."ScheduleID" INTO schedule_id;
  IF schedule_id IS NOT NULL THEN
    PERFORM public."Schedule_RemoveUnusedChecks"(schedule_id);
  END IF;
END
$$;

COMMENT ON FUNCTION "ScheduleAsset_Remove_ByScheduleIDAssetID"(bigint) IS
  'Takes an asset off its schedule, and the checks no other asset of the schedule needs.';

-- An asset moved to another schedule of the same site. The other schedule
-- is locked for the rest of the caller's edit, as its own Edit would lock
-- it; one another user is editing is refused.
CREATE OR REPLACE FUNCTION "ScheduleAsset_AttachToNewSchedule"(
  "ScheduleAssetID" bigint,
  "FromScheduleID" bigint,
  "ToScheduleID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  target public."Schedule";
  lock record;
  asset_id bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT * INTO target FROM public."Schedule" s WHERE s."ScheduleID" = "ScheduleAsset_AttachToNewSchedule"."ToScheduleID";
  SELECT sa."AssetID" INTO asset_id FROM public."ScheduleAsset" sa
  WHERE sa."ScheduleAssetID" = "ScheduleAsset_AttachToNewSchedule"."ScheduleAssetID"
    AND sa."ScheduleID" = "ScheduleAsset_AttachToNewSchedule"."FromScheduleID";
  IF target."ScheduleID" IS NULL OR asset_id IS NULL
     OR target."ScheduleID" = "ScheduleAsset_AttachToNewSchedule"."FromScheduleID"
     OR target."SiteID" IS DISTINCT FROM (SELECT s."SiteID" FROM public."Schedule" s
                                          WHERE s."ScheduleID" = "ScheduleAsset_AttachToNewSchedule"."FromScheduleID") THEN
    RAISE EXCEPTION 'The asset can not be transferred to that schedule.' USING ERRCODE = 'check_violation';
  END IF;
  SELECT * INTO lock FROM public."sa_RecordLock_Acquire"('Schedule', target."ScheduleID");
  IF NOT lock."Acquired" THEN
    RAISE EXCEPTION 'Can not edit record, record is edited by %.', lock."LockedBy" USING ERRCODE = 'lock_not_available';
  END IF;
  IF EXISTS (SELECT 1 FROM public."ScheduleAsset" sa WHERE sa."ScheduleID" = target."ScheduleID" AND sa."AssetID" = asset_id) THEN
    DELETE FROM public."ScheduleAsset" sa WHERE sa."ScheduleAssetID" = "ScheduleAsset_AttachToNewSchedule"."ScheduleAssetID";
  ELSE
    UPDATE public."ScheduleAsset" sa
    SET "ScheduleID" = target."ScheduleID",
        "OrderIndex" = coalesce((SELECT max(o."OrderIndex") FROM public."ScheduleAsset" o
                                 WHERE o."ScheduleID" = target."ScheduleID"), 0) + 1
    WHERE sa."ScheduleAssetID" = "ScheduleAsset_AttachToNewSchedule"."ScheduleAssetID";
  END IF;
  PERFORM public."Schedule_AddMissingChecks"(target."ScheduleID", target."ServiceProviderCompanyID");
  PERFORM public."Schedule_RemoveUnusedChecks"("ScheduleAsset_AttachToNewSchedule"."FromScheduleID");
END
$$;

COMMENT ON FUNCTION "ScheduleAsset_AttachToNewSchedule"(bigint, bigint, bigint) IS
  'Moves an asset to another schedule of its site, with the checks its type brings there.';

CREATE OR REPLACE FUNCTION "ScheduleAssetTypeFrequency_Delete"(
  "ScheduleAssetTypeFrequencyID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  DELETE FROM public."ScheduleAssetTypeFrequency" f
  WHERE f."ScheduleAssetTypeFrequencyID" = "ScheduleAssetTypeFrequency_Delete"."ScheduleAssetTypeFrequencyID";
END
$$;

COMMENT ON FUNCTION "ScheduleAssetTypeFrequency_Delete"(bigint) IS 'Removes a check from its schedule.';

-- ---------------------------------------------------------------------------
-- The checks of the save
-- ---------------------------------------------------------------------------

-- Whether every frequency of the schedule's checks has one service provider
-- (a check without a provider counts as none). Run inside the form's edit,
-- so that it sees the checks as they are being saved.
CREATE OR REPLACE FUNCTION "Schedule_CheckServiceProviderForFrequency"(
  "ScheduleID" bigint,
  "Valid" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Schedule_CheckServiceProviderForFrequency"."Valid" := NOT EXISTS (
    SELECT 1 FROM public."ScheduleAssetTypeFrequency" f
    WHERE f."ScheduleID" = "Schedule_CheckServiceProviderForFrequency"."ScheduleID"
    GROUP BY f."FrequencyID"
    HAVING count(DISTINCT coalesce(f."ServiceProviderCompanyID", -1)) > 1);
END
$$;

COMMENT ON FUNCTION "Schedule_CheckServiceProviderForFrequency"(bigint, boolean) IS
  'Whether each frequency of a schedule''s checks is serviced by one service provider.';

-- The schedule's service provider becomes that of its assets. Asset rows
-- are the asset form's to change, so this runs with the owner's rights,
-- for one who may save the schedule, and touches only its assets.
CREATE OR REPLACE FUNCTION "Schedule_SyncAssetServiceProvider"(
  "ScheduleID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT (public."sa_SessionHasRight"('TScheduleDetailsFrm', 'SaveScheduleAction')
          OR public."sa_SessionHasRight"('TScheduleDetailsFrm', 'EditScheduleAction')
          OR public."sa_SessionHasRight"('TScheduleDetailsFrm', 'NewScheduleAction')) THEN
    RAISE EXCEPTION 'You do not have the right to save schedules.' USING ERRCODE = '42501';
  END IF;
  UPDATE public."Asset" a SET "ServiceProviderCompanyID" = s."ServiceProviderCompanyID"
  FROM public."ScheduleAsset" sa
  JOIN public."Schedule" s ON s."ScheduleID" = sa."ScheduleID"
  WHERE sa."ScheduleID" = "Schedule_SyncAssetServiceProvider"."ScheduleID"
    AND a."AssetID" = sa."AssetID"
    AND s."ServiceProviderCompanyID" IS NOT NULL
    AND a."ServiceProviderCompanyID" IS DISTINCT FROM s."ServiceProviderCompanyID";
END
$$;

COMMENT ON FUNCTION "Schedule_SyncAssetServiceProvider"(bigint) IS
  'Makes a schedule''s service provider that of every asset on it.';

-- The contracts that hold a schedule, and making the schedule inactive on
-- them when it is made inactive itself.
CREATE OR REPLACE FUNCTION "Schedule_CheckUsedOnContract_ByScheduleID"(
  "ScheduleID" bigint,
  "IsUsed" INOUT boolean DEFAULT false)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Schedule_CheckUsedOnContract_ByScheduleID"."IsUsed" :=
    EXISTS (SELECT 1 FROM public."ContractSchedule" cs
            WHERE cs."ScheduleID" = "Schedule_CheckUsedOnContract_ByScheduleID"."ScheduleID");
END
$$;

COMMENT ON FUNCTION "Schedule_CheckUsedOnContract_ByScheduleID"(bigint, boolean) IS
  'Whether a contract holds the schedule.';

-- Runs in the schedule's save as the owner: the user saving a schedule need
-- not be one who edits contracts. It changes nothing but the contract lines
-- of a schedule that is inactive, for users who may save schedules.
CREATE OR REPLACE FUNCTION "Schedule_UpdateContractInactive_ByScheduleID"(
  "ScheduleID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT (public."sa_SessionHasRight"('TScheduleDetailsFrm', 'SaveScheduleAction')
          AND (public."sa_SessionHasRight"('TScheduleDetailsFrm', 'EditScheduleAction')
               OR public."sa_SessionHasRight"('TScheduleDetailsFrm', 'NewScheduleAction'))) THEN
    RAISE EXCEPTION 'You do not have the right to save schedules.' USING ERRCODE = '42501';
  END IF;
  UPDATE public."ContractSchedule" cs SET "InActive" = true
  WHERE cs."ScheduleID" = "Schedule_UpdateContractInactive_ByScheduleID"."ScheduleID" AND NOT cs."InActive"
    AND EXISTS (SELECT 1 FROM public."Schedule" s
                WHERE s."ScheduleID" = "Schedule_UpdateContractInactive_ByScheduleID"."ScheduleID" AND s."InActive");
END
$$;

COMMENT ON FUNCTION "Schedule_UpdateContractInactive_ByScheduleID"(bigint) IS
  'Makes the contract lines of an inactive schedule inactive.';

-- The sales or purchase contracts that hold a schedule, latest first.
CREATE OR REPLACE FUNCTION "Schedule_Contracts_ByScheduleID"(
  "ScheduleID" bigint,
  "SalesContract" boolean)
RETURNS TABLE ("ContractID" integer, "ContractDescription" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c."ContractID", c."ContractDescription"::varchar
  FROM public."Contract" c
  WHERE c."SalesContract" = "Schedule_Contracts_ByScheduleID"."SalesContract"
    AND EXISTS (SELECT 1 FROM public."ContractSchedule" cs
                WHERE cs."ContractID" = c."ContractID"
                  AND cs."ScheduleID" = "Schedule_Contracts_ByScheduleID"."ScheduleID")
  ORDER BY c."StartDate" DESC NULLS LAST, c."ContractID" DESC;
END
$$;

COMMENT ON FUNCTION "Schedule_Contracts_ByScheduleID"(bigint, boolean) IS
  'The sales or the purchase contracts that hold a schedule, latest first.';

CREATE OR REPLACE FUNCTION "Schedule_SaleContract_ByScheduleID"(
  "ScheduleID" bigint)
RETURNS TABLE ("ContractID" integer, "ContractDescription" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT * FROM public."Schedule_Contracts_ByScheduleID"("Schedule_SaleContract_ByScheduleID"."ScheduleID", true)
$$;

COMMENT ON FUNCTION "Schedule_SaleContract_ByScheduleID"(bigint) IS
  'The sales contracts that hold a schedule, latest first.';

CREATE OR REPLACE FUNCTION "Schedule_PurchaseContract_ByScheduleID"(
  "ScheduleID" bigint)
RETURNS TABLE ("ContractID" integer, "ContractDescription" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT * FROM public."Schedule_Contracts_ByScheduleID"("Schedule_PurchaseContract_ByScheduleID"."ScheduleID", false)
$$;

COMMENT ON FUNCTION "Schedule_PurchaseContract_ByScheduleID"(bigint) IS
  'The purchase contracts that hold a schedule, latest first.';

-- ---------------------------------------------------------------------------
-- Job history and the invoices of its jobs
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "Schedule_JobList_ByScheduleID"(
  "ScheduleID" bigint)
RETURNS TABLE ("JobID" bigint, "ScheduleYear" integer, "ScheduleMonth" integer, "JobDesc" text,
               "JobStatusDescription" varchar, "IssuedTo" varchar, "ReceivedDate" timestamp,
               "CompletedDate" timestamp, "BackgroundColor" integer, "FontColor" integer)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT j."JobID", j."ScheduleYear"::integer, j."ScheduleMonth"::integer, j."JobDesc"::text,
         st."JobStatusDescription"::varchar, c."CompanyName"::varchar, j."ReceivedDate",
         j."CompletedDate"::timestamp, st."BackgroundColor", st."FontColor"
  FROM public."Job" j
  LEFT JOIN public."LU_JobStatus" st ON st."JobStatusID" = j."JobStatusID"
  LEFT JOIN public."Company" c ON c."CompanyID" = j."IssuedToCompanyID"
  WHERE j."ScheduleID" = "Schedule_JobList_ByScheduleID"."ScheduleID"
  ORDER BY j."ScheduleYear" DESC, j."ScheduleMonth" DESC, j."JobID" DESC;
END
$$;

COMMENT ON FUNCTION "Schedule_JobList_ByScheduleID"(bigint) IS
  'The jobs made from a schedule, latest month first, coloured by their status.';

-- Whether a job's lines are on a purchase invoice, and the first such
-- invoice.
CREATE OR REPLACE FUNCTION "Schedule_Job_CheckPurchaseInvoiceExists"(
  "JobID" bigint,
  "Exist" INOUT boolean DEFAULT NULL,
  "PurchaseInvoiceID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Schedule_Job_CheckPurchaseInvoiceExists"."Exist" := false;
  IF NOT public."sa_HasTables"('PurchaseInvoice') THEN
    RETURN;
  END IF;
  SELECT min(x.id) INTO "Schedule_Job_CheckPurchaseInvoiceExists"."PurchaseInvoiceID"
  FROM (SELECT c."PurchaseInvoiceID" AS id FROM public."JobAdditionalCost" c
        WHERE c."JobID" = "Schedule_Job_CheckPurchaseInvoiceExists"."JobID"
        UNION ALL
        SELECT l."PurchaseInvoiceID" FROM public."JobLabour" l
        WHERE l."JobID" = "Schedule_Job_CheckPurchaseInvoiceExists"."JobID") x
  WHERE EXISTS (SELECT 1 FROM public."PurchaseInvoice" p WHERE p."PurchaseInvoiceID" = x.id);
  "Schedule_Job_CheckPurchaseInvoiceExists"."Exist" := "Schedule_Job_CheckPurchaseInvoiceExists"."PurchaseInvoiceID" IS NOT NULL;
END
$$;

COMMENT ON FUNCTION "Schedule_Job_CheckPurchaseInvoiceExists"(bigint, boolean, bigint) IS
  'Whether a job''s lines are on a purchase invoice, and the first one.';

-- Whether a job is billed on a sale invoice that is not deleted, and the
-- first such invoice.
CREATE OR REPLACE FUNCTION "Schedule_Job_CheckSalesInvoiceExists"(
  "JobID" bigint,
  "Exist" INOUT boolean DEFAULT NULL,
  "SaleInvoiceID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Schedule_Job_CheckSalesInvoiceExists"."Exist" := false;
  IF NOT public."sa_HasTables"('SaleInvoice', 'SaleInvoiceItem') THEN
    RETURN;
  END IF;
  SELECT min(i."SaleInvoiceID") INTO "Schedule_Job_CheckSalesInvoiceExists"."SaleInvoiceID"
  FROM public."SaleInvoiceItem" it
  JOIN public."SaleInvoice" i ON i."SaleInvoiceID" = it."SaleInvoiceID"
  WHERE it."JobID" = "Schedule_Job_CheckSalesInvoiceExists"."JobID" AND i."SaleInvoiceStatusID" <> 8;
  "Schedule_Job_CheckSalesInvoiceExists"."Exist" := "Schedule_Job_CheckSalesInvoiceExists"."SaleInvoiceID" IS NOT NULL;
END
$$;

COMMENT ON FUNCTION "Schedule_Job_CheckSalesInvoiceExists"(bigint, boolean, bigint) IS
  'Whether a job is billed on a sale invoice that is not deleted, and the first one.';
