-- ---------------------------------------------------------------------------
-- Edit locks of records whose keys are bigint
-- ---------------------------------------------------------------------------

-- Record keys go past the integer range; the edit-lock functions take the
-- key whole. A parameter's type cannot be replaced in place: they come
-- again with the record-lock functions.
DROP FUNCTION IF EXISTS "sa_RecordLock_Acquire"(varchar, integer, boolean, varchar);
DROP FUNCTION IF EXISTS "sa_RecordLock_Holder"(varchar, integer, varchar);
