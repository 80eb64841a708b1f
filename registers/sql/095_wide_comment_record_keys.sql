-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the record a comment is on
-- ---------------------------------------------------------------------------

-- A comment names the record it is on by that record's key; assets' keys
-- go past the integer range, so the comment holds the key whole.
ALTER TABLE "Comment" ALTER COLUMN "PrimaryID" TYPE bigint;
