-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the documents of the reports and e-mail templates,
-- and the record a report is run for
-- ---------------------------------------------------------------------------

-- A document's key goes past the integer range; a template's attachment
-- refers to the whole of it.
ALTER TABLE "EmailTemplateAttachment" ALTER COLUMN "DocumentID" TYPE bigint;

-- A report is run for, and attached to, a record of any kind by its key, so
-- the key is bigint; these functions come again with the report functions.
DROP FUNCTION IF EXISTS "sa_Report_GetReportFileName_ByReportIDPrimaryID"(bigint, integer, varchar);
DROP FUNCTION IF EXISTS "sa_Report_GetDefaultDocumentCategory"(bigint, varchar, integer);
DROP FUNCTION IF EXISTS "sa_Report_AttachDocument_ByReportPrimaryCategory"(bigint, bytea, integer, integer, integer,
                                                                           integer);
DROP FUNCTION IF EXISTS "Report_JobSheet"(integer);
DROP FUNCTION IF EXISTS "Report_JobSheet_Orders"(integer);
DROP FUNCTION IF EXISTS "Report_DocumentSheet"(integer);
DROP FUNCTION IF EXISTS "Report_DocumentSheet_Links"(integer);
DROP FUNCTION IF EXISTS "EmailTemplate_GetAttachment_ByEmailTemplateID"(integer);
DROP FUNCTION IF EXISTS "EmailTemplate_AddAttachment"(integer, integer);
DROP FUNCTION IF EXISTS "EmailTemplate_UpdateAttachment"(bigint, integer);
