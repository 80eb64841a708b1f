-- ---------------------------------------------------------------------------
-- The keys register and the locks of buildings: keys with their copies,
-- the contacts who approve and hold them, the locks of each building and
-- which keys open them; what the framework needs of these tables
-- ---------------------------------------------------------------------------

-- Makers of locks, for the site form's lock list.
INSERT INTO "LU_CompType" ("CompTypeID", "CompTypeDescription") VALUES (24, 'Manufacturer')
ON CONFLICT ("CompTypeID") DO NOTHING;

-- ===========================================================================
-- Keys
-- ===========================================================================

-- The form writes a new key row before anything is typed.
CREATE TABLE "Key" (
  "KeyID" integer PRIMARY KEY,
  "KeyNo" varchar(50),
  "KeyDescription" varchar(200),
  "NoOfDuplicates" integer CHECK ("NoOfDuplicates" >= 0),
  "MasterKeyNo" varchar(50),
  "KeyStamp" varchar(50),
  "LockBrand" varchar(50),
  "KeyCombination" varchar(50),
  "LockModel" varchar(50),
  "Location" varchar(200),
  "InActive" boolean NOT NULL DEFAULT false,
  "MasterKey" boolean NOT NULL DEFAULT false,
  "Restricted" boolean NOT NULL DEFAULT false,
  "RecordLockedBy" varchar(30)
);
CREATE INDEX "Key_KeyNo" ON "Key" ("KeyNo");
COMMENT ON TABLE "Key" IS 'A physical key and how many copies of it exist.';

-- Contacts who may approve handing a key out.
CREATE TABLE "KeyApprovalContact" (
  "KeyApprovalContactID" integer PRIMARY KEY,
  "KeyID" integer NOT NULL REFERENCES "Key" ON DELETE CASCADE,
  "CompanyContactID" integer REFERENCES "CompanyContact"
);
CREATE INDEX "KeyApprovalContact_KeyID" ON "KeyApprovalContact" ("KeyID");
COMMENT ON TABLE "KeyApprovalContact" IS 'A contact who may approve issuing a key.';

-- A copy handed out; it is back once it has a return date.
CREATE TABLE "KeyContact" (
  "KeyContactID" integer PRIMARY KEY,
  "KeyID" integer NOT NULL REFERENCES "Key" ON DELETE CASCADE,
  "CompanyContactID" integer REFERENCES "CompanyContact",
  "DateIssued" timestamp,
  "DateReturned" timestamp,
  CHECK ("DateReturned" IS NULL OR "DateIssued" IS NULL OR "DateReturned" >= "DateIssued")
);
CREATE INDEX "KeyContact_KeyID" ON "KeyContact" ("KeyID", "DateReturned");
CREATE INDEX "KeyContact_CompanyContactID" ON "KeyContact" ("CompanyContactID");
COMMENT ON TABLE "KeyContact" IS 'A copy of a key issued to a contact, and when it came back.';

-- ===========================================================================
-- Locks of buildings and the keys that open them
-- ===========================================================================

CREATE TABLE "Lock" (
  "LockID" integer PRIMARY KEY,
  "SiteBuildingID" integer NOT NULL REFERENCES "SiteBuilding" ON DELETE CASCADE,
  "LockDescription" varchar(100),
  "Location" varchar(200),
  "ManufacturerCompanyID" integer REFERENCES "Company"
);
CREATE INDEX "Lock_SiteBuildingID" ON "Lock" ("SiteBuildingID");
COMMENT ON TABLE "Lock" IS 'A lock of a building.';

CREATE TABLE "KeyLock" (
  "KeyLockID" integer PRIMARY KEY,
  "KeyID" integer NOT NULL REFERENCES "Key" ON DELETE CASCADE,
  "LockID" integer NOT NULL REFERENCES "Lock" ON DELETE CASCADE
);
CREATE INDEX "KeyLock_LockID" ON "KeyLock" ("LockID");
CREATE INDEX "KeyLock_KeyID" ON "KeyLock" ("KeyID");
COMMENT ON TABLE "KeyLock" IS 'A key that opens a lock.';

