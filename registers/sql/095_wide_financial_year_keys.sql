-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the financial years of the site budgets and costs
-- ---------------------------------------------------------------------------

-- A financial year's key comes from its key name, which goes past the
-- integer range; the budgets and costs of a site hold it whole.
ALTER TABLE "SiteBudgetYear" ALTER COLUMN "FinancialYearID" TYPE bigint;
ALTER TABLE "SiteBudgetServiceType" ALTER COLUMN "FinancialYearID" TYPE bigint;
ALTER TABLE "SiteBudget" ALTER COLUMN "FinancialYearID" TYPE bigint;
ALTER TABLE "SiteCosts" ALTER COLUMN "FinancialYearID" TYPE bigint;
