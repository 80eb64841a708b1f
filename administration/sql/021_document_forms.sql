-- ---------------------------------------------------------------------------
-- The record forms that carry a Documents tab, as the settings dialog lists
-- them to choose each one's default document category (kept per form class
-- in "sa_FormDocumentCategory", which the document picker and the reports
-- read).
-- ---------------------------------------------------------------------------

CREATE TABLE "sa_DocumentForm" (
  "FormID" smallint PRIMARY KEY CHECK ("FormID" > 0),
  -- The form's class, as the document picker is told it.
  "FormName" varchar(255) NOT NULL UNIQUE CHECK ("FormName" ~ '^T[A-Za-z0-9]{1,100}$'),
  "FormCaption" varchar(255) NOT NULL CHECK (btrim("FormCaption") <> '')
);

COMMENT ON TABLE "sa_DocumentForm" IS 'The record forms with documents, whose default category the settings choose.';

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
  (19, 'TPettyCashFrm', 'Petty Cash');
