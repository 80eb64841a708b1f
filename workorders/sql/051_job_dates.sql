-- ---------------------------------------------------------------------------
-- What a job's due dates are worked out from: how long each priority gives
-- for a response, an attendance and the work, in which unit and whether in
-- working time only; the units; and the public holidays, on which no one
-- works. Working hours themselves are the companies' normal hours.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_TimeUnit" (
  "TimeUnitID" integer PRIMARY KEY,
  "TimeUnitDesc" varchar(50) NOT NULL,
  -- One unit as a length of time; in working time a day is a working day.
  "UnitLength" interval NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_TimeUnit" IS 'A unit of the time a job priority allows.';

INSERT INTO "LU_TimeUnit" ("TimeUnitID", "TimeUnitDesc", "UnitLength") VALUES
  (1, 'Minutes', interval '1 minute'), (2, 'Hours', interval '1 hour'), (3, 'Days', interval '1 day'),
  (4, 'Weeks', interval '7 days'), (5, 'Months', interval '1 month');

-- A new priority allows nothing (offsets 0): its jobs get no due dates
-- until an administrator says how long it gives.
ALTER TABLE "LU_JobPriority"
  ADD COLUMN "ResponseTimeMins" integer NOT NULL DEFAULT 0 CHECK ("ResponseTimeMins" >= 0),
  ADD COLUMN "ResponseUnitID" integer REFERENCES "LU_TimeUnit" ("TimeUnitID"),
  ADD COLUMN "ResponseBusinessHours" boolean NOT NULL DEFAULT false,
  ADD COLUMN "AttendanceOffset" integer NOT NULL DEFAULT 0 CHECK ("AttendanceOffset" >= 0),
  ADD COLUMN "AttendanceUnitID" integer REFERENCES "LU_TimeUnit" ("TimeUnitID"),
  ADD COLUMN "AttendanceBusinessHours" boolean NOT NULL DEFAULT false,
  ADD COLUMN "DaysOffset" integer NOT NULL DEFAULT 0 CHECK ("DaysOffset" >= 0),
  ADD COLUMN "RequiredUnitID" integer REFERENCES "LU_TimeUnit" ("TimeUnitID"),
  ADD COLUMN "BusinessHours" boolean NOT NULL DEFAULT false,
  ADD COLUMN "Brano" boolean NOT NULL DEFAULT true;

-- A day and month, every year.
CREATE TABLE "PublicHoliday" (
  "PublicHolidayID" integer PRIMARY KEY,
  "PublicHolidayDesc" varchar(100) NOT NULL,
  "Day" smallint NOT NULL CHECK ("Day" BETWEEN 1 AND 31),
  "Month" smallint NOT NULL CHECK ("Month" BETWEEN 1 AND 12)
);

CREATE INDEX "PublicHoliday_MonthDay" ON "PublicHoliday" ("Month", "Day");
COMMENT ON TABLE "PublicHoliday" IS 'A day of the year no one works on.';

-- The dates of the dates page that the job row lacked.
ALTER TABLE "Job"
  ADD COLUMN IF NOT EXISTS "ResponseReceived" timestamp,
  ADD COLUMN IF NOT EXISTS "SupplierInvoicePaymentDue" timestamp;

SELECT "sa_Declare_TableForAdministrators"('LU_TimeUnit');
SELECT "sa_Declare_TableForAdministrators"('PublicHoliday');
