-- The options row's booking job type and priority, calendar theme and first
-- view became keys to their lists. A value that names no row of its list
-- (a row deleted while the options still named it) was never one the
-- settings could show: it is cleared, so that the keys can be added.

UPDATE "Plendrik" p SET "BookingJobTypeID" = NULL
WHERE p."BookingJobTypeID" IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM "LU_JobType" t WHERE t."JobTypeID" = p."BookingJobTypeID");
UPDATE "Plendrik" p SET "BookingJobPriorityID" = NULL
WHERE p."BookingJobPriorityID" IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM "LU_JobPriority" r WHERE r."JobPriorityID" = p."BookingJobPriorityID");
UPDATE "Plendrik" p SET "CalendarThemeID" = NULL
WHERE p."CalendarThemeID" IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM "LU_CalendarTheme" t WHERE t."CalendarThemeID" = p."CalendarThemeID");
UPDATE "Plendrik" p SET "CalendarDefaultView" = NULL
WHERE p."CalendarDefaultView" IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM "LU_CalendarView" v WHERE v."ID" = p."CalendarDefaultView");
