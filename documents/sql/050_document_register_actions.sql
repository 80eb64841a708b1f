-- ---------------------------------------------------------------------------
-- The document register's actions, so that Security Maintenance
-- administers the rights the form checks
-- ---------------------------------------------------------------------------

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TDocumentDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'NewDocumentAction', 'New Document'),
  (2, 'EditDocumentAction', 'Edit Document'),
  (3, 'SaveDocumentAction', 'Save Document'),
  (4, 'CancelDocumentAction', 'Cancel Document'),
  (5, 'ImportDocumentAction', 'Import'),
  (6, 'NewUsageAction', 'New Usage Record'),
  (7, 'DeleteUsageAction', 'Remove Usage Record'),
  (8, 'AddKeywordAction', 'Keyword'),
  (9, 'OpenDocumentAction', 'Open File'),
  (10, 'ImportMultipleDocAction', 'Import Files'),
  (11, 'SaveSearchResultsAction', 'Save Search Result Documents'),
  (12, 'OpenFormAction', 'Open Usage Form'),
  (13, 'OpenHistoryDocumentAction', 'Open History File')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

-- Keys handed out later start above these.
UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
