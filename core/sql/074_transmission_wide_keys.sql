-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the record a transmission names
-- ---------------------------------------------------------------------------

-- The accounting package is sent records of every register, whose keys go
-- past the integer range; the transmission log's functions take the key
-- whole (the log itself is purchasing's and widens with it). A parameter's
-- type cannot be replaced in place, so they come again with the accounting
-- functions.
DROP FUNCTION IF EXISTS "WebService_CheckStatus"(varchar, varchar, integer, boolean);
DROP FUNCTION IF EXISTS "WebService_UpdateStatus"(varchar, varchar, integer, integer);
DROP FUNCTION IF EXISTS "WebService_CheckTransmission"(varchar, varchar, integer, boolean);
