-- ---------------------------------------------------------------------------
-- More schedules on the demonstration contracts, with their monthly figures
-- over both years: the mall's lifts on the purchase contract, the civic
-- centre's fire safety on the sales contract. A month's figure is the
-- schedule's checks' budget per item for each of its assets, risen 3 % in
-- the second year.
-- ---------------------------------------------------------------------------

INSERT INTO "ContractSchedule" ("ContractID", "ScheduleID", "FinancialYearID",
                                "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10", "M11", "M12")
SELECT s.contract, s.schedule, y."FinancialYearID",
       m, m, m, m, m, m, m, m, m, m, m, m
FROM (VALUES (1, 3), (2, 1)) AS s(contract, schedule)
JOIN "Contract" c ON c."ContractID" = s.contract
JOIN "LU_FinancialYear" y ON y."StartDate" >= c."StartDate" AND y."EndDate" <= c."FinishDate"
CROSS JOIN LATERAL (
  SELECT round(coalesce(sum(f."BudgetCostPerItem"), 0)
               * (SELECT count(*) FROM "ScheduleAsset" sa WHERE sa."ScheduleID" = s.schedule)
               * CASE WHEN y."StartDate" > c."StartDate" THEN 1.03 ELSE 1 END, 2) AS m
  FROM "ScheduleAssetTypeFrequency" f WHERE f."ScheduleID" = s.schedule) b
WHERE EXISTS (SELECT 1 FROM "Schedule" x WHERE x."ScheduleID" = s.schedule)
  AND NOT EXISTS (SELECT 1 FROM "ContractSchedule" cs WHERE cs."ContractID" = s.contract
                    AND cs."ScheduleID" = s.schedule AND cs."FinancialYearID" = y."FinancialYearID");
