-- ---------------------------------------------------------------------------
-- The chart of accounts, which the registers and every subsystem after them
-- use: tax codes, financial years, account segments and their values,
-- accounts, and service types with the accounts they book to. Purchasing,
-- which maintains it, keeps the budgets and the accounting packages.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Tax codes and financial years
-- ===========================================================================

CREATE TABLE "LU_TaxCode" (
  "TaxCodeID" integer PRIMARY KEY,
  "Description" varchar(50) NOT NULL,
  "Rate" numeric(18,2) NOT NULL DEFAULT 0,
  "InActive" boolean NOT NULL DEFAULT false,
  "Default" boolean NOT NULL DEFAULT false,
  -- The account tax on this code is booked to.
  "AccountID" bigint,
  -- Offered for what is bought (expense) and what is sold (revenue).
  "Expense" boolean NOT NULL DEFAULT true,
  "Revenue" boolean NOT NULL DEFAULT true,
  "Visible" boolean NOT NULL DEFAULT true,
  -- the tax code's code in the accounting package
  "LinkID" varchar(50),
  "DefaultRevenue" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_TaxCode" IS 'A tax code with its rate.';

-- Years need not follow the calendar: a year may start in July.
CREATE TABLE "LU_FinancialYear" (
  "FinancialYearID" bigint PRIMARY KEY,
  "Caption" varchar(50) NOT NULL,
  "StartDate" date NOT NULL UNIQUE,
  "EndDate" date NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false,
  -- Set once the year has ended, by the financial-year close alone.
  "Closed" boolean NOT NULL DEFAULT false,
  CHECK ("EndDate" > "StartDate"),
  -- Financial years never overlap: a day belongs to one year only, whatever
  -- month the years start in. Range types have their own GiST operator
  -- class, so no extension is needed.
  CONSTRAINT "LU_FinancialYear_NoOverlap" EXCLUDE USING gist (daterange("StartDate", "EndDate", '[]') WITH &&)
);

COMMENT ON TABLE "LU_FinancialYear" IS 'A financial year, from its first to its last day.';

-- ===========================================================================
-- Segments, their values and the accounts built from them
-- ===========================================================================

CREATE TABLE "LU_Segment" (
  "SegmentID" integer PRIMARY KEY CHECK ("SegmentID" BETWEEN 1 AND 8),
  "SegmentDescription" varchar(50) NOT NULL CHECK (btrim("SegmentDescription") <> ''),
  -- Characters of the segment's codes, for the width of its column.
  "SegmentLength" integer NOT NULL DEFAULT 0
);

COMMENT ON TABLE "LU_Segment" IS 'One of the up to eight numbered parts of an account.';

CREATE TABLE "LU_AccountSegment" (
  "AccountSegmentID" bigint PRIMARY KEY,
  "SegmentID" integer NOT NULL REFERENCES "LU_Segment" ("SegmentID"),
  "AccountSegmentCode" varchar(20) NOT NULL CHECK (btrim("AccountSegmentCode") <> ''),
  "AccountSegmentDesc" varchar(100) NOT NULL CHECK (btrim("AccountSegmentDesc") <> ''),
  "Inactive" boolean NOT NULL DEFAULT false,
  -- The customer a value of the debtor segment stands for.
  "CompanyTenantID" integer,
  -- The company department a value of the department segment stands for.
  -- It is kept without a reference: a department that goes leaves its value
  -- inactive rather than blocking the delete or losing the link.
  "CompanyDepartmentID" integer,
  UNIQUE ("SegmentID", "AccountSegmentCode")
);

CREATE INDEX "LU_AccountSegment_CompanyTenantID" ON "LU_AccountSegment" ("CompanyTenantID")
  WHERE "CompanyTenantID" IS NOT NULL;
CREATE INDEX "LU_AccountSegment_CompanyDepartmentID" ON "LU_AccountSegment" ("CompanyDepartmentID")
  WHERE "CompanyDepartmentID" IS NOT NULL;

COMMENT ON TABLE "LU_AccountSegment" IS 'A value of a segment: code and description.';

CREATE TABLE "Account" (
  "AccountID" bigint PRIMARY KEY,
  "AccountSegmentID1" bigint REFERENCES "LU_AccountSegment" ("AccountSegmentID"),
  "AccountSegmentID2" bigint REFERENCES "LU_AccountSegment" ("AccountSegmentID"),
  "AccountSegmentID3" bigint REFERENCES "LU_AccountSegment" ("AccountSegmentID"),
  "AccountSegmentID4" bigint REFERENCES "LU_AccountSegment" ("AccountSegmentID"),
  "AccountSegmentID5" bigint REFERENCES "LU_AccountSegment" ("AccountSegmentID"),
  "AccountSegmentID6" bigint REFERENCES "LU_AccountSegment" ("AccountSegmentID"),
  "AccountSegmentID7" bigint REFERENCES "LU_AccountSegment" ("AccountSegmentID"),
  "AccountSegmentID8" bigint REFERENCES "LU_AccountSegment" ("AccountSegmentID"),
  "AccountCode" varchar(100) NOT NULL UNIQUE,
  "AccountDescription" varchar(100) NOT NULL,
  "CapitalExpense" boolean NOT NULL DEFAULT false,
  "InActive" boolean NOT NULL DEFAULT false,
  "TaxCodeID" integer REFERENCES "LU_TaxCode" ("TaxCodeID"),
  -- Offered for costs (expense) and for sales (revenue).
  "Expense" boolean NOT NULL DEFAULT true,
  "Revenue" boolean NOT NULL DEFAULT true
);

-- The account picker filters active accounts by any segment value, by the
-- start of the code and by a part of the description.
CREATE INDEX "Account_Segment1" ON "Account" ("AccountSegmentID1") WHERE NOT "InActive";
CREATE INDEX "Account_Segment2" ON "Account" ("AccountSegmentID2") WHERE NOT "InActive";
CREATE INDEX "Account_Segment3" ON "Account" ("AccountSegmentID3") WHERE NOT "InActive";
CREATE INDEX "Account_Segment4" ON "Account" ("AccountSegmentID4") WHERE NOT "InActive";
CREATE INDEX "Account_Segment5" ON "Account" ("AccountSegmentID5") WHERE NOT "InActive";
CREATE INDEX "Account_Segment6" ON "Account" ("AccountSegmentID6") WHERE NOT "InActive";
CREATE INDEX "Account_Segment7" ON "Account" ("AccountSegmentID7") WHERE NOT "InActive";
CREATE INDEX "Account_Segment8" ON "Account" ("AccountSegmentID8") WHERE NOT "InActive";
CREATE INDEX "Account_ActiveCode" ON "Account" ("AccountCode" varchar_pattern_ops) WHERE NOT "InActive";
CREATE INDEX "Account_DescriptionTrgm" ON "Account" USING gin ("AccountDescription" gin_trgm_ops);

COMMENT ON TABLE "Account" IS 'An account of the chart: one value per segment, a code and a description.';

-- A tax code books to an account and an account has a tax code: the one
-- reference is made once both tables are there.
ALTER TABLE "LU_TaxCode" ADD FOREIGN KEY ("AccountID") REFERENCES "Account" ("AccountID");

-- ===========================================================================
-- Service types and the accounts they book to
-- ===========================================================================

CREATE TABLE "LU_ServiceType" (
  "ServiceTypeID" integer PRIMARY KEY,
  "ServiceTypeDesc" varchar(200) NOT NULL,
  "ItemID" varchar(500),
  "IncludeInBudget" boolean NOT NULL DEFAULT false,
  "IncludeInOutgoing" boolean NOT NULL DEFAULT false,
  "EssentialServiceOutgoing" boolean NOT NULL DEFAULT false,
  "EntityAdminOnly" boolean NOT NULL DEFAULT false,
  "IncludeInProject" boolean NOT NULL DEFAULT false,
  "WorkTypeID" integer,
  "FunctionID" integer,
  "ExpenseID" bigint REFERENCES "Account" ("AccountID"),
  "RevenueID" bigint REFERENCES "Account" ("AccountID"),
  "CapitalID" bigint REFERENCES "Account" ("AccountID"),
  "AccrualID" bigint REFERENCES "Account" ("AccountID"),
  "DocumentCategoryID" bigint,
  "Brano" boolean NOT NULL DEFAULT false,
  "InActive" boolean NOT NULL DEFAULT false
);

COMMENT ON TABLE "LU_ServiceType" IS 'A kind of service with the accounts its costs and sales book to.';
