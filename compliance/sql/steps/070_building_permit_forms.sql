-- The building permit form's tables for validation and history, its
-- commands for Security Maintenance, its search and the certificate types,
-- for databases made before the form (a new database has them from the
-- tables' file).

INSERT INTO "LU_CertificateType" ("CertificateTypeID", "CertificateTypeDesc") VALUES
  (1, 'Occupancy Permit'), (2, 'Certificate of Final Inspection')
ON CONFLICT ("CertificateTypeID") DO NOTHING;

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'BuildingPermit', 'Building Permit'), (2, 'BuildingPermitContact', 'Building Permit Contact'),
             (3, 'BuildingPermitSystem', 'Building Permit System'),
             (4, 'BuildingPermitSystemNote', 'Building Permit System Note')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TBuildingPermitFrm', a.name, a.description
FROM (VALUES
  (1, 'NewBuildingPermitAction', 'New building permit'),
  (2, 'EditBuildingPermitAction', 'Edit building permit'),
  (3, 'SaveBuildingPermitAction', 'Save building permit'),
  (4, 'CancelBuildingPermitAction', 'Cancel building permit'),
  (5, 'AddContactAction', 'Add contacts of building permits'),
  (6, 'RemoveContactAction', 'Remove contacts of building permits'),
  (7, 'AddCommentAction', 'Add comments on building permits'),
  (8, 'DeleteCommentAction', 'Delete own comments on building permits'),
  (9, 'SetSiteBuildingLevelRoomAction', 'Set the place of a building permit'),
  (10, 'AddSystemAction', 'Add essential safety measures of building permits'),
  (11, 'DeleteSystemAction', 'Remove essential safety measures of building permits'),
  (12, 'AddAssetAction', 'Add assets to essential safety measures'),
  (13, 'DeleteAssetAction', 'Remove assets of essential safety measures'),
  (14, 'PlanNextAction', 'Show the next year of a permit plan'),
  (15, 'PlanPreviousAction', 'Show the previous year of a permit plan'),
  (16, 'OpenAssetTypeAction', 'Open the asset type of an essential safety measure'),
  (17, 'OpenJobAction', 'Open a job of a permit plan'),
  (18, 'OpenScheduleAction', 'Open a schedule of a permit plan'),
  (19, 'OpenAssetAction', 'Open an asset of a permit plan'),
  (20, 'OpenServiceProviderCompanyAction', 'Open a service provider of a permit plan'),
  (21, 'OpenDocumentDetailAction', 'Open a document of a building permit')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Building Permit Details', 'BuildingPermit_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Building Permit Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Building Permit No', 'PermitNo', 'string'),
             (2, 'Building Permit ID', 'BuildingPermitID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;
