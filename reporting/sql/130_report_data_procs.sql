-- ---------------------------------------------------------------------------
-- Data and lookup procedures of the reports that come with the program: the
-- job sheet, the company list, the site register and the document sheet.
-- ---------------------------------------------------------------------------

-- The job sheet's header: one job with its parties and places.
CREATE OR REPLACE FUNCTION "Report_JobSheet"(
  "PrimaryID" bigint)
RETURNS TABLE ("JobID" integer, "JobStatusDescription" varchar, "ClientName" varchar, "SiteName" varchar,
               "BuildingName" varchar, "IssuedToName" varchar, "TechnicianName" text, "ControllerName" text,
               "CallerName" varchar, "CallerLocation" varchar, "JobDesc" text, "ReceivedDate" timestamp)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT j."JobID", s."JobStatusDescription", client."CompanyName", site."SiteName", b."BuildingName",
         issued."CompanyName", concat_ws(' ', tech."FirstName", tech."LastName"),
         concat_ws(' ', ctrl."FirstName", ctrl."LastName"), j."CallerName", j."CallerLocation", j."JobDesc",
         j."ReceivedDate"
  FROM "Job" j
  JOIN "LU_JobStatus" s ON s."JobStatusID" = j."JobStatusID"
  LEFT JOIN "Company" client ON client."CompanyID" = j."ClientCompanyID"
  LEFT JOIN "Site" site ON site."SiteID" = j."SiteID"
  LEFT JOIN "SiteBuilding" b ON b."SiteBuildingID" = j."BuildingSiteID"
  LEFT JOIN "Company" issued ON issued."CompanyID" = j."IssuedToCompanyID"
  LEFT JOIN "CompanyContact" tech ON tech."CompanyContactID" = j."IssuedToContactID"
  LEFT JOIN "CompanyContact" ctrl ON ctrl."CompanyContactID" = j."ControlledBy"
  WHERE j."JobID" = "Report_JobSheet"."PrimaryID"
$$;

COMMENT ON FUNCTION "Report_JobSheet"(bigint) IS 'The job sheet report: the job.';

-- The job sheet's orders: the purchase orders raised for the job.
CREATE OR REPLACE FUNCTION "Report_JobSheet_Orders"(
  "PrimaryID" bigint)
RETURNS TABLE ("PurchaseOrderNo" varchar, "PurchaseOrderStatus" varchar, "SupplierName" varchar,
               "DateCreated" date)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT o."PurchaseOrderNo", s."PurchaseOrderStatus", c."CompanyName", o."DateCreated"
  FROM "PurchaseOrder" o
  JOIN "LU_PurchaseOrderStatus" s ON s."PurchaseOrderStatusID" = o."PurchaseOrderStatusID"
  LEFT JOIN "Company" c ON c."CompanyID" = o."SupplierCompanyID"
  WHERE o."JobID" = "Report_JobSheet_Orders"."PrimaryID"
  ORDER BY o."DateCreated", o."PurchaseOrderNo"
$$;

COMMENT ON FUNCTION "Report_JobSheet_Orders"(bigint) IS 'The job sheet report: the job''s purchase orders.';

-- Companies by type: a client has sites or jobs raised for it, a service
-- provider has jobs issued to it.
CREATE OR REPLACE FUNCTION "Report_CompanyList"(
  "IncludeInactive" boolean DEFAULT false)
