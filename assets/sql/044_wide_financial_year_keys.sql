-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the financial years of the depreciation
-- ---------------------------------------------------------------------------

-- A financial year's key comes from its key name, which goes past the
-- integer range; an asset's depreciation years hold it whole.
ALTER TABLE "AssetDepr" ALTER COLUMN "FinancialYearID" TYPE bigint;
ALTER TYPE "AssetDeprYear" ALTER ATTRIBUTE "FinancialYearID" TYPE bigint;
