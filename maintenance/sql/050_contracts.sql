-- ---------------------------------------------------------------------------
-- Service contracts: what a contractor is paid (purchase contracts) or a
-- client pays (sales contracts) for the planned maintenance of schedules,
-- month by month over financial years, and the rates extra work is charged
-- at. A contract's figures, rates, sub-contractors and sites are edited in
-- the contract form's edit, under the contract's edit lock.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_ContractType" (
  "ContractTypeID" integer PRIMARY KEY,
  "ContractTypeDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false,
  "Requisition" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ContractType" IS 'Kinds of service contract (comprehensive, schedule of rates, ...).';

CREATE TABLE "LU_ContractStatus" (
  "ContractStatusID" integer PRIMARY KEY,
  "ContractStatusDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ContractStatus" IS 'Where a contract stands (draft, current, ended, ...).';

CREATE TABLE "LU_ContractCategory" (
  "ContractCategoryID" integer PRIMARY KEY,
  "ContractCategoryDesc" varchar(50) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_ContractCategory" IS 'Categories contracts are reported by.';

-- Review types of leases and contracts; those marked CPI are indexed by the
-- consumer price index. A published index figure is re-referenced to the
-- stored index by the type's conversion factor.
CREATE TABLE "LU_ReviewType" (
  "ReviewTypeID" integer PRIMARY KEY,
  "ReviewTypeDesc" varchar(50) NOT NULL,
  "NoticeRequiredDateRequired" boolean NOT NULL DEFAULT false,
  "InActive" boolean NOT NULL DEFAULT false,
  "JobCreationLeadDays" integer CHECK ("JobCreationLeadDays" BETWEEN 0 AND 3650),
  "CPI" boolean NOT NULL DEFAULT false,
  "ConversionFactor" numeric(18,4) CHECK ("ConversionFactor" > 0 AND "ConversionFactor" < 1000000)
);
COMMENT ON TABLE "LU_ReviewType" IS 'Review types of leases and contracts; CPI types are indexed by the consumer price index.';

-- The CPI figures from a date on: one index figure per CPI review type.
CREATE TABLE "sa_CPISetting" (
  "CPISettingID" bigint PRIMARY KEY,
  "ChangeDate" date NOT NULL
);
CREATE INDEX "sa_CPISetting_ChangeDate" ON "sa_CPISetting" ("ChangeDate");
COMMENT ON TABLE "sa_CPISetting" IS 'A dated set of consumer price index figures.';

CREATE TABLE "sa_CPISettingIndex" (
  "CPISettingID" bigint NOT NULL REFERENCES "sa_CPISetting" ("CPISettingID") ON DELETE CASCADE,
  "ReviewTypeID" integer NOT NULL REFERENCES "LU_ReviewType" ("ReviewTypeID") ON DELETE CASCADE,
  -- The stored index, re-referenced from the figure as published.
  "CPIIndex" numeric(18,4) CHECK ("CPIIndex" >= 0 AND "CPIIndex" < 100000000),
  "CPIDisplay" numeric(18,4) CHECK ("CPIDisplay" >= 0 AND "CPIDisplay" < 100000000),
  PRIMARY KEY ("CPISettingID", "ReviewTypeID")
);
COMMENT ON TABLE "sa_CPISettingIndex" IS 'The index figure of one CPI review type in a CPI setting.';

CREATE TABLE "Contract" (
  "ContractID" integer PRIMARY KEY,
  "ContractDescription" varchar(50),
  "ContractTypeID" integer REFERENCES "LU_ContractType" ("ContractTypeID"),
  -- The kind: false a purchase contract (the other party is the supplier
  -- doing the work), true a sales contract (the other party is the client
  -- billed).
  "SalesContract" boolean NOT NULL DEFAULT false,
  "StartDate" date,
  "FinishDate" date,
  "ContractCategoryID" integer REFERENCES "LU_ContractCategory" ("ContractCategoryID"),
  "ControllerID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "CancelDate" date,
  -- Days before the finish date the alerts start naming the contract.
  "ExpiryWarning" smallint CHECK ("ExpiryWarning" BETWEEN 0 AND 999),
  "ContractStatusID" integer REFERENCES "LU_ContractStatus" ("ContractStatusID"),
  "InActive" boolean NOT NULL DEFAULT false,
  -- The schedules' budgets are the contract's costs.
  "UseScheduleCosts" boolean NOT NULL DEFAULT false,
  "SingleInvoice" boolean NOT NULL DEFAULT false,
  -- Text of the contract's invoices; <<Field>> marks are filled in by the
  -- server.
  "Options" varchar(500),
  "ClientPurchaseOrderNo" varchar(20),
  "ClientCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "ClientContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "ClientBillingAddressID" integer REFERENCES "CompanyAddress" ("CompanyAddressID"),
  "CompanyDepartmentID" integer REFERENCES "CompanyDepartment" ("CompanyDepartmentID"),
  "CompanyTenantID" integer REFERENCES "CompanyTenant" ("CompanyTenantID"),
  "AccountID" bigint REFERENCES "Account" ("AccountID"),
  "ServiceTypeID" integer REFERENCES "LU_ServiceType" ("ServiceTypeID"),
  "FunctionID" smallint REFERENCES "LU_Function" ("FunctionID"),
  "FrequencyID" integer REFERENCES "LU_Frequency" ("FrequencyID"),
  -- The CPI review type the figures rise by; without one they rise by
  -- "IncAmount" per cent a year.
  "CPISettingID" bigint REFERENCES "LU_ReviewType" ("ReviewTypeID"),
  "IncAmount" numeric(18,2) CHECK ("IncAmount" > -100 AND "IncAmount" <= 999),
  "ContractValue" numeric(19,4) CHECK ("ContractValue" > -1e12 AND "ContractValue" < 1e12),
  "ApprovalLimitAmount" numeric(19,4) CHECK ("ApprovalLimitAmount" > -1e12 AND "ApprovalLimitAmount" < 1e12),
  "SalespersonID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "AgreementDocumentID" bigint REFERENCES "Document" ("DocumentID") ON DELETE SET NULL,
  "ContractLongDescription" varchar(8000),
  "SiteID" integer REFERENCES "Site" ("SiteID"),
  "JobID" bigint REFERENCES "Job" ("JobID") ON DELETE SET NULL,
  "RecordLockedBy" varchar(30),
  CHECK ("FinishDate" >= "StartDate")
);
CREATE INDEX "Contract_ClientCompanyID" ON "Contract" ("ClientCompanyID");
CREATE INDEX "Contract_FinishDate" ON "Contract" ("FinishDate");
COMMENT ON TABLE "Contract" IS 'A service contract: the planned maintenance of schedules bought from a supplier or sold to a client.';

-- A schedule on a contract in one financial year: the amount of each month
-- of that year (M1 is the year's first month), tax excluded. The contract
-- form refuses to save a contract holding a schedule twice in a year; the
-- edit may hold one for a moment, so the table does not.
CREATE TABLE "ContractSchedule" (
  -- Rows are made by the server's functions only.
  "ContractScheduleID" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  "ContractID" integer NOT NULL REFERENCES "Contract" ("ContractID") ON DELETE CASCADE,
  "ScheduleID" bigint NOT NULL REFERENCES "Schedule" ("ScheduleID") ON DELETE CASCADE,
  "FinancialYearID" bigint NOT NULL REFERENCES "LU_FinancialYear" ("FinancialYearID"),
  "M1" numeric(19,4) NOT NULL DEFAULT 0 CHECK ("M1" > -1e12 AND "M1" < 1e12),
  "M2" numeric(19,4) NOT NULL DEFAULT 0 CHECK ("M2" > -1e12 AND "M2" < 1e12),
  "M3" numeric(19,4) NOT NULL DEFAULT 0 CHECK ("M3" > -1e12 AND "M3" < 1e12),
  "M4" numeric(19,4) NOT NULL DEFAULT 0 CHECK ("M4" > -1e12 AND "M4" < 1e12),
  "M5" numeric(19,4) NOT NULL DEFAULT 0 CHECK ("M5" > -1e12 AND "M5" < 1e12),
  "M6" numeric(19,4) NOT NULL DEFAULT 0 CHECK ("M6" > -1e12 AND "M6" < 1e12),
  "M7" numeric(19,4) NOT NULL DEFAULT 0 CHECK ("M7" > -1e12 AND "M7" < 1e12),
  "M8" numeric(19,4) NOT NULL DEFAULT 0 CHECK ("M8" > -1e12 AND "M8" < 1e12),
  "M9" numeric(19,4) NOT NULL DEFAULT 0 CHECK ("M9" > -1e12 AND "M9" < 1e12),
  "M10" numeric(19,4) NOT NULL DEFAULT 0 CHECK ("M10" > -1e12 AND "M10" < 1e12),
  "M11" numeric(19,4) NOT NULL DEFAULT 0 CHECK ("M11" > -1e12 AND "M11" < 1e12),
  "M12" numeric(19,4) NOT NULL DEFAULT 0 CHECK ("M12" > -1e12 AND "M12" < 1e12),
  -- The schedule is inactive on this contract.
  "InActive" boolean NOT NULL DEFAULT false
);
CREATE INDEX "ContractSchedule_Contract" ON "ContractSchedule" ("ContractID", "FinancialYearID", "ScheduleID");
CREATE INDEX "ContractSchedule_ScheduleID" ON "ContractSchedule" ("ScheduleID");
COMMENT ON TABLE "ContractSchedule" IS 'A schedule on a contract in one financial year, with its twelve monthly amounts.';

-- Rate periods of a contract, the work types each covers with their call-out
-- amounts and markup, and each work type's rates by rate type.
CREATE TABLE "ContractDate" (
  "ContractDateID" bigint PRIMARY KEY,
  "ContractID" integer NOT NULL REFERENCES "Contract" ("ContractID") ON DELETE CASCADE,
  "StartDate" date,
  "FinishDate" date,
  CHECK ("FinishDate" >= "StartDate")
);
CREATE INDEX "ContractDate_ContractID" ON "ContractDate" ("ContractID", "StartDate");
COMMENT ON TABLE "ContractDate" IS 'A rate period of a contract.';

CREATE TABLE "ContractDateWorkType" (
  "ContractWorkTypeID" bigint PRIMARY KEY,
  "ContractDateID" bigint NOT NULL REFERENCES "ContractDate" ("ContractDateID") ON DELETE CASCADE,
  "WorkTypeID" integer REFERENCES "LU_WorkType" ("WorkTypeID"),
  "NormalHourCallout" numeric(19,4) CHECK ("NormalHourCallout" BETWEEN 0 AND 1000000),
  "AfterHourCallout" numeric(19,4) CHECK ("AfterHourCallout" BETWEEN 0 AND 1000000),
  "MarkupPercent" numeric(18,2) CHECK ("MarkupPercent" BETWEEN -100 AND 10000)
);
CREATE INDEX "ContractDateWorkType_ContractDateID" ON "ContractDateWorkType" ("ContractDateID");
COMMENT ON TABLE "ContractDateWorkType" IS 'A work type a contract''s rate period covers, with its call-outs and markup.';

CREATE TABLE "ContractWorkTypeRate" (
  "ContractWorkTypeRateID" bigint PRIMARY KEY,
  "ContractWorkTypeID" bigint NOT NULL REFERENCES "ContractDateWorkType" ("ContractWorkTypeID") ON DELETE CASCADE,
  "RateTypeID" integer REFERENCES "LU_RateType" ("RateTypeID"),
  "ChargeRate" numeric(19,4) CHECK ("ChargeRate" BETWEEN 0 AND 1000000),
  "MinimumHour" numeric(18,2) CHECK ("MinimumHour" BETWEEN 0 AND 10000),
  "CostRate" numeric(19,4) CHECK ("CostRate" BETWEEN 0 AND 1000000),
  "MarkupPercent" numeric(18,2) CHECK ("MarkupPercent" BETWEEN -100 AND 10000),
  "TaxCodeID" integer REFERENCES "LU_TaxCode" ("TaxCodeID")
);
CREATE INDEX "ContractWorkTypeRate_ContractWorkTypeID" ON "ContractWorkTypeRate" ("ContractWorkTypeID");
COMMENT ON TABLE "ContractWorkTypeRate" IS 'A rate of a contract''s work type by rate type.';

-- Markup of costs by cost type: a ladder of percentages by starting amount.
CREATE TABLE "ContractMarkupCostType" (
  "ContractMarkupCostTypeID" bigint PRIMARY KEY,
  "ContractID" integer NOT NULL REFERENCES "Contract" ("ContractID") ON DELETE CASCADE,
  "CostTypeID" integer REFERENCES "LU_CostType" ("CostTypeID")
);
CREATE INDEX "ContractMarkupCostType_ContractID" ON "ContractMarkupCostType" ("ContractID");
COMMENT ON TABLE "ContractMarkupCostType" IS 'A cost type a contract marks up.';

CREATE TABLE "ContractMarkupCostTypeRate" (
  "ContractMarkupCostTypeRateID" bigint PRIMARY KEY,
  "ContractMarkupCostTypeID" bigint NOT NULL REFERENCES "ContractMarkupCostType" ("ContractMarkupCostTypeID") ON DELETE CASCADE,
  "StartAmount" numeric(19,4) CHECK ("StartAmount" BETWEEN 0 AND 100000000),
  "MarkupPercent" numeric(18,2) CHECK ("MarkupPercent" BETWEEN -100 AND 10000)
);
CREATE INDEX "ContractMarkupCostTypeRate_CostType" ON "ContractMarkupCostTypeRate" ("ContractMarkupCostTypeID");
COMMENT ON TABLE "ContractMarkupCostTypeRate" IS 'A markup tier of a contract''s cost type, from a starting amount on.';

-- The sub-contractors of a purchase contract and the sites a contract covers.
CREATE TABLE "ContractSubContractor" (
  "ContractSubContractorID" integer PRIMARY KEY,
  "ContractID" integer NOT NULL REFERENCES "Contract" ("ContractID") ON DELETE CASCADE,
  "SubContractorID" integer REFERENCES "Company" ("CompanyID")
);
CREATE INDEX "ContractSubContractor_ContractID" ON "ContractSubContractor" ("ContractID");
COMMENT ON TABLE "ContractSubContractor" IS 'A sub-contractor of a purchase contract.';

CREATE TABLE "ContractSite" (
  "ContractSiteID" integer PRIMARY KEY,
  "ContractID" integer NOT NULL REFERENCES "Contract" ("ContractID") ON DELETE CASCADE,
  "SiteID" integer REFERENCES "Site" ("SiteID")
);
CREATE INDEX "ContractSite_ContractID" ON "ContractSite" ("ContractID");
CREATE INDEX "ContractSite_SiteID" ON "ContractSite" ("SiteID");
COMMENT ON TABLE "ContractSite" IS 'A site a contract covers.';

-- The contract form's commands, whose rights are kept per security level.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TContractDetailFrm', a.name, a.description
FROM (VALUES
  (1, 'NewContractAction', 'New contract'),
  (2, 'EditContractAction', 'Edit contract'),
  (3, 'SaveContractAction', 'Save contract'),
  (4, 'CancelContractAction', 'Cancel contract'),
  (5, 'NewContractDateItemAction', 'Add schedules to a contract'),
  (6, 'DeleteContractDateItemAction', 'Remove schedules from a contract'),
  (7, 'DisableScheduleAction', 'Make a schedule inactive on a contract'),
  (8, 'PopulateCostsAction', 'Copy a schedule''s costs to the contract''s other schedules'),
  (9, 'PopulateCostsActionNextFY', 'Copy a contract''s costs to the next financial year'),
  (10, 'NewContractDateAction', 'Add a rate period to a contract'),
  (11, 'NewContractDateWorkTypeAction', 'Add a work type to a contract''s rate period'),
  (12, 'DeleteContractDateWorkTypeAction', 'Delete a work type of a contract''s rate period'),
  (13, 'NewWorkTypeRateAction', 'Add a rate to a contract''s work type'),
  (14, 'DeleteWorkTypeRateAction', 'Delete a rate of a contract''s work type'),
  (15, 'NewMarkupCostTypeAction', 'Add a markup cost type to a contract'),
  (16, 'DeleteMarkupCostTypeAction', 'Delete a markup cost type of a contract'),
  (17, 'NewMarkupCostTypeRateAction', 'Add a markup tier to a contract''s cost type'),
  (18, 'DeleteMarkupCostTypeRateAction', 'Delete a markup tier of a contract''s cost type'),
  (19, 'NewSubContractorAction', 'Add a sub-contractor to a contract'),
  (20, 'DeleteSubContractorAction', 'Delete a sub-contractor of a contract'),
  (21, 'NewSiteAction', 'Add a site to a contract'),
  (22, 'DeleteSiteAction', 'Delete a site of a contract'),
  (23, 'NewCommentAction', 'Add comments on contracts'),
  (24, 'DeleteCommentAction', 'Delete own comments on contracts')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

-- The tables whose rows the contract form validates before posting them.
INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Contract', 'Contract'), (2, 'ContractItem', 'Contract Schedule'),
             (3, 'ContractDate', 'Contract Rate Period'), (4, 'ContractDateWorkType', 'Contract Work Type'),
             (5, 'ContractWorkTypeRate', 'Contract Work Type Rate'),
             (6, 'ContractMarkupCostType', 'Contract Markup Cost Type'),
             (7, 'ContractMarkupCostTypeRate', 'Contract Markup Cost Type Rate'),
             (8, 'ContractComment', 'Contract Comment'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

-- A schedule row of a contract's year as the contract form edits it: the
-- row, the contract's kind ("Sales" or "Purchase"), the schedule's
-- descriptions and the year's total.
CREATE TYPE "ContractScheduleDetail" AS (
  "ContractScheduleID" bigint, "ContractID" integer, "ScheduleID" bigint, "FinancialYearID" bigint,
  "M1" numeric(19,4), "M2" numeric(19,4), "M3" numeric(19,4), "M4" numeric(19,4), "M5" numeric(19,4),
  "M6" numeric(19,4), "M7" numeric(19,4), "M8" numeric(19,4), "M9" numeric(19,4), "M10" numeric(19,4),
  "M11" numeric(19,4), "M12" numeric(19,4), "InActive" boolean, "ContractType" varchar(50),
  "LDescription" varchar, "LSiteName" varchar, "LServiceType" varchar, "LAccount" varchar, "LAssetSystem" varchar,
  "cTotal" numeric(19,4));

-- The schedule rows of a contract's year are edited in place.
INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable") VALUES
  ('ContractDateItem_Details_ByContractDateID', 'ContractSchedule')
ON CONFLICT DO NOTHING;
