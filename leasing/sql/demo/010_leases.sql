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
SELECT 1000 + p.n, CASE WHEN p.n = 1 THEN 4 ELSE 1 END, 'L-' || (1000 + p.n), 2, p."SiteID", p."SiteTenancyID",
       p."CompanyID", p."CompanyTenantID", date_trunc('year', current_date)::date,
       (date_trunc('year', current_date) + interval '5 years' - interval '1 day')::date,
       60000 * p.n, 5000 * p.n, CASE WHEN coalesce(p."NettAreaSqm", 0) > 0 THEN round(60000 * p.n / p."NettAreaSqm", 4) ELSE 0 END,
       p."PercentOfTotalNettArea", 2, 'Demonstration lease'
FROM (SELECT row_number() OVER (ORDER BY t."SiteTenancyID") AS n, t."SiteID", t."SiteTenancyID", t."NettAreaSqm",
             t."PercentOfTotalNettArea", d."CompanyID", d."CompanyTenantID"
      FROM "SiteTenancy" t
      JOIN LATERAL (SELECT x."CompanyID", x."CompanyTenantID" FROM "CompanyTenant" x
                    ORDER BY x."CompanyTenantID" OFFSET (SELECT count(*) FROM "SiteTenancy" y
                                                         WHERE y."SiteTenancyID" < t."SiteTenancyID") LIMIT 1) d ON true
      WHERE NOT t."InActive") p
WHERE p.n <= 2
ON CONFLICT ("LeaseID") DO NOTHING;

INSERT INTO "LeaseChargeType" ("LeaseID", "ChargeTypeID", "AmountPA")
SELECT l."LeaseID", c.id, CASE c.id WHEN 1 THEN l."RentPA" WHEN 4 THEN 2400 ELSE NULL END
FROM "Lease" l, (VALUES (1), (2), (4)) AS c(id)
WHERE l."LeaseID" BETWEEN 1001 AND 1002
ON CONFLICT DO NOTHING;
