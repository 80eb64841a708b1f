-- ---------------------------------------------------------------------------
-- Who may change the tables of the framework
-- ---------------------------------------------------------------------------

-- Configuration of the program: options, key numbers, data-table rules,
-- search and toolbar definitions, form actions, lookup lists of the users
-- form.
SELECT "sa_Declare_TableForAdministrators"('Plendrik');
SELECT "sa_Declare_TableForAdministrators"('sa_NextID');
SELECT "sa_Declare_TableForAdministrators"('sa_DataSetBaseTable');
SELECT "sa_Declare_TableForAdministrators"('sa_DefaultField');
SELECT "sa_Declare_TableForAdministrators"('sa_DataTable');
SELECT "sa_Declare_TableForAdministrators"('sa_DataTable_MandatoryField');
SELECT "sa_Declare_TableForAdministrators"('sa_DataTable_MandatoryField_Rule');
SELECT "sa_Declare_TableForAdministrators"('sa_DataTable_NewRecordFieldDefault');
SELECT "sa_Declare_TableForAdministrators"('sa_SearchForm');
SELECT "sa_Declare_TableForAdministrators"('sa_SearchField');
SELECT "sa_Declare_TableForAdministrators"('sa_ToolbarAction');
SELECT "sa_Declare_TableForAdministrators"('sa_ToolbarActionSearch');
SELECT "sa_Declare_TableForAdministrators"('sa_Application');
SELECT "sa_Declare_TableForAdministrators"('sa_FormAction');
SELECT "sa_Declare_TableForAdministrators"('LU_Function');
SELECT "sa_Declare_TableForAdministrators"('LU_SearchStatus');


-- Each user's own marks: the result grids' layouts. The news a user has
-- read are marked by the news functions, for the logged-in user only.
SELECT "sa_Declare_TableForFunctions"('NewsFeedRead');
SELECT "sa_Declare_TableForLoggedIn"('sa_SearchSelectedString');

-- Written by the history functions as records are saved, and by the news
-- function as the feed is downloaded.
SELECT "sa_Declare_TableForFunctions"('sa_History');
SELECT "sa_Declare_TableForFunctions"('NewsFeed');
