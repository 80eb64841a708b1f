-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: documents, their categories and the records they
-- are linked to
-- ---------------------------------------------------------------------------

-- A document's and a category's keys come from the key names, which go past
-- the integer range; the rows that refer to them hold all of the key. A
-- link names a record of any kind by its key, so it holds any record's key.

-- The register's search view reads the keys; it is made again below, as it
-- was, once they are wide.
DROP VIEW "DocumentSearch";

ALTER TABLE "LU_DocumentCategory"
  ALTER COLUMN "DocumentCategoryID" TYPE bigint,
  ALTER COLUMN "ParentDocumentCategoryID" TYPE bigint;
ALTER TABLE "sa_FormDocumentCategory" ALTER COLUMN "DocumentCategoryID" TYPE bigint;

ALTER TABLE "Document"
  ALTER COLUMN "DocumentID" TYPE bigint,
  ALTER COLUMN "DocumentCategoryID" TYPE bigint;
ALTER TABLE "DocumentLink"
  ALTER COLUMN "DocumentID" TYPE bigint,
  ALTER COLUMN "PrimaryID" TYPE bigint;
ALTER TABLE "DocumentHistory" ALTER COLUMN "DocumentID" TYPE bigint;
ALTER TABLE "DocumentUsage" ALTER COLUMN "DocumentID" TYPE bigint;
ALTER TABLE "DocumentKeyword" ALTER COLUMN "DocumentID" TYPE bigint;
ALTER TABLE "DocumentContentType" ALTER COLUMN "DocumentID" TYPE bigint;

ALTER TYPE "DocumentHistoryListRow" ALTER ATTRIBUTE "DocumentID" TYPE bigint;

CREATE VIEW "DocumentSearch" AS
  SELECT d."DocumentID", d."DocumentName", c."DocumentCategoryDesc", d."AuthorName", d."Location",
         d."DateCreated", d."DateEntered", d."URL",
         (SELECT string_agg(k."Keyword", ', ' ORDER BY k."DocumentKeywordID")
          FROM "DocumentKeyword" k WHERE k."DocumentID" = d."DocumentID")::varchar(2000) AS "Keywords"
  FROM "Document" d
  LEFT JOIN "LU_DocumentCategory" c ON c."DocumentCategoryID" = d."DocumentCategoryID";

COMMENT ON VIEW "DocumentSearch" IS 'Documents as the register''s search lists them, without their files.';

-- Functions whose keys widen with them; a parameter's type cannot be
-- replaced in place, so they come again with the document functions.
DROP FUNCTION IF EXISTS "Document_Details_ByDocumentID"(integer);
DROP FUNCTION IF EXISTS "Document_Info_ByDocumentID"(integer);
DROP FUNCTION IF EXISTS "Document_ReadChunk"(integer, bigint, integer, text);
DROP FUNCTION IF EXISTS "Document_ValidateDocumentName"(integer);
DROP FUNCTION IF EXISTS "Document_DetailsForDocumentFrm_ByDocumentID"(integer);
DROP FUNCTION IF EXISTS "Document_GetDocument_ByDocumentID"(integer);
DROP FUNCTION IF EXISTS "LU_DocumentCategory_List_ByDocumentCategoryID"(integer);
DROP FUNCTION IF EXISTS "LU_DocumentCategory_ListParents"(integer);
DROP FUNCTION IF EXISTS "LU_DocumentCategory_Insert"(integer, varchar, integer);
DROP FUNCTION IF EXISTS "LU_DocumentCategory_Rename"(integer, varchar);
DROP FUNCTION IF EXISTS "Document_Details_ByCategoryID"(integer, varchar);
DROP FUNCTION IF EXISTS "Document_GetKeyword_ByDocumentID"(integer);
DROP FUNCTION IF EXISTS "DocumentLink_ListDocument"(integer, integer);
DROP FUNCTION IF EXISTS "DocumentLink_GetDocument"(integer, integer);
DROP FUNCTION IF EXISTS "DocumentLink_CheckDocumentExist"(integer, integer, integer, boolean);
DROP FUNCTION IF EXISTS "Document_ListLinked"(integer);
DROP FUNCTION IF EXISTS "DocumentHistory_Insert"(integer, varchar, bytea, timestamp, integer);
DROP FUNCTION IF EXISTS "DocumentHistory_Details_ByDocumentID"(integer);
DROP FUNCTION IF EXISTS "DocumentUsage_Details_ByDocumentID"(integer);
DROP FUNCTION IF EXISTS "Document_ContentType_ByDocumentID"(integer);
DROP FUNCTION IF EXISTS "Document_Insert"(integer, integer, varchar, bytea, timestamp, integer);
DROP FUNCTION IF EXISTS "sa_SearchForm_GetDocumentCategory"(varchar, integer);
DROP FUNCTION IF EXISTS "Document_DeleteUnlinked"(integer);
DROP FUNCTION IF EXISTS "DocumentLink_GetParentID"(integer, integer, integer);
