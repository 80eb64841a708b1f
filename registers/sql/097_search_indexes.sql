-- ---------------------------------------------------------------------------
-- Indexes of the company, site, key and room type searches
--
-- Every search field has an index its condition uses ("sa_Search_Filter"):
-- texts compare lower(column::text), from the start (and for equality) on a
-- text_pattern_ops index of it, anywhere in it (contains, ends with) on a
-- trigram index of exactly that expression; numbers, keys and dates compare
-- the column itself. A field of a joined table is searched on that table's
-- indexes and joined back on the key.
-- ---------------------------------------------------------------------------

CREATE INDEX IF NOT EXISTS "Company_CompanyName_Contains" ON "Company" USING gin (lower("CompanyName") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Company_VendorID_Prefix" ON "Company" (lower("VendorID") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Company_VendorID_Contains" ON "Company" USING gin (lower("VendorID") gin_trgm_ops);

CREATE INDEX IF NOT EXISTS "LU_CompanyStatus_CompanyStatusDesc_Prefix" ON "LU_CompanyStatus" (lower("CompanyStatusDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "LU_CompanyStatus_CompanyStatusDesc_Contains" ON "LU_CompanyStatus" USING gin (lower("CompanyStatusDesc") gin_trgm_ops);

CREATE INDEX IF NOT EXISTS "LU_BusinessType_BusinessTypeDesc_Prefix" ON "LU_BusinessType" (lower("BusinessTypeDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "LU_BusinessType_BusinessTypeDesc_Contains" ON "LU_BusinessType" USING gin (lower("BusinessTypeDesc") gin_trgm_ops);

-- A company's row shows its main contact, whose name and phone it searches:
-- indexes of the main contacts alone (the join back to the company is on
-- the index that keeps one main contact a company).
CREATE INDEX IF NOT EXISTS "CompanyContact_MainName_Prefix" ON "CompanyContact"
  (lower("C_ContactName") text_pattern_ops) WHERE "MainContact";
CREATE INDEX IF NOT EXISTS "CompanyContact_MainName_Contains" ON "CompanyContact"
  USING gin (lower("C_ContactName") gin_trgm_ops) WHERE "MainContact";
CREATE INDEX IF NOT EXISTS "CompanyContact_MainPhone_Prefix" ON "CompanyContact"
  (lower("PhoneNo") text_pattern_ops) WHERE "MainContact";
CREATE INDEX IF NOT EXISTS "CompanyContact_MainPhone_Contains" ON "CompanyContact"
  USING gin (lower("PhoneNo") gin_trgm_ops) WHERE "MainContact";

-- The order the site search lists in, so that a search that finds many
-- sites stops at its limit.
CREATE INDEX IF NOT EXISTS "Site_SiteName_Order" ON "Site" ("SiteName", "SiteID");
CREATE INDEX IF NOT EXISTS "Site_SiteName_Contains" ON "Site" USING gin (lower("SiteName") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Site_Address_Prefix" ON "Site" (lower("Address") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Site_Address_Contains" ON "Site" USING gin (lower("Address") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Site_Suburb_Prefix" ON "Site" (lower("Suburb") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Site_Suburb_Contains" ON "Site" USING gin (lower("Suburb") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Site_PropertyNumber_Prefix" ON "Site" (lower("PropertyNumber") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Site_PropertyNumber_Contains" ON "Site" USING gin (lower("PropertyNumber") gin_trgm_ops);

CREATE INDEX IF NOT EXISTS "Key_KeyNo_Prefix" ON "Key" (lower("KeyNo") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Key_KeyNo_Order" ON "Key" ("KeyNo", "KeyID");
CREATE INDEX IF NOT EXISTS "Key_KeyNo_Contains" ON "Key" USING gin (lower("KeyNo") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Key_KeyDescription_Prefix" ON "Key" (lower("KeyDescription") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Key_KeyDescription_Contains" ON "Key" USING gin (lower("KeyDescription") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Key_MasterKeyNo_Prefix" ON "Key" (lower("MasterKeyNo") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Key_MasterKeyNo_Contains" ON "Key" USING gin (lower("MasterKeyNo") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Key_NoOfDuplicates" ON "Key" ("NoOfDuplicates");

CREATE INDEX IF NOT EXISTS "LU_RoomType_RoomTypeDesc_Prefix" ON "LU_RoomType" (lower("RoomTypeDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "LU_RoomType_RoomTypeDesc_Contains" ON "LU_RoomType" USING gin (lower("RoomTypeDesc") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "LU_RoomType_RoomTypeDesc_Order" ON "LU_RoomType" ("RoomTypeDesc", "RoomTypeID");
