-- The forms with documents, the web portal's start pages and the mail time
-- zones, for databases made before their tables (a new database has them
-- from the tables' files).

INSERT INTO "sa_DocumentForm" ("FormID", "FormName", "FormCaption") VALUES
  (1, 'TJobDetailsFrm', 'Job Details'),
  (2, 'TSiteDetailsFrm', 'Site Details'),
  (3, 'TCompanyDetailsFrm', 'Company Details'),
  (4, 'TAssetDetailsFrm', 'Asset Details'),
  (5, 'TAssetTypeDetailsFrm', 'Asset Type Details'),
  (6, 'TScheduleDetailsFrm', 'Schedule Details'),
  (7, 'TContractDetailFrm', 'Contract Details'),
  (8, 'TLeaseFrm', 'Lease Details'),
  (9, 'TProjectDetailFrm', 'Project Details'),
  (10, 'TTrainingDetailsFrm', 'Training Details'),
  (11, 'TBuildingPermitFrm', 'Building Permit Details'),
  (12, 'TInventoryDetailsFrm', 'Inventory Details'),
  (13, 'TStoreDetailsFrm', 'Store Details'),
  (14, 'TKeyDetailFrm', 'Key Details'),
  (15, 'TPurchaseOrderDetailsFrm', 'Purchase Order Details'),
  (16, 'TPurchaseInvoiceFrm', 'Purchase Invoice Details'),
  (17, 'TSaleInvoiceFrm', 'Sale Invoice Details'),
  (18, 'TDeliveryDocketDetailsFrm', 'Delivery Docket Details'),
  (19, 'TPettyCashFrm', 'Petty Cash')
ON CONFLICT DO NOTHING;

INSERT INTO "LU_WebStartPage" ("StartPageID", "PageName") VALUES
  (1, 'Log a Request'), (2, 'Job Search'), (3, 'Login')
ON CONFLICT DO NOTHING;

INSERT INTO "LU_TimeZone" ("TimeZoneID", "TimeZoneName", "TimeZoneCaption") VALUES
  (1, 'UTC', 'Coordinated Universal Time'),
  (2, 'Australia/Perth', 'Perth'),
  (3, 'Australia/Darwin', 'Darwin'),
  (4, 'Australia/Adelaide', 'Adelaide'),
  (5, 'Australia/Brisbane', 'Brisbane'),
  (6, 'Australia/Sydney', 'Canberra, Melbourne, Sydney'),
  (7, 'Australia/Hobart', 'Hobart'),
  (8, 'Pacific/Auckland', 'Auckland, Wellington'),
  (9, 'Asia/Singapore', 'Kuala Lumpur, Singapore'),
  (10, 'Asia/Hong_Kong', 'Hong Kong'),
  (11, 'Asia/Tokyo', 'Tokyo'),
  (12, 'Asia/Kolkata', 'Chennai, Kolkata, Mumbai, New Delhi'),
  (13, 'Asia/Dubai', 'Abu Dhabi, Dubai'),
  (14, 'Europe/London', 'London, Dublin, Lisbon'),
  (15, 'Europe/Paris', 'Amsterdam, Berlin, Paris, Rome'),
  (16, 'Africa/Johannesburg', 'Johannesburg'),
  (17, 'America/New_York', 'Eastern Time (US and Canada)'),
  (18, 'America/Chicago', 'Central Time (US and Canada)'),
  (19, 'America/Denver', 'Mountain Time (US and Canada)'),
  (20, 'America/Los_Angeles', 'Pacific Time (US and Canada)')
ON CONFLICT DO NOTHING;
