-- ---------------------------------------------------------------------------
-- The lease charges of the sale invoices' monthly run: each month of each
-- charge of a current lease, from the start of its charge period up to the
-- month billed, becomes one line of the lease's debtor, once.
-- ---------------------------------------------------------------------------

-- Adds the lines of the lease charge months due by "MonthEnd" (the first
-- day after the month billed) that no line bills yet, narrowed to one
-- debtor or one site when given. A charge's month is its yearly amount (for
-- outgoings the lease's share of the financial year of that month) over
-- twelve, taxed at the debtor's rate. Called by the monthly run, which
-- takes turns with other runs and checks the user's right.
CREATE OR REPLACE FUNCTION "Lease_MonthlyItems_Add"(
  "MonthEnd" date,
  "CompanyTenantIDFilter" integer,
  "SiteID" integer,
  "UserID" bigint,
  "RoundingType" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  INSERT INTO public."SaleInvoiceItem" ("CompanyTenantID", "SiteID", "StartDate", "EndDate", "Description",
                                        "TotalExcGST", "GSTAmount", "TotalIncGST", "TaxCodeID", "LeaseID",
                                        "ChargeTypeID", "CreatedBy")
  SELECT m."CompanyTenantID", m."SiteID", m.first, (m.first + interval '1 month' - interval '1 day')::date,
         left(coalesce('Lease ' || m."LeaseNumber", 'Lease ' || m."LeaseID") || ', ' || m."ChargeTypeDesc" || ', '
              || to_char(m.first, 'FMMonth YYYY'), 4000),
         a."TotalExcGST", a."GSTAmount", a."TotalIncGST", m."TaxCodeID", m."LeaseID", m."ChargeTypeID",
         "Lease_MonthlyItems_Add"."UserID"
  FROM (
    SELECT l."LeaseID", l."LeaseNumber", l."CompanyTenantID", l."SiteID", c."ChargeTypeID", t."ChargeTypeDesc",
           coalesce(d."TaxCodeID", co."TaxCodeID") AS "TaxCodeID", mo.first::date AS first,
           round(CASE WHEN c."ChargeTypeID" = 2 THEN public."Lease_OutgoingPA"(l."LeaseID", mo.first::date)
                      ELSE coalesce(c."AmountPA", CASE WHEN c."ChargeTypeID" = 1 THEN l."RentPA" END, 0) END / 12,
                 4) AS amount
    FROM public."Lease" l
    JOIN public."LeaseChargeType" c ON c."LeaseID" = l."LeaseID"
    JOIN public."LU_ChargeType" t ON t."ChargeTypeID" = c."ChargeTypeID"
    JOIN public."CompanyTenant" d ON d."CompanyTenantID" = l."CompanyTenantID"
    LEFT JOIN public."Company" co ON co."CompanyID" = d."CompanyID"
    CROSS JOIN LATERAL generate_series(date_trunc('month', coalesce(l."ChargeStartDate", l."StartDate")),
                                       "Lease_MonthlyItems_Add"."MonthEnd" - interval '1 day',
                                       interval '1 month') AS mo(first)
    WHERE NOT l."InActive" AND coalesce(l."ChargeStartDate", l."StartDate") IS NOT NULL
      AND mo.first::date <= coalesce(l."ChargeEndDate", l."ExpiryDate", 'infinity'::date)
      AND ("Lease_MonthlyItems_Add"."CompanyTenantIDFilter" IS NULL
           OR l."CompanyTenantID" = "Lease_MonthlyItems_Add"."CompanyTenantIDFilter")
      AND ("Lease_MonthlyItems_Add"."SiteID" IS NULL OR l."SiteID" = "Lease_MonthlyItems_Add"."SiteID")
  ) m
  CROSS JOIN LATERAL public."SaleInvoiceItem_Calculate"(m.amount, (SELECT r."Rate" FROM public."LU_TaxCode" r
                                                                   WHERE r."TaxCodeID" = m."TaxCodeID"),
                                                        false, "Lease_MonthlyItems_Add"."RoundingType") a
  WHERE m.amount > 0
    AND NOT EXISTS (SELECT 1 FROM public."SaleInvoiceItem" x
                    WHERE x."LeaseID" = m."LeaseID" AND x."ChargeTypeID" = m."ChargeTypeID"
                      AND x."StartDate" = m.first AND x."ParentID" IS NULL)
  ORDER BY m."LeaseID", m."ChargeTypeID", m.first
  ON CONFLICT DO NOTHING;
END
$$;
COMMENT ON FUNCTION "Lease_MonthlyItems_Add"(date, integer, integer, bigint, integer) IS
  'Adds the lines of the lease charge months due that are not billed yet; the monthly run''s.';
