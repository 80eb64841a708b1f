-- ---------------------------------------------------------------------------
-- Who may change the application settings' tables: the administrators.
-- ---------------------------------------------------------------------------

SELECT "sa_Declare_TableForAdministrators"('sa_EmailSetting');

-- A financial year is closed by its function alone.
SELECT "sa_Declare_ServerOwnedColumns"('LU_FinancialYear', 'value', 'false', 'Closed');

-- The forms with documents, the web portal's start pages and the mail time
-- zones are configuration.
SELECT "sa_Declare_TableForAdministrators"('sa_DocumentForm', 'LU_WebStartPage', 'LU_TimeZone');

-- The booking calendar's themes and views are configuration.
SELECT "sa_Declare_TableForAdministrators"('LU_CalendarTheme', 'LU_CalendarView');
