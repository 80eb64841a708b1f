-- ---------------------------------------------------------------------------
-- Documents: reading and storing files, categories, keywords, links,
-- versions, loans and content types
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- One document
-- ===========================================================================

-- A document with its file, for writing it out.
SELECT "sa_Define_RowsByKey"('Document_Details_ByDocumentID', '"Document"', 'DocumentID',
                             "Description" => 'One document with its file.');

-- A document without its file but with the file's size, so that a large
-- file can be read in slices.
CREATE OR REPLACE FUNCTION "Document_Info_ByDocumentID"(
  "DocumentID" bigint)
RETURNS TABLE ("DocumentName" varchar(200), "URL" varchar(2000), "DocumentSize" bigint,
               "RowVersion" text)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT d."DocumentName", d."URL", octet_length(d."Document")::bigint, d.xmin::text
  FROM "Document" d
  WHERE d."DocumentID" = "Document_Info_ByDocumentID"."DocumentID"
$$;

COMMENT ON FUNCTION "Document_Info_ByDocumentID"(bigint) IS
  'Name, URL and file size of a document (size null without a file).';

-- Length bytes of a document's file from Offset (0 = the first byte); null
-- when the row is no longer the version RowVersion (from
-- Document_Info_ByDocumentID) names.
CREATE OR REPLACE FUNCTION "Document_ReadChunk"(
  "DocumentID" bigint,
  "Offset" bigint,
  "Length" integer,
  "RowVersion" text)
RETURNS bytea
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT substring(d."Document" FROM ("Document_ReadChunk"."Offset" + 1)::integer FOR "Document_ReadChunk"."Length")
  FROM "Document" d
  WHERE d."DocumentID" = "Document_ReadChunk"."DocumentID"
      AND d.xmin::text = "Document_ReadChunk"."RowVersion"
$$;

COMMENT ON FUNCTION "Document_ReadChunk"(bigint, bigint, integer, text) IS
  'A slice of a document''s file, for streaming it to disk.';

