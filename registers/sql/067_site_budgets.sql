-- ---------------------------------------------------------------------------
-- Site budgets: the one-off budget of a site per financial year, its
-- allocation to service types under budget categories, and the lease
-- outgoings budget per service type. Financial years and service types
-- belong to the accounts, which are made after the registers: their keys are
-- kept here without a reference, and the functions join them when they run.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_BudgetCategory" (
  "BudgetCategoryID" integer PRIMARY KEY,
  "BudgetCategoryDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_BudgetCategory" IS 'Heads a site''s budget is allocated under (maintenance, capital works, ...).';

CREATE TABLE "SiteBudgetYear" (
  "SiteBudgetYearID" bigint PRIMARY KEY,
  "SiteID" integer NOT NULL REFERENCES "Site" ("SiteID") ON DELETE CASCADE,
  "FinancialYearID" bigint NOT NULL,
  "Budget" numeric(18,2),
  UNIQUE ("SiteID", "FinancialYearID")
);
COMMENT ON TABLE "SiteBudgetYear" IS 'The one-off budget of a site for a financial year.';

CREATE TABLE "SiteBudgetServiceType" (
  "SiteBudgetServiceTypeID" bigint PRIMARY KEY,
  "SiteID" integer NOT NULL REFERENCES "Site" ("SiteID") ON DELETE CASCADE,
  "FinancialYearID" bigint NOT NULL,
  "BudgetCategoryID" integer NOT NULL REFERENCES "LU_BudgetCategory" ("BudgetCategoryID"),
  "ServiceTypeID" integer NOT NULL,
  "Budget" numeric(18,2),
  UNIQUE ("SiteID", "FinancialYearID", "BudgetCategoryID", "ServiceTypeID")
);
COMMENT ON TABLE "SiteBudgetServiceType" IS
  'The budget a site allocates to a service type under a budget category in a financial year.';

CREATE TABLE "SiteBudget" (
  "SiteBudgetID" bigint PRIMARY KEY,
  "SiteID" integer NOT NULL REFERENCES "Site" ("SiteID") ON DELETE CASCADE,
  "FinancialYearID" bigint NOT NULL,
  "ServiceTypeID" integer NOT NULL,
  "Budget" numeric(18,2),
  UNIQUE ("SiteID", "FinancialYearID", "ServiceTypeID")
);
COMMENT ON TABLE "SiteBudget" IS 'The lease outgoings budget of a site for a service type in a financial year.';

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'LU_BudgetCategory', 'Budget Category'), (2, 'SiteBudgetYear', 'Site Budget'),
             (3, 'SiteBudgetServiceType', 'Site Budget Allocation'),
             (4, 'SiteBudget', 'Site Lease Budget')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT coalesce((SELECT max(a."ActionID") FROM "sa_SecurityAction" a), 0) + v.n, 'TSiteDetailsFrm', v.name, v.description
FROM (VALUES (1, 'OpenPurchaseInvoiceAction', 'Open the purchase invoice of a site''s outgoing')) AS v(n, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

-- An invoice line of a site's service type as the budget tabs list it (its
-- service type among the columns, so not expressible as the listing
-- function's own columns beside its parameter of that name).
CREATE TYPE "SitePurchaseItem" AS (
  "InvoiceNo" varchar,
  "PurchaseOrderNo" varchar,
  "CompanyName" varchar,
  "LineDescription" varchar,
  "TotalExcGST" numeric(19,4),
  "CostDate" timestamp,
  "ServiceTypeID" integer,
  "PurchaseInvoiceID" bigint
);

-- A site's lease outgoings of one service type to date, as the lease tab
-- lists them (a declared row keeps its amounts' two decimals).
CREATE TYPE "SiteOutgoing" AS (
  "ServiceTypeDesc" varchar(200),
  "ServiceTypeID" integer,
  "YTDBudget" numeric(18,2),
  "Paid" numeric(18,2),
  "Diff" numeric(18,2)
);
