-- ---------------------------------------------------------------------------
-- More of the sale invoice form's functions: what Approve warns about, and
-- whether an invoice bills one of the organisation's own entities.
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
