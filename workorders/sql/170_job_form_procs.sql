-- ---------------------------------------------------------------------------
-- The job form's procedures: the job row, its search, the copy, the checks
-- and services of the save road, and the lists of the header.
--
-- Services whose records belong to registers built later (purchase-order
-- and sale-invoice lines, projects, job assets) are real functions that do
-- nothing yet: the form calls them in their place in the save, and the
-- register that brings their tables completes them.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Services whose records come later
--
-- The save road and the header call services whose records are kept by
-- registers built after this one (contracts, projects, cost lines, job
-- assets). Until then each is a function with its final name and
-- arguments that a logged-in session may call and that does nothing but
-- settle its outputs; the register that brings the records replaces it
-- with its real body. They are declared in one line each here, written by
-- the definer below.
-- ===========================================================================

-- FunctionName(Arguments) returning Returns (null when its outputs are
-- INOUT arguments) with Volatility, whose body is the login gate and then
-- Outputs, pairs of an output's name and the SQL expression it is set to.
-- Arguments, Returns and the expressions are this file's own text, never
-- data; the definer runs as the schema's owner while the file is applied.
CREATE OR REPLACE FUNCTION "Job_Define_Pending"(
  "FunctionName" text,
  "Arguments" text,
  "Returns" text,
  "Volatility" text,
  "Outputs" text[],
  "Description" text)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  settle text := '';
  made regprocedure;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "Job_Define_Pending"."Volatility" NOT IN ('STABLE', 'VOLATILE')
     OR coalesce(cardinality("Job_Define_Pending"."Outputs"), 0) % 2 <> 0 THEN
    RAISE EXCEPTION 'A pending service is STABLE or VOLATILE and sets outputs in pairs.' USING ERRCODE = '22023';
  END IF;
  FOR i IN 1 .. coalesce(cardinality("Job_Define_Pending"."Outputs"), 0) / 2 LOOP
    settle := settle || format(E'  %I.%I := %s;\n', "Job_Define_Pending"."FunctionName",
                               "Job_Define_Pending"."Outputs"[2 * i - 1], "Job_Define_Pending"."Outputs"[2 * i]);
  END LOOP;
  EXECUTE format(E'CREATE OR REPLACE FUNCTION %I(%s)%s\nLANGUAGE plpgsql %s\nSET search_path = public, pg_temp\nAS %L',
                 "Job_Define_Pending"."FunctionName", "Job_Define_Pending"."Arguments",
                 coalesce(E'\nRETURNS ' || "Job_Define_Pending"."Returns", ''), "Job_Define_Pending"."Volatility",
                 format(E'\nBEGIN\n  PERFORM public."sa_RequireLogin"();\n%sEND\n', settle));
  SELECT p.oid::regprocedure INTO STRICT made
  FROM pg_catalog.pg_proc p
  WHERE p.proname = "Job_Define_Pending"."FunctionName" AND p.pronamespace = 'public'::regnamespace;
  EXECUTE format('COMMENT ON FUNCTION %s IS %L', made, "Job_Define_Pending"."Description");
END
$$;

COMMENT ON FUNCTION "Job_Define_Pending"(text, text, text, text, text[], text) IS
  'Writes a service whose records come later: the login gate and its settled outputs.';

-- ===========================================================================
-- The job row and the search
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('Job_Detail_ByJobID', '"Job"', 'JobID', '{JobID}',
                             'The job''s row, edited in place by the job form.');

CREATE OR REPLACE FUNCTION "Job_Search"(
  "Page" integer, "PageCount" integer, "RecordCount" integer, "MaxRecords" integer,
  "UserID" bigint, "InActive" boolean,
  "Field1" varchar, "Field1Value1" varchar, "Field1Value2" varchar, "Field1Condition" varchar,
  "Field2" varchar, "Field2Value1" varchar, "Field2Value2" varchar, "Field2Condition" varchar,
  "Field3" varchar, "Field3Value1" varchar, "Field3Value2" varchar, "Field3Condition" varchar)
