-- ---------------------------------------------------------------------------
-- Demonstration site budgets: budget categories, a financial year under way
-- when the chart has none, and for the first sites of the register a one-off
-- budget, allocations and lease outgoings budgets in that year. They come
-- after the chart of accounts, whose service types they are made of.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_BudgetCategory" ("BudgetCategoryID", "BudgetCategoryDesc") VALUES
  (1, 'Maintenance'), (2, 'Capital Works'), (3, 'Compliance')
ON CONFLICT ("BudgetCategoryID") DO NOTHING;

INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate")
SELECT coalesce((SELECT max(y."FinancialYearID") FROM "LU_FinancialYear" y), 0) + 1,
       to_char(f.first_day, 'YYYY') || '/' || to_char(f.first_day + interval '1 year', 'YY'),
       f.first_day, (f.first_day + interval '1 year' - interval '1 day')::date
FROM (SELECT (date_trunc('year', current_date - interval '6 months') + interval '6 months')::date AS first_day) f
WHERE NOT EXISTS (SELECT 1 FROM "LU_FinancialYear" y WHERE current_date BETWEEN y."StartDate" AND y."EndDate")
ON CONFLICT DO NOTHING;

-- The site budget rows are made as for a new site, then given amounts.
DO $$
DECLARE
  year_id integer;
  site_id integer;
BEGIN
  SELECT y."FinancialYearID" INTO year_id FROM "LU_FinancialYear" y
  WHERE current_date BETWEEN y."StartDate" AND y."EndDate" ORDER BY y."StartDate" DESC LIMIT 1;
  FOR site_id IN SELECT s."SiteID" FROM "Site" s WHERE s."SiteID" IN (1, 2, 4, 8) LOOP
    IF NOT EXISTS (SELECT 1 FROM "SiteBudgetYear" b WHERE b."SiteID" = site_id AND b."FinancialYearID" = year_id) THEN
      INSERT INTO "SiteBudgetYear" ("SiteBudgetYearID", "SiteID", "FinancialYearID", "Budget")
      VALUES ((SELECT coalesce(max(b."SiteBudgetYearID"), 0) + 1 FROM "SiteBudgetYear" b), site_id, year_id,
              5000 * site_id);
      INSERT INTO "SiteBudgetServiceType" ("SiteBudgetServiceTypeID", "SiteID", "FinancialYearID", "BudgetCategoryID",
                                           "ServiceTypeID", "Budget")
      SELECT (SELECT coalesce(max(b."SiteBudgetServiceTypeID"), 0) FROM "SiteBudgetServiceType" b)
               + row_number() OVER (ORDER BY c."BudgetCategoryID", t."ServiceTypeID"),
             site_id, year_id, c."BudgetCategoryID", t."ServiceTypeID",
             CASE WHEN c."BudgetCategoryID" = 2 AND t."ServiceTypeID" % 2 = 0 THEN NULL
                  ELSE 1200 * c."BudgetCategoryID" + 600 * t."ServiceTypeID" + 100 * site_id END
      FROM "LU_BudgetCategory" c, "LU_ServiceType" t
      WHERE t."IncludeInBudget";
      INSERT INTO "SiteBudget" ("SiteBudgetID", "SiteID", "FinancialYearID", "ServiceTypeID", "Budget")
      SELECT (SELECT coalesce(max(b."SiteBudgetID"), 0) FROM "SiteBudget" b)
               + row_number() OVER (ORDER BY t."ServiceTypeID"),
             site_id, year_id, t."ServiceTypeID", 2400 + 1200 * t."ServiceTypeID"
      FROM "LU_ServiceType" t
      WHERE t."IncludeInOutgoing";
    END IF;
  END LOOP;
END
$$;
