-- ---------------------------------------------------------------------------
-- Demonstration paperwork of the jobs' cost lines: the stock used on job
-- 1011 came on the supplier's first invoice (purchasing's demonstration
-- data, applied later, makes it; a stock line holds the key without a
-- reference), and every scissor lift hire carries its hire docket.
-- ---------------------------------------------------------------------------

UPDATE "StorePositionInventory" s SET "PurchaseInvoiceID" = 1
WHERE s."JobID" = 1011 AND s."PurchaseInvoiceID" IS NULL;

-- Filed in the library as every demonstration document is.
INSERT INTO "LU_DocumentCategory" ("DocumentCategoryID", "DocumentCategoryDesc", "ParentDocumentCategoryID")
SELECT "sa_GetNextID"('LU_DocumentCategory'), 'Supplier paperwork', NULL
WHERE NOT EXISTS (SELECT 1 FROM "LU_DocumentCategory" c WHERE c."DocumentCategoryDesc" = 'Supplier paperwork');

INSERT INTO "LU_ContentType" ("ContentTypeID", "ContentTypeDesc")
SELECT "sa_GetNextID"('LU_ContentType'), 'Docket'
WHERE NOT EXISTS (SELECT 1 FROM "LU_ContentType" t WHERE t."ContentTypeDesc" = 'Docket');

INSERT INTO "Document" ("DocumentID", "DocumentName", "URL", "DateEntered", "DocumentCategoryID")
SELECT "sa_GetNextID"('Document'), 'Hire docket ' || c."JobID", 'https://example.com/library/hire-docket',
       localtimestamp,
       (SELECT g."DocumentCategoryID" FROM "LU_DocumentCategory" g WHERE g."DocumentCategoryDesc" = 'Supplier paperwork')
FROM "JobAdditionalCost" c
WHERE c."RefID" = 2 AND c."JobID" BETWEEN 1001 AND 1048
  AND NOT EXISTS (SELECT 1 FROM "Document" d WHERE d."DocumentName" = 'Hire docket ' || c."JobID");

INSERT INTO "DocumentContentType" ("DocumentContentTypeID", "DocumentID", "ContentTypeID")
SELECT "sa_GetNextID"('DocumentContentType'), d."DocumentID", t."ContentTypeID"
FROM "Document" d
JOIN "LU_ContentType" t ON t."ContentTypeDesc" = 'Docket'
WHERE d."DocumentName" LIKE 'Hire docket %'
ON CONFLICT ("DocumentID", "ContentTypeID") DO NOTHING;

INSERT INTO "DocumentLink" ("DocumentID", "DocumentTypeID", "PrimaryID")
SELECT d."DocumentID", 35, c."JobAdditionalCostID"
FROM "JobAdditionalCost" c
JOIN "Document" d ON d."DocumentName" = 'Hire docket ' || c."JobID"
WHERE c."RefID" = 2 AND c."JobID" BETWEEN 1001 AND 1048
ON CONFLICT ("DocumentTypeID", "PrimaryID", "DocumentID") DO NOTHING;
