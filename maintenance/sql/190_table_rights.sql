-- ---------------------------------------------------------------------------
-- Who may change the tables of maintenance
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableRights"('TaskSchedule', 'TMainFrm', 'OpenScheduleDetailsAction');
