-- ---------------------------------------------------------------------------
-- Indexes of the document searches
--
-- Every search field has an index its condition uses ("sa_Search_Filter"):
-- texts compare lower(column::text), from the start (and for equality) on a
-- text_pattern_ops index of it, anywhere in it (contains, ends with) on a
-- trigram index of exactly that expression; numbers, keys and dates compare
-- the column itself. A field of a joined table is searched on that table's
-- indexes and joined back on the key.
-- ---------------------------------------------------------------------------

CREATE INDEX IF NOT EXISTS "Document_DocumentName_Contains" ON "Document" USING gin (lower("DocumentName") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Document_AuthorName_Prefix" ON "Document" (lower("AuthorName") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Document_AuthorName_Contains" ON "Document" USING gin (lower("AuthorName") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Document_Location_Prefix" ON "Document" (lower("Location") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Document_Location_Contains" ON "Document" USING gin (lower("Location") gin_trgm_ops);
CREATE INDEX IF NOT EXISTS "Document_DateEntered" ON "Document" ("DateEntered");
CREATE INDEX IF NOT EXISTS "Document_DateCreated" ON "Document" ("DateCreated");

CREATE INDEX IF NOT EXISTS "LU_DocumentCategory_DocumentCategoryDesc_Prefix" ON "LU_DocumentCategory" (lower("DocumentCategoryDesc") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "LU_DocumentCategory_DocumentCategoryDesc_Contains" ON "LU_DocumentCategory" USING gin (lower("DocumentCategoryDesc") gin_trgm_ops);
