-- ---------------------------------------------------------------------------
-- Who may change the tables of reporting
--
-- Report and chart definitions name procedures that run in whoever opens
-- them: administrators only. Schedules belong to the reports window, the
-- news list marks and hidden reports to each user, templates to their form.
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableForAdministrators"('sa_Report');
SELECT "sa_Declare_TableForAdministrators"('sa_ReportProc');
SELECT "sa_Declare_TableForAdministrators"('sa_ReportParam');
SELECT "sa_Declare_TableForAdministrators"('sa_ReportForm');
SELECT "sa_Declare_TableForAdministrators"('sa_Chart');
SELECT "sa_Declare_TableForAdministrators"('LU_ReportCategory');
SELECT "sa_Declare_TableForAdministrators"('LU_ReportScheduleDate');
-- Report sources are the schema's to register.
SELECT "sa_Declare_TableForFunctions"('sa_ReportSource');

SELECT "sa_Declare_TableRights"('sa_ReportHidden', 'TReportFrm', 'HideReportAction');
SELECT "sa_Declare_TableRights"('sa_ReportSchedule', 'TMainFrm', 'OpenReportsAction');
SELECT "sa_Declare_TableRights"('sa_ReportScheduleRecipient', 'TMainFrm', 'OpenReportsAction');
-- A user's removed news are written by the news functions, for that user
-- only.
SELECT "sa_Declare_TableForFunctions"('NewsFeedRemoved');

SELECT "sa_Declare_TableRights"('EmailTemplate', 'TMainFrm', 'OpenEmailTemplate');
SELECT "sa_Declare_TableRights"('EmailTemplateAttachment', 'TMainFrm', 'OpenEmailTemplate');
SELECT "sa_Declare_TableRights"('EmailResource', 'TMainFrm', 'OpenEmailTemplate');

-- The server's agent makes a schedule's report with the rights of the user
-- whose contact made it: that contact is the session user's, never chosen.
SELECT "sa_Declare_ServerOwnedColumns"('sa_ReportSchedule', 'session contact', NULL, 'CreatedBy');
