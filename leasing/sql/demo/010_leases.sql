-- ---------------------------------------------------------------------------
-- Demonstration leases: lease types and statuses, and a lease on each of
-- the first two tenancies of the demonstration sites that have a debtor.
-- ---------------------------------------------------------------------------

INSERT INTO "LU_LeaseType" ("LeaseTypeID", "LeaseTypeDesc") VALUES
  (1, 'Retail'), (2, 'Commercial'), (3, 'Gross Outgoings'), (4, 'Net Outgoings')
ON CONFLICT ("LeaseTypeID") DO NOTHING;
INSERT INTO "LU_LeaseStatus" ("LeaseStatusID", "LeaseStatusDesc") VALUES
  (1, 'Negotiating'), (2, 'Current'), (3, 'Holding Over'), (4, 'Ended')
ON CONFLICT ("LeaseStatusID") DO NOTHING;

INSERT INTO "Lease" ("LeaseID", "LeaseTypeID", "LeaseNumber", "LeaseStatusID", "SiteID", "SiteTenancyID",
                     "CompanyID", "CompanyTenantID", "StartDate", "ExpiryDate", "RentPA", "RentPerMonth",
                     "RentSquarePA", "PercentOutgoingCharged", "NoOfCarPark", "LeaseDescription")
SELECT 1000 + t.n, CASE WHEN t.n = 1 THEN 4 ELSE 1 END, 'L-' || (1000 + t.n), 2, t."SiteID", t."SiteTenancyID",
       d."CompanyID", d."CompanyTenantID", date_trunc('year', current_date)::date,
       (date_trunc('year', current_date) + interval '5 years' - interval '1 day')::date,
       60000 * t.n, 5000 * t.n,
       CASE WHEN coalesce(t."NettAreaSqm", 0) > 0 THEN round(60000 * t.n / t."NettAreaSqm", 4) ELSE 0 END,
       t."PercentOfTotalNettArea", 2, 'Demonstration lease'
FROM (SELECT row_number() OVER (ORDER BY x."SiteTenancyID") AS n, x.*
      FROM "SiteTenancy" x WHERE NOT x."InActive") t
-- The debtors of tenant companies, one for each tenancy.
JOIN (SELECT row_number() OVER (ORDER BY x."CompanyTenantID") AS n, x."CompanyID", x."CompanyTenantID"
      FROM "CompanyTenant" x
      WHERE EXISTS (SELECT 1 FROM "CompanyCompType" c WHERE c."CompanyID" = x."CompanyID" AND c."CompTypeID" = 5)) d
  ON d.n = t.n
WHERE t.n <= 2
ON CONFLICT ("LeaseID") DO NOTHING;

INSERT INTO "LeaseChargeType" ("LeaseID", "ChargeTypeID", "AmountPA")
SELECT l."LeaseID", c.id, CASE c.id WHEN 1 THEN l."RentPA" WHEN 4 THEN 2400 ELSE NULL END
FROM "Lease" l, (VALUES (1), (2), (4)) AS c(id)
WHERE l."LeaseID" BETWEEN 1001 AND 1002
ON CONFLICT DO NOTHING;

-- Their shares of their sites' outgoings, at the lease's percentage from
-- its start.
INSERT INTO "LeaseOutgoing" ("LeaseOutgoingID", "LeaseID", "FinancialYearID", "ServiceTypeID", "Budget")
SELECT 1000 + row_number() OVER (ORDER BY l."LeaseID", b."FinancialYearID", b."ServiceTypeID"), l."LeaseID",
       b."FinancialYearID", b."ServiceTypeID", b."Budget"
FROM "Lease" l
JOIN "SiteBudget" b ON b."SiteID" = l."SiteID"
WHERE l."LeaseID" BETWEEN 1001 AND 1002
ON CONFLICT DO NOTHING;
INSERT INTO "LeaseOutgoingCharge" ("LeaseOutgoingChargeID", "LeaseOutgoingID", "ChangeDate", "PercentCharged")
SELECT o."LeaseOutgoingID", o."LeaseOutgoingID", l."StartDate", coalesce(l."PercentOutgoingCharged", 0)
FROM "LeaseOutgoing" o
JOIN "Lease" l ON l."LeaseID" = o."LeaseID"
WHERE l."LeaseID" BETWEEN 1001 AND 1002
ON CONFLICT DO NOTHING;
