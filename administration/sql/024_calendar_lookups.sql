-- ---------------------------------------------------------------------------
-- The booking calendar's themes and views, chosen on the "Booking" page of
-- the application settings ("Plendrik"."CalendarThemeID" and
-- "CalendarDefaultView").
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_CalendarTheme" (
  "CalendarThemeID" integer PRIMARY KEY CHECK ("CalendarThemeID" > 0),
  "ThemeDesc" varchar(50) NOT NULL CHECK (btrim("ThemeDesc") <> '')
);

COMMENT ON TABLE "LU_CalendarTheme" IS 'The colour themes the booking calendar can be shown in.';

INSERT INTO "LU_CalendarTheme" ("CalendarThemeID", "ThemeDesc") VALUES
  (1, 'Standard'), (2, 'Blue'), (3, 'Silver'), (4, 'Dark')
ON CONFLICT DO NOTHING;

-- Keyed by the view's name, which the options row stores.
CREATE TABLE "LU_CalendarView" (
  "ID" varchar(10) PRIMARY KEY CHECK ("ID" ~ '^[A-Za-z]{1,10}$'),
  "Caption" varchar(50) NOT NULL CHECK (btrim("Caption") <> ''),
  "OrderID" integer NOT NULL DEFAULT 0 CHECK ("OrderID" BETWEEN 0 AND 100)
);

COMMENT ON TABLE "LU_CalendarView" IS 'The views the booking calendar can open in.';

INSERT INTO "LU_CalendarView" ("ID", "Caption", "OrderID") VALUES
  ('Day', 'Day', 1), ('WorkWeek', 'Work Week', 2), ('Week', 'Week', 3), ('Month', 'Month', 4)
ON CONFLICT DO NOTHING;

-- The options row names the booking calendar's theme and first view, and
-- the type and priority of the jobs raised for bookings: each must be one
-- of its list's rows. The options row comes before these lists in the
-- schema, so its keys to them are added here.
ALTER TABLE "Plendrik" ADD CONSTRAINT "Plendrik_BookingJobTypeID_fkey"
  FOREIGN KEY ("BookingJobTypeID") REFERENCES "LU_JobType" ("JobTypeID");
ALTER TABLE "Plendrik" ADD CONSTRAINT "Plendrik_BookingJobPriorityID_fkey"
  FOREIGN KEY ("BookingJobPriorityID") REFERENCES "LU_JobPriority" ("JobPriorityID");
ALTER TABLE "Plendrik" ADD CONSTRAINT "Plendrik_CalendarThemeID_fkey"
  FOREIGN KEY ("CalendarThemeID") REFERENCES "LU_CalendarTheme" ("CalendarThemeID");
ALTER TABLE "Plendrik" ADD CONSTRAINT "Plendrik_CalendarDefaultView_fkey"
  FOREIGN KEY ("CalendarDefaultView") REFERENCES "LU_CalendarView" ("ID");