RETURNS SETOF "JobSearch"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT r."JobID", r."JobNo", r."CallerName", r."JobDesc", r."ClientName", r."SiteName", r."ReceivedDate",
         r."RequiredDate", r."JobStatusID", r."JobStatusDescription", r."IssuedToName", r."BackgroundColor",
         r."FontColor"
  FROM public."sa_Search_Rows"(NULL::public."JobSearchSource", 'Job Details', ARRAY['JobID'],
    "Job_Search"."Field1", "Job_Search"."Field1Value1",
    "Job_Search"."Field1Value2", "Job_Search"."Field1Condition",
    "Job_Search"."Field2", "Job_Search"."Field2Value1",
    "Job_Search"."Field2Value2", "Job_Search"."Field2Condition",
    "Job_Search"."Field3", "Job_Search"."Field3Value1",
    "Job_Search"."Field3Value2", "Job_Search"."Field3Condition",
    "Job_Search"."InActive") WITH ORDINALITY AS r
  ORDER BY r.ordinality;
END
$$;

COMMENT ON FUNCTION "Job_Search"(integer, integer, integer, integer, bigint, boolean,
  varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar) IS
  'The job form''s search: jobs matching up to three filters, by number.';

-- The column a search definition filters on, for a form that picks its
-- search field by the definition's key (the job form's status search).
CREATE OR REPLACE FUNCTION "sa_Search_GetSearchProc_BySearchID"(
  "SearchID" bigint,
  "ProcName" INOUT varchar DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT s."ProcName" INTO "sa_Search_GetSearchProc_BySearchID"."ProcName"
  FROM public."sa_SearchField" s WHERE s."SearchID" = "sa_Search_GetSearchProc_BySearchID"."SearchID";
END
$$;

COMMENT ON FUNCTION "sa_Search_GetSearchProc_BySearchID"(bigint, varchar) IS
  'The column a search field filters on, by the field''s key.';

-- ===========================================================================
-- Copy
-- ===========================================================================

-- Fills the new job (made and locked by the form, inside its transaction)
-- with what describes the work of the job copied: parties, place, type,
-- texts and prices. Its status, dates, invoice, pricing and schedule are
-- its own. Lines of the job come with the registers that hold them.
CREATE OR REPLACE FUNCTION "Action_Job_Copy"(
  "JobID" bigint,
  "FromJobID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "Action_Job_Copy"."JobID" = "Action_Job_Copy"."FromJobID" THEN
    RAISE EXCEPTION 'A job cannot be copied onto itself.' USING ERRCODE = '22023';
  END IF;
  UPDATE public."Job" n SET
    ("ClientCompanyID", "CompanyDepartmentID", "CompanyTenantID", "ContractID", "ControlledBy",
     "ApprovalRequestContactID", "ClientPurchaseOrderNo", "SiteID", "BuildingSiteID", "SiteBuildingLevelID",
     "SiteBuildingLevelRoomID", "IssuedToCompanyID", "IssuedToContactID", "SubContractorID", "PurchaseContractID",
     "ProjectID", "ProjectVariationID", "ProjectItemID", "ProjectGroupID", "CallerName", "CallerPhoneNo",
     "CallerEmailAddress", "CallerLocation", "JobTypeID", "JobPriorityID", "FunctionID", "ServiceTypeID",
     "AccountID", "JobDesc", "InvoiceDescription", "RootCause", "Specification", "EstimatedPrice", "FixedPrice",
     "EstimatedCharge", "FixedCharge", "RequiredHours", "QuoteRequired", "OnCharge", "SingleInvoice",
     "AutoCloseJob", "NewAsset", "ProgressiveBilling", "PaymentInAdvance") =
    (f."ClientCompanyID", f."CompanyDepartmentID", f."CompanyTenantID", f."ContractID", f."ControlledBy",
     f."ApprovalRequestContactID", f."ClientPurchaseOrderNo", f."SiteID", f."BuildingSiteID", f."SiteBuildingLevelID",
     f."SiteBuildingLevelRoomID", f."IssuedToCompanyID", f."IssuedToContactID", f."SubContractorID",
     f."PurchaseContractID", f."ProjectID", f."ProjectVariationID", f."ProjectItemID", f."ProjectGroupID",
     f."CallerName", f."CallerPhoneNo", f."CallerEmailAddress", f."CallerLocation", f."JobTypeID",
     f."JobPriorityID", f."FunctionID", f."ServiceTypeID", f."AccountID", f."JobDesc", f."InvoiceDescription",
     f."RootCause", f."Specification", f."EstimatedPrice", f."FixedPrice", f."EstimatedCharge", f."FixedCharge",
     f."RequiredHours", f."QuoteRequired", f."OnCharge", f."SingleInvoice", f."AutoCloseJob", f."NewAsset",
     f."ProgressiveBilling", f."PaymentInAdvance")
  FROM public."Job" f
  WHERE n."JobID" = "Action_Job_Copy"."JobID" AND f."JobID" = "Action_Job_Copy"."FromJobID";
END
$$;

COMMENT ON FUNCTION "Action_Job_Copy"(bigint, bigint) IS
  'Copies the parties, place, type, texts and prices of a job onto a new job.';

-- ===========================================================================
-- Checks of the save road and of the header
-- ===========================================================================

-- The insurances of a company that have run out (those not renewed by a
-- later policy of the same type), and the required types it holds none of.
CREATE OR REPLACE FUNCTION "Job_CheckIssuedToInsurance_ByCompanyID"(
  "CompanyID" integer,
  "ExpiredInsurance" INOUT varchar DEFAULT NULL,
  "RequiredInsurance" INOUT varchar DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT string_agg(DISTINCT t."InsuranceType", ', ') INTO "Job_CheckIssuedToInsurance_ByCompanyID"."ExpiredInsurance"
  FROM public."CompanyInsurance" i
  JOIN public."LU_InsuranceType" t ON t."InsuranceTypeID" = i."InsuranceTypeID"
  WHERE i."CompanyID" = "Job_CheckIssuedToInsurance_ByCompanyID"."CompanyID"
    AND i."EndDate" < localtimestamp
    AND NOT EXISTS (SELECT 1 FROM public."CompanyInsurance" r
                    WHERE r."CompanyID" = i."CompanyID" AND r."InsuranceTypeID" = i."InsuranceTypeID"
                      AND (r."EndDate" IS NULL OR r."EndDate" >= localtimestamp));
  SELECT string_agg(t."InsuranceType", ', ' ORDER BY t."InsuranceType")
  INTO "Job_CheckIssuedToInsurance_ByCompanyID"."RequiredInsurance"
  FROM public."LU_InsuranceType" t
  WHERE t."Required" AND NOT t."InActive"
    AND NOT EXISTS (SELECT 1 FROM public."CompanyInsurance" i
                    WHERE i."CompanyID" = "Job_CheckIssuedToInsurance_ByCompanyID"."CompanyID"
                      AND i."InsuranceTypeID" = t."InsuranceTypeID");
END
$$;

COMMENT ON FUNCTION "Job_CheckIssuedToInsurance_ByCompanyID"(integer, varchar, varchar) IS
  'The expired insurances and the missing required insurance types of a company, as texts (null: none).';

-- A company is on hold while its status reads "On hold" (in any case and
-- spacing), the status the company register offers for it.
CREATE OR REPLACE FUNCTION "Company_CheckOnHoldStatus"(
  "CompanyID" integer,
  "IsOnHold" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT EXISTS (SELECT 1 FROM public."Company" c
                 JOIN public."LU_CompanyStatus" s ON s."CompanyStatusID" = c."CompanyStatusID"
                 WHERE c."CompanyID" = "Company_CheckOnHoldStatus"."CompanyID"
                   AND lower(replace(s."CompanyStatusDesc", ' ', '')) = 'onhold')
  INTO "Company_CheckOnHoldStatus"."IsOnHold";
END
$$;

COMMENT ON FUNCTION "Company_CheckOnHoldStatus"(integer, boolean) IS 'Whether a company''s status is "On hold".';

-- The authorisations a site asks for that a contact's have run out, and
-- those the contact does not hold at all.
CREATE OR REPLACE FUNCTION "Job_CheckIssuedToAuthorisation_ByCompanyContactID"(
  "CompanyContactID" integer,
  "SiteID" integer,
  "AuthExpiredString" INOUT varchar DEFAULT NULL,
  "AuthRequiredString" INOUT varchar DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT string_agg(t."AuthorisationTypeDesc", ', ' ORDER BY t."AuthorisationTypeDesc")
         FILTER (WHERE held.any_held AND NOT held.current),
         string_agg(t."AuthorisationTypeDesc", ', ' ORDER BY t."AuthorisationTypeDesc")
         FILTER (WHERE NOT held.any_held)
  INTO "Job_CheckIssuedToAuthorisation_ByCompanyContactID"."AuthExpiredString",
       "Job_CheckIssuedToAuthorisation_ByCompanyContactID"."AuthRequiredString"
  FROM (SELECT DISTINCT a."AuthorisationTypeID" FROM public."SiteAuthorisation" a
        WHERE a."SiteID" = "Job_CheckIssuedToAuthorisation_ByCompanyContactID"."SiteID") s
  JOIN public."LU_AuthorisationType" t ON t."AuthorisationTypeID" = s."AuthorisationTypeID"
  CROSS JOIN LATERAL (
    SELECT count(*) > 0 AS any_held,
           coalesce(bool_or(c."DateExpired" IS NULL OR c."DateExpired" >= localtimestamp), false) AS current
    FROM public."CompanyContactAuthorisation" c
    WHERE c."CompanyContactID" = "Job_CheckIssuedToAuthorisation_ByCompanyContactID"."CompanyContactID"
      AND c."AuthorisationTypeID" = s."AuthorisationTypeID") held;
END
$$;

COMMENT ON FUNCTION "Job_CheckIssuedToAuthorisation_ByCompanyContactID"(integer, integer, varchar, varchar) IS
  'The site''s authorisations a contact holds only expired, and those the contact lacks, as texts (null: none).';

-- Whether an asset of the job has a service provider other than the
-- company the job is being issued to. Run on the job's connection, so the
-- assets added in the job's edit count too.
CREATE OR REPLACE FUNCTION "Job_CheckAssetServiceProvider"(
  "JobID" bigint,
  "CompanyID" integer,
  "IsDifferent" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT EXISTS (SELECT 1 FROM public."JobAsset" j
                 JOIN public."Asset" a ON a."AssetID" = j."AssetID"
                 WHERE j."JobID" = "Job_CheckAssetServiceProvider"."JobID"
                   AND a."ServiceProviderCompanyID" IS NOT NULL
                   AND a."ServiceProviderCompanyID" IS DISTINCT FROM "Job_CheckAssetServiceProvider"."CompanyID")
  INTO "Job_CheckAssetServiceProvider"."IsDifferent";
END
$$;

COMMENT ON FUNCTION "Job_CheckAssetServiceProvider"(bigint, integer, boolean) IS
  'Whether an asset of the job is serviced by another company than the one given.';

-- Whether the technician a job is issued to can be reached by e-mail: the
-- contact's own address, or without a contact the company's main
-- contact's. The job's notifications go there.
CREATE OR REPLACE FUNCTION "Job_CheckIssuedToEmail"(
  "IssuedToCompanyID" integer,
  "IssuedToContactID" integer,
  "Success" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT EXISTS (SELECT 1 FROM public."CompanyContact" c
                 WHERE CASE WHEN "Job_CheckIssuedToEmail"."IssuedToContactID" IS NOT NULL
                            THEN c."CompanyContactID" = "Job_CheckIssuedToEmail"."IssuedToContactID"
                            ELSE c."CompanyID" = "Job_CheckIssuedToEmail"."IssuedToCompanyID" AND c."MainContact"
                       END
                   AND btrim(coalesce(c."EmailAddress", '')) <> '')
  INTO "Job_CheckIssuedToEmail"."Success";
END
$$;

COMMENT ON FUNCTION "Job_CheckIssuedToEmail"(integer, integer, boolean) IS
  'Whether the contact a job is issued to (else the company''s main contact) has an e-mail address.';

-- Whether a contract has run out: 0 current, 1 expired. Contracts come
-- with their own register; until then none has.
SELECT "Job_Define_Pending"('Job_CheckContractExpired_ByContractID',
  '"ContractID" integer, "Expired" INOUT integer DEFAULT NULL', NULL, 'STABLE', ARRAY['Expired', '0'],
  'Whether a contract has expired (0 current, 1 expired).');

-- ===========================================================================
-- Services of the save road
-- ===========================================================================

-- The documents of the job marked to stay with the site are linked to the
-- job's site too.
CREATE OR REPLACE FUNCTION "Job_TransferDocumentToSite"(
  "JobID" bigint,
  "SiteID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF coalesce("Job_TransferDocumentToSite"."SiteID", 0) = 0 THEN
    RETURN;
  END IF;
  INSERT INTO public."DocumentLink" ("DocumentID", "DocumentTypeID", "PrimaryID")
  SELECT l."DocumentID", 7, "Job_TransferDocumentToSite"."SiteID"
  FROM public."DocumentLink" l
  WHERE l."DocumentTypeID" = 1 AND l."PrimaryID" = "Job_TransferDocumentToSite"."JobID" AND l."RequireOnSite"
  ON CONFLICT ("DocumentTypeID", "PrimaryID", "DocumentID") DO NOTHING;
END
$$;

COMMENT ON FUNCTION "Job_TransferDocumentToSite"(bigint, integer) IS
  'Links the job''s documents that are to stay with the site to the job''s site.';

-- The documents of the job's assets that every job on them needs; the
-- job's assets come with the assets page of the job, which completes this.
SELECT "Job_Define_Pending"('Job_TransferDocumentFromAsset', '"JobID" bigint', 'void', 'VOLATILE', NULL,
  'Links the documents of the job''s assets to the job (none until jobs hold assets).');

-- Attaches the job's costs to its project; names the user editing the
-- project when it cannot. Projects come with their own register.
SELECT "Job_Define_Pending"('Job_AttachProject', '"JobID" bigint, "RecordLockedBy" INOUT varchar DEFAULT NULL',
  NULL, 'VOLATILE', ARRAY['RecordLockedBy', 'NULL'],
  'Attaches a job to its project; the user editing the project when it cannot (null: attached).');

-- Raises the purchase orders of the job's cost lines that ask for one, for
-- the session's user. Cost lines come with the job's costs page.
SELECT "Job_Define_Pending"('Job_CreatePO_ByJobID', '"JobID" bigint', 'void', 'VOLATILE', NULL,
  'Raises the purchase orders the job''s cost lines ask for (none until jobs hold cost lines).');

-- Sets the statuses of the job's assets from its type; the assets it could
-- not set are listed in "Error". Job assets come with the assets page.
SELECT "Job_Define_Pending"('Job_UpdateAssetStatus', '"JobID" bigint, "Error" INOUT varchar DEFAULT NULL',
  NULL, 'VOLATILE', ARRAY['Error', ''''''],
  'Sets the statuses of the job''s assets; lists those it could not set (empty: all set).');

-- Brings the job's purchase orders in line with its cost lines, which come
-- with the job's costs page.
SELECT "Job_Define_Pending"('Job_SyncPurchaseOrder', '"JobID" bigint', 'void', 'VOLATILE', NULL,
  'Brings the job''s purchase orders in line with its cost lines (nothing until jobs hold cost lines).');

-- Brings the sale-invoice lines of the job's additional costs in line with
-- them (the name keeps the job form's spelling); the costs come with the
-- job's costs page.
SELECT "Job_Define_Pending"('JobAdditioalCost_SyncSalesInvoice', '"JobID" bigint', 'void', 'VOLATILE', NULL,
  'Brings the sale invoices of the job''s additional costs in line (nothing until jobs hold costs).');

-- ===========================================================================
-- Lists of the header
-- ===========================================================================

-- Clients by name; the company that owns the job's site first.
CREATE OR REPLACE FUNCTION "Company_List_ClientWithSiteContactFirst"(
  "SiteID" integer DEFAULT NULL)
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c."CompanyID", c."CompanyName", c."InActive"
  FROM public."Company" c
  WHERE EXISTS (SELECT 1 FROM public."CompanyCompType" t WHERE t."CompanyID" = c."CompanyID" AND t."CompTypeID" = 1)
  ORDER BY (c."CompanyID" IS NOT DISTINCT FROM
            (SELECT s."CompanyID" FROM public."Site" s
             WHERE s."SiteID" = "Company_List_ClientWithSiteContactFirst"."SiteID")) DESC,
           c."CompanyName", c."CompanyID";
END
$$;

COMMENT ON FUNCTION "Company_List_ClientWithSiteContactFirst"(integer) IS
  'Client companies by name, the owner of the given site first.';

CREATE OR REPLACE FUNCTION "CompanyDepartment_List_ByCompanyID"(
  "CompanyID" integer)
RETURNS TABLE ("CompanyDepartmentID" integer, "DepartmentCode" varchar, "DepartmentDesc" varchar,
               "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT d."CompanyDepartmentID", d."DepartmentCode", d."DepartmentDesc", false
  FROM public."CompanyDepartment" d
  WHERE d."CompanyID" = "CompanyDepartment_List_ByCompanyID"."CompanyID"
  ORDER BY d."DepartmentDesc", d."CompanyDepartmentID";
END
$$;

COMMENT ON FUNCTION "CompanyDepartment_List_ByCompanyID"(integer) IS 'The departments of a company by name.';

CREATE OR REPLACE FUNCTION "Company_List_Tenant_ByCompanyID"(
  "CompanyID" integer)
RETURNS TABLE ("CompanyTenantID" integer, "CompanyTenant" varchar, "DebtorID" varchar, "CustomerNumber" varchar,
               "SiteID" integer, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT t."CompanyTenantID", t."CompanyTenant", t."DebtorID", t."CustomerNumber", t."SiteID", t."InActive"
  FROM public."CompanyTenant" t
  WHERE t."CompanyID" = "Company_List_Tenant_ByCompanyID"."CompanyID"
  ORDER BY t."CompanyTenant", t."CompanyTenantID";
END
$$;

COMMENT ON FUNCTION "Company_List_Tenant_ByCompanyID"(integer) IS 'The tenants of a company by name.';

-- The contracts of one kind whose other party is the company and that
-- cover the site (by its site, its sites, or any site when it names none)
-- and the department (any when either names none). Contracts are planned
-- maintenance's, applied after this file: the body is resolved when it runs.
CREATE OR REPLACE FUNCTION "Job_ListContracts"(
  "SalesContract" boolean,
  "CompanyID" integer,
  "SiteID" integer,
  "CompanyDepartmentID" integer)
RETURNS TABLE ("ContractID" integer, "ContractDescription" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_HasTables"('Contract', 'ContractSite') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT c."ContractID", c."ContractDescription"::varchar, c."InActive"
  FROM public."Contract" c
  WHERE c."SalesContract" = "Job_ListContracts"."SalesContract"
    AND c."ClientCompanyID" = "Job_ListContracts"."CompanyID"
    AND ("Job_ListContracts"."CompanyDepartmentID" IS NULL OR c."CompanyDepartmentID" IS NULL
         OR c."CompanyDepartmentID" = "Job_ListContracts"."CompanyDepartmentID")
    AND ("Job_ListContracts"."SiteID" IS NULL
         OR c."SiteID" = "Job_ListContracts"."SiteID"
         OR EXISTS (SELECT 1 FROM public."ContractSite" cs
                    WHERE cs."ContractID" = c."ContractID" AND cs."SiteID" = "Job_ListContracts"."SiteID")
         OR (c."SiteID" IS NULL
             AND NOT EXISTS (SELECT 1 FROM public."ContractSite" cs WHERE cs."ContractID" = c."ContractID")))
  ORDER BY c."ContractDescription", c."ContractID";
END
$$;

COMMENT ON FUNCTION "Job_ListContracts"(boolean, integer, integer, integer) IS
  'The sales or purchase contracts of a company that cover a site and department.';

-- The sales contracts a job of a client, site and department may come under.
CREATE OR REPLACE FUNCTION "Job_ListContract_ByCompanyIDSiteID"(
  "CompanyID" integer,
  "SiteID" integer,
  "CompanyDepartmentID" integer)
RETURNS TABLE ("ContractID" integer, "ContractDescription" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT * FROM public."Job_ListContracts"(true, "Job_ListContract_ByCompanyIDSiteID"."CompanyID",
                                           "Job_ListContract_ByCompanyIDSiteID"."SiteID",
                                           "Job_ListContract_ByCompanyIDSiteID"."CompanyDepartmentID")
$$;

COMMENT ON FUNCTION "Job_ListContract_ByCompanyIDSiteID"(integer, integer, integer) IS
  'The sales contracts a job of a client, site and department may come under.';

-- The contacts who control jobs, by name. Filtered, only the active ones,
-- and of a site with controllers among its contacts only those.
CREATE OR REPLACE FUNCTION "CompanyContact_ListController"(
  "Filter" boolean DEFAULT false,
  "SiteID" integer DEFAULT NULL)
RETURNS TABLE ("CompanyContactID" integer, "FullName" text, "CompanyName" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c."CompanyContactID", concat_ws(' ', c."FirstName", c."LastName"), co."CompanyName",
         c."InActive" OR co."InActive"
  FROM public."CompanyContact" c
  JOIN public."Company" co ON co."CompanyID" = c."CompanyID"
  WHERE c."Controller"
    AND (NOT coalesce("CompanyContact_ListController"."Filter", false)
         OR (NOT (c."InActive" OR co."InActive")
             AND (EXISTS (SELECT 1 FROM public."SiteContact" sc
                          WHERE sc."SiteID" = "CompanyContact_ListController"."SiteID"
                            AND sc."SiteCompanyContactID" = c."CompanyContactID")
                  OR NOT EXISTS (SELECT 1 FROM public."SiteContact" sc
                                 JOIN public."CompanyContact" k ON k."CompanyContactID" = sc."SiteCompanyContactID"
                                 WHERE sc."SiteID" = "CompanyContact_ListController"."SiteID" AND k."Controller"))))
  ORDER BY 2, 1;
END
$$;

COMMENT ON FUNCTION "CompanyContact_ListController"(boolean, integer) IS
  'The contacts who control jobs by name (filtered: active ones, the site''s own when it names any).';

-- The companies a job's work may be sub-contracted to: service providers
-- by name. Filtered, only the active ones; the contracts register narrows
-- them to a purchase contract's sub-contractors once contracts are kept.
CREATE OR REPLACE FUNCTION "Company_List_SubContractor"(
  "ContractID" integer DEFAULT NULL,
  "Filter" boolean DEFAULT false)
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c."CompanyID", c."CompanyName", c."InActive"
  FROM public."Company" c
  WHERE EXISTS (SELECT 1 FROM public."CompanyCompType" t WHERE t."CompanyID" = c."CompanyID" AND t."CompTypeID" = 2)
    AND (NOT coalesce("Company_List_SubContractor"."Filter", false) OR NOT c."InActive")
  ORDER BY c."CompanyName", c."CompanyID";
END
$$;

COMMENT ON FUNCTION "Company_List_SubContractor"(integer, boolean) IS
  'Service providers a job may be sub-contracted to, by name (only active ones when filtered).';

-- The contacts of a company a job may be issued to (every contact when no
-- company is given), with their company and phone.
CREATE OR REPLACE FUNCTION "Job_ListContact_ByCompanyID"(
  "CompanyID" integer,
  "ServiceTypeID" integer DEFAULT NULL)
RETURNS TABLE ("CompanyContactID" integer, "FullName" text, "CompanyName" varchar, "PhoneNo" varchar,
               "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c."CompanyContactID", concat_ws(' ', c."FirstName", c."LastName"), co."CompanyName", c."PhoneNo",
         c."InActive"
  FROM public."CompanyContact" c
  JOIN public."Company" co ON co."CompanyID" = c."CompanyID"
  WHERE "Job_ListContact_ByCompanyID"."CompanyID" IS NULL OR c."CompanyID" = "Job_ListContact_ByCompanyID"."CompanyID"
  ORDER BY 2, 1;
END
$$;

COMMENT ON FUNCTION "Job_ListContact_ByCompanyID"(integer, integer) IS
  'The contacts of a company (all without one) with company and phone, by name.';

-- Every contact with its company: the company a technician chosen alone
-- belongs to.
CREATE OR REPLACE FUNCTION "Job_ListContact_All"()
RETURNS TABLE ("CompanyContactID" integer, "CompanyID" integer, "FullName" text, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c."CompanyContactID", c."CompanyID", concat_ws(' ', c."FirstName", c."LastName"), c."InActive"
  FROM public."CompanyContact" c
  ORDER BY 3, 1;
END
$$;

COMMENT ON FUNCTION "Job_ListContact_All"() IS 'Every contact with its company, by name.';

-- The service types of a function (all without one), and whether a
-- project's jobs take them.
DROP FUNCTION IF EXISTS "LU_ServiceType_ByFunction"(integer);
CREATE OR REPLACE FUNCTION "LU_ServiceType_ByFunction"(
  "FunctionID" integer DEFAULT NULL)
RETURNS TABLE ("ServiceTypeID" integer, "ServiceTypeDesc" varchar, "InActive" boolean, "IncludeInProject" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT s."ServiceTypeID", s."ServiceTypeDesc", s."InActive", s."IncludeInProject"
  FROM public."LU_ServiceType" s
  WHERE "LU_ServiceType_ByFunction"."FunctionID" IS NULL OR s."FunctionID" IS NULL
     OR s."FunctionID" = "LU_ServiceType_ByFunction"."FunctionID"
  ORDER BY s."ServiceTypeDesc", s."ServiceTypeID";
END
$$;

COMMENT ON FUNCTION "LU_ServiceType_ByFunction"(integer) IS
  'The service types offered for a function (all for none), by name.';

-- The names of a job's place, from the site down to the room, and whether
-- the site is inactive.
CREATE OR REPLACE FUNCTION "Job_Location_Names"(
  "SiteID" integer,
  "SiteBuildingID" integer,
  "SiteBuildingLevelID" integer,
  "SiteBuildingLevelRoomID" integer,
  "L_Site" INOUT varchar DEFAULT NULL,
  "L_SiteBuilding" INOUT varchar DEFAULT NULL,
  "L_SiteBuildingLevel" INOUT varchar DEFAULT NULL,
  "L_SiteBuildingLevelRoom" INOUT varchar DEFAULT NULL,
  "SiteInActive" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT s."SiteName", s."InActive" INTO "Job_Location_Names"."L_Site", "Job_Location_Names"."SiteInActive"
  FROM public."Site" s WHERE s."SiteID" = "Job_Location_Names"."SiteID";
  SELECT b."BuildingName" INTO "Job_Location_Names"."L_SiteBuilding"
  FROM public."SiteBuilding" b WHERE b."SiteBuildingID" = "Job_Location_Names"."SiteBuildingID";
  SELECT concat_ws(' ', l."LevelNo", l."LevelDesc") INTO "Job_Location_Names"."L_SiteBuildingLevel"
  FROM public."SiteBuildingLevel" l WHERE l."SiteBuildingLevelID" = "Job_Location_Names"."SiteBuildingLevelID";
  SELECT concat_ws(' ', r."RoomNo", r."RoomDesc") INTO "Job_Location_Names"."L_SiteBuildingLevelRoom"
  FROM public."SiteBuildingLevelRoom" r
  WHERE r."SiteBuildingLevelRoomID" = "Job_Location_Names"."SiteBuildingLevelRoomID";
END
$$;

COMMENT ON FUNCTION "Job_Location_Names"(integer, integer, integer, integer, varchar, varchar, varchar, varchar,
                                         boolean) IS
  'The names of a site, building, level and room, and whether the site is inactive.';

-- The phone and e-mail a caller gave last.
CREATE OR REPLACE FUNCTION "Caller_GetLatest"(
  "CallerName" varchar)
RETURNS TABLE ("CallerPhoneNo" varchar, "CallerEmailAddress" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT j."CallerPhoneNo", j."CallerEmailAddress"
  FROM public."Job" j
  WHERE lower(j."CallerName"::text) = lower("Caller_GetLatest"."CallerName")
    AND (j."CallerPhoneNo" IS NOT NULL OR j."CallerEmailAddress" IS NOT NULL)
  ORDER BY j."JobID" DESC
  LIMIT 1;
END
$$;

COMMENT ON FUNCTION "Caller_GetLatest"(varchar) IS 'The phone and e-mail of a caller''s latest job that has them.';
