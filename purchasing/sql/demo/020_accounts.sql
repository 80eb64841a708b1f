-- ---------------------------------------------------------------------------
-- Demonstration chart of accounts: two financial years starting in July,
-- three segments with their values, accounts with budgets, and service
-- types booking to them (the tax codes come with the registers' rows).
-- ---------------------------------------------------------------------------

-- The financial year under way and the next one.
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate")
SELECT n + 1, to_char(y.first_day, 'YYYY') || '/' || to_char(y.first_day + interval '1 year', 'YY'),
       y.first_day, (y.first_day + interval '1 year' - interval '1 day')::date
FROM generate_series(0, 1) n,
     LATERAL (SELECT (date_trunc('year', current_date - interval '6 months') + interval '6 months'
                      + make_interval(years => n))::date AS first_day) y
ON CONFLICT DO NOTHING;

INSERT INTO "LU_Segment" ("SegmentID", "SegmentDescription", "SegmentLength") VALUES
  (1, 'Division', 2), (2, 'Region', 3), (3, 'Cost Centre', 4)
ON CONFLICT ("SegmentID") DO NOTHING;

INSERT INTO "LU_AccountSegment" ("AccountSegmentID", "SegmentID", "AccountSegmentCode", "AccountSegmentDesc") VALUES
  (1, 1, '41', 'Sales'), (2, 1, '51', 'Maintenance'), (3, 1, '61', 'Administration'),
  (4, 2, '100', 'Central'), (5, 2, '200', 'North'), (6, 2, '300', 'South'),
  (7, 3, '1000', 'Labour'), (8, 3, '2000', 'Materials'), (9, 3, '3000', 'Contractors')
ON CONFLICT ("AccountSegmentID") DO NOTHING;

-- Every division in every region for every cost centre.
INSERT INTO "Account" ("AccountID", "AccountSegmentID1", "AccountSegmentID2", "AccountSegmentID3",
                       "AccountCode", "AccountDescription", "TaxCodeID", "Expense", "Revenue")
SELECT row_number() OVER (ORDER BY d."AccountSegmentCode", r."AccountSegmentCode", c."AccountSegmentCode"),
       d."AccountSegmentID", r."AccountSegmentID", c."AccountSegmentID",
       d."AccountSegmentCode" || '-' || r."AccountSegmentCode" || '-' || c."AccountSegmentCode",
       d."AccountSegmentDesc" || '-' || r."AccountSegmentDesc" || '-' || c."AccountSegmentDesc",
       1, d."AccountSegmentCode" <> '41', d."AccountSegmentCode" = '41'
FROM "LU_AccountSegment" d, "LU_AccountSegment" r, "LU_AccountSegment" c
WHERE d."SegmentID" = 1 AND r."SegmentID" = 2 AND c."SegmentID" = 3
ON CONFLICT DO NOTHING;

-- One account retired, so the picker shows that inactive ones are left out.
UPDATE "Account" a SET "InActive" = true WHERE a."AccountCode" = '61-300-3000';

INSERT INTO "AccountBudget" ("AccountBudgetID", "AccountID", "FinancialYearID", "Budget", "Balance")
SELECT row_number() OVER (ORDER BY a."AccountID", y."FinancialYearID"), a."AccountID", y."FinancialYearID",
       12000 + a."AccountID" * 500, 0
FROM "Account" a, "LU_FinancialYear" y
WHERE NOT a."InActive"
ON CONFLICT DO NOTHING;

INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc", "IncludeInBudget", "IncludeInOutgoing",
                              "ExpenseID", "RevenueID")
SELECT v.id, v.name, true, v.outgoing,
       (SELECT a."AccountID" FROM "Account" a WHERE a."AccountCode" = v.expense),
       (SELECT a."AccountID" FROM "Account" a WHERE a."AccountCode" = v.revenue)
FROM (VALUES (1, 'Cleaning', true, '51-100-3000', '41-100-1000'),
             (2, 'Electrical', false, '51-200-3000', '41-200-1000'),
             (3, 'Plumbing', false, '51-300-3000', '41-300-1000'),
             (4, 'Security', true, '51-100-1000', '41-100-2000')) v(id, name, outgoing, expense, revenue)
ON CONFLICT ("ServiceTypeID") DO NOTHING;

UPDATE "Company" c SET "TaxCodeID" = 1 WHERE c."TaxCodeID" IS NULL;
