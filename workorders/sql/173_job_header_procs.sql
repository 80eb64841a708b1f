-- ---------------------------------------------------------------------------
-- The job header's further lists: the accounts a job may book to, the
-- client's contacts who ask for and approve work, the callers a client has
-- and what they gave last, the purchase contracts of the issued-to company,
-- and the job's assets with their warranty.
--
-- Tables of later subsystems (the chart of accounts) are read at run time:
-- these bodies are PL/pgSQL so that they are resolved when called, not when
-- the work-order schema is applied before purchasing's.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Accounts
-- ===========================================================================

-- The accounts a job of a department and customer may book to: where the
-- department has a value of the department segment, only accounts carrying
-- it; where the customer has a value of the debtor segment, only accounts
-- carrying that. A department or customer without a value narrows nothing.
CREATE OR REPLACE FUNCTION "Account_ListAccount_ByDepartment"(
  "CompanyDepartmentID" integer,
  "CompanyTenantID" integer)
RETURNS TABLE ("AccountID" bigint, "AccountCode" varchar, "AccountDescription" varchar,
               "C_AccountDisplay" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  department_value bigint;
  debtor_value bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT v."AccountSegmentID" INTO department_value
  FROM public."LU_AccountSegment" v
  WHERE v."CompanyDepartmentID" = "Account_ListAccount_ByDepartment"."CompanyDepartmentID"
  ORDER BY v."Inactive", v."AccountSegmentID" LIMIT 1;
  SELECT v."AccountSegmentID" INTO debtor_value
  FROM public."LU_AccountSegment" v
  WHERE v."CompanyTenantID" = "Account_ListAccount_ByDepartment"."CompanyTenantID"
  ORDER BY v."SegmentID", v."AccountSegmentID" LIMIT 1;
  RETURN QUERY
  SELECT a."AccountID", a."AccountCode", a."AccountDescription",
         (a."AccountCode" || ' , ' || a."AccountDescription")::varchar, a."InActive"
  FROM public."Account" a
  WHERE (department_value IS NULL
         OR department_value IN (a."AccountSegmentID1", a."AccountSegmentID2", a."AccountSegmentID3",
                                 a."AccountSegmentID4", a."AccountSegmentID5", a."AccountSegmentID6",
                                 a."AccountSegmentID7", a."AccountSegmentID8"))
    AND (debtor_value IS NULL
         OR debtor_value IN (a."AccountSegmentID1", a."AccountSegmentID2", a."AccountSegmentID3",
                             a."AccountSegmentID4", a."AccountSegmentID5", a."AccountSegmentID6",
                             a."AccountSegmentID7", a."AccountSegmentID8"))
  ORDER BY a."AccountCode", a."AccountID";
END
$$;

COMMENT ON FUNCTION "Account_ListAccount_ByDepartment"(integer, integer) IS
  'The accounts of a department''s and customer''s segment values (all where they have none), by code.';

-- ===========================================================================
-- The client's people
-- ===========================================================================

-- The client's contacts who may approve a job: those of the department when
-- one is given; filtered, only those whose approval amount reaches the
-- amount required. Approval amounts are not the client role's to read: the
-- job form's users read them here.
CREATE OR REPLACE FUNCTION "Job_ListApproval_ByCompanyDepartmentID"(
  "CompanyID" integer,
  "CompanyDepartmentID" integer,
  "RequiredAmount" numeric DEFAULT NULL,
  "Filtered" boolean DEFAULT false)
RETURNS TABLE ("CompanyContactID" integer, "Contact" text, "ApprovalAmount" numeric, "InActive" boolean)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_TableRights_MayRead"('Job') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT c."CompanyContactID", concat_ws(' ', c."FirstName", c."LastName"), c."ApprovalAmount", c."InActive"
  FROM public."CompanyContact" c
  WHERE c."CompanyID" = "Job_ListApproval_ByCompanyDepartmentID"."CompanyID"
    AND ("Job_ListApproval_ByCompanyDepartmentID"."CompanyDepartmentID" IS NULL
         OR c."CompanyDepartmentID" = "Job_ListApproval_ByCompanyDepartmentID"."CompanyDepartmentID")
    AND (NOT coalesce("Job_ListApproval_ByCompanyDepartmentID"."Filtered", false)
         OR coalesce(c."ApprovalAmount", 0) >= coalesce("Job_ListApproval_ByCompanyDepartmentID"."RequiredAmount", 0))
  ORDER BY 2, 1;
END
$$;

COMMENT ON FUNCTION "Job_ListApproval_ByCompanyDepartmentID"(integer, integer, numeric, boolean) IS
  'The client''s (department''s) contacts who approve jobs; filtered, those whose amount covers the one required.';

-- ===========================================================================
-- Callers
-- ===========================================================================

-- The people of a client who call in work, with the phone and e-mail the
-- register holds for them. (All callers ever named on a job would mean
-- reading every job; the client's people are the ones a job is for.)
CREATE OR REPLACE FUNCTION "Caller_List_All"(
  "CompanyID" integer)
RETURNS TABLE ("CompanyContactID" integer, "CallerName" varchar, "CallerPhoneNo" varchar,
               "CallerEmailAddress" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c."CompanyContactID", left(concat_ws(' ', c."FirstName", c."LastName"), 50)::varchar,
         coalesce(c."PhoneNo", c."MobileNo"), c."EmailAddress", c."InActive"
  FROM public."CompanyContact" c
  WHERE c."CompanyID" = "Caller_List_All"."CompanyID"
  ORDER BY 2, 1;
END
$$;

COMMENT ON FUNCTION "Caller_List_All"(integer) IS
  'The contacts of a client as callers, with their phone and e-mail, by name.';

-- The phone numbers a caller gave on jobs, latest first.
CREATE OR REPLACE FUNCTION "Caller_ListPhoneNo"(
  "CallerName" varchar)
RETURNS TABLE ("CallerPhoneNo" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT p.phone FROM (
    SELECT j."CallerPhoneNo" AS phone, max(j."JobID") AS latest
    FROM public."Job" j
    WHERE lower(j."CallerName"::text) = lower("Caller_ListPhoneNo"."CallerName")
      AND btrim(coalesce(j."CallerPhoneNo", '')) <> ''
    GROUP BY j."CallerPhoneNo") p
  ORDER BY p.latest DESC
  LIMIT 50;
END
$$;

COMMENT ON FUNCTION "Caller_ListPhoneNo"(varchar) IS 'The phone numbers a caller gave on jobs, latest first.';

-- The e-mail addresses a caller gave on jobs, latest first.
CREATE OR REPLACE FUNCTION "Caller_ListEmail"(
  "CallerName" varchar)
RETURNS TABLE ("CallerEmailAddress" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT e.mail FROM (
    SELECT j."CallerEmailAddress" AS mail, max(j."JobID") AS latest
    FROM public."Job" j
    WHERE lower(j."CallerName"::text) = lower("Caller_ListEmail"."CallerName")
      AND btrim(coalesce(j."CallerEmailAddress", '')) <> ''
    GROUP BY j."CallerEmailAddress") e
  ORDER BY e.latest DESC
  LIMIT 50;
END
$$;

COMMENT ON FUNCTION "Caller_ListEmail"(varchar) IS 'The e-mail addresses a caller gave on jobs, latest first.';

-- ===========================================================================
-- The issued-to company's contracts
-- ===========================================================================

-- The purchase contracts of the issued-to company that cover a site.
CREATE OR REPLACE FUNCTION "Job_ListPurchaseContract_ByCompanyIDSiteID"(
  "CompanyID" integer,
  "SiteID" integer)
RETURNS TABLE ("ContractID" integer, "ContractDescription" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT * FROM public."Job_ListContracts"(false, "Job_ListPurchaseContract_ByCompanyIDSiteID"."CompanyID",
                                           "Job_ListPurchaseContract_ByCompanyIDSiteID"."SiteID", NULL)
$$;

COMMENT ON FUNCTION "Job_ListPurchaseContract_ByCompanyIDSiteID"(integer, integer) IS
  'The purchase contracts of a company that cover a site.';

-- ===========================================================================
-- The issued-to company's phone
-- ===========================================================================

-- The phone of a company: its main address's, else its main contact's.
CREATE OR REPLACE FUNCTION "Company_GetPhoneNo"(
  "CompanyID" integer,
  "PhoneNo" INOUT varchar DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT coalesce((SELECT a."PhoneNo" FROM public."CompanyAddress" a
                   WHERE a."CompanyID" = "Company_GetPhoneNo"."CompanyID" AND btrim(coalesce(a."PhoneNo", '')) <> ''
                   ORDER BY a."MainAddress" DESC, a."CompanyAddressID" LIMIT 1),
                  (SELECT c."PhoneNo" FROM public."CompanyContact" c
                   WHERE c."CompanyID" = "Company_GetPhoneNo"."CompanyID" AND btrim(coalesce(c."PhoneNo", '')) <> ''
                   ORDER BY c."MainContact" DESC, c."CompanyContactID" LIMIT 1))
  INTO "Company_GetPhoneNo"."PhoneNo";
END
$$;

COMMENT ON FUNCTION "Company_GetPhoneNo"(integer, varchar) IS
  'A company''s phone: its main address''s, else its main contact''s.';

-- ===========================================================================
-- The job's attributes
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('Job_JobField_ByJobID', '"JobField"', 'JobID', '{JobTypeFieldID}',
                             'The values a job gives the attributes of its type.');
