-- ---------------------------------------------------------------------------
-- The booking calendar's lookups for the application settings
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('LU_CalendarTheme_All', '"LU_CalendarTheme"', '{ThemeDesc,CalendarThemeID}',
                        'Every theme of the booking calendar, by name.');
SELECT "sa_Define_List"('LU_CalendarView_All', '"LU_CalendarView"', '{OrderID,ID}',
                        'Every view the booking calendar can open in, in the order they are offered.');
