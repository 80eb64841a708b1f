-- ---------------------------------------------------------------------------
-- The company's commercial pages: lists, child rows, debtor numbers and
-- their "Updated" mark, insurance counts and the lease minimum, leave and
-- overhead reports, authorisation verification
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lists
-- ===========================================================================

SELECT "sa_Define_List"('Training_List_All', '"Training"', '{TrainingDesc}');
SELECT "sa_Define_List"('LU_LeaveType_All', '"LU_LeaveType"', '{LeaveTypeDesc}');
SELECT "sa_Define_List"('LU_AuthorisationType_All', '"LU_AuthorisationType"', '{AuthorisationTypeDesc}');
SELECT "sa_Define_List"('LU_InsuranceType_All', '"LU_InsuranceType"', '{InsuranceType}');
SELECT "sa_Define_List"('LU_RateType_List_All', '"LU_RateType"', '{RateDesc}');
SELECT "sa_Define_List"('LU_CostType_All', '"LU_CostType"', '{CostTypeDesc}');
SELECT "sa_Define_List"('LU_Entity_All', '"LU_Entity"', '{EntityID}');
SELECT "sa_Define_List"('LU_CustomerGroup_All', '"LU_CustomerGroup"', '{CustomerGroupDesc}');
SELECT "sa_Define_List"('LU_TaxGroup_All', '"LU_TaxGroup"', '{TaxGroupDesc}');
SELECT "sa_Define_List"('LU_Overhead_All', '"LU_Overhead"', '{OverheadTypeDesc}');

-- Companies of one type, by name.
CREATE OR REPLACE FUNCTION "Company_List_OfTypes"(
  "CompTypeIDs" integer[],
  "InActive" boolean)
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyID", c."CompanyName", c."InActive"
  FROM "Company" c
  WHERE EXISTS (SELECT 1 FROM "CompanyCompType" t
                WHERE t."CompanyID" = c."CompanyID" AND t."CompTypeID" = ANY ("Company_List_OfTypes"."CompTypeIDs"))
    AND ("Company_List_OfTypes"."InActive" OR NOT c."InActive")
  ORDER BY c."CompanyName", c."CompanyID"
$$;

COMMENT ON FUNCTION "Company_List_OfTypes"(integer[], boolean) IS
  'Companies of any of the given types by name; inactive ones only when asked for.';

-- Insurers (type 4), inactive ones too.
CREATE OR REPLACE FUNCTION "Company_List_Insurance"()
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT * FROM "Company_List_OfTypes"('{4}', true)
$$;

COMMENT ON FUNCTION "Company_List_Insurance"() IS 'The insurers by name.';

-- Service providers (2) and suppliers (3). Filtered (a job's issued-to
-- list as it drops down), only the active ones a job of the service type
-- at the site may go to: those named for the site and service among the
-- site's contacts, and those that service the site's region (or every
-- region; a site without a region asks no region).
DROP FUNCTION IF EXISTS "Company_List_SupplierServiceProvider"(boolean);
CREATE OR REPLACE FUNCTION "Company_List_SupplierServiceProvider"(
  "InActive" boolean DEFAULT NULL,
  "ServiceTypeID" integer DEFAULT NULL,
  "Filter" boolean DEFAULT false,
  "SiteID" integer DEFAULT NULL)
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT o.* FROM public."Company_List_OfTypes"('{2,3}', "Company_List_SupplierServiceProvider"."InActive") o
  WHERE NOT coalesce("Company_List_SupplierServiceProvider"."Filter", false)
     OR (NOT o."InActive"
         AND (EXISTS (SELECT 1 FROM public."SiteContact" sc
                      WHERE sc."SiteID" = "Company_List_SupplierServiceProvider"."SiteID"
                        AND sc."SiteCompanyID" = o."CompanyID"
                        AND (sc."ServiceTypeID" IS NULL
                             OR sc."ServiceTypeID" = "Company_List_SupplierServiceProvider"."ServiceTypeID"))
              OR EXISTS (SELECT 1 FROM public."Company" c
                         LEFT JOIN public."Site" s ON s."SiteID" = "Company_List_SupplierServiceProvider"."SiteID"
                         WHERE c."CompanyID" = o."CompanyID"
                           AND (s."RegionID" IS NULL OR c."ServiceAllRegion"
                                OR EXISTS (SELECT 1 FROM public."CompanyRegion" r
                                           WHERE r."CompanyID" = c."CompanyID" AND r."RegionID" = s."RegionID")))))
