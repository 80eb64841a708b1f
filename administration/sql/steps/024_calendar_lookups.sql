-- The booking calendar's themes and views, for databases made before their
-- tables (a new database has them from the tables' file).

INSERT INTO "LU_CalendarTheme" ("CalendarThemeID", "ThemeDesc") VALUES
  (1, 'Standard'), (2, 'Blue'), (3, 'Silver'), (4, 'Dark')
ON CONFLICT DO NOTHING;

INSERT INTO "LU_CalendarView" ("ID", "Caption", "OrderID") VALUES
  ('Day', 'Day', 1), ('WorkWeek', 'Work Week', 2), ('Week', 'Week', 3), ('Month', 'Month', 4)
ON CONFLICT DO NOTHING;
