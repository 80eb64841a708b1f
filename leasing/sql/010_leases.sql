-- ---------------------------------------------------------------------------
-- Leases: who rents which tenancy of a site, for how long and for how much.
-- A lease with its charges and outgoings is edited in the lease form's edit,
-- under the lease's edit lock; reviews, securities, options and sub-leases
-- hang off the lease's key.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_LeaseType" (
  "LeaseTypeID" integer PRIMARY KEY,
  "LeaseTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_LeaseType" IS 'Kinds of lease; types 3 and 4 share the site''s outgoings by a percentage.';

CREATE TABLE "LU_LeaseStatus" (
  "LeaseStatusID" integer PRIMARY KEY,
  "LeaseStatusDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_LeaseStatus" IS 'Where a lease stands (negotiating, current, holding over, ended, ...).';

-- The kinds of charge a lease bills. The form divides some by an area of
-- the tenancy: 1 rent, 2 outgoings, 3 storage, 4 car parks, 6 other space;
-- every other kind by the net area.
CREATE TABLE "LU_ChargeType" (
  "ChargeTypeID" integer PRIMARY KEY,
  "ChargeTypeDesc" varchar(50) NOT NULL,
  "NotIncludedForReview" boolean NOT NULL DEFAULT false,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ChargeType" IS 'Kinds of lease charge (rent, outgoings, storage, car parks, ...).';

INSERT INTO "LU_ChargeType" ("ChargeTypeID", "ChargeTypeDesc") VALUES
  (1, 'Rent'), (2, 'Outgoings'), (3, 'Storage'), (4, 'Car Parks'), (6, 'Other Space')
ON CONFLICT ("ChargeTypeID") DO NOTHING;

CREATE TABLE "Lease" (
  "LeaseID" bigint PRIMARY KEY,
  "LeaseTypeID" integer REFERENCES "LU_LeaseType" ("LeaseTypeID"),
  "LeaseNumber" varchar(50),
  "LeaseStatusID" integer REFERENCES "LU_LeaseStatus" ("LeaseStatusID"),
  "InActive" boolean NOT NULL DEFAULT false,
  "SiteID" integer REFERENCES "Site" ("SiteID"),
  "SiteTenancyID" integer REFERENCES "SiteTenancy" ("SiteTenancyID"),
  -- The tenant company, the debtor the lease bills and its contact.
  "CompanyID" integer REFERENCES "Company" ("CompanyID"),
  "CompanyTenantID" integer REFERENCES "CompanyTenant" ("CompanyTenantID"),
  "CompanyTenantContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "ControlledBy" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "StartDate" date,
  "ExpiryDate" date,
  -- The initial rent, tax excluded: a year, a month, a square metre a year.
  "RentPA" numeric(19,4) CHECK ("RentPA" > -1e12 AND "RentPA" < 1e12),
  "RentPerMonth" numeric(19,4) CHECK ("RentPerMonth" > -1e12 AND "RentPerMonth" < 1e12),
  "RentSquarePA" numeric(19,4) CHECK ("RentSquarePA" > -1e12 AND "RentSquarePA" < 1e12),
  -- The share of the site's outgoings the lease pays, in per cent.
  "PercentOutgoingCharged" numeric(18,4) CHECK ("PercentOutgoingCharged" BETWEEN 0 AND 100),
  "ManagementFeeStart" numeric(19,4) CHECK ("ManagementFeeStart" > -1e12 AND "ManagementFeeStart" < 1e12),
  "ManagementFeeMax" numeric(19,4) CHECK ("ManagementFeeMax" > -1e12 AND "ManagementFeeMax" < 1e12),
  "ManagementFeeCurrent" numeric(19,4) CHECK ("ManagementFeeCurrent" > -1e12 AND "ManagementFeeCurrent" < 1e12),
  "ChargeStartDate" date,
  "ChargeEndDate" date,
  "LatePaymentStartDay" integer CHECK ("LatePaymentStartDay" BETWEEN 0 AND 3650),
  "LatePaymentPercentCharge" numeric(18,2) CHECK ("LatePaymentPercentCharge" BETWEEN 0 AND 100),
  "ChargeLatePayment" boolean NOT NULL DEFAULT false,
  "NoOfCarPark" integer CHECK ("NoOfCarPark" BETWEEN 0 AND 100000),
  "CarParkComment" varchar(4000),
  "InsuranceRequired" boolean NOT NULL DEFAULT false,
  "InsuranceCertViewDate" date,
  "InsuranceMinAmount" numeric(19,4) CHECK ("InsuranceMinAmount" >= 0 AND "InsuranceMinAmount" < 1e12),
  "SecurityRequired" boolean NOT NULL DEFAULT false,
  "SecurityReviewed" boolean NOT NULL DEFAULT false,
  "Agent" boolean NOT NULL DEFAULT false,
  "IgnoreFee" boolean NOT NULL DEFAULT false,
  -- The job that bills the new-lease fee.
  "FeeID" bigint REFERENCES "Job" ("JobID") ON DELETE SET NULL,
  "LeaseDescription" varchar(8000),
  "PermittedUse" varchar(8000),
  -- The head lease of a sub-lease, and the lease a lease was assigned from.
  "ParentID" bigint REFERENCES "Lease" ("LeaseID"),
  "AssignedFromID" bigint REFERENCES "Lease" ("LeaseID"),
  "Comment" varchar(8000),
  "RecordLockedBy" varchar(30),
  CHECK ("ExpiryDate" >= "StartDate"),
  CHECK ("ChargeEndDate" >= "ChargeStartDate")
);
CREATE INDEX "Lease_SiteID" ON "Lease" ("SiteID");
CREATE INDEX "Lease_SiteTenancyID" ON "Lease" ("SiteTenancyID");
CREATE INDEX "Lease_CompanyID" ON "Lease" ("CompanyID");
CREATE INDEX "Lease_CompanyTenantID" ON "Lease" ("CompanyTenantID");
CREATE INDEX "Lease_ParentID" ON "Lease" ("ParentID");
CREATE INDEX "Lease_ExpiryDate" ON "Lease" ("ExpiryDate");
CREATE INDEX "Lease_StartDate" ON "Lease" ("StartDate");
COMMENT ON TABLE "Lease" IS 'A commercial lease of a site''s tenancy to a tenant company''s debtor.';

-- A lease is written row by row while the user fills it in; what must hold
-- of a saved lease is checked when the edit commits.
CREATE OR REPLACE FUNCTION "Lease_CheckParties"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  l public."Lease"%ROWTYPE;
BEGIN
  SELECT * INTO l FROM public."Lease" x WHERE x."LeaseID" = NEW."LeaseID";
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  IF l."SiteID" IS NULL THEN
    RAISE EXCEPTION 'A lease must have a site.' USING ERRCODE = '23514';
  END IF;
  IF l."CompanyTenantID" IS NULL THEN
    RAISE EXCEPTION 'A lease must have a tenant.' USING ERRCODE = '23514';
  END IF;
  IF l."SiteTenancyID" IS NOT NULL AND NOT EXISTS (
       SELECT 1 FROM public."SiteTenancy" t WHERE t."SiteTenancyID" = l."SiteTenancyID" AND t."SiteID" = l."SiteID") THEN
    RAISE EXCEPTION 'The tenancy of a lease must be one of its site''s.' USING ERRCODE = '23514';
  END IF;
  IF l."CompanyID" IS NOT NULL AND NOT EXISTS (
       SELECT 1 FROM public."CompanyTenant" d
       WHERE d."CompanyTenantID" = l."CompanyTenantID" AND d."CompanyID" = l."CompanyID") THEN
    RAISE EXCEPTION 'The tenant of a lease must be one of its company''s.' USING ERRCODE = '23514';
  END IF;
  RETURN NULL;
END
$$;
COMMENT ON FUNCTION "Lease_CheckParties"() IS
  'At commit: a lease has a site and a tenant, a tenancy of its site and a tenant of its company.';

CREATE CONSTRAINT TRIGGER "Lease_CheckParties" AFTER INSERT OR UPDATE ON "Lease"
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION "Lease_CheckParties"();

-- The charges a lease bills, one row per charge type; their amounts are
-- worked out from the lease's rent, reviews and outgoings.
CREATE TABLE "LeaseChargeType" (
  "LeaseID" bigint NOT NULL REFERENCES "Lease" ("LeaseID") ON DELETE CASCADE,
  "ChargeTypeID" integer NOT NULL REFERENCES "LU_ChargeType" ("ChargeTypeID"),
  -- The yearly amount, tax excluded, until a review sets another.
  "AmountPA" numeric(19,4) CHECK ("AmountPA" > -1e12 AND "AmountPA" < 1e12),
  PRIMARY KEY ("LeaseID", "ChargeTypeID")
);
CREATE INDEX "LeaseChargeType_ChargeTypeID" ON "LeaseChargeType" ("ChargeTypeID");
COMMENT ON TABLE "LeaseChargeType" IS 'A kind of charge a lease bills, with its yearly amount.';

-- A lease's share of one outgoing of its site in a financial year: the
-- site's budget of the service type, of which the lease pays the
-- percentage in effect.
CREATE TABLE "LeaseOutgoing" (
  "LeaseOutgoingID" bigint PRIMARY KEY,
  "LeaseID" bigint NOT NULL REFERENCES "Lease" ("LeaseID") ON DELETE CASCADE,
  "FinancialYearID" bigint NOT NULL REFERENCES "LU_FinancialYear" ("FinancialYearID"),
  "ServiceTypeID" integer NOT NULL REFERENCES "LU_ServiceType" ("ServiceTypeID"),
  "Budget" numeric(19,4) CHECK ("Budget" > -1e12 AND "Budget" < 1e12),
  UNIQUE ("LeaseID", "FinancialYearID", "ServiceTypeID")
);
CREATE INDEX "LeaseOutgoing_FinancialYearID" ON "LeaseOutgoing" ("FinancialYearID");
COMMENT ON TABLE "LeaseOutgoing" IS 'A lease''s share of a site outgoing in a financial year.';

-- The dated history of the percentage of an outgoing a lease pays.
CREATE TABLE "LeaseOutgoingCharge" (
  "LeaseOutgoingChargeID" bigint PRIMARY KEY,
  "LeaseOutgoingID" bigint NOT NULL REFERENCES "LeaseOutgoing" ("LeaseOutgoingID") ON DELETE CASCADE,
  "ChangeDate" date NOT NULL,
  "PercentCharged" numeric(18,4) NOT NULL DEFAULT 0 CHECK ("PercentCharged" BETWEEN 0 AND 100),
  UNIQUE ("LeaseOutgoingID", "ChangeDate")
);
COMMENT ON TABLE "LeaseOutgoingCharge" IS 'The percentage of an outgoing a lease pays from a date on.';

-- A charge row of a lease as the lease form edits it: the row, and its
-- amounts a year, a month and per area (for car parks per car park a
-- month); an area of 0 gives 0.
CREATE TYPE "LeaseChargeDetail" AS (
  "LeaseID" bigint, "ChargeTypeID" integer, "AmountPA" numeric(19,4),
  "cAmountPA" numeric(19,4), "cAmountPCM" numeric(19,4), "cAmountPM" numeric(19,4),
  "cReviewDate" date, "cNextReview" date);

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable") VALUES
  ('Lease_LeaseCharge_ByLeaseID', 'LeaseChargeType')
ON CONFLICT DO NOTHING;

-- The lease form's tables, validated before their rows are posted.
INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Lease', 'Lease'), (2, 'LeaseChargeType', 'Lease Charge'),
             (3, 'LeaseOutgoing', 'Lease Outgoing'), (4, 'LeaseOutgoingCharge', 'Lease Outgoing Charge'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;
