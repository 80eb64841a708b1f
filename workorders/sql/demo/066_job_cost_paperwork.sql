-- ---------------------------------------------------------------------------
-- Demonstration paperwork of the jobs' cost lines: the stock used on job
-- 1011 came on the supplier's first invoice (purchasing's demonstration
-- data, applied later, makes it; a stock line holds the key without a
-- reference), and every scissor lift hire carries its hire docket.
-- ---------------------------------------------------------------------------

UPDATE "StorePositionInventory" s SET "PurchaseInvoiceID" = 1
WHERE s."JobID" = 1011 AND s."PurchaseInvoiceID" IS NULL;

INSERT INTO "Document" ("DocumentID", "DocumentName", "URL", "DateEntered")
SELECT "sa_GetNextID"('Document'), 'Hire docket ' || c."JobID", 'https://example.com/library/hire-docket',
       localtimestamp
FROM "JobAdditionalCost" c
WHERE c."RefID" = 2 AND c."JobID" BETWEEN 1001 AND 1048
  AND NOT EXISTS (SELECT 1 FROM "Document" d WHERE d."DocumentName" = 'Hire docket ' || c."JobID");

INSERT INTO "DocumentLink" ("DocumentID", "DocumentTypeID", "PrimaryID")
SELECT d."DocumentID", 35, c."JobAdditionalCostID"
FROM "JobAdditionalCost" c
JOIN "Document" d ON d."DocumentName" = 'Hire docket ' || c."JobID"
WHERE c."RefID" = 2 AND c."JobID" BETWEEN 1001 AND 1048
ON CONFLICT ("DocumentTypeID", "PrimaryID", "DocumentID") DO NOTHING;
