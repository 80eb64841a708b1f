-- ---------------------------------------------------------------------------
-- Maintenance schedules: which assets of a site a service provider maintains
-- for a client, with which checks (the asset types' service frequencies),
-- budgets and certificates. The server turns a schedule into one job a
-- month; the job names its schedule, month and year (Job."ScheduleID",
-- "ScheduleMonth", "ScheduleYear").
-- ---------------------------------------------------------------------------

CREATE TABLE "Schedule" (
  "ScheduleID" integer PRIMARY KEY,
  "ScheduleDesc" varchar(50),
  "SiteID" integer REFERENCES "Site" ("SiteID"),
  "SiteBuildingID" integer REFERENCES "SiteBuilding" ("SiteBuildingID"),
  "SiteBuildingLevelRoomID" integer REFERENCES "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID"),
  "AssetSystemID" integer REFERENCES "LU_AssetSystem" ("AssetSystemID"),
  "ServiceProviderCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "ServiceProviderContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "ClientID" integer REFERENCES "Company" ("CompanyID"),
  "CompanyDepartmentID" integer REFERENCES "CompanyDepartment" ("CompanyDepartmentID"),
  "CompanyTenantID" integer REFERENCES "CompanyTenant" ("CompanyTenantID"),
  "ControlledByID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "ScheduleStartDate" date,
  -- The day of the month the server creates the month's job on; negative
  -- counts days before the month starts.
  "JobCreationDay" smallint NOT NULL DEFAULT 0 CHECK ("JobCreationDay" BETWEEN -25 AND 25),
  "FunctionID" smallint REFERENCES "LU_Function" ("FunctionID"),
  "ServiceTypeID" integer REFERENCES "LU_ServiceType" ("ServiceTypeID"),
  "AccountID" bigint REFERENCES "Account" ("AccountID"),
  "MatrixTypeID" integer REFERENCES "LU_MatrixType" ("MatrixTypeID"),
  -- Texts of the jobs and invoices made from the schedule; <<Field>> marks
  -- are filled in by the server.
  "JobDesc" varchar(8000),
  "InvoiceDesc" varchar(8000),
  "ScheduleLongDesc" varchar(8000),
  "InActive" boolean NOT NULL DEFAULT false,
  "AutoCreate" boolean NOT NULL DEFAULT false,
  "AutoCompleteJob" boolean NOT NULL DEFAULT false,
  "FixedPrice" boolean NOT NULL DEFAULT false,
  "SingleInvoice" boolean NOT NULL DEFAULT false,
  "PaymentInAdvance" boolean NOT NULL DEFAULT false,
  "AutoCloseJob" boolean NOT NULL DEFAULT false,
  "OnCharge" boolean NOT NULL DEFAULT false,
  "RecordLockedBy" varchar(30)
);
CREATE INDEX "Schedule_SiteID" ON "Schedule" ("SiteID");
CREATE INDEX "Schedule_ClientID" ON "Schedule" ("ClientID");
CREATE INDEX "Schedule_ServiceProviderCompanyID" ON "Schedule" ("ServiceProviderCompanyID");
COMMENT ON TABLE "Schedule" IS 'A maintenance schedule: the recurring work a service provider does on a set of assets.';

-- An asset on a schedule, in the schedule's order, with the month (and day)
-- of its yearly service that its checks are planned from.
CREATE TABLE "ScheduleAsset" (
  "ScheduleAssetID" integer PRIMARY KEY,
  "ScheduleID" integer NOT NULL REFERENCES "Schedule" ("ScheduleID") ON DELETE CASCADE,
  "AssetID" bigint NOT NULL REFERENCES "Asset" ("AssetID") ON DELETE CASCADE,
  "OrderIndex" integer NOT NULL DEFAULT 0,
  "YearlyScheduleDay" smallint CHECK ("YearlyScheduleDay" BETWEEN 1 AND 31),
  "YearlyScheduleMonth" smallint CHECK ("YearlyScheduleMonth" BETWEEN 1 AND 12),
  -- An asset is on a schedule once.
  UNIQUE ("ScheduleID", "AssetID")
);
CREATE INDEX "ScheduleAsset_AssetID" ON "ScheduleAsset" ("AssetID");
COMMENT ON TABLE "ScheduleAsset" IS 'An asset maintained by a schedule, and the month of its yearly service.';

-- A check of a schedule: one service frequency of the asset types on the
-- schedule, done by a provider and technician of its own, with a budget.
CREATE TABLE "ScheduleAssetTypeFrequency" (
  "ScheduleAssetTypeFrequencyID" integer PRIMARY KEY,
  "ScheduleID" integer NOT NULL REFERENCES "Schedule" ("ScheduleID") ON DELETE CASCADE,
  "AssetTypeFrequencyID" integer NOT NULL REFERENCES "AssetTypeFrequency" ("AssetTypeFrequencyID") ON DELETE CASCADE,
  "FrequencyID" integer REFERENCES "LU_Frequency" ("FrequencyID"),
  "BudgetTimePerItem" numeric(18,2) CHECK ("BudgetTimePerItem" >= 0 AND "BudgetTimePerItem" < 1e9),
  "BudgetCostPerItem" numeric(19,4) CHECK ("BudgetCostPerItem" > -1e12 AND "BudgetCostPerItem" < 1e12),
  "TaxCodeID" integer REFERENCES "LU_TaxCode" ("TaxCodeID"),
  "ServiceProviderCompanyID" integer REFERENCES "Company" ("CompanyID"),
  "IssuedToContactID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  UNIQUE ("ScheduleID", "AssetTypeFrequencyID")
);
COMMENT ON TABLE "ScheduleAssetTypeFrequency" IS 'A check of a schedule: an asset-type frequency with its provider, technician and budget.';

CREATE TABLE "ScheduleCertificate" (
  "ScheduleCertificateID" integer PRIMARY KEY,
  "ScheduleID" integer NOT NULL REFERENCES "Schedule" ("ScheduleID") ON DELETE CASCADE,
  "CertificateID" integer NOT NULL REFERENCES "LU_Certificate" ("CertificateID"),
  UNIQUE ("ScheduleID", "CertificateID")
);
COMMENT ON TABLE "ScheduleCertificate" IS 'A certificate the jobs of a schedule must bring.';

-- The schedule form's commands, whose rights are kept per security level.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TScheduleDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'NewScheduleAction', 'New schedule'),
  (2, 'EditScheduleAction', 'Edit schedule'),
  (3, 'SaveScheduleAction', 'Save schedule'),
  (4, 'CancelScheduleAction', 'Cancel schedule'),
  (5, 'AddScheduleAssetAction', 'Add assets to a schedule'),
  (6, 'RemoveScheduleAssetAction', 'Remove assets from a schedule'),
  (7, 'DetachScheduleAssetAction', 'Transfer assets to another schedule'),
  (8, 'AssetMoveUpAction', 'Move an asset up the schedule'),
  (9, 'AssetMoveDownAction', 'Move an asset down the schedule'),
  (10, 'RemoveCheckAction', 'Remove a check from a schedule'),
  (11, 'SetYearlyScheduleDayMonthAction', 'Set the yearly service month of an asset'),
  (12, 'SetAllYearlyScheduleDayMonthAction', 'Set the yearly service month of every asset'),
  (13, 'CreateJobsAction', 'Create the jobs of a schedule'),
  (14, 'ChangeTenant', 'Change the tenant of a schedule'),
  (15, 'ChangeFunction', 'Change the function of a schedule')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
