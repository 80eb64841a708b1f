-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the accounts and their budgets
-- ---------------------------------------------------------------------------

-- The account dialog takes their keys from the key names, which go past the
-- integer range; every column that names an account holds the key whole:
-- the tax codes, budgets and service types here, the stock items and their
-- positions, and the jobs.
ALTER TABLE "Account" ALTER COLUMN "AccountID" TYPE bigint;
ALTER TABLE "AccountBudget" ALTER COLUMN "AccountBudgetID" TYPE bigint, ALTER COLUMN "AccountID" TYPE bigint;
ALTER TABLE "LU_TaxCode" ALTER COLUMN "AccountID" TYPE bigint;
ALTER TABLE "LU_ServiceType" ALTER COLUMN "ExpenseID" TYPE bigint, ALTER COLUMN "RevenueID" TYPE bigint,
  ALTER COLUMN "CapitalID" TYPE bigint, ALTER COLUMN "AccrualID" TYPE bigint;
ALTER TABLE "Inventory" ALTER COLUMN "AccountID" TYPE bigint;
ALTER TABLE "StorePositionInventory" ALTER COLUMN "AccountID" TYPE bigint;
ALTER TABLE "Job" ALTER COLUMN "AccountID" TYPE bigint;
-- The account picker's rows.
ALTER TYPE "Account_DetailedListRow" ALTER ATTRIBUTE "AccountID" TYPE bigint;
