-- ---------------------------------------------------------------------------
-- Keys as wide as bigint: the recurrence a report schedule follows
-- ---------------------------------------------------------------------------

-- The recurrences' keys are bigint (the maintenance's schema).
ALTER TABLE "sa_ReportSchedule" ALTER COLUMN "TaskScheduleID" TYPE bigint;
