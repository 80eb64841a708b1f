-- ---------------------------------------------------------------------------
-- Keys as wide as bigint
-- ---------------------------------------------------------------------------

-- Identities are bigint: an import that loads the postcodes again and again
-- never runs out of keys.
ALTER TABLE "Postcode" ALTER COLUMN "PostcodeID" TYPE bigint;
