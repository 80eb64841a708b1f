-- ---------------------------------------------------------------------------
-- Maintenance schedules: which assets of a site a service provider maintains
-- for a client, with which checks (the asset types' service frequencies),
-- budgets and certificates. The server turns a schedule into one job a
-- month; the job names its schedule, month and year (Job."ScheduleID",
-- "ScheduleMonth", "ScheduleYear").
-- ---------------------------------------------------------------------------

CREATE TABLE "Schedule" (
  "ScheduleID" bigint PRIMARY KEY,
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
  "ScheduleAssetID" bigint PRIMARY KEY,
  "ScheduleID" bigint NOT NULL REFERENCES "Schedule" ("ScheduleID") ON DELETE CASCADE,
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
  "ScheduleAssetTypeFrequencyID" bigint PRIMARY KEY,
  "ScheduleID" bigint NOT NULL REFERENCES "Schedule" ("ScheduleID") ON DELETE CASCADE,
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
  "ScheduleCertificateID" bigint PRIMARY KEY,
  "ScheduleID" bigint NOT NULL REFERENCES "Schedule" ("ScheduleID") ON DELETE CASCADE,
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

-- ---------------------------------------------------------------------------
-- The schedule form: its validation tables, the rows of its asset list, and
-- its search
-- ---------------------------------------------------------------------------

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Schedule', 'Schedule'), (2, 'ScheduleCertificate', 'Schedule Certificate'))
  AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

-- A schedule's asset as the Assets tab lists it; the schedule form writes
-- back its order and yearly month.
CREATE TYPE "ScheduleAssetRow" AS (
  "ScheduleAssetID" bigint,
  "ScheduleID" bigint,
  "AssetID" bigint,
  "OrderIndex" integer,
  "YearlyScheduleDay" smallint,
  "YearlyScheduleMonth" smallint,
  "SiteID" integer,
  "SiteBuildingID" integer,
  "AssetTypeID" integer,
  "AssetNo" varchar(50),
  "AssetName" varchar(200),
  "Barcode" varchar(50),
  "GroupDesc" varchar(100),
  "AssetSystemDesc" varchar(100),
  "AssetTypeDesc" varchar(100),
  "Quantity" integer,
  "InstallationDate" date,
  "BuildingName" varchar(200),
  "LevelName" varchar(100),
  "RoomName" varchar(100)
);
COMMENT ON TYPE "ScheduleAssetRow" IS 'An asset of a schedule as the schedule form''s Assets tab shows it.';

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('ScheduleAsset_Details_ByScheduleID', 'ScheduleAsset');

-- A schedule an asset may be transferred to, with its provider's name.
CREATE TYPE "ScheduleChoiceRow" AS (
  "ScheduleID" bigint,
  "ScheduleDesc" varchar(50),
  "CompanyName" varchar(200)
);
COMMENT ON TYPE "ScheduleChoiceRow" IS 'A schedule as the transfer dialog offers it.';

CREATE VIEW "ScheduleSearch" AS
  SELECT s."ScheduleID", s."ScheduleDesc", si."SiteName" AS "Site", c."CompanyName" AS "Client",
         p."CompanyName" AS "Service Provider", s."ScheduleStartDate", s."InActive"
  FROM "Schedule" s
  LEFT JOIN "Site" si ON si."SiteID" = s."SiteID"
  LEFT JOIN "Company" c ON c."CompanyID" = s."ClientID"
  LEFT JOIN "Company" p ON p."CompanyID" = s."ServiceProviderCompanyID";
COMMENT ON VIEW "ScheduleSearch" IS 'Schedules as the schedule form''s search lists them.';

CREATE INDEX "Schedule_ScheduleDesc_Prefix" ON "Schedule" (lower("ScheduleDesc"::text) text_pattern_ops);
CREATE INDEX "Schedule_ScheduleDesc_Contains" ON "Schedule" USING gin (lower("ScheduleDesc"::text) gin_trgm_ops);
CREATE INDEX "Schedule_ScheduleStartDate" ON "Schedule" ("ScheduleStartDate");

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Schedule Details', 'Schedule_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Schedule Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Schedule ID', 'ScheduleID', 'number'),
             (2, 'Schedule', 'ScheduleDesc', 'string'),
             (3, 'Start Date', 'ScheduleStartDate', 'date')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;

-- The schedule form's commands on its pages, whose rights are kept per
-- security level like its others.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TScheduleDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'AddCertificateAction', 'Add a certificate to a schedule'),
  (2, 'DeleteCertificateAction', 'Delete a certificate of a schedule'),
  (3, 'AddCommentAction', 'Add comments on schedules'),
  (4, 'DeleteCommentAction', 'Delete own comments on schedules'),
  (5, 'OpenAssetAction', 'Open an asset of a schedule'),
  (6, 'OpenAssetTypeAction', 'Open the asset policy of a schedule''s asset'),
  (7, 'OpenBuildingAction', 'Open the building of a schedule''s asset'),
  (8, 'OpenDocumentDetailAction', 'Open a document of a schedule'),
  (9, 'OpenJobAction', 'Open a job of a schedule'),
  (10, 'ViewJobAction', 'View a job of a schedule'),
  (11, 'OpenPurchaseInvoiceAction', 'Open the purchase invoice of a schedule''s job'),
  (12, 'OpenSalesInvoiceAction', 'Open the sale invoice of a schedule''s job')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
