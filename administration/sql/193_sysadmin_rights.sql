-- Earlier layouts of reports: written only by the report administration
-- functions, for administrators.
SELECT "sa_Declare_TableForFunctions"('sa_ReportHistory');
