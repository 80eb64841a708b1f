-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the record a document is attached to
-- ---------------------------------------------------------------------------

-- A document's link names the record it is attached to by that record's
-- key; assets' keys go past the integer range, so the link holds the key
-- whole.
ALTER TABLE "DocumentLink" ALTER COLUMN "PrimaryID" TYPE bigint;
