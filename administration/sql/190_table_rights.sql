-- ---------------------------------------------------------------------------
-- Who may change the tables of the server's own work: only its functions
-- (the administrators' job settings and the agent, which runs as the owner).
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableForFunctions"('ServerJob', 'sa_ReportScheduleRun');
