-- ---------------------------------------------------------------------------
-- More of the sale invoice form's functions: what Approve warns about,
-- whether an invoice bills one of the organisation's own entities, the job
-- charges its saved lines bill, the contacts it may be addressed to, the
-- notifications of the jobs it bills and the lines of its credit notes.
-- ---------------------------------------------------------------------------

-- Whether an active line of the invoice charges less (before tax, whatever
-- its sign) than the minimum set for its service type.
CREATE OR REPLACE FUNCTION "SaleInvoice_CheckForMinValue_BySaleInvoiceID"(
  "SaleInvoiceID" bigint,
  "Warning" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "SaleInvoice_CheckForMinValue_BySaleInvoiceID"."Warning" := EXISTS (
    SELECT 1
    FROM public."SaleInvoiceItem" l
    JOIN public."SaleInvoiceMinimumCharge" m ON m."ServiceTypeID" = l."ServiceTypeID"
    WHERE l."SaleInvoiceID" = "SaleInvoice_CheckForMinValue_BySaleInvoiceID"."SaleInvoiceID"
      AND NOT l."InActive" AND abs(l."TotalExcGST") < m."MinWarningAmount");
END
$$;

COMMENT ON FUNCTION "SaleInvoice_CheckForMinValue_BySaleInvoiceID"(bigint, boolean) IS
  'Whether a sale invoice has an active line below its service type''s minimum charge.';

-- Whether the invoice bills one of the organisation's own entities: its
-- customer's company carries an entity code of its own. Such an invoice
-- takes no typed lines.
CREATE OR REPLACE FUNCTION "SaleInvoice_CheckEntityInvoice"(
  "SaleInvoiceID" bigint,
  "IsEntityToEntityInvoice" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "SaleInvoice_CheckEntityInvoice"."IsEntityToEntityInvoice" := EXISTS (
    SELECT 1
    FROM public."SaleInvoice" i
    JOIN public."CompanyTenant" t ON t."CompanyTenantID" = i."CompanyTenantID"
    JOIN public."Company" c ON c."CompanyID" = t."CompanyID"
    WHERE i."SaleInvoiceID" = "SaleInvoice_CheckEntityInvoice"."SaleInvoiceID"
      AND coalesce(btrim(c."EntityID"), '') <> '');
END
$$;

COMMENT ON FUNCTION "SaleInvoice_CheckEntityInvoice"(bigint, boolean) IS
  'Whether a sale invoice bills a company that is one of the organisation''s own entities.';

-- After a new invoice is saved, each job charge one of its active lines
-- bills takes the amounts the line now bills, so that the job's cost pages
-- show what its client is charged. Notes and invoices past New are left
-- alone: their lines copy or have already billed the job's. The job's lines
-- are the job form's, so this runs as the owner for a user who may save
-- sale invoices.
CREATE OR REPLACE FUNCTION "SaleInvoice_SyncJobCharge"(
  "SaleInvoiceID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT (public."sa_SessionHasMainFrmRight"('OpenSaleInvoiceAction')
          AND public."sa_SessionHasRight"('TSaleInvoiceFrm', 'SaveAction')) THEN
    RAISE EXCEPTION 'You are not allowed to change sale invoices.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  UPDATE public."JobLabour" j
  SET "ChargeExTax" = l."TotalExcGST", "ChargeTax" = l."GSTAmount", "ChargeIncTax" = l."TotalIncGST"
  FROM public."SaleInvoiceItem" l
  JOIN public."SaleInvoice" i ON i."SaleInvoiceID" = l."SaleInvoiceID"
  WHERE l."SaleInvoiceID" = "SaleInvoice_SyncJobCharge"."SaleInvoiceID"
    AND i."SaleInvoiceTypeID" = 1 AND i."SaleInvoiceStatusID" = 1 AND NOT l."InActive"
    AND j."JobLabourID" = l."JobLabourID" AND j."JobID" = l."JobID"
    AND (j."ChargeExTax", j."ChargeTax", j."ChargeIncTax")
        IS DISTINCT FROM (l."TotalExcGST", l."GSTAmount", l."TotalIncGST");
  UPDATE public."JobAdditionalCost" j
  SET "NetCharge" = l."TotalExcGST", "ChargeGST" = l."GSTAmount", "ChargeTotal" = l."TotalIncGST"
  FROM public."SaleInvoiceItem" l
  JOIN public."SaleInvoice" i ON i."SaleInvoiceID" = l."SaleInvoiceID"
  WHERE l."SaleInvoiceID" = "SaleInvoice_SyncJobCharge"."SaleInvoiceID"
    AND i."SaleInvoiceTypeID" = 1 AND i."SaleInvoiceStatusID" = 1 AND NOT l."InActive"
    AND j."JobAdditionalCostID" = l."JobAdditionalCostID" AND j."JobID" = l."JobID"
    AND (j."NetCharge", j."ChargeGST", j."ChargeTotal")
        IS DISTINCT FROM (l."TotalExcGST", l."GSTAmount", l."TotalIncGST");
END
$$;

COMMENT ON FUNCTION "SaleInvoice_SyncJobCharge"(bigint) IS
  'Gives the job charges a new sale invoice bills the amounts its lines bill.';

-- The contacts an invoice of a customer may be addressed to: those of the
-- customer's company, by name.
CREATE OR REPLACE FUNCTION "CompanyContact_List_ByCompanyTenantID"(
  "CompanyTenantID" integer)
RETURNS TABLE ("CompanyContactID" integer, "FullName" varchar(101), "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT c."CompanyContactID", concat_ws(' ', c."FirstName", c."LastName")::varchar(101), c."InActive"
  FROM public."CompanyTenant" t
  JOIN public."CompanyContact" c ON c."CompanyID" = t."CompanyID"
  WHERE t."CompanyTenantID" = "CompanyContact_List_ByCompanyTenantID"."CompanyTenantID"
  ORDER BY 2, c."CompanyContactID";
END
$$;

COMMENT ON FUNCTION "CompanyContact_List_ByCompanyTenantID"(integer) IS
  'The contacts of a customer''s company, by name.';

-- ===========================================================================
-- The notifications of the jobs an invoice bills
-- ===========================================================================

-- The notifications of the jobs the invoice's lines bill, as each job lists
-- them, newest first, those waiting to be sent at the top.
CREATE OR REPLACE FUNCTION "JobNotification_List_BySaleInvoiceID"(
  "SaleInvoiceID" bigint)
RETURNS TABLE ("JobNotificationID" bigint, "DateSent" timestamp, "JobStatusDescription" varchar,
               "NotificationSubject" varchar, "NotificationMessage" text, "EmailSource" varchar,
               "NoOfRecipients" integer, "NoOfAttachments" integer, "Error" text)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT n.*
  FROM (SELECT DISTINCT l."JobID" FROM public."SaleInvoiceItem" l
        WHERE l."SaleInvoiceID" = "JobNotification_List_BySaleInvoiceID"."SaleInvoiceID"
          AND l."JobID" IS NOT NULL) j
  CROSS JOIN LATERAL public."JobNotification_List_ByJobID"(j."JobID") n
  ORDER BY n."DateSent" DESC NULLS FIRST, n."JobNotificationID" DESC;
END
$$;

COMMENT ON FUNCTION "JobNotification_List_BySaleInvoiceID"(bigint) IS
  'The notifications of the jobs a sale invoice bills, newest first.';

CREATE OR REPLACE FUNCTION "JobNotification_Count_BySaleInvoiceID"(
  "SaleInvoiceID" bigint,
  "Count" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT count(*)::integer INTO "JobNotification_Count_BySaleInvoiceID"."Count"
  FROM public."JobNotification" n
  WHERE n."JobID" IN (SELECT l."JobID" FROM public."SaleInvoiceItem" l
                      WHERE l."SaleInvoiceID" = "JobNotification_Count_BySaleInvoiceID"."SaleInvoiceID");
END
$$;

COMMENT ON FUNCTION "JobNotification_Count_BySaleInvoiceID"(bigint, integer) IS
  'How many notifications the jobs a sale invoice bills have.';

-- ===========================================================================
-- The credit notes of an invoice
-- ===========================================================================

-- The lines of the credit notes made from the invoice (not deleted), as
-- they store them, by date.
CREATE OR REPLACE FUNCTION "SaleInvoice_GetCreditNoteItem_BySaleInvoiceID"(
  "SaleInvoiceID" bigint)
RETURNS SETOF "SaleInvoiceCreditNoteItemRow"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT l."SaleInvoiceItemID", l."SaleInvoiceID", l."Description", l."ServiceTypeID", t."ServiceTypeDesc",
         l."TaxCodeID", c."InvoiceDate", l."LabourHours", l."TotalExcGST", l."GSTAmount", l."TotalIncGST",
         l."JobID", l."LeaseID", l."InActive"
  FROM public."SaleInvoice" c
  JOIN public."SaleInvoiceItem" l ON l."SaleInvoiceID" = c."SaleInvoiceID"
  LEFT JOIN public."LU_ServiceType" t ON t."ServiceTypeID" = l."ServiceTypeID"
  WHERE c."ParentID" = "SaleInvoice_GetCreditNoteItem_BySaleInvoiceID"."SaleInvoiceID"
    AND c."SaleInvoiceTypeID" = 2 AND c."SaleInvoiceStatusID" <> 8
  ORDER BY c."InvoiceDate", c."SaleInvoiceID", l."SaleInvoiceItemID";
END
$$;

COMMENT ON FUNCTION "SaleInvoice_GetCreditNoteItem_BySaleInvoiceID"(bigint) IS
  'The lines of the credit notes made from a sale invoice.';

-- ===========================================================================
-- Where a line was worked and by whom
-- ===========================================================================

-- Each line's site and issuing company, its own or else its job's, and
-- whether its amounts are a fixed charge: a line billing a job whose charge
-- was fixed bills that charge, not amounts typed on the invoice.
CREATE OR REPLACE FUNCTION "SaleInvoice_LineDetails_BySaleInvoiceID"(
  "SaleInvoiceID" bigint)
RETURNS TABLE ("SaleInvoiceItemID" bigint, "SiteName" varchar, "IsFixedCharge" boolean, "IssuedToCompany" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT l."SaleInvoiceItemID", s."SiteName"::varchar, coalesce(j."FixedCharge" IS NOT NULL, false),
         c."CompanyName"::varchar
  FROM public."SaleInvoiceItem" l
  LEFT JOIN public."Job" j ON j."JobID" = l."JobID"
  LEFT JOIN public."Site" s ON s."SiteID" = coalesce(l."SiteID", j."SiteID")
  LEFT JOIN public."Company" c ON c."CompanyID" = coalesce(l."IssuedToCompanyID", j."IssuedToCompanyID")
  WHERE l."SaleInvoiceID" = "SaleInvoice_LineDetails_BySaleInvoiceID"."SaleInvoiceID"
  ORDER BY l."SaleInvoiceItemID";
END
$$;

COMMENT ON FUNCTION "SaleInvoice_LineDetails_BySaleInvoiceID"(bigint) IS
  'The site, issuing company and fixed-charge flag of each line of a sale invoice.';

