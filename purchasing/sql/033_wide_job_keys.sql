-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the job a purchase order is for
-- ---------------------------------------------------------------------------

-- Jobs' keys go past the integer range; a purchase order names its job
-- whole.
ALTER TABLE "PurchaseOrder" ALTER COLUMN "JobID" TYPE bigint;

-- A function whose key widens with it; a parameter's type cannot be
-- replaced in place, so it comes again with the purchasing functions.
DROP FUNCTION IF EXISTS "WebServiceOut_CreateJob"(integer, integer, varchar);
