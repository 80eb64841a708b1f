-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the jobs
-- ---------------------------------------------------------------------------

-- A job's key comes from the key name "Job", which goes past the integer
-- range; the job, its parent job and every row of the work orders that
-- names a job hold all of it. The job search lists the key, so it is made
-- again around the change.
DROP VIEW "JobSearch";

ALTER TABLE "Job" ALTER COLUMN "JobID" TYPE bigint, ALTER COLUMN "ParentID" TYPE bigint;
ALTER TABLE "JobStatusHistory" ALTER COLUMN "JobID" TYPE bigint;
ALTER TABLE "JobStatusReportRun" ALTER COLUMN "JobID" TYPE bigint;
ALTER TABLE "JobAsset" ALTER COLUMN "JobID" TYPE bigint;
ALTER TABLE "JobAssetDefect" ALTER COLUMN "JobID" TYPE bigint;
ALTER TABLE "JobField" ALTER COLUMN "JobID" TYPE bigint;

CREATE VIEW "JobSearch" AS
  SELECT j."JobID", j."JobID"::text AS "JobNo", j."CallerName", j."JobDesc", c."CompanyName" AS "ClientName",
         s."SiteName", j."ReceivedDate", j."RequiredDate", j."JobStatusID", st."JobStatusDescription",
         i."CompanyName" AS "IssuedToName", st."BackgroundColor", st."FontColor"
  FROM "Job" j
  LEFT JOIN "LU_JobStatus" st ON st."JobStatusID" = j."JobStatusID"
  LEFT JOIN "Company" c ON c."CompanyID" = j."ClientCompanyID"
  LEFT JOIN "Site" s ON s."SiteID" = j."SiteID"
  LEFT JOIN "Company" i ON i."CompanyID" = j."IssuedToCompanyID";
COMMENT ON VIEW "JobSearch" IS 'Jobs as the job form''s search lists them.';

-- Functions whose keys widen with them; a parameter's or result's type
-- cannot be replaced in place, so they come again with the job functions.
DROP FUNCTION IF EXISTS "Job_Detail_ByJobID"(integer);
DROP FUNCTION IF EXISTS "Job_JobField_ByJobID"(integer);
DROP FUNCTION IF EXISTS "Job_MergeFields"(integer);
DROP FUNCTION IF EXISTS "Job_StatusTarget"(integer, integer, boolean);
DROP FUNCTION IF EXISTS "Job_QueueStatusMessages"(integer, integer);
DROP FUNCTION IF EXISTS "Job_RunStatusProc"(varchar, varchar, integer, integer);
DROP FUNCTION IF EXISTS "Job_CheckStatusChange"(integer, boolean, boolean, integer);
DROP FUNCTION IF EXISTS "JobStatus_JobsToMove"(integer);
DROP FUNCTION IF EXISTS "JobSource_CompletedDate"(integer);
DROP FUNCTION IF EXISTS "JobSource_RequiredDate"(integer);
DROP FUNCTION IF EXISTS "JobSource_AttendedDate"(integer);
DROP FUNCTION IF EXISTS "JobSource_IssuedToCompanyID"(integer);
DROP FUNCTION IF EXISTS "JobSource_FixedPrice"(integer);
DROP FUNCTION IF EXISTS "JobSource_JobPriorityID"(integer);
DROP FUNCTION IF EXISTS "JobSource_InvoiceNo"(integer);
DROP FUNCTION IF EXISTS "JobSource_CallerName"(integer);
DROP FUNCTION IF EXISTS "JobSource_PricedUp"(integer);
DROP FUNCTION IF EXISTS "JobSource_QuoteRequired"(integer);
DROP FUNCTION IF EXISTS "JobStatusEnter_StampIssuedDate"(integer, integer);
DROP FUNCTION IF EXISTS "JobStatusEnter_StampCompletedDate"(integer, integer);
DROP FUNCTION IF EXISTS "JobStatusExit_StampAcceptedDate"(integer, integer);
DROP FUNCTION IF EXISTS "JobRecipients_Controller"(integer);
DROP FUNCTION IF EXISTS "JobRecipients_IssuedToContact"(integer);
DROP FUNCTION IF EXISTS "JobRecipients_Caller"(integer);
DROP FUNCTION IF EXISTS "JobAttachments_JobDocuments"(integer);
DROP FUNCTION IF EXISTS "Job_JobStatusHistroy_ByJobID"(integer);
DROP FUNCTION IF EXISTS "Action_Job_Copy"(integer, integer);
DROP FUNCTION IF EXISTS "Job_CheckPOExistsForLinkedJob"(integer, boolean);
DROP FUNCTION IF EXISTS "Job_CheckAssetServiceProvider"(integer, integer, boolean);
DROP FUNCTION IF EXISTS "Job_TransferDocumentToSite"(integer, integer);
DROP FUNCTION IF EXISTS "Job_TransferDocumentFromAsset"(integer);
DROP FUNCTION IF EXISTS "Job_AttachProject"(integer, varchar);
DROP FUNCTION IF EXISTS "Job_CreatePO_ByJobID"(integer);
DROP FUNCTION IF EXISTS "Job_UpdateAssetStatus"(integer, varchar);
DROP FUNCTION IF EXISTS "Job_SyncPurchaseOrder"(integer);
DROP FUNCTION IF EXISTS "JobAdditioalCost_SyncSalesInvoice"(integer);
DROP FUNCTION IF EXISTS "Job_GetSalesInvoiceDueDate"(integer, timestamp);
DROP FUNCTION IF EXISTS "JobAsset_CheckMaintained_ByJobID"(integer);
DROP FUNCTION IF EXISTS "JobNotification_List_ByJobID"(integer);
DROP FUNCTION IF EXISTS "JobNotification_Count_ByJobID"(integer, integer);
DROP FUNCTION IF EXISTS "JobNotification_Send"(bigint, bigint, integer);
DROP FUNCTION IF EXISTS "Job_Asset_ByJobID"(integer);
