-- ---------------------------------------------------------------------------
-- Recurrences: one row per recurrence that a report schedule (and later the
-- maintenance schedules) runs on. How the fields are read depends on Freq:
--   Freq 0 daily:   every Recur days.
--   Freq 1 weekly:  every Recur weeks on the weekdays of the bit set RecurSub
--                   (Monday 1, Tuesday 2, Wednesday 4 ... Sunday 64).
--   Freq 2 monthly: every Recur months; with RecurSubOption false on day
--                   RecurSub (1 to 31), with RecurSubOption true on the
--                   ordinal RecurSub (0 first ... 3 fourth, 4 last) of the
--                   day kind RecurSubFreq (0 Monday ... 6 Sunday, 7 any day,
--                   8 weekday, 9 weekend day).
-- Fields a frequency does not use keep whatever they held before; readers
-- ignore them. The editor stores what it is given; the expansion into dates
-- (110_task_schedule_procs.sql) refuses what cannot be expanded.
-- ---------------------------------------------------------------------------

CREATE TABLE "TaskSchedule" (
  "TaskScheduleID" bigint PRIMARY KEY,
  "Freq" integer NOT NULL DEFAULT 2,
  "StartDate" date NOT NULL,
  -- Null: no end date.
  "EndDate" date,
  "Recur" integer,
  "RecurSub" integer,
  "RecurSubFreq" integer,
  "RecurSubOption" boolean
);

COMMENT ON TABLE "TaskSchedule" IS 'A recurrence (daily, weekly or monthly) with its start and optional end date.';
