-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: keys the server's functions take from "sa_GetNextID"
-- ---------------------------------------------------------------------------

-- A key name's keys go past the integer range; a row whose key the server
-- takes that way must hold all of it.
ALTER TABLE "DocumentHistory" ALTER COLUMN "DocumentHistoryID" TYPE bigint;

-- The function of a row by its key takes the key's own type; it is written
-- again with the document functions.
DROP FUNCTION IF EXISTS "DocumentHistory_Details_ByDocumentHistoryID"(integer);

-- The document form's history rows carry the key too.
ALTER TYPE "DocumentHistoryListRow" ALTER ATTRIBUTE "DocumentHistoryID" TYPE bigint;
