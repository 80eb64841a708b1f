-- ---------------------------------------------------------------------------
-- The change history of records whose keys are bigint
-- ---------------------------------------------------------------------------

-- Record keys go past the integer range; a record's history holds its key
-- whole. A parameter's type cannot be replaced in place: the history
-- functions come again with their file.
ALTER TABLE "sa_History" ALTER COLUMN "PrimaryID" TYPE bigint;
DROP FUNCTION IF EXISTS "History_Insert"(varchar, varchar, integer, integer, integer, integer, timestamp);
DROP FUNCTION IF EXISTS "History_GetDetail_ByFormName"(varchar, integer);
