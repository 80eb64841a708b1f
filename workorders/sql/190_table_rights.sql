-- ---------------------------------------------------------------------------
-- Who may change the tables of the work orders
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableRights"('Job', 'TMainFrm', 'OpenJobDetailsAction', 'UpdateJobStatusAction');
SELECT "sa_Declare_TableForAdministrators"('LU_JobStatus');
SELECT "sa_Declare_TableForAdministrators"('LU_JobView');
