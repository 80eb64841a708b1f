-- ---------------------------------------------------------------------------
-- Jobs from purchase-invoice lines
--
-- The invoice's cost-item picker raises a job for lines that have none: a
-- short header whose fields the program options choose (shown, required),
-- issued to the invoice's supplier. The job is created at once, for the
-- session's user holding the invoice form's New Job.
-- ---------------------------------------------------------------------------

-- The sixteen fields of the header come in the order of the flags below;
-- each option holds one bit per field, the first field in the lowest bit.

-- The fields the job-creation dialog shows: a set bit hides its field, so
-- an empty option shows them all.
CREATE OR REPLACE FUNCTION "sa_AppSetting_GetJobVisibleField"(
  "JobVisibleField" integer,
  "JobType" INOUT boolean DEFAULT NULL, "Site" INOUT boolean DEFAULT NULL, "Building" INOUT boolean DEFAULT NULL,
  "JobPriority" INOUT boolean DEFAULT NULL, "Client" INOUT boolean DEFAULT NULL, "Account" INOUT boolean DEFAULT NULL,
  "ServiceType" INOUT boolean DEFAULT NULL, "Department" INOUT boolean DEFAULT NULL,
  "Contract" INOUT boolean DEFAULT NULL, "ControlledBy" INOUT boolean DEFAULT NULL,
  "CallerName" INOUT boolean DEFAULT NULL, "Cost" INOUT boolean DEFAULT NULL, "TaxCode" INOUT boolean DEFAULT NULL,
  "Description" INOUT boolean DEFAULT NULL, "ReceivedDate" INOUT boolean DEFAULT NULL,
  "CompletedDate" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  f boolean[];
BEGIN
  PERFORM public."sa_RequireLogin"();
  f := (SELECT array_agg((coalesce("sa_AppSetting_GetJobVisibleField"."JobVisibleField", 0) >> b) & 1 = 0 ORDER BY b)
        FROM generate_series(0, 15) b);
  "JobType" := f[1]; "Site" := f[2]; "Building" := f[3]; "JobPriority" := f[4]; "Client" := f[5];
  "Account" := f[6]; "ServiceType" := f[7]; "Department" := f[8]; "Contract" := f[9]; "ControlledBy" := f[10];
  "CallerName" := f[11]; "Cost" := f[12]; "TaxCode" := f[13]; "Description" := f[14]; "ReceivedDate" := f[15];
  "CompletedDate" := f[16];
END
$$;

COMMENT ON FUNCTION "sa_AppSetting_GetJobVisibleField"(integer, boolean, boolean, boolean, boolean, boolean, boolean,
  boolean, boolean, boolean, boolean, boolean, boolean, boolean, boolean, boolean, boolean) IS
  'Which fields the job-creation dialog shows: a set bit of the option hides its field.';

-- The fields that must be filled: a set bit requires its field.
CREATE OR REPLACE FUNCTION "sa_AppSetting_GetJobMandatoryField"(
  "JobMandatoryField" integer,
  "JobType" INOUT boolean DEFAULT NULL, "Site" INOUT boolean DEFAULT NULL, "Building" INOUT boolean DEFAULT NULL,
  "JobPriority" INOUT boolean DEFAULT NULL, "Client" INOUT boolean DEFAULT NULL, "Account" INOUT boolean DEFAULT NULL,
  "ServiceType" INOUT boolean DEFAULT NULL, "Department" INOUT boolean DEFAULT NULL,
  "Contract" INOUT boolean DEFAULT NULL, "ControlledBy" INOUT boolean DEFAULT NULL,
  "CallerName" INOUT boolean DEFAULT NULL, "Cost" INOUT boolean DEFAULT NULL, "TaxCode" INOUT boolean DEFAULT NULL,
  "Description" INOUT boolean DEFAULT NULL, "ReceivedDate" INOUT boolean DEFAULT NULL,
  "CompletedDate" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  f boolean[];
BEGIN
  PERFORM public."sa_RequireLogin"();
  f := (SELECT array_agg((coalesce("sa_AppSetting_GetJobMandatoryField"."JobMandatoryField", 0) >> b) & 1 = 1 ORDER BY b)
        FROM generate_series(0, 15) b);
  "JobType" := f[1]; "Site" := f[2]; "Building" := f[3]; "JobPriority" := f[4]; "Client" := f[5];
  "Account" := f[6]; "ServiceType" := f[7]; "Department" := f[8]; "Contract" := f[9]; "ControlledBy" := f[10];
  "CallerName" := f[11]; "Cost" := f[12]; "TaxCode" := f[13]; "Description" := f[14]; "ReceivedDate" := f[15];
  "CompletedDate" := f[16];
END
$$;

COMMENT ON FUNCTION "sa_AppSetting_GetJobMandatoryField"(integer, boolean, boolean, boolean, boolean, boolean, boolean,
  boolean, boolean, boolean, boolean, boolean, boolean, boolean, boolean, boolean, boolean) IS
  'Which fields of the job-creation dialog must be filled: a set bit of the option requires its field.';

-- Creates a job for a supplier's invoice lines, issued to that supplier,
-- entered by the session's user, in the status new jobs take. Runs as the
-- owner for the invoice form's users holding New Job, who need no right on
-- the job form; the supplier must be one whose invoices raise jobs. The
-- line the job is made for (a kind, 1 cost or 3 stock, and its key) is
-- locked and given the job; a line that has one by now is refused, so two
-- users never make two jobs of one line.
DROP FUNCTION IF EXISTS "PurchaseInvoice_CreateJob_ByJobDetails"(integer, integer, integer, integer, integer, bigint,
  integer, integer, integer, integer, numeric, varchar, varchar, integer, timestamp, timestamp, bigint);
CREATE OR REPLACE FUNCTION "PurchaseInvoice_CreateJob_ByJobDetails"(
  "JobTypeID" integer DEFAULT NULL, "JobPriorityID" integer DEFAULT NULL, "ClientCompanyID" integer DEFAULT NULL,
  "SiteID" integer DEFAULT NULL, "SiteBuildingID" integer DEFAULT NULL, "AccountID" bigint DEFAULT NULL,
  "ServiceTypeID" integer DEFAULT NULL, "CompanyDepartmentID" integer DEFAULT NULL, "ContractID" integer DEFAULT NULL,
  "ControlledByID" integer DEFAULT NULL, "EstCost" numeric DEFAULT NULL, "CallerName" varchar DEFAULT NULL,
  "JobDesc" varchar DEFAULT NULL, "IssuedToCompanyID" integer DEFAULT NULL, "ReceivedDate" timestamp DEFAULT NULL,
  "CompletedDate" timestamp DEFAULT NULL,
  "ItemTypeID" integer DEFAULT NULL, "PrimaryID" bigint DEFAULT NULL,
  "JobID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  status_id integer;
  line_id bigint := "PurchaseInvoice_CreateJob_ByJobDetails"."PrimaryID";
  line_job bigint;
  line_supplier integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TPurchaseInvoiceFrm', 'NewJobAction') THEN
    RAISE EXCEPTION 'You do not have the right to create jobs for purchase invoices.' USING ERRCODE = '42501';
  END IF;
  IF NOT coalesce((SELECT c."CreatePO" FROM public."Company" c
                   WHERE c."CompanyID" = "PurchaseInvoice_CreateJob_ByJobDetails"."IssuedToCompanyID"), false) THEN
    RAISE EXCEPTION 'The supplier''s invoices do not raise jobs.' USING ERRCODE = 'check_violation';
  END IF;
  IF "PurchaseInvoice_CreateJob_ByJobDetails"."EstCost" IS NOT NULL
     AND NOT abs("PurchaseInvoice_CreateJob_ByJobDetails"."EstCost") < 1e15 THEN
    RAISE EXCEPTION 'The cost % is out of range.', "PurchaseInvoice_CreateJob_ByJobDetails"."EstCost"
      USING ERRCODE = 'numeric_value_out_of_range';
  END IF;
  IF length("PurchaseInvoice_CreateJob_ByJobDetails"."CallerName") > 50
     OR length("PurchaseInvoice_CreateJob_ByJobDetails"."JobDesc") > 8000 THEN
    RAISE EXCEPTION 'The caller''s name takes at most 50 characters and the description 8000.'
      USING ERRCODE = 'string_data_right_truncation';
  END IF;
  IF line_id IS NOT NULL THEN
    CASE "PurchaseInvoice_CreateJob_ByJobDetails"."ItemTypeID"
    WHEN 1 THEN
      SELECT c."JobID", c."SupplierCompanyID" INTO line_job, line_supplier
      FROM public."JobAdditionalCost" c
      WHERE c."JobAdditionalCostID" = line_id AND c."PurchaseInvoiceID" IS NULL AND c."PettyCashClaimID" IS NULL
      FOR UPDATE;
    WHEN 3 THEN
      -- A stock line is bought on an order: none without purchasing.
      IF public."sa_HasTables"('PurchaseOrder') THEN
        SELECT p."JobID", o."SupplierCompanyID" INTO line_job, line_supplier
        FROM public."StorePositionInventory" p
        JOIN public."PurchaseOrder" o ON o."PurchaseOrderID" = p."PurchaseOrderID"
        WHERE p."StorePositionInventoryID" = line_id AND p."PurchaseInvoiceID" IS NULL
        FOR UPDATE OF p;
      END IF;
    ELSE
      line_supplier := NULL;
    END CASE;
    IF line_supplier IS NULL
       OR line_supplier IS DISTINCT FROM "PurchaseInvoice_CreateJob_ByJobDetails"."IssuedToCompanyID" THEN
      RAISE EXCEPTION 'The line % is not an open line of the supplier.', line_id USING ERRCODE = 'check_violation';
    END IF;
    IF line_job IS NOT NULL THEN
      RAISE EXCEPTION 'The line % has job % already.', line_id, line_job USING ERRCODE = 'check_violation';
    END IF;
  END IF;
  SELECT s."JobStatusID" INTO status_id
  FROM public."LU_JobStatus" s
  WHERE NOT s."InActive"
  ORDER BY s."JobStatusID" IS DISTINCT FROM (SELECT o."DefaultJobStatusID" FROM public."Plendrik" o), NOT s."Default",
           s."OrderNo" NULLS LAST, s."JobStatusID"
  LIMIT 1;
  IF status_id IS NULL THEN
    RAISE EXCEPTION 'No job status is set up, so no job can be created.' USING ERRCODE = 'P0002';
  END IF;
  "PurchaseInvoice_CreateJob_ByJobDetails"."JobID" := (SELECT n."IDValue" FROM public."sa_GetNextID"('Job') n);
  INSERT INTO public."Job" ("JobID", "JobStatusID", "JobTypeID", "JobPriorityID", "ClientCompanyID", "SiteID",
                            "BuildingSiteID", "AccountID", "ServiceTypeID", "CompanyDepartmentID", "ContractID",
                            "ControlledBy", "EstimatedPrice", "CallerName", "JobDesc", "EnteredBy",
                            "IssuedToCompanyID", "ReceivedDate", "CompletedDate")
  VALUES ("PurchaseInvoice_CreateJob_ByJobDetails"."JobID", status_id,
          "PurchaseInvoice_CreateJob_ByJobDetails"."JobTypeID", "PurchaseInvoice_CreateJob_ByJobDetails"."JobPriorityID",
          "PurchaseInvoice_CreateJob_ByJobDetails"."ClientCompanyID", "PurchaseInvoice_CreateJob_ByJobDetails"."SiteID",
          "PurchaseInvoice_CreateJob_ByJobDetails"."SiteBuildingID", "PurchaseInvoice_CreateJob_ByJobDetails"."AccountID",
          "PurchaseInvoice_CreateJob_ByJobDetails"."ServiceTypeID",
          "PurchaseInvoice_CreateJob_ByJobDetails"."CompanyDepartmentID",
          "PurchaseInvoice_CreateJob_ByJobDetails"."ContractID", "PurchaseInvoice_CreateJob_ByJobDetails"."ControlledByID",
          "PurchaseInvoice_CreateJob_ByJobDetails"."EstCost", "PurchaseInvoice_CreateJob_ByJobDetails"."CallerName",
          "PurchaseInvoice_CreateJob_ByJobDetails"."JobDesc", public."sa_SessionUserID"(),
          "PurchaseInvoice_CreateJob_ByJobDetails"."IssuedToCompanyID",
          "PurchaseInvoice_CreateJob_ByJobDetails"."ReceivedDate", "PurchaseInvoice_CreateJob_ByJobDetails"."CompletedDate");
  IF "PurchaseInvoice_CreateJob_ByJobDetails"."ItemTypeID" = 1 THEN
    UPDATE public."JobAdditionalCost" c SET "JobID" = "PurchaseInvoice_CreateJob_ByJobDetails"."JobID"
    WHERE c."JobAdditionalCostID" = line_id;
  ELSIF "PurchaseInvoice_CreateJob_ByJobDetails"."ItemTypeID" = 3 THEN
    UPDATE public."StorePositionInventory" p SET "JobID" = "PurchaseInvoice_CreateJob_ByJobDetails"."JobID"
    WHERE p."StorePositionInventoryID" = line_id;
  END IF;
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_CreateJob_ByJobDetails"(integer, integer, integer, integer, integer, bigint,
  integer, integer, integer, integer, numeric, varchar, varchar, integer, timestamp, timestamp, integer, bigint,
  bigint) IS
  'Creates a job issued to a supplier for its invoice lines, for users holding the invoice form''s New Job.';

-- The lists of the job-creation dialog that the job form has no match for.

-- Sites by name with their owners (the dialog asks for every owner's).
CREATE OR REPLACE FUNCTION "Site_List_ByOwnerCompanyID"()
RETURNS TABLE ("SiteID" integer, "SiteName" varchar, "OwnerCompanyID" integer, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT s."SiteID", s."SiteName"::varchar, s."OwnerCompanyID", s."InActive"
  FROM public."Site" s
  ORDER BY s."SiteName", s."SiteID";
END
$$;

COMMENT ON FUNCTION "Site_List_ByOwnerCompanyID"() IS 'Sites by name with their owner companies.';

-- Client companies by name.
CREATE OR REPLACE FUNCTION "Company_List_Client"()
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c."CompanyID", c."CompanyName"::varchar, c."InActive"
  FROM public."Company" c
  WHERE EXISTS (SELECT 1 FROM public."CompanyCompType" t WHERE t."CompanyID" = c."CompanyID" AND t."CompTypeID" = 1)
  ORDER BY c."CompanyName", c."CompanyID";
END
$$;

COMMENT ON FUNCTION "Company_List_Client"() IS 'Client companies by name.';

-- Accounts by code, with their descriptions.
CREATE OR REPLACE FUNCTION "Account_GetAccountDesc_All"()
RETURNS TABLE ("AccountID" bigint, "AccountCode" varchar, "AccountDescription" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT a."AccountID", a."AccountCode"::varchar, a."AccountDescription"::varchar, a."InActive"
  FROM public."Account" a
  ORDER BY a."AccountCode";
END
$$;

COMMENT ON FUNCTION "Account_GetAccountDesc_All"() IS 'Accounts by code with their descriptions.';

-- ---------------------------------------------------------------------------
-- The job summary an invoice is checked against
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "PurchaseInvoice_JobDetail_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("CallerName" varchar, "CallerPhoneNo" varchar, "JobTypeDesc" varchar,
               "JobStatusDescription" varchar, "Client" varchar, "Account" varchar, "ServiceTypeDesc" varchar,
               "SiteName" varchar, "CallerLocation" varchar, "ControlledBy" text, "IssuedToCompany" varchar,
               "Technician" text, "EstimatedPrice" numeric(19,4), "FixedPrice" numeric(19,4), "JobDesc" text)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT j."CallerName"::varchar, j."CallerPhoneNo"::varchar, t."JobTypeDesc"::varchar,
         s."JobStatusDescription"::varchar, c."CompanyName"::varchar,
         (a."AccountCode" || ' , ' || a."AccountDescription")::varchar, st."ServiceTypeDesc"::varchar,
         si."SiteName"::varchar, j."CallerLocation"::varchar, trim(concat_ws(' ', k."FirstName", k."LastName")),
         i."CompanyName"::varchar, trim(concat_ws(' ', tk."FirstName", tk."LastName")), j."EstimatedPrice",
         j."FixedPrice", j."JobDesc"
  FROM public."Job" j
  LEFT JOIN public."LU_JobType" t ON t."JobTypeID" = j."JobTypeID"
  LEFT JOIN public."LU_JobStatus" s ON s."JobStatusID" = j."JobStatusID"
  LEFT JOIN public."Company" c ON c."CompanyID" = j."ClientCompanyID"
  LEFT JOIN public."Account" a ON a."AccountID" = j."AccountID"
  LEFT JOIN public."LU_ServiceType" st ON st."ServiceTypeID" = j."ServiceTypeID"
  LEFT JOIN public."Site" si ON si."SiteID" = j."SiteID"
  LEFT JOIN public."CompanyContact" k ON k."CompanyContactID" = j."ControlledBy"
  LEFT JOIN public."Company" i ON i."CompanyID" = j."IssuedToCompanyID"
  LEFT JOIN public."CompanyContact" tk ON tk."CompanyContactID" = j."IssuedToContactID"
  WHERE j."JobID" = "PurchaseInvoice_JobDetail_ByJobID"."JobID";
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_JobDetail_ByJobID"(bigint) IS 'A job''s main details, for checking an invoice.';

-- With whether and how each was inspected, for "Pass Remaining".
DROP FUNCTION IF EXISTS "PurchaseInvoice_JobAsset_ByJobID"(bigint);
CREATE FUNCTION "PurchaseInvoice_JobAsset_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("AssetName" varchar, "AssetNo" varchar, "Barcode" varchar, "JobAssetDesc" varchar,
               "BuildingName" varchar, "LevelDesc" varchar, "RoomDesc" varchar, "Location" varchar,
               "EnteredDate" timestamp, "Maintained" boolean, "Result" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT a."AssetName"::varchar, a."AssetNo"::varchar, a."Barcode"::varchar, ja."JobAssetDesc"::varchar,
         b."BuildingName"::varchar, l."LevelDesc"::varchar, r."RoomDesc"::varchar, a."Location"::varchar,
         ja."EnteredDate", ja."Maintained", ja."InspectionResult"::varchar
  FROM public."JobAsset" ja
  JOIN public."Asset" a ON a."AssetID" = ja."AssetID"
  LEFT JOIN public."SiteBuilding" b ON b."SiteBuildingID" = a."SiteBuildingID"
  LEFT JOIN public."SiteBuildingLevel" l ON l."SiteBuildingLevelID" = a."SiteBuildingLevelID"
  LEFT JOIN public."SiteBuildingLevelRoom" r ON r."SiteBuildingLevelRoomID" = a."SiteBuildingLevelRoomID"
  WHERE ja."JobID" = "PurchaseInvoice_JobAsset_ByJobID"."JobID"
  ORDER BY a."AssetName", a."AssetID";
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_JobAsset_ByJobID"(bigint) IS 'The assets a job works on, for checking an invoice.';

-- The comments of a job, as the job form keeps them, newest first.
CREATE OR REPLACE FUNCTION "PurchaseOrder_JobComment_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("CommentDate" timestamp, "ContactName" text, "Comment" text)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT m."CommentDate", trim(concat_ws(' ', k."FirstName", k."LastName")), m."Comment"
  FROM public."Comment" m
  JOIN public."sa_SearchForm" f ON f."FormID" = m."TypeID" AND f."FormCaption" = 'Job Details'
  LEFT JOIN public."CompanyContact" k ON k."CompanyContactID" = m."CompanyContactID"
  WHERE m."PrimaryID" = "PurchaseOrder_JobComment_ByJobID"."JobID"
  ORDER BY m."CommentDate" DESC, m."CommentID" DESC;
END
$$;

COMMENT ON FUNCTION "PurchaseOrder_JobComment_ByJobID"(bigint) IS 'The comments of a job, newest first.';

-- Clears a job's fixed price at once. The job summary offers it without a
-- question, so the server asks for the job form's Edit and the priced-up
-- guard of the job's own lines, and for the job's edit lock: a job another
-- user is editing is refused at once, naming that user, rather than waited
-- for (and its new price cleared once saved).
CREATE OR REPLACE FUNCTION "Job_ClearFixedPrice"(
  "JobID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."JobAdditionalCost_MayChange"("Job_ClearFixedPrice"."JobID") THEN
    RAISE EXCEPTION 'You do not have the right to change the price of this job.' USING ERRCODE = '42501';
  END IF;
  PERFORM public."Job_RequireEditLocks"(ARRAY["Job_ClearFixedPrice"."JobID"]);
  UPDATE public."Job" j SET "FixedPrice" = NULL WHERE j."JobID" = "Job_ClearFixedPrice"."JobID";
END
$$;

COMMENT ON FUNCTION "Job_ClearFixedPrice"(bigint) IS
  'Clears a job''s fixed price, for users who may change the job''s prices.';

-- "Pass Remaining": every asset of the job not inspected yet, and needing
-- no more work, is marked inspected, as "Maintained - Check All" marks it
-- (failed where defects of it are still outstanding). Committed at once on
-- the caller's connection, as the caller: the job asset's declared rights
-- decide who may.
CREATE OR REPLACE FUNCTION "PurchaseInvoice_JobAsset_PassRemaining"(
  "JobID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  UPDATE public."JobAsset" ja
  SET "Maintained" = true,
      "Defect" = EXISTS (SELECT 1 FROM public."JobAssetDefect" d
                         WHERE d."AssetID" = ja."AssetID" AND d."CompletedDate" IS NULL)
  WHERE ja."JobID" = "PurchaseInvoice_JobAsset_PassRemaining"."JobID" AND NOT ja."Maintained"
    AND NOT ja."RequiresMoreWork";
END
$$;

COMMENT ON FUNCTION "PurchaseInvoice_JobAsset_PassRemaining"(bigint) IS
  'Marks the assets of a job not inspected yet inspected, for users who may change the job''s assets.';
