-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: keys the server's functions take from "sa_GetNextID"
-- ---------------------------------------------------------------------------

-- A key name's keys go past the integer range; the stock movements, whose
-- keys the server takes that way, must hold all of it.
ALTER TABLE "StorePositionInventory" ALTER COLUMN "StorePositionInventoryID" TYPE bigint;

-- The function of a row by its key takes the key's own type; it is written
-- again with the stock functions.
DROP FUNCTION IF EXISTS "StorePositionInventory_Detail_ByStorePositionInventoryID"(integer);

-- A stock item's history rows carry the key too.
ALTER TYPE "StorePositionInventoryHistoryRow" ALTER ATTRIBUTE "StorePositionInventoryID" TYPE bigint;
