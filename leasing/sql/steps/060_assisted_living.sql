-- The assisted-living tenants' and properties' tables, searches and commands'
-- rights, for databases made before them (a new database has them from the
-- tables' files).

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Tenant', 'Tenant'), (2, 'TenantConsent', 'Tenant Consent')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'AL Tenant', 'ALTenant_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'AL Tenant'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Last Name', 'LastName', 'string'),
             (2, 'First Name', 'FirstName', 'string'),
             (3, 'Tenant ID', 'TenantID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;

-- The tenant form's commands, whose rights are kept per security level.
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TALTenantFrm', a.name, a.description
FROM (VALUES
  (1, 'NewTenantAction', 'New assisted-living tenant'),
  (2, 'EditTenantAction', 'Edit assisted-living tenant'),
  (3, 'SaveTenantAction', 'Save assisted-living tenant'),
  (4, 'CancelTenantAction', 'Cancel assisted-living tenant'),
  (5, 'NewCommentAction', 'Add comments on assisted-living tenants'),
  (6, 'DeleteCommentAction', 'Delete own comments on assisted-living tenants')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'TenantAddress', 'Tenant Address'), (2, 'TenantContact', 'Tenant Contact'),
             (3, 'TenantIncome', 'Tenant Income'), (4, 'TenantAgency', 'Tenant Agency'),
             (5, 'TenantPreference', 'Tenant Preference')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TALTenantFrm', a.name, a.description
FROM (VALUES
  (1, 'NewAddressAction', 'Add addresses of assisted-living tenants'),
  (2, 'DeleteAddressAction', 'Delete addresses of assisted-living tenants'),
  (3, 'NewContactAction', 'Add next of kin of assisted-living tenants'),
  (4, 'DeleteContactAction', 'Delete next of kin of assisted-living tenants'),
  (5, 'NewIncomeAction', 'Add incomes of assisted-living tenants'),
  (6, 'DeleteIncomeAction', 'Delete incomes of assisted-living tenants'),
  (7, 'NewAgencyAction', 'Add agencies of assisted-living tenants'),
  (8, 'DeleteAgencyAction', 'Delete agencies of assisted-living tenants'),
  (9, 'NewPreferenceAction', 'Add preferences of assisted-living tenants'),
  (10, 'DeletePreferenceAction', 'Delete preferences of assisted-living tenants'),
  (11, 'MoveContactPreferenceUpAction', 'Move next of kin of assisted-living tenants up'),
  (12, 'MoveContactPreferenceDownAction', 'Move next of kin of assisted-living tenants down'),
  (13, 'MovePreferenceUpAction', 'Move preferences of assisted-living tenants up'),
  (14, 'MovePreferenceDownAction', 'Move preferences of assisted-living tenants down'),
  (15, 'OpenPropertyAction', 'Open the property of an assisted-living tenant''s lease')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'SiteProperty', 'Site Property'), (2, 'TenantLease', 'Tenant Lease'),
             (3, 'TenantLeaseRent', 'Tenant Lease Rent')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TALTenantFrm', a.name, a.description
FROM (VALUES
  (1, 'AssignLeaseAction', 'Assign and end leases of assisted-living tenants'),
  (2, 'DeleteLeaseAction', 'Delete leases of assisted-living tenants'),
  (3, 'NewLeaseRentAction', 'Add rents of assisted-living tenants'' leases'),
  (4, 'DeleteLeaseRentAction', 'Delete rents of assisted-living tenants'' leases')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TALSitePropertyFrm', a.name, a.description
FROM (VALUES
  (1, 'NewSitePropertyAction', 'New assisted-living property'),
  (2, 'EditSitePropertyAction', 'Edit assisted-living property'),
  (3, 'SaveSitePropertyAction', 'Save assisted-living property'),
  (4, 'CancelSitePropertyAction', 'Cancel assisted-living property'),
  (5, 'AddCommentAction', 'Add comments on assisted-living properties'),
  (6, 'DeleteCommentAction', 'Delete own comments on assisted-living properties'),
  (7, 'OpenTenantAction', 'Open the tenant of an assisted-living property')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
VALUES ('ALTenant_Lease_ByTenantID', 'TenantLease')
ON CONFLICT ("ProcedureName") DO NOTHING;

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'AL Site Property', 'ALProperty_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'AL Site Property'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Property Name', 'SitePropertyName', 'string'),
             (2, 'Property ID', 'SitePropertyID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;


INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'TenantTenantType', 'Tenant Type'), (2, 'TenantServiceBranch', 'Tenant Service Branch'),
             (3, 'TenantServiceCampaign', 'Tenant Service Campaign')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;
