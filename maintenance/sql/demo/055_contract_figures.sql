-- ---------------------------------------------------------------------------
-- Demonstration contracts with their schedules' monthly figures over the
-- financial year under way and the next: a purchase contract for the
-- Northgate plant and the mall's lifts, a sales contract for the civic
-- centre's fire safety. A month's figure is the schedule's checks' budget
-- per item for each of its assets, risen 3 % in the second year.
-- ---------------------------------------------------------------------------

-- The years the accounts' demonstration makes (applied after this one), so
-- that the contracts have them to run over.
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate")
SELECT n + 1, to_char(y.first_day, 'YYYY') || '/' || to_char(y.first_day + interval '1 year', 'YY'),
       y.first_day, (y.first_day + interval '1 year' - interval '1 day')::date
FROM generate_series(0, 1) n,
     LATERAL (SELECT (date_trunc('year', current_date - interval '6 months') + interval '6 months'
                      + make_interval(years => n))::date AS first_day) y
ON CONFLICT DO NOTHING;

INSERT INTO "Contract" ("ContractID", "ContractDescription", "SalesContract", "StartDate", "FinishDate",
                        "ClientCompanyID", "IncAmount", "UseScheduleCosts", "ContractLongDescription")
SELECT v.id, v.name, v.sales, min(y."StartDate"), max(y."EndDate"), v.company, 3, NOT v.sales, v.note
FROM (VALUES
  (51, 'Northgate plant and lifts', false, 13, 'Servicing of the Northgate chiller, lifts and the mall''s lifts.'),
  (52, 'Civic Centre fire safety', true, 1, 'Essential safety measures of the civic centre, billed monthly.')
) AS v(id, name, sales, company, note)
CROSS JOIN (SELECT y."StartDate", y."EndDate" FROM "LU_FinancialYear" y ORDER BY y."StartDate" DESC LIMIT 2) y
WHERE EXISTS (SELECT 1 FROM "Company" c WHERE c."CompanyID" = v.company)
GROUP BY v.id, v.name, v.sales, v.company, v.note
ON CONFLICT ("ContractID") DO NOTHING;

INSERT INTO "ContractSchedule" ("ContractID", "ScheduleID", "FinancialYearID",
                                "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10", "M11", "M12")
SELECT s.contract, s.schedule, y."FinancialYearID",
       m, m, m, m, m, m, m, m, m, m, m, m
FROM (VALUES (51, 2), (51, 3), (52, 1)) AS s(contract, schedule)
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
