-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the record a document is linked to
-- ---------------------------------------------------------------------------

-- A link names its record by kind and key; jobs' keys go past the integer
-- range, so the key is held whole.
ALTER TABLE "DocumentLink" ALTER COLUMN "PrimaryID" TYPE bigint;

-- Functions whose keys widen with it; a parameter's or result's type cannot
-- be replaced in place, so they come again with the document functions.
DROP FUNCTION IF EXISTS "DocumentLink_ListDocument"(integer, integer);
DROP FUNCTION IF EXISTS "DocumentLink_GetDocument"(integer, integer);
DROP FUNCTION IF EXISTS "DocumentLink_CheckDocumentExist"(integer, integer, integer, boolean);
DROP FUNCTION IF EXISTS "DocumentLink_GetParentID"(integer, integer, integer);
DROP FUNCTION IF EXISTS "Document_ListLinked"(integer);
