-- ---------------------------------------------------------------------------
-- Keys as wide as bigint
-- ---------------------------------------------------------------------------

-- Identities are bigint, and so are the columns that hold them: reports,
-- their procedures and parameters, schedules, charts, template attachments.
ALTER TABLE "sa_Report" ALTER COLUMN "ReportID" TYPE bigint, ALTER COLUMN "ChildReportID" TYPE bigint;
ALTER TABLE "sa_ReportProc" ALTER COLUMN "ReportProcID" TYPE bigint, ALTER COLUMN "ReportID" TYPE bigint;
ALTER TABLE "sa_ReportParam" ALTER COLUMN "ReportParamID" TYPE bigint, ALTER COLUMN "ReportID" TYPE bigint;
ALTER TABLE "sa_ReportForm" ALTER COLUMN "ReportID" TYPE bigint;
ALTER TABLE "sa_ReportHidden" ALTER COLUMN "ReportID" TYPE bigint;
ALTER TABLE "sa_ReportSchedule" ALTER COLUMN "ReportScheduleID" TYPE bigint, ALTER COLUMN "ReportID" TYPE bigint;
ALTER TABLE "sa_ReportScheduleRecipient" ALTER COLUMN "ReportScheduleID" TYPE bigint;
ALTER TABLE "sa_Chart" ALTER COLUMN "ChartID" TYPE bigint;
ALTER TABLE "EmailTemplateAttachment" ALTER COLUMN "EmailTemplateAttachmentID" TYPE bigint;
ALTER TABLE "NewsFeedRemoved" ALTER COLUMN "NewsFeedID" TYPE bigint;
-- The reports a job status runs, kept by the work orders.
ALTER TABLE "LU_JobStatusReport" ALTER COLUMN "ReportID" TYPE bigint;
ALTER TABLE "JobStatusReportRun" ALTER COLUMN "ReportID" TYPE bigint;

-- Functions whose keys widen with them; a parameter's or result's type
-- cannot be replaced in place, so they come again with the report functions.
DROP FUNCTION IF EXISTS "sa_Report_GetDetail_ByReportID"(integer);
DROP FUNCTION IF EXISTS "sa_Report_GetReportProc_ByReportID"(integer);
DROP FUNCTION IF EXISTS "sa_Report_GetReportParam_ByReportID"(integer);
DROP FUNCTION IF EXISTS "sa_Report_ReportList_ByUserIDFormName"(varchar, integer);
DROP FUNCTION IF EXISTS "sa_Report_GetReportFileName_ByReportIDPrimaryID"(integer, integer, varchar);
DROP FUNCTION IF EXISTS "sa_Report_GetDefaultDocumentCategory"(integer, varchar, integer);
DROP FUNCTION IF EXISTS "sa_Report_AttachDocument_ByReportPrimaryCategory"(integer, bytea, integer, integer, integer, integer);
DROP FUNCTION IF EXISTS "sa_Report_Hide"(integer);
DROP FUNCTION IF EXISTS "sa_Report_ListJobReport"(integer);
DROP FUNCTION IF EXISTS "sa_Report_ScheduleDetails"(integer);
DROP FUNCTION IF EXISTS "sa_Report_ScheduleDetails_ByReportScheduleID"(integer);
DROP FUNCTION IF EXISTS "sa_Report_ScheduleDetails_Recipients_ByReportScheduleID"(integer);
DROP FUNCTION IF EXISTS "sa_Report_ScheduleInsert"(integer, integer, integer, varchar, varchar);
DROP FUNCTION IF EXISTS "EmailTemplate_GetAttachment_ByEmailTemplateID"(integer);
DROP FUNCTION IF EXISTS "EmailTemplate_RemoveAttachment"(integer);
DROP FUNCTION IF EXISTS "EmailTemplate_UpdateAttachment"(integer, integer);
