-- ---------------------------------------------------------------------------
-- Settings by section, name and user, and the single row of program options
-- ---------------------------------------------------------------------------

-- Values travel as text. "UserID" 1 holds the program-wide values; any other
-- user ID that user's own (0 before anyone has logged in), so there is no
-- foreign key to "sa_User".
CREATE TABLE "sa_ProgramSetting" (
  "SectionName" varchar(50) NOT NULL,
  "SettingName" varchar(50) NOT NULL,
  "UserID" bigint NOT NULL,
  "SettingValue" varchar(1000),
  PRIMARY KEY ("SectionName", "SettingName", "UserID")
);

-- Resetting a user's settings deletes by user.
CREATE INDEX "sa_ProgramSetting_UserID" ON "sa_ProgramSetting" ("UserID");

COMMENT ON TABLE "sa_ProgramSetting" IS 'Stored settings; user 1 is program-wide.';

-- The program options: exactly one row, read by column name and edited in
-- place through "Plendrik_Details". Flags are booleans, which read as the
-- texts "True" and "False".
CREATE TABLE "Plendrik" (
  "PlendrikID" integer PRIMARY KEY DEFAULT 1 CHECK ("PlendrikID" = 1),
  -- behaviour of the core
  "TrackChange" boolean DEFAULT true,
  "ConfirmSave" boolean DEFAULT false,
  "ConfirmCancel" boolean DEFAULT false,
  "MaxSearchResults" integer DEFAULT 1000,
  "RefreshDropDownList" smallint DEFAULT 0,
  "AutoUpdate" boolean DEFAULT false,
  "ADAuthentication" boolean DEFAULT false,
  "ADType" smallint,
  "RoundingType" smallint,
  "AccountingPackage" integer,
  -- bits: 1 a minimum length, 2 upper and lower case, 4 a number
  "PasswordRule" integer DEFAULT 0 CHECK ("PasswordRule" BETWEEN 0 AND 7),
  "PasswordLen" integer CHECK ("PasswordLen" BETWEEN 0 AND 100),
  "HintVisibleTime" integer,
  "ImageWidth" integer DEFAULT 0,
  "ImageHeight" integer DEFAULT 0,
  "PriorityImage" bytea,
  "NewsFeedSyncDate" date,
  "SMTPServer" varchar(255),
  "DashboardURL" varchar(255),
  -- the organisation and its defaults for jobs and invoices
  "CompanyID" integer,
  "DefaultJobStatusID" integer,
  "QuoteJobStatusID" integer,
  "RepairJobTypeID" integer,
  "RepairJobPriorityID" integer,
  "ProjectJobTypeID" integer,
  "ProjectJobPriorityID" integer,
  "SurveyJobTypeID" integer,
  "DefaultRateTypeID" integer,
  "SalesInvoiceReportID" integer,
  "SalesInvoiceCreateMonth" smallint DEFAULT 0,
  "SalesInvoiceCreateDay" smallint,
  "InvoiceNumberPrefix" varchar(10),
  "InvoiceNumberLength" integer,
  "InvoiceCalIncGST" boolean DEFAULT false,
  "MinSaleInvoiceAmount" numeric(18,2) CHECK ("MinSaleInvoiceAmount" BETWEEN 0 AND 99999999),
  "LatePaymentBaseIntrest" numeric(18,4),
  "JobVisibleField" integer,
  "JobMandatoryField" integer,
  "JobDescDialogWidth" integer,
  "JobDescDialogHeight" integer,
  "AlertState" integer,
  "ScheduleJobTypeID" integer,
  "ScheduleJobPriorityID" integer,
  -- The character a barcode scanner ends each scan with.
  "ScanEndChar" varchar(5),
  "VQNClientID" varchar(50),
  -- switches of individual forms
  "EditAccount" boolean DEFAULT false,
  "EditScheduleJob" boolean DEFAULT false,
  "POFromJobOnly" boolean DEFAULT false,
  "PopulateLeaseReview" boolean DEFAULT false,
  -- The CPI rise a year assumed where no figure is known yet, in per cent.
  "CPIPercent" numeric(18,2) DEFAULT 0 CHECK ("CPIPercent" BETWEEN -100 AND 1000),
  -- the lease defaults: the service types that bill a lease's
  -- administration, late payments and letting fee, and the type and
  -- priority of the jobs of leases, their reviews and options
  "AdminServiceTypeID" integer,
  "LatePaymentServiceTypeID" integer,
  "LettingFeeServiceTypeID" integer,
  "LeaseJobPriorityID" integer,
  "LeaseJobTypeID" integer,
  "LeaseReviewJobTypeID" integer,
  "LeaseOptionJobTypeID" integer,
  -- Months from a review's date at which its job is opened.
  "OpenReviewOffset" integer CHECK ("OpenReviewOffset" BETWEEN -100 AND 1200),
  "LimitSiteClientByLease" boolean DEFAULT false,
  "DeleteInvoiceJob" boolean DEFAULT false,
  "ShowRootCause" boolean DEFAULT false,
  "MultiEntity" boolean DEFAULT false,
  "LimitRecharge" boolean DEFAULT false,
  "ServiceWorkTypeFilter" boolean DEFAULT false,
  "LimitSiteByClientDebtor" boolean DEFAULT false,
  "LimitRegion" boolean DEFAULT false,
  "FilterSupplierByClient" boolean DEFAULT false,
  -- the accounting package's codes
  "EditEntityID" boolean DEFAULT false,
  "EditDebtorID" boolean DEFAULT false,
  "EditCreditorID" boolean DEFAULT false,
  "EditDatabase" boolean DEFAULT false,
  "DebtorMask" varchar(50),
  "CreditorMask" varchar(50),
  "AccountDepartmentSegmentID" integer,
  -- The accounting package's database on this server (Great Plains) and
  -- the web service of the others; its password is a secret setting.
  "Location" varchar(255),
  "GPWebServiceURL" varchar(200),
  "WebServiceUsername" varchar(50),
  -- captions that forms show instead of their built-in ones
  "TenantLabel" varchar(50) DEFAULT 'Tenant',
  "StateLabel" varchar(50) DEFAULT 'State',
  "TechnicianLabel" varchar(50) DEFAULT 'Technician',
  "SupplierLabel" varchar(50) DEFAULT 'Supplier',
  "ABNLabel" varchar(50) DEFAULT 'ABN',
  "ACNLabel" varchar(50) DEFAULT 'ACN',
  "OtherCompanyNameLabel" varchar(50) DEFAULT 'Other Company Name',
  "OtherCompanyNumberLabel" varchar(50) DEFAULT 'Other Company Number',
  "ZoningLabel" varchar(50) DEFAULT 'Zoning',
  "FolioLabel" varchar(50) DEFAULT 'Folio Number',
  "VolumeLabel" varchar(50) DEFAULT 'Volume',
  "SiteSizeLabel" varchar(50) DEFAULT 'Site Size',
  "TaskPaneJobLabel" varchar(50) DEFAULT 'Jobs',
  "TaskPaneControllerLabel" varchar(50) DEFAULT 'Controllers',
  "TaskPaneClientLabel" varchar(50) DEFAULT 'Clients',
  "TaskPaneServiceProviderLabel" varchar(50) DEFAULT 'Service Providers',
  "TaskPanePurchaseOrderLabel" varchar(50) DEFAULT 'Purchase Orders',
  "TaskPanePurchaseInvoiceLabel" varchar(50) DEFAULT 'Purchase Invoices',
  "TaskPaneSalesInvoiceLabel" varchar(50) DEFAULT 'Sales Invoices',
  -- The news feed's address, so that an installation behind its own mirror
  -- can change it; empty means the program's built-in address.
  "NewsFeedURL" varchar(1000),
  -- Sending is on exactly while "SMTPServer" holds a value; stopping keeps
  -- the address here so that starting again needs no one to retype it.
  "StoppedSMTPServer" varchar(255),
  -- The e-mail options the sender reads beside "SMTPServer". The password is
  -- a secret program setting (section Email, name SMTPPassword), never a
  -- column of this row.
  "SMTPUsername" varchar(255),
  "SMTPDomain" varchar(255),
  "SMTPPort" integer,
  "SMTPEmailAddress" varchar(255),
  "SMTPSSL" boolean NOT NULL DEFAULT false,
  -- The organisation's logo, and the web portal's (a JPEG within the
  -- options' image size); both limited as pictures are.
  "CompanyLogo" bytea,
  "WebCompanyLogo" bytea,
  -- timesheets' descriptions
  "TimesheetShowClient" boolean DEFAULT false,
  "TimesheetShowSite" boolean DEFAULT false,
  -- the web requisition portal
  "WebStartPage" integer,
  "PhotoDocumentCategoryID" bigint,
  "BranoLogoWidth" integer CHECK ("BranoLogoWidth" BETWEEN 0 AND 4000),
  "BranoLogoHeight" integer CHECK ("BranoLogoHeight" BETWEEN 0 AND 4000),
  "BranoShowLoginPanel" boolean DEFAULT false,
  "EnableBranoCompanyDepartment" boolean DEFAULT false,
  "FilterSiteByOwner" boolean DEFAULT false,
  "ValidateCompanyName" boolean DEFAULT false,
  "SaveBranoCallerDetail" boolean DEFAULT false,
  "SiteSearchSiteSize" integer CHECK ("SiteSearchSiteSize" BETWEEN 0 AND 1000),
  "SiteSearchBuildingSize" integer CHECK ("SiteSearchBuildingSize" BETWEEN 0 AND 1000),
  "SiteSearchLevelSize" integer CHECK ("SiteSearchLevelSize" BETWEEN 0 AND 1000),
  "BranoComment" varchar(255),
  -- Sign-on: the level of users the directory brings in, and the
  -- directory's account (its password is a secret program setting).
  "DefaultSecurityLevel" integer,
  "ADDomain" varchar(200),
  "ADUsername" varchar(100),
  -- The booking calendar: its slot and booking steps in minutes, the hours
  -- its day view shows, how many entries a day lists, the type and
  -- priority of the jobs of bookings, its theme and first view, and whether
  -- it shows periods, lets bookings overlap and books whole days.
  "CalendarInterval" smallint DEFAULT 30 CHECK ("CalendarInterval" BETWEEN 1 AND 60),
  "CalendarStartTime" time DEFAULT '08:00',
  "CalendarEndTime" time DEFAULT '18:00',
  "BookingMaxEntry" integer DEFAULT 10 CHECK ("BookingMaxEntry" BETWEEN 1 AND 100),
  "BookingJobTypeID" integer,
  "BookingJobPriorityID" integer,
  "CalendarThemeID" integer,
  "CalendarDefaultView" varchar(10) DEFAULT 'Week',
  "BookingInterval" smallint DEFAULT 30 CHECK ("BookingInterval" BETWEEN 1 AND 60),
  "CalendarEnablePeriod" boolean DEFAULT false,
  "CalendarOverlapBooking" boolean DEFAULT false,
  "BookingDayBlock" boolean DEFAULT false,
  CONSTRAINT "Plendrik_CalendarDay" CHECK ("CalendarEndTime" > "CalendarStartTime" AND "CalendarEndTime" < time '24:00')
);

COMMENT ON TABLE "Plendrik" IS 'The one row of program options, edited by the administrators.';

INSERT INTO "Plendrik" ("PlendrikID") VALUES (1);