RETURNS TABLE ("CompanyType" text, "CompanyName" varchar, "Contacts" bigint, "Sites" bigint, "Jobs" bigint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT t."CompanyType", t."CompanyName", t."Contacts", t."Sites", t."Jobs"
  FROM (
    SELECT CASE WHEN sites.n > 0 OR client_jobs.n > 0 THEN 'Client'
                WHEN issued_jobs.n > 0 THEN 'Service Provider'
                ELSE 'Other' END AS "CompanyType",
           c."CompanyName", contacts.n AS "Contacts", sites.n AS "Sites", client_jobs.n + issued_jobs.n AS "Jobs"
    FROM "Company" c
    CROSS JOIN LATERAL (SELECT count(*) FROM "CompanyContact" x WHERE x."CompanyID" = c."CompanyID") contacts(n)
    CROSS JOIN LATERAL (SELECT count(*) FROM "Site" s WHERE s."CompanyID" = c."CompanyID") sites(n)
    CROSS JOIN LATERAL (SELECT count(*) FROM "Job" j WHERE j."ClientCompanyID" = c."CompanyID") client_jobs(n)
    CROSS JOIN LATERAL (SELECT count(*) FROM "Job" j WHERE j."IssuedToCompanyID" = c."CompanyID") issued_jobs(n)
    WHERE NOT c."InActive" OR coalesce("Report_CompanyList"."IncludeInactive", false)) t
  ORDER BY t."CompanyType", t."CompanyName"
$$;

COMMENT ON FUNCTION "Report_CompanyList"(boolean) IS 'The company list report: companies grouped by type.';

-- Sites of one client (every client for 0 or none) with their buildings
-- and jobs.
CREATE OR REPLACE FUNCTION "Report_SiteRegister"(
  "ClientID" integer DEFAULT NULL)
RETURNS TABLE ("ClientName" varchar, "SiteName" varchar, "Buildings" bigint, "OpenJobs" bigint, "Jobs" bigint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT coalesce(c."CompanyName", '(no client)'), s."SiteName",
         (SELECT count(*) FROM "SiteBuilding" b WHERE b."SiteID" = s."SiteID"),
         (SELECT count(*) FROM "Job" j JOIN "LU_JobStatus" js ON js."JobStatusID" = j."JobStatusID"
          WHERE j."SiteID" = s."SiteID" AND js."InProgress"),
         (SELECT count(*) FROM "Job" j WHERE j."SiteID" = s."SiteID")
  FROM "Site" s
  LEFT JOIN "Company" c ON c."CompanyID" = s."CompanyID"
  WHERE coalesce("Report_SiteRegister"."ClientID", 0) = 0 OR s."CompanyID" = "Report_SiteRegister"."ClientID"
  ORDER BY 1, s."SiteName"
$$;

COMMENT ON FUNCTION "Report_SiteRegister"(integer) IS 'The site register report: sites with building and job counts.';

-- The clients a site register can be limited to.
CREATE OR REPLACE FUNCTION "Report_Lookup_Client"()
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyID", c."CompanyName", c."InActive"
  FROM "Company" c
  WHERE EXISTS (SELECT 1 FROM "Site" s WHERE s."CompanyID" = c."CompanyID")
  ORDER BY c."CompanyName"
$$;

COMMENT ON FUNCTION "Report_Lookup_Client"() IS 'Clients with sites, for report parameters.';

-- Jobs to choose for a job sheet from the report list, newest first.
CREATE OR REPLACE FUNCTION "Report_Lookup_Job"()
RETURNS TABLE ("JobID" integer, "JobText" text)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT j."JobID", j."JobID" || ' ' || coalesce(j."JobDesc", '')
  FROM "Job" j
  ORDER BY j."JobID" DESC
$$;

COMMENT ON FUNCTION "Report_Lookup_Job"() IS 'Jobs by number and description, for report parameters.';

-- The document sheet: one document of the register.
CREATE OR REPLACE FUNCTION "Report_DocumentSheet"(
  "PrimaryID" bigint)
RETURNS TABLE ("DocumentID" integer, "DocumentName" varchar, "DocumentCategoryDesc" varchar,
               "DateEntered" timestamp, "Location" varchar, "Notes" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT d."DocumentID", d."DocumentName", c."DocumentCategoryDesc", d."DateEntered", d."Location", d."Notes"
  FROM "Document" d
  LEFT JOIN "LU_DocumentCategory" c ON c."DocumentCategoryID" = d."DocumentCategoryID"
  WHERE d."DocumentID" = "Report_DocumentSheet"."PrimaryID"
$$;

COMMENT ON FUNCTION "Report_DocumentSheet"(bigint) IS 'The document sheet report: the document.';

-- The document sheet's links: the records the document is attached to.
CREATE OR REPLACE FUNCTION "Report_DocumentSheet_Links"(
  "PrimaryID" bigint)
RETURNS TABLE ("DocumentTypeDesc" varchar, "PrimaryID" bigint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT t."DocumentTypeDesc", l."PrimaryID"
  FROM "DocumentLink" l
  JOIN "LU_DocumentType" t ON t."DocumentTypeID" = l."DocumentTypeID"
  WHERE l."DocumentID" = "Report_DocumentSheet_Links"."PrimaryID"
  ORDER BY t."DocumentTypeDesc", l."PrimaryID"
$$;

COMMENT ON FUNCTION "Report_DocumentSheet_Links"(bigint) IS 'The document sheet report: the records it is linked to.';
