-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the documents the registers keep, and the records
-- comments are made on
-- ---------------------------------------------------------------------------

-- A document's key goes past the integer range; a certificate, a policy, a
-- notification's attachment or a contact's picture refers to the whole of it.
ALTER TABLE "CompanyContactAuthorisation" ALTER COLUMN "DocumentID" TYPE bigint;
ALTER TABLE "CompanyInsurance" ALTER COLUMN "DocumentID" TYPE bigint;
ALTER TABLE "VQN_SupplierInsurance" ALTER COLUMN "DocumentID" TYPE bigint;
ALTER TABLE "VQN_ContactLicense" ALTER COLUMN "DocumentID" TYPE bigint;
ALTER TABLE "JobNotificationAttachment" ALTER COLUMN "DocumentID" TYPE bigint;
-- A contact's picture is a document of the register too.
ALTER TABLE "CompanyContact" ALTER COLUMN "PictureDocumentID" TYPE bigint;

-- A comment names a record of any form by its key, so it holds any
-- record's key.
ALTER TABLE "Comment" ALTER COLUMN "PrimaryID" TYPE bigint;

-- Functions whose keys widen with them; a parameter's or result's type
-- cannot be replaced in place, so they come again with the register
-- functions.
DROP FUNCTION IF EXISTS "Comment_GetDetails_ByPrimaryID"(varchar, integer);
DROP FUNCTION IF EXISTS "CompanyContactAuthorisation_Details_ByCompanyContactID"(integer);
DROP FUNCTION IF EXISTS "Company_Insurance_ByCompanyID"(integer);
DROP FUNCTION IF EXISTS "JobNotificationAttachment_List_ByJobNotificationID"(bigint);
DROP FUNCTION IF EXISTS "VQN_GetSupplierInsurance"(integer);
DROP FUNCTION IF EXISTS "VQN_GetContactLicense"(integer);
