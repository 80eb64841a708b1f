-- ---------------------------------------------------------------------------
-- A sale invoice and the leases it bills: whether it bills one, the lease's
-- charges in effect at its date beside what it bills, and attaching an
-- invoice typed by hand to its customer's lease.
-- ---------------------------------------------------------------------------

-- Whether a line of the invoice bills a lease.
CREATE OR REPLACE FUNCTION "SaleInvoice_IsLeaseInvoice"(
  "SaleInvoiceID" bigint,
  "IsLeaseInvoice" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "SaleInvoice_IsLeaseInvoice"."IsLeaseInvoice" := EXISTS (
    SELECT 1 FROM public."SaleInvoiceItem" it
    WHERE it."SaleInvoiceID" = "SaleInvoice_IsLeaseInvoice"."SaleInvoiceID" AND it."LeaseID" IS NOT NULL);
END
$$;
COMMENT ON FUNCTION "SaleInvoice_IsLeaseInvoice"(bigint, boolean) IS 'Whether a sale invoice bills a lease.';

-- The charges of the leases an invoice bills, each at the yearly amount in
-- effect at the invoice's date: that of the charge's last review on or
-- before it, else the charge's own (outgoings: the lease's share of that
-- year's); the month is a twelfth of it, to four decimals.
CREATE OR REPLACE FUNCTION "SaleInvoice_GetLeaseReviewDetail"(
  "SaleInvoiceID" bigint)
RETURNS SETOF "SaleInvoiceLeaseChargeRow"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  on_date date;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT coalesce(i."InvoiceDate", current_date) INTO on_date
  FROM public."SaleInvoice" i WHERE i."SaleInvoiceID" = "SaleInvoice_GetLeaseReviewDetail"."SaleInvoiceID";
  RETURN QUERY
  SELECT c."LeaseID", c."ChargeTypeID", t."ChargeTypeDesc"::varchar(50), s."ServiceTypeDesc"::varchar(200),
         rt."ReviewTypeDesc"::varchar(50),
         (CASE WHEN r."LeaseReviewChargeID" IS NULL THEN NULL
               WHEN r."ReviewTypeID" = 2 THEN r."ReviewPercentage"
               ELSE public."Lease_ReviewChargeCPIPercent"(r."LeaseReviewChargeID") END)::numeric(18,4),
         r."Comment"::varchar(8000), a.pa::numeric(19,4), round(a.pa / 12, 4)::numeric(19,4)
  FROM public."LeaseChargeType" c
  JOIN public."LU_ChargeType" t ON t."ChargeTypeID" = c."ChargeTypeID"
  LEFT JOIN LATERAL (
    SELECT rc.* FROM public."LeaseReviewCharge" rc
    JOIN public."LeaseReview" rv ON rv."LeaseReviewID" = rc."LeaseReviewID"
    WHERE rv."LeaseID" = c."LeaseID" AND rc."ChargeTypeID" = c."ChargeTypeID" AND rv."ReviewDate" <= on_date
    ORDER BY rv."ReviewDate" DESC, rv."LeaseReviewID" DESC LIMIT 1) r ON true
  LEFT JOIN public."LU_ServiceType" s ON s."ServiceTypeID" = r."ServiceTypeID"
  LEFT JOIN public."LU_ReviewType" rt ON rt."ReviewTypeID" = r."ReviewTypeID"
  CROSS JOIN LATERAL (
    SELECT coalesce(r."ReviewValue",
                    CASE WHEN c."ChargeTypeID" = 2 THEN public."Lease_OutgoingPA"(c."LeaseID", on_date)
                         ELSE public."Lease_CalculateRentPA_ByLeaseID"(c."LeaseID", c."ChargeTypeID") END,
                    0)::numeric(19,4) AS pa) a
  WHERE c."LeaseID" IN (SELECT it."LeaseID" FROM public."SaleInvoiceItem" it
                        WHERE it."SaleInvoiceID" = "SaleInvoice_GetLeaseReviewDetail"."SaleInvoiceID")
  ORDER BY c."LeaseID", c."ChargeTypeID";
END
$$;
COMMENT ON FUNCTION "SaleInvoice_GetLeaseReviewDetail"(bigint) IS
  'The charges of the leases a sale invoice bills, at the yearly and monthly amounts of its date.';

-- Attaches a new invoice's lines that bill no lease to the lease of its
-- customer current at the invoice's date. Refused without the command's
-- right, for an invoice no longer new (its lines are the server's then),
-- and when the customer has no such lease or more than one.
CREATE OR REPLACE FUNCTION "SaleInvoice_AttachToLease"(
  "SaleInvoiceID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  invoice record;
  leases bigint[];
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TSaleInvoiceFrm', 'AttachToLeaseAction') THEN
    RAISE EXCEPTION 'You are not allowed to attach an invoice to a lease.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT i."CompanyTenantID", i."SaleInvoiceStatusID", coalesce(i."InvoiceDate", current_date) AS on_date INTO invoice
  FROM public."SaleInvoice" i WHERE i."SaleInvoiceID" = "SaleInvoice_AttachToLease"."SaleInvoiceID"
  FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The invoice does not exist.' USING ERRCODE = 'no_data_found';
  END IF;
  IF invoice."SaleInvoiceStatusID" IS DISTINCT FROM 1 THEN
    RAISE EXCEPTION 'The lines of an invoice that is no longer new can not be changed.' USING ERRCODE = '42501';
  END IF;
  SELECT array_agg(l."LeaseID" ORDER BY l."LeaseID") INTO leases
  FROM public."Lease" l
  WHERE l."CompanyTenantID" = invoice."CompanyTenantID" AND NOT l."InActive"
    AND (l."StartDate" IS NULL OR l."StartDate" <= invoice.on_date)
    AND (l."ExpiryDate" IS NULL OR l."ExpiryDate" >= invoice.on_date);
  IF coalesce(cardinality(leases), 0) <> 1 THEN
    RAISE EXCEPTION 'The invoice''s customer has % leases current at the invoice''s date; one is needed.',
      coalesce(cardinality(leases), 0) USING ERRCODE = 'check_violation';
  END IF;
  UPDATE public."SaleInvoiceItem" it SET "LeaseID" = leases[1]
  WHERE it."SaleInvoiceID" = "SaleInvoice_AttachToLease"."SaleInvoiceID" AND it."LeaseID" IS NULL;
END
$$;
COMMENT ON FUNCTION "SaleInvoice_AttachToLease"(bigint) IS
  'Attaches a new sale invoice''s lines to its customer''s current lease.';

-- The sale invoice form's commands of leases, whose rights are kept per
-- security level.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TSaleInvoiceFrm', a.name, a.description
FROM (VALUES
  (1, 'AttachToLeaseAction', 'Attach a sale invoice to its customer''s lease'),
  (2, 'OpenLeaseAction', 'Open the lease of a sale invoice line')
) AS a (ord, name, description)
WHERE NOT EXISTS (SELECT 1 FROM "sa_SecurityAction" s WHERE s."FormName" = 'TSaleInvoiceFrm' AND s."ActionName" = a.name)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
