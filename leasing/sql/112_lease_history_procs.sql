-- ---------------------------------------------------------------------------
-- What other parts of the system hold about a lease, as its form's tabs
-- show them: the sale invoices billing it with their lines and debtors, the
-- leases of its tenancy, and the jobs of its tenant at its site. Each reads
-- as the caller, so the tables' own read rights hold.
-- ---------------------------------------------------------------------------

-- The sale invoices (deleted ones aside) with a line billing the lease,
-- dated in a financial year (every year when none is given), of one debtor
-- (every debtor when none is given).
CREATE OR REPLACE FUNCTION "Lease_GetSalesInvoice_ByLeaseID"(
  "LeaseID" bigint,
  "FinancialYearID" bigint DEFAULT NULL,
  "CompanyTenantID" integer DEFAULT NULL)
RETURNS TABLE ("SaleInvoiceID" bigint, "InvoiceNo" varchar, "InvoiceDate" date, "Note" varchar,
               "SaleInvoiceStatusID" integer, "SaleInvoiceStatusDesc" varchar, "CompanyTenant" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_HasTables"('SaleInvoice', 'SaleInvoiceItem', 'LU_SaleInvoiceStatus') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT i."SaleInvoiceID", i."InvoiceNo"::varchar, i."InvoiceDate", i."Note"::varchar, i."SaleInvoiceStatusID",
         st."SaleInvoiceStatusDesc"::varchar, d."CompanyTenant"::varchar
  FROM public."SaleInvoice" i
  LEFT JOIN public."LU_SaleInvoiceStatus" st ON st."SaleInvoiceStatusID" = i."SaleInvoiceStatusID"
  LEFT JOIN public."CompanyTenant" d ON d."CompanyTenantID" = i."CompanyTenantID"
  LEFT JOIN public."LU_FinancialYear" y ON y."FinancialYearID" = "Lease_GetSalesInvoice_ByLeaseID"."FinancialYearID"
  WHERE i."SaleInvoiceID" IN (SELECT it."SaleInvoiceID" FROM public."SaleInvoiceItem" it
                              WHERE it."LeaseID" = "Lease_GetSalesInvoice_ByLeaseID"."LeaseID")
    AND i."SaleInvoiceStatusID" <> 8
    AND ("Lease_GetSalesInvoice_ByLeaseID"."FinancialYearID" IS NULL
         OR i."InvoiceDate" BETWEEN y."StartDate" AND y."EndDate")
    AND ("Lease_GetSalesInvoice_ByLeaseID"."CompanyTenantID" IS NULL
         OR i."CompanyTenantID" = "Lease_GetSalesInvoice_ByLeaseID"."CompanyTenantID")
  ORDER BY i."InvoiceDate", i."SaleInvoiceID";
END
$$;
COMMENT ON FUNCTION "Lease_GetSalesInvoice_ByLeaseID"(bigint, bigint, integer) IS
  'The sale invoices billing a lease in a financial year, of one debtor or all.';

-- Their notes are written in the lease's edit.
INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('Lease_GetSalesInvoice_ByLeaseID', 'SaleInvoice')
ON CONFLICT ("ProcedureName") DO UPDATE SET "BaseTable" = EXCLUDED."BaseTable";

-- The lines of a sale invoice, as the lease form shows them.
CREATE OR REPLACE FUNCTION "Lease_SaleInvoiceItem_BySaleInvoiceID"(
  "SaleInvoiceID" bigint)
RETURNS SETOF "LeaseInvoiceItemRow"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_HasTables"('SaleInvoiceItem') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT it."SaleInvoiceItemID", it."StartDate"::timestamp, it."EndDate"::timestamp, it."Description"::varchar,
         s."ServiceTypeDesc"::varchar, it."TotalExcGST"::numeric(19,4), it."GSTAmount"::numeric(19,4),
         it."TotalIncGST"::numeric(19,4)
  FROM public."SaleInvoiceItem" it
  LEFT JOIN public."LU_ServiceType" s ON s."ServiceTypeID" = it."ServiceTypeID"
  WHERE it."SaleInvoiceID" = "Lease_SaleInvoiceItem_BySaleInvoiceID"."SaleInvoiceID"
  ORDER BY it."StartDate", it."SaleInvoiceItemID";
END
$$;
COMMENT ON FUNCTION "Lease_SaleInvoiceItem_BySaleInvoiceID"(bigint) IS 'The lines of a sale invoice.';

-- The debtors a lease's invoices may be of: its own and those its lines
-- billed.
CREATE OR REPLACE FUNCTION "Lease_ListCompanyTenant_ByLeaseID"(
  "LeaseID" bigint)
RETURNS TABLE ("CompanyTenantID" integer, "CompanyTenant" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT d."CompanyTenantID", d."CompanyTenant"::varchar
  FROM public."CompanyTenant" d
  WHERE d."CompanyTenantID" IN (
          SELECT l."CompanyTenantID" FROM public."Lease" l WHERE l."LeaseID" = "Lease_ListCompanyTenant_ByLeaseID"."LeaseID")
     OR (public."sa_HasTables"('SaleInvoice', 'SaleInvoiceItem') AND d."CompanyTenantID" IN (
          SELECT i."CompanyTenantID" FROM public."SaleInvoice" i
          WHERE i."SaleInvoiceID" IN (SELECT it."SaleInvoiceID" FROM public."SaleInvoiceItem" it
                                      WHERE it."LeaseID" = "Lease_ListCompanyTenant_ByLeaseID"."LeaseID")))
  ORDER BY d."CompanyTenant", d."CompanyTenantID";
END
$$;
COMMENT ON FUNCTION "Lease_ListCompanyTenant_ByLeaseID"(bigint) IS 'The debtors of a lease and of its invoices.';

-- The leases of the lease's tenancy, the latest first, with their tenant.
CREATE OR REPLACE FUNCTION "Lease_ListHistory_ByLeaseID"(
  "LeaseID" bigint)
RETURNS SETOF "LeaseHistoryRow"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT l."LeaseID", l."StartDate", l."ExpiryDate", c."CompanyName"::varchar, d."CompanyTenant"::varchar,
         ct."C_ContactName"::varchar
  FROM public."Lease" me
  JOIN public."Lease" l ON l."SiteTenancyID" = me."SiteTenancyID" OR l."LeaseID" = me."LeaseID"
  LEFT JOIN public."Company" c ON c."CompanyID" = l."CompanyID"
  LEFT JOIN public."CompanyTenant" d ON d."CompanyTenantID" = l."CompanyTenantID"
  LEFT JOIN public."CompanyContact" ct ON ct."CompanyContactID" = l."CompanyTenantContactID"
  WHERE me."LeaseID" = "Lease_ListHistory_ByLeaseID"."LeaseID"
  ORDER BY l."StartDate" DESC NULLS LAST, l."LeaseID" DESC;
END
$$;
COMMENT ON FUNCTION "Lease_ListHistory_ByLeaseID"(bigint) IS 'The leases of a lease''s tenancy, the latest first.';

-- The jobs of a lease: its tenant's at its site, and the job of its fee,
-- the latest first, in the colours of their status, with what each costs
-- and charges.
CREATE OR REPLACE FUNCTION "Lease_JobList_ByLeaseID"(
  "LeaseID" bigint)
RETURNS SETOF "LeaseJobRow"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT j."JobID", j."JobDesc"::text, j."CallerName"::varchar(50), j."ReceivedDate"::timestamp,
         j."CompletedDate"::timestamp, ty."JobTypeDesc"::varchar, st."JobStatusDescription"::varchar(50),
         st."BackgroundColor"::integer, st."FontColor"::integer, k."TotalCost"::numeric(19,4),
         k."TotalCharge"::numeric(19,4)
  FROM public."Lease" l
  JOIN public."Job" j ON (j."CompanyTenantID" = l."CompanyTenantID" AND j."SiteID" = l."SiteID")
                      OR j."JobID" = l."FeeID"
  LEFT JOIN public."LU_JobType" ty ON ty."JobTypeID" = j."JobTypeID"
  LEFT JOIN public."LU_JobStatus" st ON st."JobStatusID" = j."JobStatusID"
  CROSS JOIN LATERAL public."Job_Costs"(j."JobID") k
  WHERE l."LeaseID" = "Lease_JobList_ByLeaseID"."LeaseID"
  ORDER BY j."ReceivedDate" DESC NULLS LAST, j."JobID" DESC;
END
$$;
COMMENT ON FUNCTION "Lease_JobList_ByLeaseID"(bigint) IS 'The jobs of a lease''s tenant at its site and of its fee.';

-- The tabs' commands, whose rights are kept per security level.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TLeaseFrm', a.name, a.description
FROM (VALUES
  (1, 'AddCommentAction', 'Add a comment to a lease'),
  (2, 'DeleteCommentAction', 'Delete a comment of a lease'),
  (3, 'OpenInvoiceAction', 'Open a sale invoice of a lease'),
  (4, 'OpenLeaseAction', 'Open a lease of the same tenancy'),
  (5, 'OpenJobAction', 'Open a job of a lease'),
  (6, 'OpenDocumentDetailAction', 'Open a document of a lease')
) AS a (ord, name, description)
WHERE NOT EXISTS (SELECT 1 FROM "sa_SecurityAction" s WHERE s."FormName" = 'TLeaseFrm' AND s."ActionName" = a.name)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
