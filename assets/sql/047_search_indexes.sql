-- ---------------------------------------------------------------------------
-- Indexes of the asset, asset type, inventory and store searches
--
-- Every search field has an index its condition uses ("sa_Search_Filter"):
-- texts compare lower(column::text), from the start (and for equality) on a
-- text_pattern_ops index of it, anywhere in it (contains, ends with) on a
-- trigram index of exactly that expression; numbers, keys and dates compare
-- the column itself. A field of a joined table is searched on that table's
-- indexes and joined back on the key.
-- ---------------------------------------------------------------------------

CREATE INDEX IF NOT EXISTS "Asset_AssetNo_Contains" ON "Asset" USING gin (lower("AssetNo") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Asset_AssetName_Contains" ON "Asset" USING gin (lower("AssetName") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Asset_Barcode_Prefix" ON "Asset" (lower("Barcode") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Asset_Barcode_Contains" ON "Asset" USING gin (lower("Barcode") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Asset_ModelNumber_Prefix" ON "Asset" (lower("ModelNumber") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Asset_ModelNumber_Contains" ON "Asset" USING gin (lower("ModelNumber") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Asset_SerialNumber_Prefix" ON "Asset" (lower("SerialNumber") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Asset_SerialNumber_Contains" ON "Asset" USING gin (lower("SerialNumber") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Asset_InstallationDate" ON "Asset" ("InstallationDate");
CREATE INDEX IF NOT EXISTS "Asset_SiteBuildingID" ON "Asset" ("SiteBuildingID");
CREATE INDEX IF NOT EXISTS "Asset_AssetSystemID" ON "Asset" ("AssetSystemID");
CREATE INDEX IF NOT EXISTS "Asset_AssetStatusID" ON "Asset" ("AssetStatusID");

CREATE INDEX IF NOT EXISTS "SiteBuilding_BuildingName_Prefix" ON "SiteBuilding" (lower("BuildingName") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "SiteBuilding_BuildingName_Contains" ON "SiteBuilding" USING gin (lower("BuildingName") gin_trgm_ops);

CREATE INDEX IF NOT EXISTS "LU_AssetSystem_AssetSystemDesc_Prefix" ON "LU_AssetSystem" (lower("AssetSystemDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "LU_AssetSystem_AssetSystemDesc_Contains" ON "LU_AssetSystem" USING gin (lower("AssetSystemDesc") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "LU_AssetSystem_GroupDesc_Prefix" ON "LU_AssetSystem" (lower("GroupDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "LU_AssetSystem_GroupDesc_Contains" ON "LU_AssetSystem" USING gin (lower("GroupDesc") gin_trgm_ops);

CREATE INDEX IF NOT EXISTS "LU_AssetType_AssetTypeDesc_Prefix" ON "LU_AssetType" (lower("AssetTypeDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "LU_AssetType_AssetTypeDesc_Contains" ON "LU_AssetType" USING gin (lower("AssetTypeDesc") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "LU_AssetType_AssetTypeDesc_Order" ON "LU_AssetType" ("AssetTypeDesc", "AssetTypeID");

CREATE INDEX IF NOT EXISTS "LU_AssetStatus_AssetStatusDesc_Prefix" ON "LU_AssetStatus" (lower("AssetStatusDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "LU_AssetStatus_AssetStatusDesc_Contains" ON "LU_AssetStatus" USING gin (lower("AssetStatusDesc") gin_trgm_ops);

CREATE INDEX IF NOT EXISTS "Inventory_InventoryNo_Prefix" ON "Inventory" (lower("InventoryNo") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Inventory_InventoryNo_Contains" ON "Inventory" USING gin (lower("InventoryNo") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Inventory_InventoryDesc_Prefix" ON "Inventory" (lower("InventoryDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Inventory_InventoryDesc_Contains" ON "Inventory" USING gin (lower("InventoryDesc") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Inventory_Barcode_Prefix" ON "Inventory" (lower("Barcode") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Inventory_Barcode_Contains" ON "Inventory" USING gin (lower("Barcode") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Inventory_InventoryTypeID" ON "Inventory" ("InventoryTypeID");
CREATE INDEX IF NOT EXISTS "Inventory_InventoryItemID" ON "Inventory" ("InventoryItemID");
CREATE INDEX IF NOT EXISTS "Inventory_InventorySubItemID" ON "Inventory" ("InventorySubItemID");

CREATE INDEX IF NOT EXISTS "LU_InventoryType_InventoryTypeName_Prefix" ON "LU_InventoryType" (lower("InventoryTypeName") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "LU_InventoryType_InventoryTypeName_Contains" ON "LU_InventoryType" USING gin (lower("InventoryTypeName") gin_trgm_ops);

CREATE INDEX IF NOT EXISTS "LU_InventoryItem_InventoryItemDesc_Prefix" ON "LU_InventoryItem" (lower("InventoryItemDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "LU_InventoryItem_InventoryItemDesc_Contains" ON "LU_InventoryItem" USING gin (lower("InventoryItemDesc") gin_trgm_ops);

CREATE INDEX IF NOT EXISTS "LU_InventorySubItem_InventorySubItemDesc_Prefix" ON "LU_InventorySubItem" (lower("InventorySubItemDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "LU_InventorySubItem_InventorySubItemDesc_Contains" ON "LU_InventorySubItem" USING gin (lower("InventorySubItemDesc") gin_trgm_ops);

CREATE INDEX IF NOT EXISTS "Store_StoreDesc_Prefix" ON "Store" (lower("StoreDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Store_StoreDesc_Order" ON "Store" ("StoreDesc", "StoreID");
CREATE INDEX IF NOT EXISTS "Store_StoreDesc_Contains" ON "Store" USING gin (lower("StoreDesc") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Store_Suburb_Prefix" ON "Store" (lower("Suburb") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Store_Suburb_Contains" ON "Store" USING gin (lower("Suburb") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Store_State_Prefix" ON "Store" (lower("State") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Store_State_Contains" ON "Store" USING gin (lower("State") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Store_PostCode_Prefix" ON "Store" (lower("PostCode") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Store_PostCode_Contains" ON "Store" USING gin (lower("PostCode") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Store_PhoneNo_Prefix" ON "Store" (lower("PhoneNo") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Store_PhoneNo_Contains" ON "Store" USING gin (lower("PhoneNo") gin_trgm_ops);
