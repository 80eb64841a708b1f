-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the user who moved stock
-- ---------------------------------------------------------------------------

-- Users' keys are bigint; a stock movement and its history row hold the key
-- of the user who made it whole.
ALTER TABLE "StorePositionInventory" ALTER COLUMN "CreatedBy" TYPE bigint;
ALTER TYPE "StorePositionInventoryHistoryRow" ALTER ATTRIBUTE "CreatedBy" TYPE bigint;
