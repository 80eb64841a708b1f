-- ---------------------------------------------------------------------------
-- Site budgets: categories and budget service types, the one-off budget and
-- the allocation rows of a site's year, the rows a new site starts with, the
-- year-to-date summary, the lease outgoings and the invoice lines behind
-- them. Invoice lines come with the invoicing forms: until their table
-- exists nothing has been spent and no lines are listed.
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('LU_BudgetCategory_All', '"LU_BudgetCategory"', '{BudgetCategoryDesc,BudgetCategoryID}');

-- The categories a budget is allocated under: the active ones.
CREATE OR REPLACE FUNCTION "Site_List_BudgetCategory"()
RETURNS TABLE ("BudgetCategoryID" integer, "BudgetCategoryDesc" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."BudgetCategoryID", c."BudgetCategoryDesc"
  FROM "LU_BudgetCategory" c
  WHERE NOT c."InActive"
  ORDER BY c."BudgetCategoryDesc", c."BudgetCategoryID"
$$;

COMMENT ON FUNCTION "Site_List_BudgetCategory"() IS 'The active budget categories, the columns of a site''s allocation.';

-- Service types that carry a site budget: active ones marked for budgets.
CREATE OR REPLACE FUNCTION "Site_List_BudgetServiceType"()
RETURNS TABLE ("ServiceTypeID" integer, "ServiceTypeDesc" varchar)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  RETURN QUERY
  SELECT t."ServiceTypeID", t."ServiceTypeDesc"
  FROM "LU_ServiceType" t
  WHERE t."IncludeInBudget" AND NOT t."InActive"
  ORDER BY t."ServiceTypeDesc", t."ServiceTypeID";
END
$$;

COMMENT ON FUNCTION "Site_List_BudgetServiceType"() IS 'The active service types a site''s budget is allocated to.';

CREATE OR REPLACE FUNCTION "Site_BudgetYear_BySiteID"(
  "SiteID" integer,
  "FinancialYearID" bigint)
RETURNS SETOF "SiteBudgetYear"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT b.* FROM "SiteBudgetYear" b
  WHERE b."SiteID" = "Site_BudgetYear_BySiteID"."SiteID"
    AND b."FinancialYearID" = "Site_BudgetYear_BySiteID"."FinancialYearID"
$$;

COMMENT ON FUNCTION "Site_BudgetYear_BySiteID"(integer, bigint) IS 'The one-off budget of a site''s year (none without a year).';

CREATE OR REPLACE FUNCTION "Site_BudgetServiceType_BySiteID"(
  "SiteID" integer,
  "FinancialYearID" bigint)
RETURNS SETOF "SiteBudgetServiceType"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT b.* FROM "SiteBudgetServiceType" b
  WHERE b."SiteID" = "Site_BudgetServiceType_BySiteID"."SiteID"
    AND b."FinancialYearID" = "Site_BudgetServiceType_BySiteID"."FinancialYearID"
  ORDER BY b."BudgetCategoryID", b."ServiceTypeID"
$$;

COMMENT ON FUNCTION "Site_BudgetServiceType_BySiteID"(integer, bigint) IS
  'The allocation rows of a site''s year (none without a year).';

CREATE OR REPLACE FUNCTION "Site_Budget_BySiteID"(
  "SiteID" integer,
  "FinancialYearID" bigint)
RETURNS SETOF "SiteBudget"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT b.* FROM "SiteBudget" b
  WHERE b."SiteID" = "Site_Budget_BySiteID"."SiteID"
    AND b."FinancialYearID" = "Site_Budget_BySiteID"."FinancialYearID"
  ORDER BY b."ServiceTypeID"
$$;

COMMENT ON FUNCTION "Site_Budget_BySiteID"(integer, bigint) IS
  'The lease outgoings budget rows of a site''s year (none without a year).';

-- The rows a site's year starts with: its one-off budget, an allocation per
-- category and budget service type, and a lease budget per outgoing service
-- type; rows already there stay as they are. Nothing without a year.
CREATE OR REPLACE FUNCTION "Site_PopulateBudget"(
  "SiteID" integer,
  "FinancialYearID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF "Site_PopulateBudget"."FinancialYearID" IS NULL OR "Site_PopulateBudget"."SiteID" IS NULL THEN
    RETURN;
  END IF;
  INSERT INTO "SiteBudgetYear" ("SiteBudgetYearID", "SiteID", "FinancialYearID")
  SELECT "sa_GetNextID"('SiteBudgetYear'), "Site_PopulateBudget"."SiteID", "Site_PopulateBudget"."FinancialYearID"
  WHERE NOT EXISTS (SELECT 1 FROM "SiteBudgetYear" b
                    WHERE b."SiteID" = "Site_PopulateBudget"."SiteID"
                      AND b."FinancialYearID" = "Site_PopulateBudget"."FinancialYearID");
  INSERT INTO "SiteBudgetServiceType" ("SiteBudgetServiceTypeID", "SiteID", "FinancialYearID", "BudgetCategoryID",
                                       "ServiceTypeID")
  SELECT "sa_GetNextID"('SiteBudgetServiceType'), "Site_PopulateBudget"."SiteID",
         "Site_PopulateBudget"."FinancialYearID", c."BudgetCategoryID", t."ServiceTypeID"
  FROM "LU_BudgetCategory" c, "LU_ServiceType" t
  WHERE NOT c."InActive" AND t."IncludeInBudget" AND NOT t."InActive"
    AND NOT EXISTS (SELECT 1 FROM "SiteBudgetServiceType" b
                    WHERE b."SiteID" = "Site_PopulateBudget"."SiteID"
                      AND b."FinancialYearID" = "Site_PopulateBudget"."FinancialYearID"
                      AND b."BudgetCategoryID" = c."BudgetCategoryID" AND b."ServiceTypeID" = t."ServiceTypeID")
  ORDER BY c."BudgetCategoryID", t."ServiceTypeID";
  INSERT INTO "SiteBudget" ("SiteBudgetID", "SiteID", "FinancialYearID", "ServiceTypeID")
  SELECT "sa_GetNextID"('SiteBudget'), "Site_PopulateBudget"."SiteID", "Site_PopulateBudget"."FinancialYearID",
         t."ServiceTypeID"
  FROM "LU_ServiceType" t
  WHERE t."IncludeInOutgoing" AND NOT t."InActive"
    AND NOT EXISTS (SELECT 1 FROM "SiteBudget" b
                    WHERE b."SiteID" = "Site_PopulateBudget"."SiteID"
                      AND b."FinancialYearID" = "Site_PopulateBudget"."FinancialYearID"
                      AND b."ServiceTypeID" = t."ServiceTypeID")
  ORDER BY t."ServiceTypeID";
END
$$;

COMMENT ON FUNCTION "Site_PopulateBudget"(integer, bigint) IS
  'Gives a site''s year its one-off budget, allocation and lease budget rows where they are missing.';

-- What a site spent per service type in each month of a period, by month
-- number from its first month (1 ..). Nothing before invoice lines exist.
CREATE OR REPLACE FUNCTION "Site_SpentByMonth"(
  "SiteID" integer,
  "StartDate" date,
  "EndDate" date)
RETURNS TABLE ("ServiceTypeID" integer, "MonthNo" integer, "Amount" numeric(19,4))
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT public."sa_HasTables"('PurchaseInvoiceItem') THEN
    RETURN;
  END IF;
  RETURN QUERY EXECUTE
    'SELECT i."ServiceTypeID", '
    '       ((extract(year FROM i."CostDate") - extract(year FROM $2)) * 12 '
    '        + extract(month FROM i."CostDate") - extract(month FROM $2))::integer + 1, '
    '       sum(i."TotalExcGST")::numeric(19,4) '
    'FROM public."PurchaseInvoiceItem" i '
    'WHERE i."SiteID" = $1 AND i."CostDate" >= $2 AND i."CostDate" < $3 + 1 '
    'GROUP BY 1, 2'
    USING "Site_SpentByMonth"."SiteID", "Site_SpentByMonth"."StartDate", "Site_SpentByMonth"."EndDate";
END
$$;

COMMENT ON FUNCTION "Site_SpentByMonth"(integer, date, date) IS
  'A site''s invoiced amounts per service type and month of a period.';

-- The months of a financial year up to one ("July" is 7; null: the whole
-- year), and the year's first day; no row for an unknown year.
CREATE OR REPLACE FUNCTION "Site_YearMonths"(
  "FinancialYearID" bigint,
  "Month" integer)
RETURNS TABLE ("StartDate" date, "EndDate" date, "Months" integer)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF "Site_YearMonths"."Month" IS NOT NULL AND "Site_YearMonths"."Month" NOT BETWEEN 1 AND 12 THEN
    RAISE EXCEPTION 'A month is a number from 1 to 12.' USING ERRCODE = '22023';
  END IF;
  RETURN QUERY
  SELECT y."StartDate", y."EndDate",
         CASE WHEN "Site_YearMonths"."Month" IS NULL THEN 12
              ELSE (("Site_YearMonths"."Month" - extract(month FROM y."StartDate")::integer + 12) % 12) + 1 END
  FROM "LU_FinancialYear" y
  WHERE y."FinancialYearID" = "Site_YearMonths"."FinancialYearID";
END
$$;

COMMENT ON FUNCTION "Site_YearMonths"(bigint, integer) IS
  'A financial year''s first and last day and how many of its months lead up to a month.';

-- The year-to-date summary of a site's budget: for each budget service type
-- and each month of the year up to the month asked for, the band "Budget"
-- (the year's allocations spread evenly), "Actual" (invoiced) and
-- "Variance" (what is left), as one row per value; the client pivots them
-- into the columns band|month.
CREATE OR REPLACE FUNCTION "Site_BudgetServiceTypeSummary_BySiteID"(
  "SiteID" integer,
  "FinancialYearID" bigint,
  "Month" integer)
RETURNS TABLE ("ServiceTypeID" integer, "ServiceTypeDesc" varchar, "BandName" varchar, "ColumnName" varchar,
               "ColumnNo" integer, "Value" numeric(19,4))
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  first_day date;
  last_day date;
  months integer;
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT m."StartDate", m."EndDate", m."Months" INTO first_day, last_day, months
  FROM "Site_YearMonths"("Site_BudgetServiceTypeSummary_BySiteID"."FinancialYearID",
                         "Site_BudgetServiceTypeSummary_BySiteID"."Month") m;
  IF first_day IS NULL THEN
    RETURN;
  END IF;
  RETURN QUERY
  WITH types AS (
    SELECT t."ServiceTypeID", t."ServiceTypeDesc",
           (SELECT coalesce(sum(b."Budget"), 0) FROM "SiteBudgetServiceType" b
            WHERE b."SiteID" = "Site_BudgetServiceTypeSummary_BySiteID"."SiteID"
              AND b."FinancialYearID" = "Site_BudgetServiceTypeSummary_BySiteID"."FinancialYearID"
              AND b."ServiceTypeID" = t."ServiceTypeID") AS annual
    FROM "Site_List_BudgetServiceType"() t),
  spent AS (
    SELECT s."ServiceTypeID", s."MonthNo", s."Amount"
    FROM "Site_SpentByMonth"("Site_BudgetServiceTypeSummary_BySiteID"."SiteID", first_day, last_day) s),
  ytd AS (
    SELECT t."ServiceTypeID", t."ServiceTypeDesc", k,
           to_char(first_day + make_interval(months => k - 1), 'Mon') AS label,
           round(t.annual * k / 12, 2) AS budget,
           coalesce((SELECT sum(s."Amount") FROM spent s
                     WHERE s."ServiceTypeID" = t."ServiceTypeID" AND s."MonthNo" <= k), 0) AS actual
    FROM types t, generate_series(1, months) k)
  SELECT y."ServiceTypeID", y."ServiceTypeDesc", v.band::varchar, y.label::varchar, v.band_no * 100 + y.k,
         v.amount::numeric(19,4)
  FROM ytd y,
       LATERAL (VALUES (1, 'Budget', y.budget), (2, 'Actual', y.actual),
                       (3, 'Variance', y.budget - y.actual)) v(band_no, band, amount)
  ORDER BY y."ServiceTypeDesc", y."ServiceTypeID", v.band_no, y.k;
END
$$;

COMMENT ON FUNCTION "Site_BudgetServiceTypeSummary_BySiteID"(integer, bigint, integer) IS
  'A site''s budget, spending and variance to date per service type and month, one row per value.';

-- The lease outgoings of a site's year up to a month (null: the whole
-- year): per outgoing service type the budget to date (the year's share,
-- to the cent), what was paid and the difference.
CREATE OR REPLACE FUNCTION "Site_CalculateOutgoing_BySiteID"(
  "SiteID" integer,
  "FinancialYearID" bigint,
  "Month" integer)
RETURNS SETOF "SiteOutgoing"
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  first_day date;
  last_day date;
  months integer;
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT m."StartDate", m."EndDate", m."Months" INTO first_day, last_day, months
  FROM "Site_YearMonths"("Site_CalculateOutgoing_BySiteID"."FinancialYearID",
                         "Site_CalculateOutgoing_BySiteID"."Month") m;
  IF first_day IS NULL THEN
    RETURN;
  END IF;
  RETURN QUERY
  WITH figures AS (
    SELECT t."ServiceTypeDesc", t."ServiceTypeID",
           round(coalesce(b."Budget", 0) * months / 12, 2)::numeric(18,2) AS budget,
           coalesce((SELECT sum(s."Amount")
                     FROM "Site_SpentByMonth"("Site_CalculateOutgoing_BySiteID"."SiteID", first_day, last_day) s
                     WHERE s."ServiceTypeID" = t."ServiceTypeID" AND s."MonthNo" <= months), 0)::numeric(18,2) AS paid
    FROM "LU_ServiceType" t
    LEFT JOIN "SiteBudget" b ON b."ServiceTypeID" = t."ServiceTypeID"
     AND b."SiteID" = "Site_CalculateOutgoing_BySiteID"."SiteID"
     AND b."FinancialYearID" = "Site_CalculateOutgoing_BySiteID"."FinancialYearID"
    WHERE t."IncludeInOutgoing" AND (NOT t."InActive" OR b."SiteBudgetID" IS NOT NULL))
  SELECT f."ServiceTypeDesc"::varchar(200), f."ServiceTypeID", f.budget, f.paid, (f.budget - f.paid)::numeric(18,2)
  FROM figures f
  ORDER BY f."ServiceTypeDesc", f."ServiceTypeID";
END
$$;

COMMENT ON FUNCTION "Site_CalculateOutgoing_BySiteID"(integer, bigint, integer) IS
  'A site''s lease outgoings to date per service type: budget, paid and variation.';

-- The invoice lines of a site's year for one service type.
CREATE OR REPLACE FUNCTION "Site_ListPurchaseItem_ByServiceTypeID"(
  "SiteID" integer,
  "FinancialYearID" bigint,
  "ServiceTypeID" integer)
RETURNS SETOF "SitePurchaseItem"
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  first_day date;
  last_day date;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT public."sa_HasTables"('PurchaseInvoiceItem', 'PurchaseInvoice', 'PurchaseOrder') THEN
    RETURN;
  END IF;
  SELECT y."StartDate", y."EndDate" INTO first_day, last_day
  FROM "LU_FinancialYear" y WHERE y."FinancialYearID" = "Site_ListPurchaseItem_ByServiceTypeID"."FinancialYearID";
  IF first_day IS NULL THEN
    RETURN;
  END IF;
  RETURN QUERY EXECUTE
    'SELECT p."InvoiceNo"::varchar, o."PurchaseOrderNo"::varchar, c."CompanyName"::varchar, '
    '       i."LineDescription"::varchar, i."TotalExcGST"::numeric(19,4), i."CostDate"::timestamp, '
    '       i."ServiceTypeID", p."PurchaseInvoiceID" '
    'FROM public."PurchaseInvoiceItem" i '
    'JOIN public."PurchaseInvoice" p ON p."PurchaseInvoiceID" = i."PurchaseInvoiceID" '
    'LEFT JOIN public."PurchaseOrder" o ON o."PurchaseOrderID" = i."PurchaseOrderID" '
    'LEFT JOIN public."Company" c ON c."CompanyID" = p."SupplierCompanyID" '
    'WHERE i."SiteID" = $1 AND i."ServiceTypeID" = $2 AND i."CostDate" >= $3 AND i."CostDate" < $4 + 1 '
    'ORDER BY i."CostDate", p."InvoiceNo"'
    USING "Site_ListPurchaseItem_ByServiceTypeID"."SiteID", "Site_ListPurchaseItem_ByServiceTypeID"."ServiceTypeID",
          first_day, last_day;
END
$$;

COMMENT ON FUNCTION "Site_ListPurchaseItem_ByServiceTypeID"(integer, bigint, integer) IS
  'The purchase invoice lines of a site''s service type in a financial year (none before invoice lines exist).';
