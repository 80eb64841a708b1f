-- ---------------------------------------------------------------------------
-- Special days on which nothing can be booked: the whole day, or between
-- two times of it.
-- ---------------------------------------------------------------------------

CREATE TABLE "BookingClosedTime" (
  "BookingClosedTimeID" bigint PRIMARY KEY,
  "Description" varchar(200),
  "CloseDate" date NOT NULL CHECK ("CloseDate" BETWEEN date '1900-01-01' AND date '2999-12-31'),
  "AllDay" boolean NOT NULL DEFAULT false,
  "StartTime" time,
  "EndTime" time,
  -- A part of a day has both its times, the end after the start.
  CONSTRAINT "BookingClosedTime_Times"
    CHECK ("AllDay" OR ("StartTime" IS NOT NULL AND "EndTime" IS NOT NULL AND "EndTime" > "StartTime"
                        AND "EndTime" < time '24:00'))
);

CREATE INDEX "BookingClosedTime_CloseDate" ON "BookingClosedTime" ("CloseDate");
COMMENT ON TABLE "BookingClosedTime" IS 'A day, or part of one, on which no resource can be booked.';
