-- ---------------------------------------------------------------------------
-- Demonstration due dates: how long each priority gives, and the public
-- holidays that working time skips.
-- ---------------------------------------------------------------------------

-- Emergency: respond in 30 minutes, attend in 2 hours, done in a day.
-- Urgent: respond in 2 working hours, attend in 24 hours, done in 2 working
-- days. Normal: respond in a working day, attend and finish in 5 working
-- days. Planned: as scheduled, no times.
UPDATE "LU_JobPriority" p
SET "ResponseTimeMins" = v.response, "ResponseUnitID" = v.response_unit, "ResponseBusinessHours" = v.response_bh,
    "AttendanceOffset" = v.attendance, "AttendanceUnitID" = v.attendance_unit,
    "AttendanceBusinessHours" = v.attendance_bh,
    "DaysOffset" = v.required, "RequiredUnitID" = v.required_unit, "BusinessHours" = v.required_bh
FROM (VALUES (1, 30, 1, false, 2, 2, false, 1, 3, false),
             (2, 2, 2, true, 24, 2, false, 2, 3, true),
             (3, 1, 3, true, 5, 3, true, 5, 3, true)) AS v(id, response, response_unit, response_bh, attendance,
                                                          attendance_unit, attendance_bh, required, required_unit,
                                                          required_bh)
WHERE p."JobPriorityID" = v.id AND p."DaysOffset" = 0;

INSERT INTO "PublicHoliday" ("PublicHolidayID", "PublicHolidayDesc", "Day", "Month") VALUES
  (1, 'New Year''s Day', 1, 1), (2, 'Christmas Day', 25, 12), (3, 'Boxing Day', 26, 12)
ON CONFLICT ("PublicHolidayID") DO NOTHING;