-- The name is the one a file is written under: it keeps no folder part and
-- no surrounding blanks.
CREATE OR REPLACE FUNCTION "Document_ValidateDocumentName"(
  "DocumentID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  UPDATE "Document" d
  SET "DocumentName" = btrim(regexp_replace(d."DocumentName", '^.*[/\\]', ''))
  WHERE d."DocumentID" = "Document_ValidateDocumentName"."DocumentID"
    AND d."DocumentName" IS DISTINCT FROM btrim(regexp_replace(d."DocumentName", '^.*[/\\]', ''));
END
$$;

COMMENT ON FUNCTION "Document_ValidateDocumentName"(bigint) IS
  'Strips a folder part and surrounding blanks from a document''s name.';

-- The register rows that new documents are appended to. It lists none: the
-- register is appended to, never browsed through here (every row would
-- bring its file).
CREATE OR REPLACE FUNCTION "Document_Details_AddByCategoryID"()
RETURNS SETOF "Document"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT * FROM "Document" WHERE false
$$;

COMMENT ON FUNCTION "Document_Details_AddByCategoryID"() IS
  'An empty set of register rows to append new documents to.';

-- The document form's row; the file is read and written through
-- Document_GetDocument_ByDocumentID, so it is left out here.
CREATE OR REPLACE FUNCTION "Document_DetailsForDocumentFrm_ByDocumentID"(
  "DocumentID" bigint)
RETURNS SETOF "Document"
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  d "Document";
BEGIN
  PERFORM "sa_RequireLogin"();
  FOR d IN SELECT * FROM "Document" x
    WHERE x."DocumentID" = "Document_DetailsForDocumentFrm_ByDocumentID"."DocumentID" LOOP
    d."Document" := NULL;
    RETURN NEXT d;
  END LOOP;
END
$$;

COMMENT ON FUNCTION "Document_DetailsForDocumentFrm_ByDocumentID"(bigint) IS
  'A document''s row for the register form, without its file.';

SELECT "sa_Define_RowsByKey"('Document_GetDocument_ByDocumentID', '"Document"', 'DocumentID',
                             "Description" => 'A document''s row with its file, edited to store a new file.');

-- ===========================================================================
-- Categories
-- ===========================================================================

-- Children of a category; -1 lists the top level.
CREATE OR REPLACE FUNCTION "LU_DocumentCategory_List_ByDocumentCategoryID"(
  "DocumentCategoryID" bigint)
RETURNS SETOF "LU_DocumentCategory"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c.*
  FROM "LU_DocumentCategory" c
  WHERE ("LU_DocumentCategory_List_ByDocumentCategoryID"."DocumentCategoryID" = -1
      AND c."ParentDocumentCategoryID" IS NULL)
      OR c."ParentDocumentCategoryID" = "LU_DocumentCategory_List_ByDocumentCategoryID"."DocumentCategoryID"
  ORDER BY c."DocumentCategoryDesc", c."DocumentCategoryID"
$$;

COMMENT ON FUNCTION "LU_DocumentCategory_List_ByDocumentCategoryID"(bigint) IS
  'The sub-categories of a category (-1: the top level), inactive ones included.';

-- The ancestors of a category from the top level down, without itself.
CREATE OR REPLACE FUNCTION "LU_DocumentCategory_ListParents"(
  "DocumentCategoryID" bigint)
RETURNS SETOF "LU_DocumentCategory"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  WITH RECURSIVE up(id, depth) AS (
    SELECT c."ParentDocumentCategoryID", 1
    FROM "LU_DocumentCategory" c
      WHERE c."DocumentCategoryID" = "LU_DocumentCategory_ListParents"."DocumentCategoryID"
    UNION ALL
    SELECT c."ParentDocumentCategoryID", up.depth + 1
    FROM up JOIN "LU_DocumentCategory" c ON c."DocumentCategoryID" = up.id
    WHERE up.depth < 100
  )
  SELECT c.*
  FROM up JOIN "LU_DocumentCategory" c ON c."DocumentCategoryID" = up.id
  ORDER BY up.depth DESC
$$;

COMMENT ON FUNCTION "LU_DocumentCategory_ListParents"(bigint) IS
  'Ancestors of a category, top level first, without the category itself.';

CREATE OR REPLACE FUNCTION "LU_DocumentCategory_Insert"(
  "ParentDocumentCategoryID" bigint,
  "DocumentCategoryDesc" varchar(50),
  INOUT "DocumentCategoryID" bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  "LU_DocumentCategory_Insert"."DocumentCategoryID" := "sa_GetNextID"('LU_DocumentCategory');
  INSERT INTO "LU_DocumentCategory" ("DocumentCategoryID", "DocumentCategoryDesc", "ParentDocumentCategoryID")
  VALUES ("LU_DocumentCategory_Insert"."DocumentCategoryID",
    "LU_DocumentCategory_Insert"."DocumentCategoryDesc",
          NULLIF("LU_DocumentCategory_Insert"."ParentDocumentCategoryID", -1));
END
$$;

COMMENT ON FUNCTION "LU_DocumentCategory_Insert"(bigint, varchar, bigint) IS
  'Adds a category under a parent (-1: top level) and returns its key.';

CREATE OR REPLACE FUNCTION "LU_DocumentCategory_Rename"(
  "DocumentCategoryID" bigint,
  "DocumentCategoryDesc" varchar(50))
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  UPDATE "LU_DocumentCategory" c SET "DocumentCategoryDesc" = "LU_DocumentCategory_Rename"."DocumentCategoryDesc"
    WHERE c."DocumentCategoryID" = "LU_DocumentCategory_Rename"."DocumentCategoryID"
$$;

COMMENT ON FUNCTION "LU_DocumentCategory_Rename"(bigint, varchar) IS 'Renames a category.';

SELECT "sa_Define_List"('LU_DocumentCategory_All', '"LU_DocumentCategory"', '{DocumentCategoryDesc}',
                        'Every category, for lookups.');

-- Documents of a category (-1: those without one) whose name or a keyword
-- holds the search value; an empty value matches all.
CREATE OR REPLACE FUNCTION "Document_Details_ByCategoryID"(
  "DocumentCategoryID" bigint,
  "SearchValue" varchar(200))
RETURNS TABLE ("DocumentID" bigint, "DocumentName" varchar(200), "DateEntered" timestamp)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT d."DocumentID", d."DocumentName", d."DateEntered"
  FROM "Document" d
  WHERE (("Document_Details_ByCategoryID"."DocumentCategoryID" = -1 AND d."DocumentCategoryID" IS NULL)
      OR d."DocumentCategoryID" = "Document_Details_ByCategoryID"."DocumentCategoryID")
    AND (coalesce("Document_Details_ByCategoryID"."SearchValue", '') = ''
         OR strpos(lower(d."DocumentName"), lower("Document_Details_ByCategoryID"."SearchValue")) > 0
         OR EXISTS (SELECT 1 FROM "DocumentKeyword" k
                    WHERE k."DocumentID" = d."DocumentID" AND strpos(lower(k."Keyword"),
                      lower("Document_Details_ByCategoryID"."SearchValue")) > 0))
  ORDER BY d."DocumentName", d."DocumentID"
$$;

COMMENT ON FUNCTION "Document_Details_ByCategoryID"(bigint, varchar) IS
  'Documents of a category matching a search text in name or keywords.';

-- The documents a user stored that no record links to. The logged-in
-- session's user counts, not the argument, once there is one.
CREATE OR REPLACE FUNCTION "Document_ListUnattached_ByUserID"(
  "UserID" bigint)
RETURNS TABLE ("DocumentID" bigint, "DocumentName" varchar(200), "DateEntered" timestamp)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT d."DocumentID", d."DocumentName", d."DateEntered"
  FROM "Document" d
  WHERE d."EnteredBy" = coalesce("sa_SessionUserID"(), "Document_ListUnattached_ByUserID"."UserID")
    AND NOT EXISTS (SELECT 1 FROM "DocumentLink" l WHERE l."DocumentID" = d."DocumentID")
  ORDER BY d."DateEntered" DESC, d."DocumentID"
$$;

COMMENT ON FUNCTION "Document_ListUnattached_ByUserID"(bigint) IS
  'Documents the user stored that are linked to nothing.';

-- ===========================================================================
-- Keywords
-- ===========================================================================

CREATE OR REPLACE FUNCTION "Document_ListKeyword"()
RETURNS TABLE ("Keyword" varchar(100))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT min(k."Keyword" COLLATE "C")::varchar(100)
  FROM "DocumentKeyword" k
  GROUP BY lower(k."Keyword")
  ORDER BY lower(k."Keyword")
$$;

COMMENT ON FUNCTION "Document_ListKeyword"() IS 'Every keyword in use, once regardless of case.';

SELECT "sa_Define_RowsByKey"('Document_GetKeyword_ByDocumentID', '"DocumentKeyword"', 'DocumentID',
                             '{DocumentKeywordID}', 'A document''s keyword rows.');

-- ===========================================================================
-- Links
-- ===========================================================================

CREATE OR REPLACE FUNCTION "DocumentLink_ListDocument"(
  "DocumentTypeID" integer,
  "PrimaryID" bigint)
RETURNS TABLE (
  "DocumentID" bigint, "DocumentName" varchar(200), "DocumentCategoryDesc" varchar(80),
  "DateEntered" timestamp)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT d."DocumentID", d."DocumentName", c."DocumentCategoryDesc", d."DateEntered"
  FROM "DocumentLink" l
  JOIN "Document" d ON d."DocumentID" = l."DocumentID"
  LEFT JOIN "LU_DocumentCategory" c ON c."DocumentCategoryID" = d."DocumentCategoryID"
  WHERE l."DocumentTypeID" = "DocumentLink_ListDocument"."DocumentTypeID"
      AND l."PrimaryID" = "DocumentLink_ListDocument"."PrimaryID"
  ORDER BY d."DocumentName"
$$;

COMMENT ON FUNCTION "DocumentLink_ListDocument"(integer, bigint) IS
  'The documents linked to a record, with name, category and date.';

CREATE OR REPLACE FUNCTION "DocumentLink_GetDocument"(
  "DocumentTypeID" integer,
  "PrimaryID" bigint)
RETURNS SETOF "DocumentLink"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT * FROM "DocumentLink" l WHERE l."DocumentTypeID" = "DocumentLink_GetDocument"."DocumentTypeID"
      AND l."PrimaryID" = "DocumentLink_GetDocument"."PrimaryID"
  ORDER BY l."DocumentLinkID"
$$;

COMMENT ON FUNCTION "DocumentLink_GetDocument"(integer, bigint) IS
  'The link rows of a record, edited in place by the Documents tab.';

CREATE OR REPLACE FUNCTION "DocumentLink_CheckDocumentExist"(
  "DocumentTypeID" integer,
  "PrimaryID" bigint,
  "DocumentID" bigint,
  INOUT "Exist" boolean DEFAULT NULL)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT EXISTS (SELECT 1 FROM "DocumentLink" l
                 WHERE l."DocumentTypeID" = "DocumentLink_CheckDocumentExist"."DocumentTypeID"
                     AND l."PrimaryID" = "DocumentLink_CheckDocumentExist"."PrimaryID"
                     AND l."DocumentID" = "DocumentLink_CheckDocumentExist"."DocumentID")
$$;

COMMENT ON FUNCTION "DocumentLink_CheckDocumentExist"(integer, bigint, bigint, boolean) IS
  'Whether a document is already linked to a record.';

CREATE OR REPLACE FUNCTION "Document_ListLinked"(
  "DocumentID" bigint)
RETURNS TABLE ("DocumentTypeID" integer, "DocumentTypeDesc" varchar(50), "PrimaryID" bigint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT l."DocumentTypeID", t."DocumentTypeDesc", l."PrimaryID"
  FROM "DocumentLink" l JOIN "LU_DocumentType" t ON t."DocumentTypeID" = l."DocumentTypeID"
  WHERE l."DocumentID" = "Document_ListLinked"."DocumentID"
  ORDER BY t."DocumentTypeDesc", l."PrimaryID"
$$;

COMMENT ON FUNCTION "Document_ListLinked"(bigint) IS 'The records a document is linked to.';

-- ===========================================================================
-- Versions, loans and content types
-- ===========================================================================

CREATE OR REPLACE FUNCTION "DocumentHistory_Insert"(
  "DocumentID" bigint,
  "DocumentName" varchar(200),
  "Document" bytea,
  "DateEntered" timestamp,
  "EnteredBy" bigint)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  INSERT INTO "DocumentHistory" ("DocumentHistoryID", "DocumentID", "DocumentName", "Document",
                                 "DateEntered", "EnteredBy")
  VALUES ("sa_GetNextID"('DocumentHistory'), "DocumentHistory_Insert"."DocumentID",
    "DocumentHistory_Insert"."DocumentName", "DocumentHistory_Insert"."Document",
    "DocumentHistory_Insert"."DateEntered", "DocumentHistory_Insert"."EnteredBy")
$$;

COMMENT ON FUNCTION "DocumentHistory_Insert"(bigint, varchar, bytea, timestamp, bigint) IS
  'Keeps a version of a document''s file.';

CREATE OR REPLACE FUNCTION "DocumentHistory_Details_ByDocumentID"(
  "DocumentID" bigint)
RETURNS SETOF "DocumentHistoryListRow"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT h."DocumentHistoryID", h."DocumentID", h."DocumentName", h."DateEntered", h."EnteredBy"
  FROM "DocumentHistory" h WHERE h."DocumentID" = "DocumentHistory_Details_ByDocumentID"."DocumentID"
  ORDER BY h."DateEntered" DESC, h."DocumentHistoryID" DESC
$$;

COMMENT ON FUNCTION "DocumentHistory_Details_ByDocumentID"(bigint) IS
  'Earlier versions of a document, without their files.';

SELECT "sa_Define_RowsByKey"('DocumentHistory_Details_ByDocumentHistoryID', '"DocumentHistory"',
                             'DocumentHistoryID', "Description" => 'One earlier version with its file.');

SELECT "sa_Define_RowsByKey"('DocumentUsage_Details_ByDocumentID', '"DocumentUsage"', 'DocumentID',
                             '{DateUsed,DocumentUsageID}', 'Loans of a document.');

SELECT "sa_Define_RowsByKey"('Document_ContentType_ByDocumentID', '"DocumentContentType"', 'DocumentID',
                             "Description" => 'Content types ticked for a document.');

SELECT "sa_Define_List"('LU_ContentType_All', '"LU_ContentType"', '{ContentTypeDesc}', 'Every content type.');

-- ===========================================================================
-- Storing new documents
-- ===========================================================================

-- A new register row with its file. Sent as one binary parameter and
-- returning nothing of it, so a large file crosses the wire once.
CREATE OR REPLACE FUNCTION "Document_Insert"(
  "DocumentID" bigint,
  "DocumentCategoryID" bigint,
  "DocumentName" varchar(200),
  "Document" bytea,
  "DateEntered" timestamp,
  "EnteredBy" bigint)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  INSERT INTO "Document" ("DocumentID", "DocumentCategoryID", "DocumentName", "Document", "DateEntered",
                          "EnteredBy", "IncludeInTaskPane")
  VALUES ("Document_Insert"."DocumentID", "Document_Insert"."DocumentCategoryID",
    "Document_Insert"."DocumentName", "Document_Insert"."Document", "Document_Insert"."DateEntered",
    "Document_Insert"."EnteredBy", false)
$$;

COMMENT ON FUNCTION "Document_Insert"(bigint, bigint, varchar, bytea, timestamp, bigint) IS
  'Stores a new document with its file.';

-- The category configured for a form (by class name); null when none.
CREATE OR REPLACE FUNCTION "sa_SearchForm_GetDocumentCategory"(
  "FormName" varchar(255),
  INOUT "DocumentCategoryID" bigint DEFAULT NULL)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT (SELECT f."DocumentCategoryID" FROM "sa_FormDocumentCategory" f
    WHERE f."FormName" = "sa_SearchForm_GetDocumentCategory"."FormName")
$$;

COMMENT ON FUNCTION "sa_SearchForm_GetDocumentCategory"(varchar, bigint) IS
  'The document category a form''s document picker opens at.';
