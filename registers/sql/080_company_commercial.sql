-- ---------------------------------------------------------------------------
-- The company's commercial registers: its people's training, leave and
-- authorisations; its debtors (tenants); the work types it prices with their
-- rate sets and rates, and its cost types with their markups; its insurance
-- policies; the regions it services, the suppliers it works with, overhead
-- hours and comments
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lookup lists
-- ===========================================================================

CREATE TABLE "Training" (
  "TrainingID" bigint PRIMARY KEY,
  "TrainingDesc" varchar(50) NOT NULL DEFAULT '',
  "InActive" boolean NOT NULL DEFAULT false,
  -- How often the course is to be done again: so many units of an interval.
  "RepeatInterval" integer CHECK ("RepeatInterval" BETWEEN 0 AND 10000),
  "RepeatIntervalID" integer,
  "WorkTypeID" integer REFERENCES "LU_WorkType" ("WorkTypeID"),
  "ProviderCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "ProviderContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "Notes" varchar(500),
  "RecordLockedBy" varchar(30)
);
COMMENT ON TABLE "Training" IS 'Courses and tickets a contact can hold.';

CREATE TABLE "LU_LeaveType" (
  "LeaveTypeID" integer PRIMARY KEY,
  "LeaveTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_LeaveType" IS 'Kinds of leave (annual, sick, ...).';

CREATE TABLE "LU_AuthorisationType" (
  "AuthorisationTypeID" integer PRIMARY KEY,
  "AuthorisationTypeDesc" varchar(50) NOT NULL,
  -- A medical clearance: its certificate is removed once verified.
  "Medical" boolean NOT NULL DEFAULT false,
  "InActive" boolean NOT NULL DEFAULT false,
  "DaysNotice" integer CHECK ("DaysNotice" BETWEEN 0 AND 3650),
  "Required" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_AuthorisationType" IS 'Licences, tickets and clearances a contact may hold.';

CREATE TABLE "LU_InsuranceType" (
  "InsuranceTypeID" integer PRIMARY KEY CHECK ("InsuranceTypeID" BETWEEN 0 AND 65535),
  "InsuranceType" varchar(50) NOT NULL,
  -- Every new company starts with a policy row of each required type.
  "Required" boolean NOT NULL DEFAULT false,
  "InActive" boolean NOT NULL DEFAULT false,
  "DaysNotice" integer CHECK ("DaysNotice" BETWEEN 0 AND 3650)
);
COMMENT ON TABLE "LU_InsuranceType" IS 'Kinds of insurance policy (public liability, ...).';

CREATE TABLE "LU_RateType" (
  "RateTypeID" integer PRIMARY KEY,
  "RateDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_RateType" IS 'Kinds of labour rate (normal hours, overtime, ...).';

CREATE TABLE "LU_CostType" (
  "CostTypeID" integer PRIMARY KEY,
  "CostTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false,
  -- what a cost of the type is taxed at and the service it is for
  "TaxCodeID" integer REFERENCES "LU_TaxCode" ("TaxCodeID"),
  "ServiceTypeID" integer REFERENCES "LU_ServiceType" ("ServiceTypeID")
);
COMMENT ON TABLE "LU_CostType" IS 'Kinds of cost marked up on charge (materials, hire, ...).';

CREATE TABLE "LU_Entity" (
  "EntityID" varchar(5) PRIMARY KEY,
  "EntityDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_Entity" IS 'The owner''s own entities that bill debtors.';

CREATE TABLE "LU_CustomerGroup" (
  "CustomerGroupID" integer PRIMARY KEY,
  "CustomerGroupDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_CustomerGroup" IS 'Customer groups of the accounting package.';

CREATE TABLE "LU_TaxGroup" (
  "TaxGroupID" integer PRIMARY KEY,
  "TaxGroupDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_TaxGroup" IS 'Tax groups of the accounting package.';

CREATE TABLE "LU_Overhead" (
  "OverheadTypeID" integer PRIMARY KEY,
  "OverheadTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_Overhead" IS 'Kinds of overhead time (training, travel, ...).';

-- ===========================================================================
-- A contact's training, leave and authorisations
-- ===========================================================================

CREATE TABLE "CompanyContactTraining" (
  "CompanyContactTrainingID" integer PRIMARY KEY,
  "CompanyContactID" integer NOT NULL REFERENCES "CompanyContact" ON DELETE CASCADE,
  "TrainingID" bigint REFERENCES "Training",
  "TrainingDate" timestamp,
  "LicenceNo" varchar(30)
);
CREATE INDEX "CompanyContactTraining_Contact" ON "CompanyContactTraining" ("CompanyContactID");
COMMENT ON TABLE "CompanyContactTraining" IS 'Training a contact holds.';

-- Hours of leave a contact is entitled to from a date on.
CREATE TABLE "CompanyContactLeave" (
  "CompanyContactLeaveID" integer PRIMARY KEY,
  "CompanyContactID" integer NOT NULL REFERENCES "CompanyContact" ON DELETE CASCADE,
  "StartDate" timestamp,
  "LeaveTypeID" integer REFERENCES "LU_LeaveType",
  "Hours" numeric(18,2)
);
CREATE INDEX "CompanyContactLeave_Contact" ON "CompanyContactLeave" ("CompanyContactID");
COMMENT ON TABLE "CompanyContactLeave" IS 'Leave entitlements of a contact.';

-- Leave taken, as time sheets book it.
CREATE TABLE "CompanyContactLeaveTaken" (
  "CompanyContactLeaveTakenID" integer PRIMARY KEY,
  "CompanyContactID" integer NOT NULL REFERENCES "CompanyContact" ON DELETE CASCADE,
  "LeaveDate" timestamp NOT NULL,
  "LeaveTypeID" integer NOT NULL REFERENCES "LU_LeaveType",
  "Comment" varchar(500),
  "Hours" numeric(18,2) NOT NULL
);
CREATE INDEX "CompanyContactLeaveTaken_Contact" ON "CompanyContactLeaveTaken" ("CompanyContactID", "LeaveDate");
COMMENT ON TABLE "CompanyContactLeaveTaken" IS 'Leave a contact has taken.';

CREATE TABLE "CompanyContactAuthorisation" (
  "CompanyContactAuthorisationID" integer PRIMARY KEY,
  "CompanyContactID" integer NOT NULL REFERENCES "CompanyContact" ON DELETE CASCADE,
  "AuthorisationTypeID" integer REFERENCES "LU_AuthorisationType",
  "DateIssued" timestamp,
  "DateExpired" timestamp,
  "CertificateReceived" timestamp,
  "RefNo" varchar(50),
  "Notes" varchar(4000),
  "JobID" bigint,
  -- The certificate: a document of the document register.
  "DocumentID" bigint REFERENCES "Document" ON DELETE SET NULL,
  "Verified" boolean NOT NULL DEFAULT false,
  "VerifiedBy" integer REFERENCES "CompanyContact"
);
CREATE INDEX "CompanyContactAuthorisation_Contact" ON "CompanyContactAuthorisation" ("CompanyContactID");
COMMENT ON TABLE "CompanyContactAuthorisation" IS 'Licences, tickets and clearances of a contact.';

-- ===========================================================================
-- Debtors
-- ===========================================================================

CREATE TABLE "CompanyTenant" (
  "CompanyTenantID" integer PRIMARY KEY,
  "CompanyID" integer NOT NULL REFERENCES "Company" ON DELETE CASCADE,
  "CompanyTenant" varchar(100),
  "DebtorID" varchar(50),
  "CustomerNumber" varchar(15),
  "CompanyTenantContactID" integer REFERENCES "CompanyContact",
  "TenantBillingAddressID" integer REFERENCES "CompanyAddress",
  "EntityID" varchar(5) REFERENCES "LU_Entity",
  "SiteID" integer REFERENCES "Site",
  "CustomerGroupID" integer REFERENCES "LU_CustomerGroup",
  "TaxGroupID" integer REFERENCES "LU_TaxGroup",
  -- The tax codes belong to the accounts; their key is checked there.
  "TaxCodeID" integer,
  -- Changed since it last reached the accounting package.
  "Updated" boolean NOT NULL DEFAULT false,
  "PaymentTermID" integer REFERENCES "LU_PaymentTerm",
  "InActive" boolean NOT NULL DEFAULT false
);
CREATE INDEX "CompanyTenant_CompanyID" ON "CompanyTenant" ("CompanyID");
CREATE INDEX "CompanyTenant_Contact" ON "CompanyTenant" ("CompanyTenantContactID");
CREATE INDEX "CompanyTenant_Address" ON "CompanyTenant" ("TenantBillingAddressID");
CREATE INDEX "CompanyTenant_Site" ON "CompanyTenant" ("SiteID");
COMMENT ON TABLE "CompanyTenant" IS 'A debtor of a company: an account it is billed under.';

-- ===========================================================================
-- Work types with their rate sets and rates; cost types with their markups
-- ===========================================================================

CREATE TABLE "CompanyWorkType" (
  "CompanyWorkTypeID" integer PRIMARY KEY,
  "CompanyID" integer NOT NULL REFERENCES "Company" ON DELETE CASCADE,
  "WorkTypeID" integer REFERENCES "LU_WorkType"
);
CREATE INDEX "CompanyWorkType_CompanyID" ON "CompanyWorkType" ("CompanyID");
COMMENT ON TABLE "CompanyWorkType" IS 'A kind of work a company does.';

-- Rates of a work type from a date on; they go with their work type.
CREATE TABLE "CompanyWorkTypeDate" (
  "CompanyWorkTypeDateID" integer PRIMARY KEY,
  "CompanyWorkTypeID" integer NOT NULL REFERENCES "CompanyWorkType" ON DELETE CASCADE,
  "StartDate" timestamp NOT NULL,
  "NormalHourCallout" numeric(19,4) CHECK ("NormalHourCallout" BETWEEN 0 AND 1000000),
  "AfterHourCallout" numeric(19,4) CHECK ("AfterHourCallout" BETWEEN 0 AND 1000000),
  "MarkupPercent" numeric(18,2) CHECK ("MarkupPercent" BETWEEN -100 AND 10000)
);
CREATE INDEX "CompanyWorkTypeDate_WorkType" ON "CompanyWorkTypeDate" ("CompanyWorkTypeID", "StartDate");
COMMENT ON TABLE "CompanyWorkTypeDate" IS 'A rate set of a work type, valid from its start date.';

CREATE TABLE "CompanyWorkTypeDateRate" (
  "CompanyWorkTypeDateRateID" integer PRIMARY KEY,
  "CompanyWorkTypeDateID" integer NOT NULL REFERENCES "CompanyWorkTypeDate" ON DELETE CASCADE,
  "RateTypeID" integer REFERENCES "LU_RateType",
  "CostRate" numeric(19,4) CHECK ("CostRate" BETWEEN 0 AND 1000000),
  "MinimumHour" numeric(18,2) CHECK ("MinimumHour" BETWEEN 0 AND 1000),
  "MarkupPercent" numeric(18,2) CHECK ("MarkupPercent" BETWEEN -100 AND 10000),
  "ChargeRate" numeric(19,4) CHECK ("ChargeRate" BETWEEN 0 AND 1000000),
  "TaxCodeID" integer
);
CREATE INDEX "CompanyWorkTypeDateRate_Date" ON "CompanyWorkTypeDateRate" ("CompanyWorkTypeDateID");
COMMENT ON TABLE "CompanyWorkTypeDateRate" IS 'One rate of a rate set: cost, minimum hours, markup and charge.';

CREATE TABLE "CompanyCostType" (
  "CompanyCostTypeID" integer PRIMARY KEY,
  "CompanyID" integer NOT NULL REFERENCES "Company" ON DELETE CASCADE,
  "CostTypeID" integer REFERENCES "LU_CostType"
);
CREATE INDEX "CompanyCostType_CompanyID" ON "CompanyCostType" ("CompanyID");
COMMENT ON TABLE "CompanyCostType" IS 'A kind of cost a company marks up.';

CREATE TABLE "CompanyCostTypeRate" (
  "CompanyCostTypeRateID" integer PRIMARY KEY,
  "CompanyCostTypeID" integer NOT NULL REFERENCES "CompanyCostType" ON DELETE CASCADE,
  "StartAmount" numeric(19,4) CHECK ("StartAmount" BETWEEN 0 AND 100000000),
  "MarkupPercent" numeric(18,2) CHECK ("MarkupPercent" BETWEEN -100 AND 10000)
);
CREATE INDEX "CompanyCostTypeRate_CostType" ON "CompanyCostTypeRate" ("CompanyCostTypeID");
COMMENT ON TABLE "CompanyCostTypeRate" IS 'The markup of a cost type from an amount on.';

-- ===========================================================================
-- Insurance
-- ===========================================================================

CREATE TABLE "CompanyInsurance" (
  "CompanyInsuranceID" bigint PRIMARY KEY,
  "CompanyID" integer NOT NULL REFERENCES "Company" ON DELETE CASCADE,
  "InsuranceTypeID" integer REFERENCES "LU_InsuranceType",
  "StartDate" timestamp,
  "EndDate" timestamp,
  "PolicyNo" varchar(50),
  "Amount" numeric(19,4) CHECK ("Amount" >= 0),
  "InsuranceCompanyID" integer REFERENCES "Company",
  "Registered" boolean NOT NULL DEFAULT false,
  "JobID" bigint,
  "DocumentID" bigint REFERENCES "Document" ON DELETE SET NULL,
  "Verified" boolean NOT NULL DEFAULT false,
  "VerifiedBy" integer REFERENCES "CompanyContact"
);
CREATE INDEX "CompanyInsurance_CompanyID" ON "CompanyInsurance" ("CompanyID");
CREATE INDEX "CompanyInsurance_Insurer" ON "CompanyInsurance" ("InsuranceCompanyID");
COMMENT ON TABLE "CompanyInsurance" IS 'An insurance policy a company holds, with its certificate.';

-- ===========================================================================
-- Regions, suppliers, overheads and comments
-- ===========================================================================

CREATE TABLE "CompanyRegion" (
  "CompanyRegionID" integer PRIMARY KEY,
  "CompanyID" integer NOT NULL REFERENCES "Company" ON DELETE CASCADE,
  "RegionID" integer REFERENCES "LU_Region",
  UNIQUE ("CompanyID", "RegionID")
);
COMMENT ON TABLE "CompanyRegion" IS 'A region a company services.';

CREATE TABLE "CompanySupplier" (
  "CompanySupplierID" integer PRIMARY KEY,
  "CompanyID" integer NOT NULL REFERENCES "Company" ON DELETE CASCADE,
  "SupplierCompanyID" integer REFERENCES "Company"
);
CREATE INDEX "CompanySupplier_CompanyID" ON "CompanySupplier" ("CompanyID");
CREATE INDEX "CompanySupplier_Supplier" ON "CompanySupplier" ("SupplierCompanyID");
COMMENT ON TABLE "CompanySupplier" IS 'A supplier a company works with.';

-- Hours booked against a company's people that bill no job.
CREATE TABLE "CompanyOverhead" (
  "CompanyOverheadID" integer PRIMARY KEY,
  "CompanyContactID" integer NOT NULL REFERENCES "CompanyContact" ON DELETE CASCADE,
  "OverheadDate" timestamp NOT NULL,
  "OverheadTypeID" integer REFERENCES "LU_Overhead",
  "RateTypeID" integer REFERENCES "LU_RateType",
  "Comment" text,
  "Hours" numeric(18,2) NOT NULL DEFAULT 0
);
CREATE INDEX "CompanyOverhead_Contact" ON "CompanyOverhead" ("CompanyContactID", "OverheadDate");
COMMENT ON TABLE "CompanyOverhead" IS 'Overhead hours of a contact.';

CREATE TABLE "CompanyComment" (
  "CompanyCommentID" integer PRIMARY KEY,
  "CompanyID" integer NOT NULL REFERENCES "Company" ON DELETE CASCADE,
  "Comment" varchar(2000),
  "CommentDate" timestamp,
  -- The author.
  "CompanyContactID" integer REFERENCES "CompanyContact"
);
CREATE INDEX "CompanyComment_CompanyID" ON "CompanyComment" ("CompanyID", "CommentDate");
COMMENT ON TABLE "CompanyComment" IS 'A free-text comment on a company.';

-- ===========================================================================
-- What the framework needs of these tables
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'CompanyContactTraining', 'Contact Training'), (2, 'CompanyContactLeave', 'Contact Leave'),
             (3, 'CompanyContactAuthorisation', 'Contact Authorisation'), (4, 'CompanyTenant', 'Company Tenant'),
             (5, 'CompanyWorkType', 'Company Work Type'), (6, 'CompanyWorkTypeDate', 'Company Work Type Date'),
             (7, 'CompanyWorkTypeDateRate', 'Company Work Type Rate'), (8, 'CompanyCostType', 'Company Cost Type'),
             (9, 'CompanyCostTypeRate', 'Company Cost Type Rate'), (10, 'CompanyInsurance', 'Company Insurance'),
             (11, 'CompanyRegion', 'Company Region'), (12, 'CompanySupplier', 'Company Supplier'),
             (13, 'CompanyComment', 'Company Comment')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

-- Rows of these procedures are edited in place; their display columns are
-- joined in.
INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable") VALUES
  ('CompanyContactAuthorisation_Details_ByCompanyContactID', 'CompanyContactAuthorisation'),
  ('Company_CompanyTenants_ByCompanyID', 'CompanyTenant'),
  ('Company_Insurance_ByCompanyID', 'CompanyInsurance'),
  ('Company_GetComment_ByCompanyID', 'CompanyComment')
ON CONFLICT ("ProcedureName") DO NOTHING;
