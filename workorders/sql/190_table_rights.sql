-- ---------------------------------------------------------------------------
-- Who may change the tables of the work orders
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableRights"('Job', 'TMainFrm', 'OpenJobDetailsAction', 'UpdateJobStatusAction');
SELECT "sa_Declare_TableForAdministrators"('LU_JobStatus');
SELECT "sa_Declare_TableForAdministrators"('LU_JobView');

-- The job workflow's set-up is an administrator's until the job type and job
-- status windows bring actions of their own; its history, report runs and
-- function registry are written by the server alone.
SELECT "sa_Declare_TableForAdministrators"('LU_JobPriority');
SELECT "sa_Declare_TableForAdministrators"('LU_JobStatusCondition');
SELECT "sa_Declare_TableForAdministrators"('LU_JobStatusNotification');
SELECT "sa_Declare_TableForAdministrators"('LU_JobStatusReport');
SELECT "sa_Declare_TableForAdministrators"('LU_JobType');
SELECT "sa_Declare_TableForAdministrators"('LU_JobTypeContact');
SELECT "sa_Declare_TableForAdministrators"('LU_JobTypeField');
SELECT "sa_Declare_TableForAdministrators"('LU_JobTypeFieldValue');
SELECT "sa_Declare_TableForFunctions"('JobStatusHistory', 'JobStatusReportRun', 'JobWorkflowFunction');
