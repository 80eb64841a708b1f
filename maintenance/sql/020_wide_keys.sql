-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the recurrences
-- ---------------------------------------------------------------------------

-- The recurrence editor takes its keys from the key names, which go past the
-- integer range; the report schedules that follow a recurrence hold its key
-- whole too (the reporting's schema).
ALTER TABLE "TaskSchedule" ALTER COLUMN "TaskScheduleID" TYPE bigint;
