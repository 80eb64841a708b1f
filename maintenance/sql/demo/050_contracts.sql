-- ---------------------------------------------------------------------------
-- Demonstration contracts: the Northgate plant bought from its service
-- provider and sold to the campus, over the financial year under way and
-- the next, with rate periods, work types and rates, markup tiers, a
-- sub-contractor and the campus site.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_ContractType" ("ContractTypeID", "ContractTypeDesc") VALUES
  (1, 'Comprehensive'), (2, 'Schedule of Rates')
ON CONFLICT ("ContractTypeID") DO NOTHING;
INSERT INTO "LU_ContractStatus" ("ContractStatusID", "ContractStatusDesc") VALUES
  (1, 'Draft'), (2, 'Current'), (3, 'Ended')
ON CONFLICT ("ContractStatusID") DO NOTHING;
INSERT INTO "LU_ContractCategory" ("ContractCategoryID", "ContractCategoryDesc") VALUES
  (1, 'Mechanical'), (2, 'Fire Safety')
ON CONFLICT ("ContractCategoryID") DO NOTHING;
INSERT INTO "LU_ReviewType" ("ReviewTypeID", "ReviewTypeDesc", "CPI", "ConversionFactor") VALUES
  (1, 'CPI - All Groups', true, 1), (2, 'Fixed Increase', false, NULL)
ON CONFLICT ("ReviewTypeID") DO NOTHING;

-- The contracts' figures are kept by financial year: the year under way
-- and the next, as the accounts have them (they come later in the load).
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate")
SELECT n + 1, to_char(y.first_day, 'YYYY') || '/' || to_char(y.first_day + interval '1 year', 'YY'),
       y.first_day, (y.first_day + interval '1 year' - interval '1 day')::date
FROM generate_series(0, 1) n,
     LATERAL (SELECT (date_trunc('year', current_date - interval '6 months') + interval '6 months'
                      + make_interval(years => n))::date AS first_day) y
ON CONFLICT DO NOTHING;

INSERT INTO "Contract" ("ContractID", "ContractDescription", "ContractTypeID", "SalesContract", "StartDate",
                        "FinishDate", "ContractCategoryID", "ControllerID", "ExpiryWarning", "ContractStatusID",
                        "UseScheduleCosts", "Options", "ClientPurchaseOrderNo", "ClientCompanyID", "ClientContactID",
                        "ClientBillingAddressID", "CompanyDepartmentID", "SiteID", "FrequencyID", "CPISettingID",
                        "IncAmount", "ContractValue", "ContractLongDescription")
SELECT v.id, v.name, v.kind_type, v.sales, y.first_day, y.last_day, 1, 1, 60, 2, NOT v.sales, v.options, v.po,
       v.company, (SELECT min(c."CompanyContactID") FROM "CompanyContact" c WHERE c."CompanyID" = v.company),
       v.address, v.department, 4,
       (SELECT f."FrequencyID" FROM "LU_Frequency" f WHERE f."FrequencyDays" >= 28 ORDER BY f."FrequencyDays" LIMIT 1),
       v.cpi, v.increase, v.value, v.note
FROM (VALUES
  (1, 'Northgate plant maintenance', 1, false, 13, 8, NULL::integer, NULL::integer, 3.00, 30000.00,
   'Monthly servicing of <<ScheduleDesc>>.', 'NG-4471',
   'Chillers and lifts of the Northgate campus serviced monthly by the provider.'),
  (2, 'Northgate campus services', 2, true, 2, 3, 3, 1, NULL::numeric, 38400.00,
   'Planned maintenance for <<ContractDescription>>.', 'PO-2210',
   'Planned maintenance of the campus plant, billed monthly.')
) AS v(id, name, kind_type, sales, company, address, department, cpi, increase, value, options, po, note),
LATERAL (SELECT min(y."StartDate") AS first_day, max(y."EndDate") AS last_day
         FROM "LU_FinancialYear" y WHERE y."FinancialYearID" IN (1, 2)) y
ON CONFLICT ("ContractID") DO NOTHING;

-- The campus schedule on both contracts in both years.
INSERT INTO "ContractSchedule" ("ContractID", "ScheduleID", "FinancialYearID", "M1", "M2", "M3",
                                "M4", "M5", "M6", "M7", "M8", "M9", "M10", "M11", "M12")
SELECT v.contract, 2, v.year, v.amount, v.amount, v.amount, v.amount, v.amount, v.amount, v.amount, v.amount,
       v.amount, v.amount, v.amount, v.amount
