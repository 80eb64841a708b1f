-- ---------------------------------------------------------------------------
-- Lease rules: for an entity company, from a date on, which review rule,
-- new-lease rule and renewal rule apply. The rules themselves are lookups.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_ReviewRule" (
  "ReviewRuleID" integer PRIMARY KEY,
  "RuleName" varchar(50) NOT NULL,
  "RuleDesc" varchar(255),
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ReviewRule" IS 'Rules by which leases are reviewed.';

CREATE TABLE "LU_NewLeaseRule" (
  "NewLeaseRuleID" integer PRIMARY KEY,
  "RuleName" varchar(50) NOT NULL,
  "RuleDesc" varchar(255),
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_NewLeaseRule" IS 'Rules by which new leases are made.';

CREATE TABLE "LU_RenewalRule" (
  "RenewalRuleID" integer PRIMARY KEY,
  "RuleName" varchar(50) NOT NULL,
  "RuleDesc" varchar(255),
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_RenewalRule" IS 'Rules by which leases are renewed.';

CREATE TABLE "LeaseRule" (
  "LeaseRuleID" bigint PRIMARY KEY,
  "ChangeDate" timestamp NOT NULL,
  "EntityCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "ReviewRuleID" integer REFERENCES "LU_ReviewRule" ("ReviewRuleID"),
  "NewLeaseRuleID" integer REFERENCES "LU_NewLeaseRule" ("NewLeaseRuleID"),
  "LeaseRenewalRuleID" integer REFERENCES "LU_RenewalRule" ("RenewalRuleID"),
  -- One set of rules per company from a date.
  UNIQUE ("EntityCompanyID", "ChangeDate")
);
COMMENT ON TABLE "LeaseRule" IS 'The lease rules of an entity company from a date on.';
