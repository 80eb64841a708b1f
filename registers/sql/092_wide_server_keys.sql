-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: keys the server's functions take from "sa_GetNextID"
-- ---------------------------------------------------------------------------

-- A key name's keys go past the integer range; a row whose key the server
-- takes that way, and a column referring to it, must hold all of it.
ALTER TABLE "CompanyInsurance" ALTER COLUMN "CompanyInsuranceID" TYPE bigint;
ALTER TABLE "JobNotification" ALTER COLUMN "JobNotificationID" TYPE bigint;
ALTER TABLE "JobNotificationRecipient" ALTER COLUMN "JobNotificationRecipientID" TYPE bigint,
  ALTER COLUMN "JobNotificationID" TYPE bigint;
ALTER TABLE "JobNotificationAttachment" ALTER COLUMN "JobNotificationAttachmentID" TYPE bigint,
  ALTER COLUMN "JobNotificationID" TYPE bigint;
ALTER TABLE "SiteBudgetYear" ALTER COLUMN "SiteBudgetYearID" TYPE bigint;
ALTER TABLE "SiteBudgetServiceType" ALTER COLUMN "SiteBudgetServiceTypeID" TYPE bigint;
ALTER TABLE "SiteBudget" ALTER COLUMN "SiteBudgetID" TYPE bigint;
ALTER TABLE "SiteScheduleDate" ALTER COLUMN "SiteScheduleDateID" TYPE bigint;
ALTER TABLE "SiteTenancyService" ALTER COLUMN "SiteTenancyServiceID" TYPE bigint;

-- Functions whose keys widen with them; a parameter's or result's type
-- cannot be replaced in place, so they come again with the register's
-- functions.
DROP FUNCTION IF EXISTS "Company_Insurance_ByCompanyID"(integer);
DROP FUNCTION IF EXISTS "JobNotification_List_ByCompanyID"(integer);
DROP FUNCTION IF EXISTS "JobNotificationRecipient_List_ByJobNotificationID"(integer);
DROP FUNCTION IF EXISTS "JobNotificationAttachment_List_ByJobNotificationID"(integer);
DROP FUNCTION IF EXISTS "JobNotification_Resend"(integer);
DROP FUNCTION IF EXISTS "JobNotification_List_BySiteID"(integer);
DROP FUNCTION IF EXISTS "SiteTenancy_ListServices_BySiteTenancyID"(integer);
DROP FUNCTION IF EXISTS "SiteTenancy_Service_Delete"(integer);
