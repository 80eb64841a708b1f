-- ---------------------------------------------------------------------------
-- Safety data sheets of hazardous products: the product, its supplier and
-- controller, each revision of its sheet and each risk assessment as a file
-- of the document register, and the sites where it is held.
-- ---------------------------------------------------------------------------

CREATE TABLE "LU_SafetyDataSheetCategory" (
  "SafetyDataSheetCategoryID" integer PRIMARY KEY,
  "CategoryDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_SafetyDataSheetCategory" IS 'Categories of hazardous products.';

CREATE TABLE "LU_SafetyDataSheet_Risk" (
  "SafetyDataSheetRiskID" integer PRIMARY KEY,
  "RiskDesc" varchar(100) NOT NULL,
  "InActive" boolean NOT NULL DEFAULT false
);
COMMENT ON TABLE "LU_SafetyDataSheet_Risk" IS 'How dangerous a hazardous product is.';

CREATE TABLE "SafetyDataSheet" (
  "SafetyDataSheetID" bigint PRIMARY KEY,
  "Description" varchar(200),
  "CategoryID" integer REFERENCES "LU_SafetyDataSheetCategory" ("SafetyDataSheetCategoryID"),
  "RiskID" integer REFERENCES "LU_SafetyDataSheet_Risk" ("SafetyDataSheetRiskID"),
  "CompanyID" integer REFERENCES "Company" ("CompanyID"),
  "ExpiryWarningDays" integer CHECK ("ExpiryWarningDays" BETWEEN 0 AND 3650),
  "ControllerID" integer REFERENCES "CompanyContact" ("CompanyContactID"),
  "InActive" boolean NOT NULL DEFAULT false,
  "RecordLockedBy" varchar(30)
);
CREATE INDEX "SafetyDataSheet_Description_Prefix" ON "SafetyDataSheet" (lower("Description") text_pattern_ops);
CREATE INDEX "SafetyDataSheet_Description_Contains" ON "SafetyDataSheet" USING gin (lower("Description") gin_trgm_ops);
COMMENT ON TABLE "SafetyDataSheet" IS 'A hazardous product and its safety data sheets.';

-- The files are documents of the register; the row names the file as it
-- was imported.
CREATE TABLE "SafetyDataSheetDocument" (
  "SafetyDataSheetDocumentID" bigint PRIMARY KEY,
  "SafetyDataSheetID" bigint NOT NULL REFERENCES "SafetyDataSheet" ("SafetyDataSheetID") ON DELETE CASCADE,
  "DocumentName" varchar(200),
  "DocumentStartDate" date,
  "DocumentID" bigint REFERENCES "Document" ("DocumentID") ON DELETE SET NULL
);
CREATE INDEX "SafetyDataSheetDocument_SafetyDataSheetID" ON "SafetyDataSheetDocument" ("SafetyDataSheetID");
CREATE INDEX "SafetyDataSheetDocument_DocumentID" ON "SafetyDataSheetDocument" ("DocumentID");
COMMENT ON TABLE "SafetyDataSheetDocument" IS 'A revision of a product''s safety data sheet.';

CREATE TABLE "SafetyDataSheetAssessment" (
  "SafetyDataSheetAssessmentID" bigint PRIMARY KEY,
  "SafetyDataSheetID" bigint NOT NULL REFERENCES "SafetyDataSheet" ("SafetyDataSheetID") ON DELETE CASCADE,
  "DocumentName" varchar(200),
  "AssessmentStartDate" date,
  "AssessmentEndDate" date,
  "DocumentID" bigint REFERENCES "Document" ("DocumentID") ON DELETE SET NULL
);
CREATE INDEX "SafetyDataSheetAssessment_SafetyDataSheetID" ON "SafetyDataSheetAssessment" ("SafetyDataSheetID");
CREATE INDEX "SafetyDataSheetAssessment_DocumentID" ON "SafetyDataSheetAssessment" ("DocumentID");
COMMENT ON TABLE "SafetyDataSheetAssessment" IS 'A risk assessment of a hazardous product, with its due date.';

CREATE TABLE "SafetyDataSheetSite" (
  "SafetyDataSheetSiteID" bigint PRIMARY KEY,
  "SafetyDataSheetID" bigint NOT NULL REFERENCES "SafetyDataSheet" ("SafetyDataSheetID") ON DELETE CASCADE,
  "SiteID" integer NOT NULL REFERENCES "Site" ("SiteID") ON DELETE CASCADE,
  UNIQUE ("SafetyDataSheetID", "SiteID")
);
CREATE INDEX "SafetyDataSheetSite_SiteID" ON "SafetyDataSheetSite" ("SiteID");
COMMENT ON TABLE "SafetyDataSheetSite" IS 'A site where a hazardous product is held.';

CREATE VIEW "SafetyDataSheetSearch" AS
  SELECT d."SafetyDataSheetID", d."Description", c."CategoryDesc", r."RiskDesc", s."CompanyName" AS "Supplier",
         d."InActive"
  FROM "SafetyDataSheet" d
  LEFT JOIN "LU_SafetyDataSheetCategory" c ON c."SafetyDataSheetCategoryID" = d."CategoryID"
  LEFT JOIN "LU_SafetyDataSheet_Risk" r ON r."SafetyDataSheetRiskID" = d."RiskID"
  LEFT JOIN "Company" s ON s."CompanyID" = d."CompanyID";
COMMENT ON VIEW "SafetyDataSheetSearch" IS 'Safety data sheets as their form''s search lists them.';

-- ===========================================================================
-- The form's tables, commands and search
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'SafetyDataSheet', 'Safety Data Sheet'),
             (2, 'SafetyDataSheetDocument', 'Safety Data Sheet Document'),
             (3, 'SafetyDataSheetAssessment', 'Safety Data Sheet Assessment'),
             (4, 'SafetyDataSheetSite', 'Safety Data Sheet Site')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TSafetyDataSheetFrm', a.name, a.description
FROM (VALUES
  (1, 'NewAction', 'New safety data sheet'),
  (2, 'EditAction', 'Edit safety data sheet'),
  (3, 'SaveAction', 'Save safety data sheet'),
  (4, 'CancelAction', 'Cancel safety data sheet'),
  (5, 'AddSDSAction', 'Add files of safety data sheets'),
  (6, 'DeleteSDSAction', 'Delete files of safety data sheets'),
  (7, 'AddAssessmentAction', 'Add risk assessments of safety data sheets'),
  (8, 'DeleteAssessmentAction', 'Delete risk assessments of safety data sheets'),
  (9, 'AddSiteAction', 'Add sites of safety data sheets'),
  (10, 'DeleteSiteAction', 'Remove sites of safety data sheets'),
  (11, 'AddCommentAction', 'Add comments on safety data sheets'),
  (12, 'DeleteCommentAction', 'Delete own comments on safety data sheets'),
  (13, 'ViewSDSAction', 'View a file of a safety data sheet'),
  (14, 'ViewAssessmentAction', 'View a risk assessment of a safety data sheet')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Safety Data Sheets', 'SafetyDataSheet_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Safety Data Sheets'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Description', 'Description', 'string'),
             (2, 'Safety Data Sheet ID', 'SafetyDataSheetID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
