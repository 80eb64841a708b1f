-- ---------------------------------------------------------------------------
-- Demonstration categories and content types for the Library, with the
-- demonstration documents filed under them.
-- ---------------------------------------------------------------------------

-- Top-level categories first, so the sub-categories find their parent.
INSERT INTO "LU_DocumentCategory" ("DocumentCategoryID", "DocumentCategoryDesc", "ParentDocumentCategoryID")
SELECT "sa_GetNextID"('LU_DocumentCategory'), v.name, NULL
FROM (VALUES ('Policies'), ('Guidance'), ('Checklists'), ('Drawings'), ('Certificates')) AS v(name)
WHERE NOT EXISTS (SELECT 1 FROM "LU_DocumentCategory" c WHERE c."DocumentCategoryDesc" = v.name);

INSERT INTO "LU_DocumentCategory" ("DocumentCategoryID", "DocumentCategoryDesc", "ParentDocumentCategoryID")
SELECT "sa_GetNextID"('LU_DocumentCategory'), v.name,
       (SELECT p."DocumentCategoryID" FROM "LU_DocumentCategory" p WHERE p."DocumentCategoryDesc" = v.parent)
FROM (VALUES ('Safety', 'Guidance'), ('Building services', 'Guidance'), ('Inspections', 'Checklists'))
     AS v(name, parent)
WHERE NOT EXISTS (SELECT 1 FROM "LU_DocumentCategory" c WHERE c."DocumentCategoryDesc" = v.name);

INSERT INTO "LU_ContentType" ("ContentTypeID", "ContentTypeDesc")
SELECT "sa_GetNextID"('LU_ContentType'), v.name
FROM (VALUES ('Policy'), ('Procedure'), ('Checklist'), ('Guidance note'), ('Drawing'), ('Manual'),
             ('Certificate'), ('Report')) AS v(name)
WHERE NOT EXISTS (SELECT 1 FROM "LU_ContentType" t WHERE t."ContentTypeDesc" = v.name);

UPDATE "Document" d SET "DocumentCategoryID" = c."DocumentCategoryID"
FROM (VALUES ('Asset management policy', 'Policies'),
             ('Work health and safety guide', 'Safety'),
             ('Fire door inspection checklist', 'Inspections'),
             ('Legionella control guidance', 'Safety'),
             ('Energy efficiency in buildings', 'Building services')) AS v(document, category)
JOIN "LU_DocumentCategory" c ON c."DocumentCategoryDesc" = v.category
WHERE d."DocumentName" = v.document AND d."DocumentCategoryID" IS NULL;

INSERT INTO "DocumentContentType" ("DocumentContentTypeID", "DocumentID", "ContentTypeID")
SELECT "sa_GetNextID"('DocumentContentType'), d."DocumentID", t."ContentTypeID"
FROM (VALUES ('Asset management policy', 'Policy'),
             ('Work health and safety guide', 'Guidance note'),
             ('Work health and safety guide', 'Procedure'),
             ('Fire door inspection checklist', 'Checklist'),
             ('Legionella control guidance', 'Guidance note'),
             ('Energy efficiency in buildings', 'Report')) AS v(document, content)
JOIN "Document" d ON d."DocumentName" = v.document
JOIN "LU_ContentType" t ON t."ContentTypeDesc" = v.content
ON CONFLICT ("DocumentID", "ContentTypeID") DO NOTHING;
