-- ---------------------------------------------------------------------------
-- Who may change the tables of the work orders
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableRights"('Job', 'TMainFrm', 'OpenJobDetailsAction', 'UpdateJobStatusAction');
SELECT "sa_Declare_TableForAdministrators"('LU_JobStatus');
SELECT "sa_Declare_TableForAdministrators"('LU_JobView');

-- The job-status workflow names server procedures that every job runs: its
-- set-up is an administrator's. Its history, report runs and function
-- registry are written by the server alone.
SELECT "sa_Declare_TableForAdministrators"('LU_JobPriority');
SELECT "sa_Declare_TableForAdministrators"('LU_JobStatusCondition');
SELECT "sa_Declare_TableForAdministrators"('LU_JobStatusNotification');
SELECT "sa_Declare_TableForAdministrators"('LU_JobStatusReport');

-- A job type and its lists are changed by the users who may create, edit or
-- save it on the job type form; a list's own commands are rights to change
-- that list's table as well.
SELECT "sa_Declare_TableRights"('LU_JobType', 'TJobTypeFrm', 'NewJobTypeAction', 'EditJobTypeAction', 'SaveJobTypeAction');
SELECT "sa_Declare_TableRights"('LU_JobTypeField', 'TJobTypeFrm', 'NewJobTypeAction', 'EditJobTypeAction', 'SaveJobTypeAction', 'AddJobTypeFieldAction', 'RemoveJobTypeFieldAction');
SELECT "sa_Declare_TableRights"('LU_JobTypeFieldValue', 'TJobTypeFrm', 'NewJobTypeAction', 'EditJobTypeAction', 'SaveJobTypeAction', 'AddJobTypeFieldValueAction', 'RemoveJobTypeFieldValueAction', 'RemoveJobTypeFieldAction');
SELECT "sa_Declare_TableRights"('LU_JobTypeContact', 'TJobTypeFrm', 'NewJobTypeAction', 'EditJobTypeAction', 'SaveJobTypeAction', 'AddContactAction', 'RemoveContactAction');
SELECT "sa_Declare_TableForFunctions"('JobStatusHistory', 'JobStatusReportRun', 'JobWorkflowFunction');
SELECT "sa_Declare_TableForFunctions"('JobStatusConditionError');

-- The assets of a job and the defects found on them are the job's: whoever
-- may work on jobs changes them (a failed test and tag raises its repair
-- job with its asset).
SELECT "sa_Declare_TableRights"('JobAsset', 'TMainFrm', 'OpenJobDetailsAction', 'UpdateJobStatusAction');
SELECT "sa_Declare_TableRights"('JobAssetDefect', 'TMainFrm', 'OpenJobDetailsAction', 'UpdateJobStatusAction');
-- The job form writes the job, and the links of its documents inside the
-- job's transaction.
SELECT "sa_Declare_TableRights"('Job', 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction', 'CopyJobAction');
SELECT "sa_Declare_TableRights"('Document', 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction');
SELECT "sa_Declare_TableRights"('DocumentLink', 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction');
SELECT "sa_Declare_TableRights"('JobAsset', 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction', 'CopyJobAction');
SELECT "sa_Declare_TableRights"('JobAssetDefect', 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction');
-- Whoever may create, edit, save or copy a job writes its attributes.
SELECT "sa_Declare_TableRights"('JobField', 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction',
                                'CopyJobAction');
-- Cost statuses are set up by an administrator. A job's labour and
-- additional-cost lines are written inside the job's edit.
SELECT "sa_Declare_TableForAdministrators"('LU_CostStatus');
SELECT "sa_Declare_TableRights"('JobLabour', 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction');
SELECT "sa_Declare_TableRights"('JobAdditionalCost', 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction');
-- The job's material is written by the stock line dialog inside the job's
-- edit, under the job form's rights as well as the stock item form's.
SELECT "sa_Declare_TableRights"('StorePositionInventory', 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction');
-- How defects are rated and described is set up by an administrator.
SELECT "sa_Declare_TableForAdministrators"('LU_MatrixType', 'LU_MatrixProbability', 'LU_MatrixConsequence',
                                           'LU_DefectCategory', 'LU_UnitOfMeasure');
-- The job's comments, and the training and certificates it requires, are
-- written inside the job's edit; a comment only by its author.
SELECT "sa_Declare_TableRights"('JobComment', 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction', 'NewCommentAction', 'DeleteCommentAction');
SELECT "sa_Declare_TableRights"('JobTraining', 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction', 'NewTrainingAction', 'DeleteTrainingAction');
SELECT "sa_Declare_TableRights"('JobCertificate', 'TJobDetailsFrm', 'NewJobAction', 'EditJobAction', 'SaveJobAction', 'NewCertificateAction', 'DeleteCertificateAction');
-- The visits of a job are entered, corrected and deleted in the job's edit
-- by the users holding the attendance commands.
SELECT "sa_Declare_TableRights"('JobAttendance', 'TJobDetailsFrm', 'NewAttendanceAction', 'EditAttendanceAction', 'DeleteAttendanceAction');
-- The suppliers asked to quote are changed in the job's edit by the users
-- who may quote suppliers.
SELECT "sa_Declare_TableRights"('JobQuoteSupplier', 'TJobDetailsFrm', 'EditQuoteSuppliersAction');
-- The units of time and the public holidays the job dates count with.
SELECT "sa_Declare_TableForAdministrators"('LU_TimeUnit');
SELECT "sa_Declare_TableForAdministrators"('PublicHoliday');
