-- ---------------------------------------------------------------------------
-- The accounts' budgets; the accounting packages the program can talk to;
-- the send log and the requests handed to the accounting package. The chart
-- itself (tax codes, financial years, segments and their values, accounts
-- and service types) comes first, before the registers that use it.
-- ---------------------------------------------------------------------------

CREATE TABLE "AccountBudget" (
  "AccountBudgetID" bigint PRIMARY KEY,
  "AccountID" bigint NOT NULL REFERENCES "Account" ("AccountID") ON DELETE CASCADE,
  "FinancialYearID" bigint NOT NULL REFERENCES "LU_FinancialYear" ("FinancialYearID"),
  "Budget" numeric(19,4),
  "Balance" numeric(19,4),
  "InActive" boolean NOT NULL DEFAULT false,
  UNIQUE ("AccountID", "FinancialYearID")
);

CREATE INDEX "AccountBudget_FinancialYearID" ON "AccountBudget" ("FinancialYearID");

COMMENT ON TABLE "AccountBudget" IS 'The budget of an account in one financial year.';

-- ===========================================================================
-- Accounting packages, the send log and the requests sent
-- ===========================================================================

-- The option "AccountingPackage" names one of these; empty or 0 is none.
CREATE TABLE "AccountingPackage" (
  "AccountingPackageID" integer PRIMARY KEY,
  "PackageName" varchar(50) NOT NULL,
  "RequireCustomerGroup" boolean NOT NULL DEFAULT false,
  "RequireTaxGroup" boolean NOT NULL DEFAULT false
);

INSERT INTO "AccountingPackage" ("AccountingPackageID", "PackageName", "RequireCustomerGroup", "RequireTaxGroup")
VALUES (1, 'Great Plains', true, true), (2, 'Accpac', true, false), (3, 'Synergetic', false, false),
       (4, 'Package 4', false, false), (5, 'Package 5', false, false), (6, 'Xero', false, true);

COMMENT ON TABLE "AccountingPackage" IS 'An accounting package records can be handed to.';

-- One entry per form, action and record: "Result" 0 once the action reached
-- the package, otherwise the last failed answer (-1: no answer at all).
CREATE TABLE "WebServiceLog" (
  "FormCaption" varchar(255) NOT NULL,
  "ActionName" varchar(50) NOT NULL,
  "RecordID" bigint NOT NULL,
  "Result" integer NOT NULL,
  "LastAttempt" timestamp NOT NULL DEFAULT localtimestamp,
  CONSTRAINT "WebServiceLog_pkey" PRIMARY KEY ("FormCaption", "ActionName", "RecordID")
);

COMMENT ON TABLE "WebServiceLog" IS 'Whether an action on a record has reached the accounting package.';

-- What was handed to the accounting package, by whom and when.
CREATE TABLE "WebServiceOutgoing" (
  "WebServiceOutgoingID" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  "Operation" varchar(100) NOT NULL,
  "RecordID" bigint NOT NULL,
  "Status" smallint,
  "UserID" bigint NOT NULL,
  "RequestedAt" timestamptz NOT NULL DEFAULT now()
);

CREATE INDEX "WebServiceOutgoing_Record" ON "WebServiceOutgoing" ("Operation", "RecordID");

COMMENT ON TABLE "WebServiceOutgoing" IS 'Requests handed to the accounting package.';

-- A row of the account picker's list: an account with each segment's code.
-- Its own type because the list's filters are named like its columns.
CREATE TYPE "Account_DetailedListRow" AS (
  "AccountID" bigint,
  "AccountSegmentCode1" varchar(20), "AccountSegmentCode2" varchar(20), "AccountSegmentCode3" varchar(20),
  "AccountSegmentCode4" varchar(20), "AccountSegmentCode5" varchar(20), "AccountSegmentCode6" varchar(20),
  "AccountSegmentCode7" varchar(20), "AccountSegmentCode8" varchar(20),
  "AccountCode" varchar(100), "AccountDescription" varchar(100));
