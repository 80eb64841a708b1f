-- ---------------------------------------------------------------------------
-- Indexes of the users form searches
--
-- Every search field has an index its condition uses ("sa_Search_Filter"):
-- texts compare lower(column::text), from the start (and for equality) on a
-- text_pattern_ops index of it, anywhere in it (contains, ends with) on a
-- trigram index of exactly that expression; numbers, keys and dates compare
-- the column itself. A field of a joined table is searched on that table's
-- indexes and joined back on the key.
-- ---------------------------------------------------------------------------

CREATE INDEX IF NOT EXISTS "sa_User_UserName_Prefix" ON "sa_User" (lower("UserName") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "sa_User_UserName_Order" ON "sa_User" ("UserName", "UserID");
CREATE INDEX IF NOT EXISTS "sa_User_UserName_Contains" ON "sa_User" USING gin (lower("UserName") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "sa_User_SecurityLevel" ON "sa_User" ("SecurityLevel");
CREATE INDEX IF NOT EXISTS "sa_User_LockedOut" ON "sa_User" ("LockedOut");
CREATE INDEX IF NOT EXISTS "sa_User_Disabled" ON "sa_User" ("Disabled");
