-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the document category of a service type
-- ---------------------------------------------------------------------------

-- A category's key goes past the integer range.
ALTER TABLE "LU_ServiceType" ALTER COLUMN "DocumentCategoryID" TYPE bigint;
