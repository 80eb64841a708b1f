-- ---------------------------------------------------------------------------
-- Rows the lease form's lists return that carry the lease's own key beside
-- others.
-- ---------------------------------------------------------------------------

-- A lease of a tenancy's history with its tenant.
CREATE TYPE "LeaseHistoryRow" AS (
  "LeaseID" bigint, "StartDate" date, "ExpiryDate" date, "CompanyName" varchar, "CompanyTenant" varchar,
  "ContactName" varchar);
