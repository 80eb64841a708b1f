-- ---------------------------------------------------------------------------
-- Keys as wide as bigint
-- ---------------------------------------------------------------------------

-- Identities are bigint, so a busy table never runs out of keys.
ALTER TABLE "DocumentLink" ALTER COLUMN "DocumentLinkID" TYPE bigint;
