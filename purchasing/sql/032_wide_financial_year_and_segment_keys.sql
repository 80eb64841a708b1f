-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the financial years and the account segment values
-- ---------------------------------------------------------------------------

-- Their keys come from the key names, which go past the integer range; the
-- budgets of a year and the accounts built from segment values hold them
-- whole.
ALTER TABLE "LU_FinancialYear" ALTER COLUMN "FinancialYearID" TYPE bigint;
ALTER TABLE "AccountBudget" ALTER COLUMN "FinancialYearID" TYPE bigint;
ALTER TABLE "LU_AccountSegment" ALTER COLUMN "AccountSegmentID" TYPE bigint;
ALTER TABLE "Account" ALTER COLUMN "AccountSegmentID1" TYPE bigint, ALTER COLUMN "AccountSegmentID2" TYPE bigint,
  ALTER COLUMN "AccountSegmentID3" TYPE bigint, ALTER COLUMN "AccountSegmentID4" TYPE bigint,
  ALTER COLUMN "AccountSegmentID5" TYPE bigint, ALTER COLUMN "AccountSegmentID6" TYPE bigint,
  ALTER COLUMN "AccountSegmentID7" TYPE bigint, ALTER COLUMN "AccountSegmentID8" TYPE bigint;
