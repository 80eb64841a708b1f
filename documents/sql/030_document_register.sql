-- ---------------------------------------------------------------------------
-- The document register form: what its search looks through, and its
-- search definition.
-- ---------------------------------------------------------------------------

-- One row per document as the register's search lists it; the file itself
-- stays out so that a search never reads it.
CREATE VIEW "DocumentSearch" AS
  SELECT d."DocumentID", d."DocumentName", c."DocumentCategoryDesc", d."AuthorName", d."Location",
         d."DateCreated", d."DateEntered", d."URL",
         (SELECT string_agg(k."Keyword", ', ' ORDER BY k."DocumentKeywordID")
          FROM "DocumentKeyword" k WHERE k."DocumentID" = d."DocumentID")::varchar(2000) AS "Keywords"
  FROM "Document" d
  LEFT JOIN "LU_DocumentCategory" c ON c."DocumentCategoryID" = d."DocumentCategoryID";

COMMENT ON VIEW "DocumentSearch" IS 'Documents as the register''s search lists them, without their files.';

CREATE INDEX IF NOT EXISTS "Document_DocumentName_Prefix" ON "Document" (lower("DocumentName") text_pattern_ops);
CREATE INDEX IF NOT EXISTS "Document_DocumentName_Order" ON "Document" ("DocumentName", "DocumentID");
CREATE INDEX IF NOT EXISTS "Document_DocumentName_Trigram" ON "Document" USING gin ("DocumentName" gin_trgm_ops);

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Document Details', 'Document_Search', false
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Document Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Document Name', 'DocumentName', 'string'),
             (2, 'Category', 'DocumentCategoryDesc', 'string'),
             (3, 'Author', 'AuthorName', 'string'),
             (4, 'Location', 'Location', 'string'),
             (5, 'Keyword', 'Keywords', 'string'),
             (6, 'Date Entered', 'DateEntered', 'date'),
             (7, 'Date Created', 'DateCreated', 'date'),
             (8, 'Document ID', 'DocumentID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
