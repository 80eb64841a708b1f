-- ---------------------------------------------------------------------------
-- Who may change the tables of maintenance
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableRights"('TaskSchedule', 'TMainFrm', 'OpenScheduleDetailsAction');

-- A schedule with its assets, checks and certificates is changed in the
-- schedule form's edit; the jobs made from it are written by the server's
-- own functions under their own rights.
SELECT "sa_Declare_TableRights"('Schedule', 'TScheduleDetailsFrm', 'NewScheduleAction', 'EditScheduleAction', 'SaveScheduleAction');
SELECT "sa_Declare_TableRights"('ScheduleAsset', 'TScheduleDetailsFrm', 'NewScheduleAction', 'EditScheduleAction', 'SaveScheduleAction');
SELECT "sa_Declare_TableRights"('ScheduleAssetTypeFrequency', 'TScheduleDetailsFrm', 'NewScheduleAction', 'EditScheduleAction', 'SaveScheduleAction');
SELECT "sa_Declare_TableRights"('ScheduleCertificate', 'TScheduleDetailsFrm', 'NewScheduleAction', 'EditScheduleAction', 'SaveScheduleAction');

-- The alert list is written only by the alert functions.
SELECT "sa_Declare_TableForFunctions"('Alert');
