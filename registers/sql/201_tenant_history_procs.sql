-- ---------------------------------------------------------------------------
-- A debtor's history (its leases, jobs, sale invoices, schedules, contracts
-- and surveys) and the debtor values of the accounts' debtor segment
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- History of one debtor
--
-- Jobs, schedules and contracts name their debtor. Sale invoices name the debtor billed, survey
-- schedules the debtor surveyed; they are purchasing's and maintenance's,
-- so their lists read them only where those are installed.
-- ===========================================================================

DROP FUNCTION IF EXISTS "CompanyTenant_History_Lease"(integer);
CREATE OR REPLACE FUNCTION "CompanyTenant_History_Lease"(
  "CompanyTenantID" integer)
RETURNS TABLE ("LeaseID" bigint, "StartDate" timestamp, "ExpiryDate" timestamp, "LeaseTypeDesc" varchar(50),
               "SiteName" varchar(100), "TenancyName" varchar(100), "LeaseStatusDesc" varchar(50),
               "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- Leases are the leasing subsystem's: read where it is installed.
  IF NOT public."sa_HasTables"('Lease', 'LU_LeaseType', 'LU_LeaseStatus') THEN
    RETURN;
  END IF;
  RETURN QUERY EXECUTE
    'SELECT l."LeaseID", l."StartDate"::timestamp, l."ExpiryDate"::timestamp, ty."LeaseTypeDesc", s."SiteName"::varchar(100),
            t."TenancyName"::varchar(100), st."LeaseStatusDesc", l."InActive"
     FROM public."Lease" l
     LEFT JOIN public."LU_LeaseType" ty ON ty."LeaseTypeID" = l."LeaseTypeID"
     LEFT JOIN public."Site" s ON s."SiteID" = l."SiteID"
     LEFT JOIN public."SiteTenancy" t ON t."SiteTenancyID" = l."SiteTenancyID"
     LEFT JOIN public."LU_LeaseStatus" st ON st."LeaseStatusID" = l."LeaseStatusID"
     WHERE l."CompanyTenantID" = $1
     ORDER BY l."StartDate" DESC NULLS LAST, l."LeaseID" DESC'
    USING "CompanyTenant_History_Lease"."CompanyTenantID";
END
$$;

COMMENT ON FUNCTION "CompanyTenant_History_Lease"(integer) IS 'The leases of a debtor, the latest first.';

CREATE OR REPLACE FUNCTION "CompanyTenant_History_Job"(
  "CompanyTenantID" integer)
RETURNS TABLE ("JobID" bigint, "JobDesc" text, "CallerName" varchar(50), "SiteName" varchar(100),
               "ReceivedDate" timestamp, "CompletedDate" timestamp, "JobTypeDesc" varchar(50),
               "JobStatusDescription" varchar(50), "JobViewDescription" varchar(50), "JobCost" numeric(18,2),
               "JobCostPaid" numeric(18,2), "JobCharge" numeric(18,2), "JobChargePaid" numeric(18,2),
               "FontColor" integer, "BackgroundColor" integer)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- Jobs are the work orders subsystem's: read where it is installed.
  IF NOT public."sa_HasTables"('Job', 'LU_JobStatus', 'LU_JobType', 'LU_JobView') THEN
    RETURN;
  END IF;
  RETURN QUERY EXECUTE
    'SELECT j."JobID", j."JobDesc", j."CallerName", s."SiteName"::varchar(100), j."ReceivedDate", j."CompletedDate",
            ty."JobTypeDesc"::varchar(50), st."JobStatusDescription", v."JobViewDescription",
            k."TotalCost"::numeric(18,2), k."InvoicePaid"::numeric(18,2), k."TotalCharge"::numeric(18,2),
            k."Invoiced"::numeric(18,2), st."FontColor", st."BackgroundColor"
     FROM public."Job" j
     LEFT JOIN public."Site" s ON s."SiteID" = j."SiteID"
     LEFT JOIN public."LU_JobType" ty ON ty."JobTypeID" = j."JobTypeID"
     LEFT JOIN public."LU_JobStatus" st ON st."JobStatusID" = j."JobStatusID"
     LEFT JOIN public."LU_JobView" v ON v."JobViewID" = st."JobViewID"
     CROSS JOIN LATERAL public."Job_Costs"(j."JobID") k
     WHERE j."CompanyTenantID" = $1
     ORDER BY j."ReceivedDate" DESC NULLS LAST, j."JobID" DESC'
    USING "CompanyTenant_History_Job"."CompanyTenantID";
END
$$;

COMMENT ON FUNCTION "CompanyTenant_History_Job"(integer) IS 'The jobs of a debtor, in the colours of their status.';

CREATE OR REPLACE FUNCTION "CompanyTenant_History_SalesInvoice"(
  "CompanyTenantID" integer)
RETURNS TABLE ("SaleInvoiceID" bigint, "InvoiceNo" varchar(20), "InvoiceDate" date,
               "SaleInvoiceTypeDesc" varchar(50), "Reference" varchar(100), "TotalExcGST" numeric(18,2),
               "GSTAmount" numeric(18,2), "TotalIncGST" numeric(18,2), "PaidAmount" numeric(18,2),
               "SaleInvoiceStatusDesc" varchar(50))
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- The company form shows a debtor's invoices; they are read by its users
  -- and by those who may read sale invoices.
  IF NOT public."sa_HasTables"('SaleInvoice', 'LU_SaleInvoiceType', 'LU_SaleInvoiceStatus')
     OR NOT (public."sa_SessionHasMainFrmRight"('OpenCompanyDetailsAction')
             OR public."sa_TableRights_MayRead"('SaleInvoice')) THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT i."SaleInvoiceID", i."InvoiceNo", i."InvoiceDate", ty."SaleInvoiceTypeDesc", i."Reference"::varchar(100),
         i."TotalExcGST"::numeric(18,2), i."GSTAmount"::numeric(18,2), i."TotalIncGST"::numeric(18,2),
         i."PaidAmount"::numeric(18,2), st."SaleInvoiceStatusDesc"
  FROM public."SaleInvoice" i
  LEFT JOIN public."LU_SaleInvoiceType" ty ON ty."SaleInvoiceTypeID" = i."SaleInvoiceTypeID"
  LEFT JOIN public."LU_SaleInvoiceStatus" st ON st."SaleInvoiceStatusID" = i."SaleInvoiceStatusID"
  WHERE i."CompanyTenantID" = "CompanyTenant_History_SalesInvoice"."CompanyTenantID"
  ORDER BY i."InvoiceDate" DESC, i."SaleInvoiceID" DESC;
END
$$;

COMMENT ON FUNCTION "CompanyTenant_History_SalesInvoice"(integer) IS 'The sale invoices of a debtor.';

DROP FUNCTION IF EXISTS "CompanyTenant_History_Schedule"(integer);
CREATE OR REPLACE FUNCTION "CompanyTenant_History_Schedule"(
  "CompanyTenantID" integer)
RETURNS TABLE ("ScheduleID" bigint, "ScheduleDesc" varchar(100), "AssetSystemDesc" varchar(100),
               "SiteName" varchar(100), "ScheduleStartDate" timestamp, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- Schedules are planned maintenance's: read where it is installed.
  IF NOT public."sa_HasTables"('Schedule', 'LU_AssetSystem') THEN
    RETURN;
  END IF;
  RETURN QUERY EXECUTE
    'SELECT c."ScheduleID"::bigint, c."ScheduleDesc"::varchar(100), a."AssetSystemDesc"::varchar(100),
            s."SiteName"::varchar(100), c."ScheduleStartDate"::timestamp, c."InActive"
     FROM public."Schedule" c
     LEFT JOIN public."LU_AssetSystem" a ON a."AssetSystemID" = c."AssetSystemID"
     LEFT JOIN public."Site" s ON s."SiteID" = c."SiteID"
     WHERE c."CompanyTenantID" = $1
     ORDER BY c."ScheduleStartDate" DESC NULLS LAST, c."ScheduleID" DESC'
    USING "CompanyTenant_History_Schedule"."CompanyTenantID";
END
$$;

COMMENT ON FUNCTION "CompanyTenant_History_Schedule"(integer) IS 'The maintenance schedules of a debtor.';

-- Contracts are planned maintenance's, applied after this file: the body is
-- resolved when it runs.
CREATE OR REPLACE FUNCTION "CompanyTenant_History_Contract"(
  "CompanyTenantID" integer)
RETURNS TABLE ("ContractID" integer, "SalesContract" boolean, "ContractDescription" varchar(100),
               "StartDate" timestamp, "FinishDate" timestamp, "ContractTypeDesc" varchar(50),
               "ContractCategoryDesc" varchar(50), "ContractStatusDesc" varchar(50), "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_HasTables"('Contract', 'LU_ContractType', 'LU_ContractCategory', 'LU_ContractStatus') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT c."ContractID", c."SalesContract", c."ContractDescription"::varchar(100), c."StartDate"::timestamp,
         c."FinishDate"::timestamp, t."ContractTypeDesc"::varchar(50), g."ContractCategoryDesc"::varchar(50),
         st."ContractStatusDesc"::varchar(50), c."InActive"
  FROM public."Contract" c
  LEFT JOIN public."LU_ContractType" t ON t."ContractTypeID" = c."ContractTypeID"
  LEFT JOIN public."LU_ContractCategory" g ON g."ContractCategoryID" = c."ContractCategoryID"
  LEFT JOIN public."LU_ContractStatus" st ON st."ContractStatusID" = c."ContractStatusID"
  WHERE c."CompanyTenantID" = "CompanyTenant_History_Contract"."CompanyTenantID"
  ORDER BY c."StartDate" DESC NULLS LAST, c."ContractID" DESC;
END
$$;

COMMENT ON FUNCTION "CompanyTenant_History_Contract"(integer) IS 'The contracts of a debtor.';

CREATE OR REPLACE FUNCTION "CompanyTenant_History_Survey"(
  "CompanyTenantID" integer)
RETURNS TABLE ("SurveyScheduleID" integer, "ReferenceNo" varchar(50), "SurveyName" varchar(100),
               "ScheduleName" varchar(100), "StartDate" timestamp, "EndDate" timestamp, "SiteName" varchar(100),
               "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_HasTables"('SurveySchedule', 'SurveyScheduleLocation', 'Survey', 'Site') THEN
    RETURN;
  END IF;
  -- A survey of the debtor's schedules at each of its places. Surveys keep
  -- no reference number yet: it stays empty.
  RETURN QUERY
  SELECT s."SurveyScheduleID", NULL::varchar(50), v."Name"::varchar(100), s."ScheduleName"::varchar(100),
         s."StartDate", s."EndDate", t."SiteName"::varchar(100), s."InActive" OR l."InActive"
  FROM public."SurveySchedule" s
  JOIN public."SurveyScheduleLocation" l ON l."SurveyScheduleID" = s."SurveyScheduleID"
  LEFT JOIN public."Survey" v ON v."SurveyID" = l."SurveyID"
  LEFT JOIN public."Site" t ON t."SiteID" = l."SiteID"
  WHERE s."CompanyTenantID" = "CompanyTenant_History_Survey"."CompanyTenantID"
  ORDER BY s."StartDate" DESC NULLS LAST, s."SurveyScheduleID", l."SurveyScheduleLocationID";
END
$$;

COMMENT ON FUNCTION "CompanyTenant_History_Survey"(integer) IS 'The surveys of a debtor: each survey of its survey schedules at its place.';

-- ===========================================================================
-- The debtor segment of the accounts
--
-- The segment named by the program setting "AccountDebtorSegmentID" has one
-- value per debtor with a debtor code: the code is the debtor's, the
-- description its name. A value follows its debtor's code, name and
-- inactive mark; a value whose debtor is gone or lost its code turns
-- inactive (accounts may still use it). A free value already holding a
-- debtor's code is taken over by that debtor; a code another debtor's value
-- holds is left to that value.
-- ===========================================================================

CREATE OR REPLACE FUNCTION "Account_SyncDebtor"()
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  segment integer;
  debtor record;
  value_id bigint;
BEGIN
  PERFORM "sa_RequireLogin"();
  -- Read as the settings are read by any user: the stored settings are the
  -- security functions' alone.
  SELECT CASE WHEN btrim(s."SettingValue") ~ '^[0-9]+$' THEN btrim(s."SettingValue")::integer END INTO segment
  FROM "sa_ProgramSettings"('Application', 'AccountDebtorSegmentID') s;
  IF NOT EXISTS (SELECT 1 FROM "LU_Segment" g WHERE g."SegmentID" = segment) THEN
    RAISE EXCEPTION 'No debtor segment is set up: choose the segment that stands for the debtor in the settings.'
      USING ERRCODE = '22023';
  END IF;

  FOR debtor IN
    SELECT d."CompanyTenantID", left(btrim(d."DebtorID"), 20) AS code,
           left(coalesce(nullif(btrim(d."CompanyTenant"), ''), c."CompanyName", btrim(d."DebtorID")), 100) AS name,
           d."InActive"
    FROM "CompanyTenant" d
    JOIN "Company" c ON c."CompanyID" = d."CompanyID"
    WHERE btrim(coalesce(d."DebtorID", '')) <> ''
    ORDER BY d."CompanyTenantID"
  LOOP
    SELECT v."AccountSegmentID" INTO value_id
    FROM "LU_AccountSegment" v
    WHERE v."SegmentID" = segment AND v."CompanyTenantID" = debtor."CompanyTenantID"
    ORDER BY v."AccountSegmentID" LIMIT 1;
    IF value_id IS NULL THEN
      SELECT v."AccountSegmentID" INTO value_id
      FROM "LU_AccountSegment" v
      WHERE v."SegmentID" = segment AND v."AccountSegmentCode" = debtor.code AND v."CompanyTenantID" IS NULL;
    END IF;
    IF value_id IS NULL THEN
      IF NOT EXISTS (SELECT 1 FROM "LU_AccountSegment" v
                     WHERE v."SegmentID" = segment AND v."AccountSegmentCode" = debtor.code) THEN
        INSERT INTO "LU_AccountSegment" ("AccountSegmentID", "SegmentID", "AccountSegmentCode",
                                         "AccountSegmentDesc", "Inactive", "CompanyTenantID")
        VALUES ("sa_GetNextID"('LU_AccountSegment'), segment, debtor.code, debtor.name, debtor."InActive",
                debtor."CompanyTenantID");
      END IF;
    ELSE
      UPDATE "LU_AccountSegment" v
      SET "AccountSegmentDesc" = debtor.name, "Inactive" = debtor."InActive",
          "CompanyTenantID" = debtor."CompanyTenantID",
          "AccountSegmentCode" = CASE WHEN EXISTS (SELECT 1 FROM "LU_AccountSegment" o
                                                   WHERE o."SegmentID" = segment
                                                     AND o."AccountSegmentCode" = debtor.code
                                                     AND o."AccountSegmentID" <> value_id)
                                      THEN v."AccountSegmentCode" ELSE debtor.code END
      WHERE v."AccountSegmentID" = value_id;
    END IF;
  END LOOP;

  UPDATE "LU_AccountSegment" v SET "Inactive" = true
  WHERE v."SegmentID" = segment AND v."CompanyTenantID" IS NOT NULL AND NOT v."Inactive"
    AND NOT EXISTS (SELECT 1 FROM "CompanyTenant" d
                    WHERE d."CompanyTenantID" = v."CompanyTenantID" AND btrim(coalesce(d."DebtorID", '')) <> '');
END
$$;

COMMENT ON FUNCTION "Account_SyncDebtor"() IS
  'Brings the values of the debtor segment in line with the debtors and their codes.';
