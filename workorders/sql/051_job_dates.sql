-- ---------------------------------------------------------------------------
-- The public holidays, on which no one works, for a job's due dates (how
-- long each priority gives, in which unit and whether in working time only,
-- is with the priorities). Working hours themselves are the companies'
-- normal hours.
-- ---------------------------------------------------------------------------

-- A day and month, every year.
CREATE TABLE "PublicHoliday" (
  "PublicHolidayID" bigint PRIMARY KEY,
  "PublicHolidayDesc" varchar(100) NOT NULL,
  "Day" smallint NOT NULL CHECK ("Day" BETWEEN 1 AND 31),
  "Month" smallint NOT NULL CHECK ("Month" BETWEEN 1 AND 12),
  -- The day is one its month has (29 February counts: it comes in leap years).
  CONSTRAINT "PublicHoliday_DayOfMonth"
    CHECK ("Day" <= CASE WHEN "Month" = 2 THEN 29 WHEN "Month" IN (4, 6, 9, 11) THEN 30 ELSE 31 END)
);

CREATE INDEX "PublicHoliday_MonthDay" ON "PublicHoliday" ("Month", "Day");
COMMENT ON TABLE "PublicHoliday" IS 'A day of the year no one works on.';