-- ===========================================================================
-- What the framework needs of these tables
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Key', 'Key'), (2, 'KeyApprovalContact', 'Key Approval Contact'),
             (3, 'KeyContact', 'Key Contact'), (4, 'Lock', 'Lock'), (5, 'KeyLock', 'Key Lock')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

-- A key of a lock needs its key; an issue its contact.
INSERT INTO "sa_DataTable_MandatoryField" ("FieldID", "DataTableID", "FieldName", "DisplayName")
SELECT coalesce((SELECT max(f."FieldID") FROM "sa_DataTable_MandatoryField" f), 0) + v.n,
       (SELECT t."DataTableID" FROM "sa_DataTable" t WHERE t."TableName" = v.tab), v.field, v.display
FROM (VALUES (1, 'KeyLock', 'KeyID', 'Key'), (2, 'KeyContact', 'CompanyContactID', 'Key Contact'),
             (3, 'KeyApprovalContact', 'CompanyContactID', 'Approval Contact')) AS v(n, tab, field, display)
ON CONFLICT ("DataTableID", "FieldName") DO NOTHING;

-- Rows of these procedures are edited in place; their display columns are
-- joined in.
INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable") VALUES
  ('Key_ApprovalContact_ByKeyID', 'KeyApprovalContact'),
  ('Key_Contact_ByKeyID', 'KeyContact'),
  ('Site_KeyLock_ByLockID', 'KeyLock')
ON CONFLICT ("ProcedureName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT coalesce((SELECT max(a."ActionID") FROM "sa_SecurityAction" a), 0) + v.n, v.form, v.name, v.description
FROM (VALUES (1, 'TKeyDetailFrm', 'NewKeyAction', 'New key'),
             (2, 'TKeyDetailFrm', 'EditKeyAction', 'Edit key'),
             (3, 'TKeyDetailFrm', 'SaveKeyAction', 'Save key'),
             (4, 'TKeyDetailFrm', 'CancelKeyAction', 'Cancel key'),
             (5, 'TKeyDetailFrm', 'NewKeyApprovalContactAction', 'Add approval contacts of keys'),
             (6, 'TKeyDetailFrm', 'DeleteKeyApprovalContactAction', 'Remove approval contacts of keys'),
             (7, 'TKeyDetailFrm', 'NewKeyContactAction', 'Issue keys'),
             (8, 'TKeyDetailFrm', 'DeleteKeyContactAction', 'Remove issues of keys'),
             (9, 'TKeyDetailFrm', 'OpenDocumentDetailAction', 'Open a key''s document'),
             (10, 'TSiteDetailsFrm', 'NewLockAction', 'Add locks of buildings'),
             (11, 'TSiteDetailsFrm', 'CancelLockAction', 'Cancel the lock being edited'),
             (12, 'TSiteDetailsFrm', 'NewKeyAction', 'Add keys that open a lock'),
             (13, 'TSiteDetailsFrm', 'DeleteKeyAction', 'Remove keys of a lock'),
             (14, 'TSiteDetailsFrm', 'OpenKeyAction', 'Open a lock''s key')) AS v(n, form, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

-- The search of the key form.
CREATE VIEW "KeySearch" AS
  SELECT k."KeyID", k."KeyNo", k."KeyDescription", k."MasterKeyNo", k."NoOfDuplicates",
         (SELECT count(*) FROM "KeyContact" c
          WHERE c."KeyID" = k."KeyID" AND c."DateReturned" IS NULL)::integer AS "KeysOut",
         k."InActive"
  FROM "Key" k;
COMMENT ON VIEW "KeySearch" IS 'Keys as the key form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Key Details', 'Key_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Key Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Key Nº', 'KeyNo', 'string'),
             (2, 'Description', 'KeyDescription', 'string'),
             (3, 'Master Key Nº', 'MasterKeyNo', 'string'),
             (4, 'Nº of Duplicates', 'NoOfDuplicates', 'number'),
             (5, 'Keys Out', 'KeysOut', 'number'),
             (6, 'Key ID', 'KeyID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
