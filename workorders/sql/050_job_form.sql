-- ---------------------------------------------------------------------------
-- What the job form needs of the database besides the job row: the table it
-- validates and locks, its commands and rights, and its search with the
-- indexes that make a starts-with search by job number or caller fast.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Tables for validation, history and locks; the form's commands
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + 1, 'Job', 'Job'
ON CONFLICT ("TableName") DO NOTHING;

-- The form's commands and the rights it asks by name (a right that has no
-- row in a level's list is granted).
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TJobDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'NewJobAction', 'New job'),
  (2, 'EditJobAction', 'Edit job'),
  (3, 'SaveJobAction', 'Save job'),
  (4, 'CancelJobAction', 'Cancel job'),
  (5, 'CopyJobAction', 'Copy a job'),
  (6, 'CompleteJobAction', 'Complete a job'),
  (7, 'PriceUpAction', 'Price up a job'),
  (8, 'EditQuoteSuppliersAction', 'Quote suppliers of a job'),
  (9, 'MapAction', 'Show the job''s place on a map'),
  (10, 'OpenDocumentDetailAction', 'Open a document of the job'),
  (11, 'ChangeStatus', 'Change the status of a job'),
  (12, 'ChangeTenant', 'Change the tenant of a job'),
  (13, 'ChangeFunction', 'Change the function of a job'),
  (14, 'EditApproval', 'Edit the approval of a job'),
  (15, 'EditPricedUpAction', 'Change the lines of a priced-up job'),
  (16, 'EditNewAssetAction', 'Mark a job as bringing a new asset'),
  (17, 'EditChargeAction', 'See and edit the charges of a job'),
  (18, 'ViewStatusHistoryAction', 'See the status history of a job'),
  (19, 'NewAttendanceAction', 'Add attendances of a job'),
  (20, 'DeleteAttendanceAction', 'Delete attendances of a job'),
  (21, 'SetSiteBuildingLevelRoomAction', 'Choose the place of a job'),
  (22, 'NewLabourAction', 'Add labour lines of a job'),
  (23, 'DeleteLabourAction', 'Delete labour lines of a job'),
  (24, 'NewMaterialAction', 'Add stock lines of a job'),
  (25, 'DeleteMaterialAction', 'Delete stock lines of a job'),
  (26, 'NewAdditionalCostAction', 'Add additional costs of a job'),
  (27, 'DeleteAdditionalCostAction', 'Delete additional costs of a job')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

-- ===========================================================================
-- Search
-- ===========================================================================

-- The job number is the key as the users type it: a starts-with search on
-- it, and on the caller, reads a prefix index in order and stops at the
-- result limit however many jobs there are. A starts-with search on the
-- client's or the site's name reads the names' prefix index in order and,
-- for each client or site found, its jobs in order from one of the last two.
CREATE INDEX "Job_JobNo_Prefix" ON "Job" (lower(("JobID")::text) text_pattern_ops);
CREATE INDEX "Job_CallerName_Prefix" ON "Job" (lower(("CallerName")::text) text_pattern_ops);
CREATE INDEX "Job_ClientCompanyID" ON "Job" ("ClientCompanyID", "JobID");
CREATE INDEX "Job_SiteID" ON "Job" ("SiteID", "JobID");

-- What the search filters and orders on: the listed columns and the keys of
-- the client and the site, by which it lists the jobs of one name.
CREATE VIEW "JobSearchSource" AS
  SELECT j."JobID", j."JobID"::text AS "JobNo", j."CallerName", j."JobDesc", c."CompanyName" AS "ClientName",
         s."SiteName", j."ReceivedDate", j."RequiredDate", j."JobStatusID", st."JobStatusDescription",
         i."CompanyName" AS "IssuedToName", st."BackgroundColor", st."FontColor",
         j."ClientCompanyID", j."SiteID"
  FROM "Job" j
  LEFT JOIN "LU_JobStatus" st ON st."JobStatusID" = j."JobStatusID"
  LEFT JOIN "Company" c ON c."CompanyID" = j."ClientCompanyID"
  LEFT JOIN "Site" s ON s."SiteID" = j."SiteID"
  LEFT JOIN "Company" i ON i."CompanyID" = j."IssuedToCompanyID";
COMMENT ON VIEW "JobSearchSource" IS 'Jobs as the job form''s search finds them, with the keys it orders by.';

CREATE VIEW "JobSearch" AS
  SELECT j."JobID", j."JobNo", j."CallerName", j."JobDesc", j."ClientName", j."SiteName", j."ReceivedDate",
         j."RequiredDate", j."JobStatusID", j."JobStatusDescription", j."IssuedToName", j."BackgroundColor",
         j."FontColor"
  FROM "JobSearchSource" j;
COMMENT ON VIEW "JobSearch" IS 'Jobs as the job form''s search lists them.';

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Job Details', 'Job_Search', false
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "LookupProcName",
                              "LookupField", "LookupSelected", "SortOrder", "GroupField")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Job Details'),
       v.display, v.proc, v.kind, v.lookup, v.lookup_field, v.lookup_selected, v.n, v.group_field
FROM (VALUES (1, 'Job No', 'JobNo', 'string', NULL, NULL, NULL, NULL),
             (2, 'Caller', 'CallerName', 'string', NULL, NULL, NULL, NULL),
             (3, 'Job Status', 'JobStatusID', 'lookup', 'LU_JobStatus_All', 'JobStatusID',
              E'JobStatusDescription\t150\tJob Status\tF', NULL),
             (4, 'Client', 'ClientName', 'string', NULL, NULL, NULL, 'ClientCompanyID'),
             (5, 'Site', 'SiteName', 'string', NULL, NULL, NULL, 'SiteID'),
             (6, 'Description', 'JobDesc', 'string', NULL, NULL, NULL, NULL),
             (7, 'Received', 'ReceivedDate', 'date', NULL, NULL, NULL, NULL),
             (8, 'Job ID', 'JobID', 'number', NULL, NULL, NULL, NULL))
     AS v(n, display, proc, kind, lookup, lookup_field, lookup_selected, group_field)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
