-- ---------------------------------------------------------------------------
-- More of the sale invoice form's functions: what Approve warns about,
-- whether an invoice bills one of the organisation's own entities, the job
-- charges its saved lines bill, and the contacts it may be addressed to.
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