FROM (VALUES (1, 1, 1250.00), (1, 2, 1287.50), (2, 1, 1600.00), (2, 2, 1600.00))
  AS v(contract, year, amount)
WHERE EXISTS (SELECT 1 FROM "Contract" c WHERE c."ContractID" = v.contract)
  AND NOT EXISTS (SELECT 1 FROM "ContractSchedule" cs WHERE cs."ContractID" = v.contract
                    AND cs."ScheduleID" = 2 AND cs."FinancialYearID" = v.year);

INSERT INTO "ContractDate" ("ContractDateID", "ContractID", "StartDate", "FinishDate")
SELECT v.id, v.contract, y."StartDate", y."EndDate"
FROM (VALUES (1, 1, 1), (2, 1, 2), (3, 2, 1)) AS v(id, contract, year)
JOIN "LU_FinancialYear" y ON y."FinancialYearID" = v.year
WHERE EXISTS (SELECT 1 FROM "Contract" c WHERE c."ContractID" = v.contract)
ON CONFLICT ("ContractDateID") DO NOTHING;

INSERT INTO "ContractDateWorkType" ("ContractWorkTypeID", "ContractDateID", "WorkTypeID", "NormalHourCallout",
                                    "AfterHourCallout", "MarkupPercent")
SELECT v.* FROM (VALUES (1, 1, 3, 150.00, 250.00, 10.00), (2, 1, 1, 110.00, 180.00, 10.00),
                        (3, 2, 3, 155.00, 260.00, 10.00), (4, 3, 3, 180.00, 300.00, 15.00))
  AS v(id, period, work_type, normal, after_hours, markup)
WHERE EXISTS (SELECT 1 FROM "ContractDate" d WHERE d."ContractDateID" = v.period)
ON CONFLICT ("ContractWorkTypeID") DO NOTHING;

INSERT INTO "ContractWorkTypeRate" ("ContractWorkTypeRateID", "ContractWorkTypeID", "RateTypeID", "ChargeRate",
                                    "MinimumHour")
SELECT v.* FROM (VALUES (1, 1, 1, 95.00, 1.00), (2, 1, 2, 142.50, 2.00), (3, 2, 1, 90.00, 1.00),
                        (4, 3, 1, 98.00, 1.00), (5, 4, 1, 130.00, NULL), (6, 4, 2, 195.00, NULL))
  AS v(id, work_type, rate_type, rate, minimum)
WHERE EXISTS (SELECT 1 FROM "ContractDateWorkType" w WHERE w."ContractWorkTypeID" = v.work_type)
ON CONFLICT ("ContractWorkTypeRateID") DO NOTHING;

INSERT INTO "ContractMarkupCostType" ("ContractMarkupCostTypeID", "ContractID", "CostTypeID")
SELECT v.* FROM (VALUES (1, 1, 1), (2, 2, 1), (3, 2, 3)) AS v(id, contract, cost_type)
WHERE EXISTS (SELECT 1 FROM "Contract" c WHERE c."ContractID" = v.contract)
ON CONFLICT ("ContractMarkupCostTypeID") DO NOTHING;

INSERT INTO "ContractMarkupCostTypeRate" ("ContractMarkupCostTypeRateID", "ContractMarkupCostTypeID", "StartAmount",
                                          "MarkupPercent")
SELECT v.* FROM (VALUES (1, 1, 0.00, 15.00), (2, 1, 1000.00, 10.00), (3, 1, 10000.00, 5.00),
                        (4, 2, 0.00, 20.00), (5, 3, 0.00, 12.50))
  AS v(id, cost_type, amount, markup)
WHERE EXISTS (SELECT 1 FROM "ContractMarkupCostType" t WHERE t."ContractMarkupCostTypeID" = v.cost_type)
ON CONFLICT ("ContractMarkupCostTypeRateID") DO NOTHING;

INSERT INTO "ContractSubContractor" ("ContractSubContractorID", "ContractID", "SubContractorID")
SELECT 1, 1, 12 WHERE EXISTS (SELECT 1 FROM "Contract" c WHERE c."ContractID" = 1)
ON CONFLICT ("ContractSubContractorID") DO NOTHING;

INSERT INTO "ContractSite" ("ContractSiteID", "ContractID", "SiteID")
SELECT v.* FROM (VALUES (1, 1, 4), (2, 2, 4)) AS v(id, contract, site)
WHERE EXISTS (SELECT 1 FROM "Contract" c WHERE c."ContractID" = v.contract)
ON CONFLICT ("ContractSiteID") DO NOTHING;
