-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the jobs the company register names
-- ---------------------------------------------------------------------------

-- Jobs' keys go past the integer range: a contact's authorisation, a
-- company's insurance and a job notification name their job whole.
ALTER TABLE "CompanyContactAuthorisation" ALTER COLUMN "JobID" TYPE bigint;
ALTER TABLE "CompanyInsurance" ALTER COLUMN "JobID" TYPE bigint;
ALTER TABLE "JobNotification" ALTER COLUMN "JobID" TYPE bigint;

-- Functions whose keys widen with them; a parameter's or result's type
-- cannot be replaced in place, so they come again with the register's
-- functions.
DROP FUNCTION IF EXISTS "CompanyContactAuthorisation_Details_ByCompanyContactID"(integer);
DROP FUNCTION IF EXISTS "Company_Insurance_ByCompanyID"(integer);
DROP FUNCTION IF EXISTS "CompanyTenant_History_Job"(integer);
DROP FUNCTION IF EXISTS "JobNotification_List_ByCompanyID"(integer);
DROP FUNCTION IF EXISTS "Comment_GetDetails_ByPrimaryID"(varchar, integer);