$$;

COMMENT ON FUNCTION "Company_List_SupplierServiceProvider"(boolean, integer, boolean, integer) IS
  'Service providers and suppliers by name (inactive ones only when asked for); filtered, those a job of the '
  'service type at the site may go to.';

-- Active sites, and the sites of an entity: those of the companies that
-- carry the entity's code.
CREATE OR REPLACE FUNCTION "Site_List_All_Active"()
RETURNS TABLE ("SiteID" integer, "SiteName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."SiteID", s."SiteName", s."InActive" FROM "Site" s WHERE NOT s."InActive"
  ORDER BY s."SiteName", s."SiteID"
$$;

COMMENT ON FUNCTION "Site_List_All_Active"() IS 'The active sites by name.';

CREATE OR REPLACE FUNCTION "Site_List_ByEntity"(
  "EntityID" varchar)
RETURNS TABLE ("SiteID" integer, "SiteName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."SiteID", s."SiteName", s."InActive"
  FROM "Site" s
  JOIN "Company" c ON c."CompanyID" = s."CompanyID"
  WHERE c."EntityID" = "Site_List_ByEntity"."EntityID"
  ORDER BY s."SiteName", s."SiteID"
$$;

COMMENT ON FUNCTION "Site_List_ByEntity"(varchar) IS
  'The sites of the companies that carry an entity''s code, by name.';

-- A contact's default work type is one of its company's.
CREATE OR REPLACE FUNCTION "Company_WorkType_List_ByCompanyID"(
  "CompanyID" integer)
RETURNS TABLE ("WorkTypeID" integer, "WorkTypeDesc" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT DISTINCT w."WorkTypeID", w."WorkTypeDesc", w."InActive"
  FROM "CompanyWorkType" cw
  JOIN "LU_WorkType" w ON w."WorkTypeID" = cw."WorkTypeID"
  WHERE cw."CompanyID" = "Company_WorkType_List_ByCompanyID"."CompanyID"
  ORDER BY w."WorkTypeDesc", w."WorkTypeID"
$$;

COMMENT ON FUNCTION "Company_WorkType_List_ByCompanyID"(integer) IS 'The work types a company does, by name.';

-- A tenant's site is one of its entity's: the list offers no other, and a
-- row written past the list is refused here.
CREATE OR REPLACE FUNCTION "CompanyTenant_CheckSite"()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF NEW."SiteID" IS NULL THEN
    RETURN NEW;
  END IF;
  IF NEW."EntityID" IS NULL OR NOT EXISTS (
       SELECT 1 FROM "Site" s JOIN "Company" c ON c."CompanyID" = s."CompanyID"
       WHERE s."SiteID" = NEW."SiteID" AND c."EntityID" = NEW."EntityID") THEN
    RAISE EXCEPTION 'The site of a debtor must be a site of its entity.' USING ERRCODE = '23514';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "CompanyTenant_CheckSite"() IS 'Refuses a tenant''s site that is not one of its entity''s.';

DROP TRIGGER IF EXISTS "CompanyTenant_CheckSite" ON "CompanyTenant";
CREATE TRIGGER "CompanyTenant_CheckSite"
  BEFORE INSERT OR UPDATE OF "SiteID", "EntityID" ON "CompanyTenant"
  FOR EACH ROW EXECUTE FUNCTION "CompanyTenant_CheckSite"();

-- ===========================================================================
-- Child rows
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('CompanyContactTraining_Details_ByCompanyContactID', '"CompanyContactTraining"',
                             'CompanyContactID', '{TrainingDate,CompanyContactTrainingID}');
SELECT "sa_Define_RowsByKey"('CompanyContact_Leave_ByCompanyContactID', '"CompanyContactLeave"',
                             'CompanyContactID', '{StartDate,CompanyContactLeaveID}');
SELECT "sa_Define_RowsByKey"('Company_WorkType_ByCompanyID', '"CompanyWorkType"', 'CompanyID');
SELECT "sa_Define_RowsByKey"('CompanyWorkTypeDate_ByCompanyWorkTypeID', '"CompanyWorkTypeDate"',
                             'CompanyWorkTypeID', '{StartDate,CompanyWorkTypeDateID}');
SELECT "sa_Define_RowsByKey"('CompanyWorkTypeDateRate_Details_ByCompanyWorkTypeDateID', '"CompanyWorkTypeDateRate"',
                             'CompanyWorkTypeDateID');
SELECT "sa_Define_RowsByKey"('Company_CostType_ByCompanyID', '"CompanyCostType"', 'CompanyID');
SELECT "sa_Define_RowsByKey"('Company_CostTypeRate_ByCompanyCostTypeID', '"CompanyCostTypeRate"',
                             'CompanyCostTypeID', '{StartAmount,CompanyCostTypeRateID}');
SELECT "sa_Define_RowsByKey"('Company_Region_ByCompanyID', '"CompanyRegion"', 'CompanyID');
SELECT "sa_Define_RowsByKey"('Company_SupplierCompany_ByCompanyID', '"CompanySupplier"', 'CompanyID');

-- The status of a dated row as the lists show it.
CREATE OR REPLACE FUNCTION "Company_DateStatus"(
  "EndDate" timestamp)
RETURNS varchar(50)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT CASE WHEN "Company_DateStatus"."EndDate" IS NULL THEN NULL
              WHEN "Company_DateStatus"."EndDate" < localtimestamp::date THEN 'Expired'
              WHEN "Company_DateStatus"."EndDate" < localtimestamp::date + 30 THEN 'Expiring'
              ELSE 'Current' END::varchar(50)
$$;

COMMENT ON FUNCTION "Company_DateStatus"(timestamp) IS
  '"Expired", "Expiring" (within 30 days) or "Current" for an end date; null without one.';

CREATE OR REPLACE FUNCTION "CompanyContactAuthorisation_Details_ByCompanyContactID"(
  "CompanyContactID" integer)
RETURNS TABLE ("CompanyContactAuthorisationID" integer, "CompanyContactID" integer, "AuthorisationTypeID" integer,
               "DateIssued" timestamp, "DateExpired" timestamp, "CertificateReceived" timestamp,
               "RefNo" varchar(50), "Notes" varchar(4000), "JobID" bigint, "DocumentID" bigint,
               "Verified" boolean, "VerifiedBy" integer, "Expired" boolean, "AuthStatus" varchar(50),
               "L_Medical" boolean, "xVerifiedBy" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT a."CompanyContactAuthorisationID", a."CompanyContactID", a."AuthorisationTypeID", a."DateIssued",
         a."DateExpired", a."CertificateReceived", a."RefNo", a."Notes", a."JobID", a."DocumentID", a."Verified",
         a."VerifiedBy", coalesce(a."DateExpired" < localtimestamp::date, false),
         "Company_DateStatus"(a."DateExpired"), coalesce(t."Medical", false), v."C_ContactName"
  FROM "CompanyContactAuthorisation" a
  LEFT JOIN "LU_AuthorisationType" t ON t."AuthorisationTypeID" = a."AuthorisationTypeID"
  LEFT JOIN "CompanyContact" v ON v."CompanyContactID" = a."VerifiedBy"
  WHERE a."CompanyContactID" = "CompanyContactAuthorisation_Details_ByCompanyContactID"."CompanyContactID"
  ORDER BY a."DateIssued", a."CompanyContactAuthorisationID"
$$;

COMMENT ON FUNCTION "CompanyContactAuthorisation_Details_ByCompanyContactID"(integer) IS
  'A contact''s authorisations with their status, whether the type is medical and who verified them.';

CREATE OR REPLACE FUNCTION "Company_Insurance_ByCompanyID"(
  "CompanyID" integer)
RETURNS TABLE ("CompanyInsuranceID" bigint, "CompanyID" integer, "InsuranceTypeID" integer,
               "StartDate" timestamp, "EndDate" timestamp, "PolicyNo" varchar(50), "Amount" numeric(19,4),
               "InsuranceCompanyID" integer, "Registered" boolean, "JobID" bigint, "DocumentID" bigint,
               "Verified" boolean, "VerifiedBy" integer, "Expired" boolean, "Status" varchar(50),
               "xVerifiedBy" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT i."CompanyInsuranceID", i."CompanyID", i."InsuranceTypeID", i."StartDate", i."EndDate", i."PolicyNo",
         i."Amount", i."InsuranceCompanyID", i."Registered", i."JobID", i."DocumentID", i."Verified",
         i."VerifiedBy", coalesce(i."EndDate" < localtimestamp::date, false), "Company_DateStatus"(i."EndDate"),
         v."C_ContactName"
  FROM "CompanyInsurance" i
  LEFT JOIN "CompanyContact" v ON v."CompanyContactID" = i."VerifiedBy"
  WHERE i."CompanyID" = "Company_Insurance_ByCompanyID"."CompanyID"
  ORDER BY i."StartDate", i."CompanyInsuranceID"
$$;

COMMENT ON FUNCTION "Company_Insurance_ByCompanyID"(integer) IS
  'A company''s insurance policies with their status and who verified them.';

CREATE OR REPLACE FUNCTION "Company_GetComment_ByCompanyID"(
  "CompanyID" integer)
RETURNS TABLE ("CompanyCommentID" integer, "CompanyID" integer, "Comment" varchar(2000),
               "CommentDate" timestamp, "CompanyContactID" integer, "xCompanyContact" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT m."CompanyCommentID", m."CompanyID", m."Comment", m."CommentDate", m."CompanyContactID", a."C_ContactName"
  FROM "CompanyComment" m
  LEFT JOIN "CompanyContact" a ON a."CompanyContactID" = m."CompanyContactID"
  WHERE m."CompanyID" = "Company_GetComment_ByCompanyID"."CompanyID"
  ORDER BY m."CommentDate" DESC, m."CompanyCommentID" DESC
$$;

COMMENT ON FUNCTION "Company_GetComment_ByCompanyID"(integer) IS
  'A company''s comments, newest first, with their author''s name.';

-- ===========================================================================
-- Debtors
--
-- A debtor is transmitted once its "Create Tenant" of the company form has
-- reached the accounting package (the send log of the accounts). The send
-- log belongs to a later subsystem; PL/pgSQL resolves it when these run.
-- ===========================================================================

CREATE OR REPLACE FUNCTION "CompanyTenant_IsTransmitted"(
  "CompanyTenantID" integer)
RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT public."sa_HasTables"('WebServiceLog') THEN
    RETURN false;
  END IF;
  RETURN EXISTS (SELECT 1 FROM "WebServiceLog" l
                 WHERE l."FormCaption" = 'Company Details' AND l."ActionName" = 'Create Tenant'
                   AND l."RecordID" = "CompanyTenant_IsTransmitted"."CompanyTenantID" AND l."Result" = 0);
END
$$;

COMMENT ON FUNCTION "CompanyTenant_IsTransmitted"(integer) IS
  'Whether a debtor has been created in the accounting package.';

CREATE OR REPLACE FUNCTION "Company_CompanyTenants_ByCompanyID"(
  "CompanyID" integer)
RETURNS TABLE ("CompanyTenantID" integer, "CompanyID" integer, "CompanyTenant" varchar(100),
               "DebtorID" varchar(50), "CustomerNumber" varchar(15), "CompanyTenantContactID" integer,
               "TenantBillingAddressID" integer, "EntityID" varchar(5), "SiteID" integer,
               "CustomerGroupID" integer, "TaxGroupID" integer, "TaxCodeID" integer, "Updated" boolean,
               "PaymentTermID" integer, "InActive" boolean, "xTransmitted" boolean, "xSite" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT d."CompanyTenantID", d."CompanyID", d."CompanyTenant", d."DebtorID", d."CustomerNumber",
         d."CompanyTenantContactID", d."TenantBillingAddressID", d."EntityID", d."SiteID", d."CustomerGroupID",
         d."TaxGroupID", d."TaxCodeID", d."Updated", d."PaymentTermID", d."InActive",
         "CompanyTenant_IsTransmitted"(d."CompanyTenantID"), s."SiteName"
  FROM "CompanyTenant" d
  LEFT JOIN "Site" s ON s."SiteID" = d."SiteID"
  WHERE d."CompanyID" = "Company_CompanyTenants_ByCompanyID"."CompanyID"
  ORDER BY d."CompanyTenant", d."CompanyTenantID"
$$;

COMMENT ON FUNCTION "Company_CompanyTenants_ByCompanyID"(integer) IS
  'A company''s debtors with their site and whether they reached the accounting package.';

-- The next customer number of a site: the site's key and a running number
-- of its debtors. A number already given is kept. Runs as the owner, who
-- alone may take the advisory lock that orders two numberings of a site.
CREATE OR REPLACE FUNCTION "Company_GetNextCustomerNumber"(
  "SiteID" integer,
  "CustomerNumber" INOUT varchar(15) DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  used integer;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF "Company_GetNextCustomerNumber"."CustomerNumber" IS NOT NULL OR "Company_GetNextCustomerNumber"."SiteID" IS NULL THEN
    RETURN;
  END IF;
  -- Two debtors of one site numbered at once get different numbers.
  PERFORM pg_advisory_xact_lock('"CompanyTenant"'::regclass::oid::integer, "Company_GetNextCustomerNumber"."SiteID");
  SELECT coalesce(max(nullif(split_part(d."CustomerNumber", '-', 2), '')::integer), 0) INTO used
  FROM "CompanyTenant" d
  WHERE d."SiteID" = "Company_GetNextCustomerNumber"."SiteID"
    AND d."CustomerNumber" ~ ('^' || "Company_GetNextCustomerNumber"."SiteID" || '-[0-9]{1,6}$');
  "Company_GetNextCustomerNumber"."CustomerNumber" :=
    ("Company_GetNextCustomerNumber"."SiteID" || '-' || lpad((used + 1)::text, 3, '0'))::varchar(15);
END
$$;

COMMENT ON FUNCTION "Company_GetNextCustomerNumber"(integer, varchar) IS
  'A new customer number for a debtor of a site ("<site>-<n>"); an existing one is returned unchanged.';

-- Transmitted debtors billed to a contact or an address are marked to be
-- sent again when that contact or address changes.
CREATE OR REPLACE FUNCTION "Company_CompanyTenant_MarkUpdateByCompanyContactID"(
  "CompanyContactID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  UPDATE "CompanyTenant" d SET "Updated" = true
  WHERE d."CompanyTenantContactID" = "Company_CompanyTenant_MarkUpdateByCompanyContactID"."CompanyContactID"
    AND NOT d."Updated" AND "CompanyTenant_IsTransmitted"(d."CompanyTenantID");
END
$$;

COMMENT ON FUNCTION "Company_CompanyTenant_MarkUpdateByCompanyContactID"(integer) IS
  'Marks the transmitted debtors of a contact as changed.';

CREATE OR REPLACE FUNCTION "Company_CompanyTenant_MarkUpdateByCompanyAddressID"(
  "CompanyAddressID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  UPDATE "CompanyTenant" d SET "Updated" = true
  WHERE d."TenantBillingAddressID" = "Company_CompanyTenant_MarkUpdateByCompanyAddressID"."CompanyAddressID"
    AND NOT d."Updated" AND "CompanyTenant_IsTransmitted"(d."CompanyTenantID");
END
$$;

COMMENT ON FUNCTION "Company_CompanyTenant_MarkUpdateByCompanyAddressID"(integer) IS
  'Marks the transmitted debtors billed to an address as changed.';

-- Whoever posts the contact or address, the mark follows.
CREATE OR REPLACE FUNCTION "Company_CompanyTenant_MarkUpdate"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  IF TG_TABLE_NAME = 'CompanyContact' THEN
    PERFORM "Company_CompanyTenant_MarkUpdateByCompanyContactID"(NEW."CompanyContactID");
  ELSE
    PERFORM "Company_CompanyTenant_MarkUpdateByCompanyAddressID"(NEW."CompanyAddressID");
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "Company_CompanyTenant_MarkUpdate"() IS
  'After a contact or address changes: its transmitted debtors are marked as changed.';

DROP TRIGGER IF EXISTS "CompanyContact_MarkDebtors" ON "CompanyContact";
CREATE TRIGGER "CompanyContact_MarkDebtors" AFTER UPDATE ON "CompanyContact"
  FOR EACH ROW WHEN (OLD IS DISTINCT FROM NEW) EXECUTE FUNCTION "Company_CompanyTenant_MarkUpdate"();
DROP TRIGGER IF EXISTS "CompanyAddress_MarkDebtors" ON "CompanyAddress";
CREATE TRIGGER "CompanyAddress_MarkDebtors" AFTER UPDATE ON "CompanyAddress"
  FOR EACH ROW WHEN (OLD IS DISTINCT FROM NEW) EXECUTE FUNCTION "Company_CompanyTenant_MarkUpdate"();

-- A transmitted debtor whose own fields change is marked too; clearing the
-- mark alone changes nothing else.
CREATE OR REPLACE FUNCTION "CompanyTenant_MarkSelf"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  IF NOT NEW."Updated"
     AND (NEW."CompanyTenant", NEW."DebtorID", NEW."CustomerNumber", NEW."CompanyTenantContactID",
          NEW."TenantBillingAddressID", NEW."EntityID", NEW."SiteID", NEW."CustomerGroupID", NEW."TaxGroupID",
          NEW."TaxCodeID", NEW."PaymentTermID", NEW."InActive")
         IS DISTINCT FROM
         (OLD."CompanyTenant", OLD."DebtorID", OLD."CustomerNumber", OLD."CompanyTenantContactID",
          OLD."TenantBillingAddressID", OLD."EntityID", OLD."SiteID", OLD."CustomerGroupID", OLD."TaxGroupID",
          OLD."TaxCodeID", OLD."PaymentTermID", OLD."InActive")
     AND "CompanyTenant_IsTransmitted"(NEW."CompanyTenantID") THEN
    NEW."Updated" := true;
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "CompanyTenant_MarkSelf"() IS 'Marks a transmitted debtor whose fields change.';

DROP TRIGGER IF EXISTS "CompanyTenant_MarkSelf" ON "CompanyTenant";
CREATE TRIGGER "CompanyTenant_MarkSelf" BEFORE UPDATE ON "CompanyTenant"
  FOR EACH ROW EXECUTE FUNCTION "CompanyTenant_MarkSelf"();

-- Clears the mark once an update reached the accounting package.
CREATE OR REPLACE FUNCTION "CompanyTenant_ClearUpdated"(
  "CompanyTenantID" integer)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  UPDATE "CompanyTenant" d SET "Updated" = false
  WHERE d."CompanyTenantID" = "CompanyTenant_ClearUpdated"."CompanyTenantID"
$$;

COMMENT ON FUNCTION "CompanyTenant_ClearUpdated"(integer) IS 'A debtor''s changes have reached the accounting package.';

-- ===========================================================================
-- Insurance
-- ===========================================================================

CREATE OR REPLACE FUNCTION "Company_InsuranceCount_ByCompanyID"(
  "CompanyID" integer,
  "Count" INOUT integer DEFAULT NULL)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT count(*)::integer FROM "CompanyInsurance" i WHERE i."CompanyID" = "Company_InsuranceCount_ByCompanyID"."CompanyID"
$$;

COMMENT ON FUNCTION "Company_InsuranceCount_ByCompanyID"(integer, integer) IS 'How many policies a company holds.';

-- A new company starts with an empty policy of every required type.
CREATE OR REPLACE FUNCTION "Company_PopulateInsurance_ByCompanyID"(
  "CompanyID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  INSERT INTO "CompanyInsurance" ("CompanyInsuranceID", "CompanyID", "InsuranceTypeID")
  SELECT "sa_GetNextID"('CompanyInsurance'), "Company_PopulateInsurance_ByCompanyID"."CompanyID", t."InsuranceTypeID"
  FROM "LU_InsuranceType" t
  WHERE t."Required" AND NOT t."InActive"
    AND NOT EXISTS (SELECT 1 FROM "CompanyInsurance" i
                    WHERE i."CompanyID" = "Company_PopulateInsurance_ByCompanyID"."CompanyID"
                      AND i."InsuranceTypeID" = t."InsuranceTypeID")
  ORDER BY t."InsuranceTypeID";
END
$$;

COMMENT ON FUNCTION "Company_PopulateInsurance_ByCompanyID"(integer) IS
  'Gives a company an empty policy of each required insurance type it lacks.';

-- The highest minimum insured amount the leases of the company's debtors
-- ask for; null without leases (and before the leasing subsystem exists).
CREATE OR REPLACE FUNCTION "Company_GetLeaseMinInsuranceAmount"(
  "CompanyID" integer,
  "MinInsuranceAmount" INOUT numeric(18,2) DEFAULT NULL)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  "Company_GetLeaseMinInsuranceAmount"."MinInsuranceAmount" := NULL;
  IF NOT public."sa_HasTables"('Lease') THEN
    RETURN;
  END IF;
  EXECUTE 'SELECT max(l."InsuranceMinAmount") FROM public."Lease" l '
          'JOIN public."CompanyTenant" d ON d."CompanyTenantID" = l."CompanyTenantID" WHERE d."CompanyID" = $1'
    INTO "Company_GetLeaseMinInsuranceAmount"."MinInsuranceAmount"
    USING "Company_GetLeaseMinInsuranceAmount"."CompanyID";
END
$$;

COMMENT ON FUNCTION "Company_GetLeaseMinInsuranceAmount"(integer, numeric) IS
  'The minimum insured amount the leases of a company''s debtors require; null for none.';

-- ===========================================================================
-- Authorisations
-- ===========================================================================

-- A verified medical clearance keeps no certificate: the document goes.
CREATE OR REPLACE FUNCTION "CompanyContactAuthorisation_Verified"(
  "CompanyContactAuthorisationID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  certificate bigint;
BEGIN
  PERFORM "sa_RequireLogin"();
  UPDATE "CompanyContactAuthorisation" a SET "DocumentID" = NULL
  FROM "CompanyContactAuthorisation" o
  WHERE a."CompanyContactAuthorisationID" = "CompanyContactAuthorisation_Verified"."CompanyContactAuthorisationID"
    AND o."CompanyContactAuthorisationID" = a."CompanyContactAuthorisationID" AND a."Verified"
  RETURNING o."DocumentID" INTO certificate;
  IF certificate IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "DocumentLink" k WHERE k."DocumentID" = certificate)
     AND NOT EXISTS (SELECT 1 FROM "CompanyContactAuthorisation" a WHERE a."DocumentID" = certificate)
     AND NOT EXISTS (SELECT 1 FROM "CompanyInsurance" i WHERE i."DocumentID" = certificate) THEN
    DELETE FROM "Document" d WHERE d."DocumentID" = certificate;
  END IF;
END
$$;

COMMENT ON FUNCTION "CompanyContactAuthorisation_Verified"(integer) IS
  'Removes the certificate of a verified medical authorisation (the document too when nothing else uses it).';

-- ===========================================================================
-- Reports: leave and overheads
-- ===========================================================================

-- Entitlements (positive hours from their start date) and leave taken
-- (negative hours), of one type or all, between two dates (a date before
-- 1901 or null: open).
CREATE OR REPLACE FUNCTION "Company_ListLeave"(
  "CompanyContactID" integer,
  "LeaveTypeID" integer,
  "StartDate" timestamp,
  "EndDate" timestamp)
RETURNS TABLE ("LeaveDate" timestamp, "LeaveTypeID" integer, "LeaveTypeDesc" varchar, "Comment" varchar,
               "Hours" numeric(18,2))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT x."LeaveDate", x."LeaveTypeID", t."LeaveTypeDesc", x."Comment", x."Hours"
  FROM (SELECT e."StartDate" AS "LeaveDate", e."LeaveTypeID", 'Entitlement'::varchar AS "Comment", e."Hours"
        FROM "CompanyContactLeave" e
        WHERE e."CompanyContactID" = "Company_ListLeave"."CompanyContactID"
        UNION ALL
        SELECT k."LeaveDate", k."LeaveTypeID", k."Comment", -k."Hours"
        FROM "CompanyContactLeaveTaken" k
        WHERE k."CompanyContactID" = "Company_ListLeave"."CompanyContactID") x
  LEFT JOIN "LU_LeaveType" t ON t."LeaveTypeID" = x."LeaveTypeID"
  WHERE ("Company_ListLeave"."LeaveTypeID" IS NULL OR x."LeaveTypeID" = "Company_ListLeave"."LeaveTypeID")
    AND ("Company_ListLeave"."StartDate" IS NULL OR "Company_ListLeave"."StartDate" < '1901-01-01'
         OR x."LeaveDate" >= "Company_ListLeave"."StartDate")
    AND ("Company_ListLeave"."EndDate" IS NULL OR "Company_ListLeave"."EndDate" < '1901-01-01'
         OR x."LeaveDate" < "Company_ListLeave"."EndDate"::date + 1)
  ORDER BY x."LeaveDate", t."LeaveTypeDesc"
$$;

COMMENT ON FUNCTION "Company_ListLeave"(integer, integer, timestamp, timestamp) IS
  'A contact''s leave: entitlements as positive and leave taken as negative hours, filtered by type and dates.';

-- Overhead hours of a company's people in a financial year (of the
-- accounts, resolved when this runs), optionally of one type or contact.
CREATE OR REPLACE FUNCTION "Company_ListOverhead"(
  "CompanyID" integer,
  "FinancialYearID" bigint,
  "OverheadTypeID" integer,
  "CompanyContactID" integer)
RETURNS TABLE ("CompanyOverheadID" integer, "OverheadDate" timestamp, "CompanyContact" varchar(101),
               "OverheadTypeDesc" varchar, "RateDesc" varchar, "Comment" text, "Hours" numeric(18,2))
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  first_day date;
  last_day date;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT public."sa_HasTables"('LU_FinancialYear') THEN
    RETURN;
  END IF;
  EXECUTE 'SELECT y."StartDate", y."EndDate" FROM public."LU_FinancialYear" y WHERE y."FinancialYearID" = $1'
    INTO first_day, last_day USING "Company_ListOverhead"."FinancialYearID";
  RETURN QUERY
  SELECT o."CompanyOverheadID", o."OverheadDate",
         left(coalesce(c."FirstName", '') || ' ' || coalesce(c."LastName", ''), 101)::varchar(101),
         t."OverheadTypeDesc", r."RateDesc", o."Comment", o."Hours"
  FROM "CompanyOverhead" o
  JOIN "CompanyContact" c ON c."CompanyContactID" = o."CompanyContactID"
  LEFT JOIN "LU_Overhead" t ON t."OverheadTypeID" = o."OverheadTypeID"
  LEFT JOIN "LU_RateType" r ON r."RateTypeID" = o."RateTypeID"
  WHERE c."CompanyID" = "Company_ListOverhead"."CompanyID"
    AND o."OverheadDate" >= first_day AND o."OverheadDate" < last_day + 1
    AND ("Company_ListOverhead"."OverheadTypeID" IS NULL OR o."OverheadTypeID" = "Company_ListOverhead"."OverheadTypeID")
    AND ("Company_ListOverhead"."CompanyContactID" IS NULL
         OR o."CompanyContactID" = "Company_ListOverhead"."CompanyContactID")
  ORDER BY o."OverheadDate", o."CompanyOverheadID";
END
$$;

COMMENT ON FUNCTION "Company_ListOverhead"(integer, bigint, integer, integer) IS
  'Overhead hours of a company''s contacts in a financial year, optionally of one type or contact.';
