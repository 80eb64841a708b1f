-- The default booking times of the week days, for databases made before
-- them (a new database has them from the table's file): weekdays 8 am to
-- 6 pm, the weekend closed, in the order of the week.

UPDATE "LU_BookingDay" d SET "OrderID" = d."BookingDayID" WHERE d."OrderID" IS NULL;
UPDATE "LU_BookingDay" d SET "StartTime" = time '08:00', "EndTime" = time '18:00'
WHERE d."BookingDayID" BETWEEN 1 AND 5 AND d."StartTime" IS NULL AND d."EndTime" IS NULL;
