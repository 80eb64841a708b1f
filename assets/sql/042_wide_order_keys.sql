-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the purchase order a stock line came on
-- ---------------------------------------------------------------------------

-- Purchase orders' keys are bigint; a stock line and its history row hold
-- the order's key whole.
ALTER TABLE "StorePositionInventory" ALTER COLUMN "PurchaseOrderID" TYPE bigint;
ALTER TYPE "StorePositionInventoryHistoryRow" ALTER ATTRIBUTE "PurchaseOrderID" TYPE bigint;

-- Functions whose keys widen with them; a parameter's or result's type
-- cannot be replaced in place, so they come again with the asset and stock
-- functions.
DROP FUNCTION IF EXISTS "StorePositionInventory_OrderNo"(integer);
DROP FUNCTION IF EXISTS "Asset_GetPurchaseOrder"(integer, varchar, integer);
